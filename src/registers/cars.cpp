#include "registers/cars.h"

#include "base/textrules.h"
#include "data/database.h"
#include "data/schema.h"

#include <cmath>
#include <tuple>

namespace zirp::cars {

namespace {
QVariant dateOrNull(const QString &number, const QDate &date)
{
    return number.isEmpty() || !date.isValid() ? QVariant() : QVariant(sqlDate(date));
}

QVariant textOrNull(const QString &text)
{
    return text.isEmpty() ? QVariant() : QVariant(text);
}
} // namespace

QString checkCapacity(const QString &typed, int *ccm)
{
    bool ok = false;
    const qlonglong value = typed.trimmed().toLongLong(&ok);
    if (!ok)
        return QStringLiteral("a hengerűrtartalom nem szám: ") + typed;
    if (value < kMinCapacity || value > kMaxCapacity)
        return QStringLiteral("A hengerűrtartalom 1 és 99 999 cm³ közötti egész szám lehet (megadva: %1). Kérem "
                              "javítsa!").arg(typed);
    if (ccm)
        *ccm = int(value);
    return QString();
}

QString checkNorm(const QString &typed, double *norm)
{
    bool ok = false;
    const double value = typed.trimmed().toDouble(&ok);
    if (!ok)
        return QStringLiteral("a norma nem szám: ") + typed;
    // Written as a test that NaN fails too.
    if (!std::isfinite(value) || !(value > 0.0 && value < kNormLimit))
        return QStringLiteral("A gépjármű normája 0-nál nagyobb és 100-nál kisebb szám lehet (liter/100 km; "
                              "megadva: %1). Kérem javítsa!").arg(typed);
    if (norm)
        *norm = value;
    return QString();
}

QVariantList insertValues(const NewCar &car, bool *ok, QString *reason)
{
    int ccm = 0;
    double norma = 0;
    QString problem = checkCapacity(car.ccm, &ccm);
    if (problem.isEmpty())
        problem = checkNorm(car.norma, &norma);
    const NewCar c = {oneLineText(car.rsz),      oneLineText(car.tipus),   car.ccm,
                      car.uzemanyagtipus,        car.norma,                oneLineText(car.embernev),
                      car.embervaros,            oneLineText(car.embercim), oneLineText(car.forgalmi),
                      car.forgalmierv,           oneLineText(car.zoldk),   car.zoldkerv};
    struct Field {
        const QString &text;
        const char *column;
        const char *caption;
    };
    const Field fields[] = {{c.rsz, "rsz", "A rendszám"},
                            {c.tipus, "tipus", "A gépjármű típusa"},
                            {c.embernev, "embernev", "A tulajdonos neve"},
                            {c.embercim, "embercim", "A tulajdonos címe"},
                            {c.forgalmi, "forgalmi", "A forgalmi engedély száma"},
                            {c.zoldk, "zoldk", "A zöldkártya száma"}};
    for (const Field &f : fields) {
        const int width = columnWidth(QStringLiteral("auto"), QLatin1String(f.column));
        if (problem.isEmpty() && !fitsWidth(f.text, width))
            problem = tooLongMessage(QString::fromUtf8(f.caption), width);
    }
    if (problem.isEmpty() && c.rsz.trimmed().isEmpty())
        problem = QStringLiteral("A rendszámot kötelező megadni...");
    if (ok)
        *ok = problem.isEmpty();
    if (reason)
        *reason = problem;
    return {c.rsz,
            c.tipus,
            ccm,
            c.uzemanyagtipus,
            norma,
            c.embernev,
            c.embervaros,
            c.embercim,
            c.forgalmi.isNull() ? QString(QLatin1String("")) : c.forgalmi,
            dateOrNull(c.forgalmi, c.forgalmierv),
            c.zoldk.isNull() ? QString(QLatin1String("")) : c.zoldk,
            dateOrNull(c.zoldk, c.zoldkerv)};
}

bool insertCar(const NewCar &car, QString *error)
{
    bool ok = false;
    QString reason;
    const QVariantList values = insertValues(car, &ok, &reason);
    if (!ok) {
        if (error)
            *error = reason;
        return false;
    }
    return exec(QStringLiteral("INSERT INTO auto (rsz, tipus, ccm, uzemanyagtipus, norma, embernev, embervaros, "
                               "embercim, forgalmi, forgalmierv, zoldk, zoldkerv) VALUES (?,?,?,?,?,?,?,?,?,?,?,?)"),
                values, error);
}

QVariantList updateValues(const QString &rsz, const CarDocuments &docs)
{
    const QString forgalmi = oneLineText(docs.forgalmi);
    const QString zoldk = oneLineText(docs.zoldk);
    return {textOrNull(forgalmi), dateOrNull(forgalmi, docs.forgalmierv), textOrNull(zoldk),
            dateOrNull(zoldk, docs.zoldkerv), rsz};
}

bool updateDocuments(const QString &rsz, const CarDocuments &docs, QString *error)
{
    for (const auto &[text, column, caption] :
         {std::tuple{docs.forgalmi, "forgalmi", "A forgalmi engedély száma"},
          std::tuple{docs.zoldk, "zoldk", "A zöldkártya száma"}}) {
        const int width = columnWidth(QStringLiteral("auto"), QLatin1String(column));
        if (!fitsWidth(oneLineText(text), width)) {
            if (error)
                *error = tooLongMessage(QString::fromUtf8(caption), width);
            return false;
        }
    }
    return exec(QStringLiteral("UPDATE auto SET forgalmi = ?, forgalmierv = ?, zoldk = ?, zoldkerv = ? WHERE rsz = ?"),
                updateValues(rsz, docs), error);
}

bool deleteCar(const QString &rsz, QString *error)
{
    return inTransaction(
        [&](QString *reason) {
            for (const char *sql : {"DELETE FROM auto WHERE rsz = ?", "DELETE FROM partner WHERE rendszam = ?",
                                    "DELETE FROM utazas WHERE rendszam = ?", "DELETE FROM tankolas WHERE rsz = ?",
                                    "DELETE FROM szerviz WHERE rsz = ?", "DELETE FROM matrica WHERE rsz = ?"}) {
                if (!exec(QString::fromLatin1(sql), {rsz}, reason))
                    return false;
            }
            return true;
        },
        error);
}

QString listSql()
{
    return QStringLiteral("SELECT DISTINCT a.rsz, a.tipus, a.ccm, u.megnevezes AS tip, a.norma, a.embernev, "
                          "a.forgalmi, a.forgalmierv, a.zoldk, a.zoldkerv, a.embercim, a.embervaros, "
                          "a.uzemanyagtipus FROM auto a INNER JOIN uzemanyag u ON a.uzemanyagtipus = u.tipus "
                          "ORDER BY a.rsz");
}

QString listingSql()
{
    return QStringLiteral("SELECT DISTINCT a.rsz, a.tipus, a.ccm, u.megnevezes AS tip, a.norma, a.embernev, "
                          "a.embercim, a.forgalmi, a.forgalmierv, a.zoldk, a.zoldkerv, v.megnevezes, v.megye, "
                          "v.orszagkod FROM auto a INNER JOIN uzemanyag u ON a.uzemanyagtipus = u.tipus "
                          "INNER JOIN varos v ON a.embervaros = v.id ORDER BY a.rsz");
}

QStringList plates()
{
    return stringColumn(QStringLiteral("SELECT DISTINCT rsz FROM auto ORDER BY rsz"));
}

QStringList platesWithDestinations()
{
    return stringColumn(QStringLiteral("SELECT DISTINCT a.rsz FROM auto a, partner p WHERE a.rsz = p.rendszam "
                                       "ORDER BY a.rsz"));
}

QString ownerAndType(const QString &rsz)
{
    QSqlQuery q = run(QStringLiteral("SELECT embernev, tipus FROM auto WHERE rsz = ?"), {rsz});
    if (!q.next())
        return QString();
    return q.value(0).toString() + QStringLiteral(" (") + q.value(1).toString() + QStringLiteral(")");
}

} // namespace zirp::cars
