#include "registers/cars.h"

#include "base/regional.h"
#include "data/database.h"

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

QVariantList insertValues(const NewCar &car, bool *ok, QString *reason)
{
    bool ccmOk = false;
    bool normOk = false;
    const int ccm = car.ccm.trimmed().toInt(&ccmOk);
    const double norma = regional::parseDecimal(car.norma, &normOk);
    if (ok)
        *ok = ccmOk && normOk;
    if (reason) {
        if (!ccmOk)
            *reason = QStringLiteral("a hengerűrtartalom nem szám: ") + car.ccm;
        else if (!normOk)
            *reason = QStringLiteral("a norma nem szám: ") + car.norma;
    }
    return {car.rsz,
            car.tipus,
            ccm,
            car.uzemanyagtipus,
            norma,
            car.embernev,
            car.embervaros,
            car.embercim,
            car.forgalmi.isNull() ? QString(QLatin1String("")) : car.forgalmi,
            dateOrNull(car.forgalmi, car.forgalmierv),
            car.zoldk.isNull() ? QString(QLatin1String("")) : car.zoldk,
            dateOrNull(car.zoldk, car.zoldkerv)};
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
    return {textOrNull(docs.forgalmi), dateOrNull(docs.forgalmi, docs.forgalmierv), textOrNull(docs.zoldk),
            dateOrNull(docs.zoldk, docs.zoldkerv), rsz};
}

bool updateDocuments(const QString &rsz, const CarDocuments &docs, QString *error)
{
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
