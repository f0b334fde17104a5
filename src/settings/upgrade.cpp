#include "settings/upgrade.h"
#include "base/longjob.h"
#include "data/database.h"
#include "settings/maintenance.h"

#include <QDate>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariantList>

namespace zirp {

namespace {

const QString kConnection = QStringLiteral("zirp_upgrade_source");

enum class Kind { Text, Int, Real, Date, Flag };

struct Column {
    QString name;
    Kind kind;
    int width = 0;             // texts only
    QVariant whenMissing = {}; // written when an older layout lacks the column
};

// One table the upgrade copies: the columns written, in order, and the columns older layouts lack
// (all of a group or none of it; a file that has only some of them is of no layout we know).
struct TableSpec {
    QString table;
    QString label;
    bool mayBeMissing;  // older files may lack the whole table
    QList<Column> columns;
    QStringList olderLayoutLacks;
};

Column text(const char *name, int width, QVariant missing = {}) { return {QString::fromLatin1(name), Kind::Text, width, missing}; }
Column integer(const char *name, QVariant missing = {}) { return {QString::fromLatin1(name), Kind::Int, 0, missing}; }
Column real(const char *name) { return {QString::fromLatin1(name), Kind::Real, 0, {}}; }
Column date(const char *name) { return {QString::fromLatin1(name), Kind::Date, 0, {}}; }
Column flag(const char *name) { return {QString::fromLatin1(name), Kind::Flag, 0, {}}; }

enum Table { Cars, Partners, Trips, Refuellings, Services, Vignettes, Warnings, TableCount };

const QList<TableSpec> &specs()
{
    static const QList<TableSpec> s{
        {"auto", "Gépjármű importálása: ", false,
         {text("rsz", 9), text("tipus", 50), integer("ccm"), integer("uzemanyagtipus"), real("norma"),
          text("embernev", 50), integer("embervaros"), text("embercim", 50), text("forgalmi", 25), date("forgalmierv"),
          text("zoldk", 25), date("zoldkerv")},
         {"forgalmi", "forgalmierv", "zoldk", "zoldkerv"}},
        {"partner", "Partner importálása: ", false,
         {text("rendszam", 9), text("nev", 50), integer("varos"), text("cim", 50), integer("rendszamtavolsag"),
          integer("rendszamtavolsag2"), integer("prior"), text("comment", 255, QString(""))},
         {"comment"}},
        {"utazas", "Könyvelt adat importálása: ", false,
         {text("rendszam", 9), date("datum"), integer("km"), real("liter"), integer("forint"), flag("odavissza"),
          text("partnernev", 50), integer("partnervaros"), text("partnercim", 50), integer("partnerid"),
          text("korut", 1), integer("korutid"), text("comment", 255)},
         {"comment"}},
        {"tankolas", "Tankolás importálása: ", true,
         {text("rsz", 9), date("datum"), integer("kmoraallas"), integer("uzemanyagtipus"), real("liter"),
          real("egysegar"), real("fizetendo"), text("szamlaszam", 50), text("helyszin", 50), text("megjegyzes", 50)},
         {}},
        {"szerviz", "Szervizelés importálása: ", true,
         {text("rsz", 9), date("datum"), integer("kmoraallas"), text("munka", 120), text("szerviznev", 50),
          text("szervizcim", 50), real("fizetendo"), text("szamlaszam", 50)},
         {}},
        {"matrica", "Autópálya matrica importálása: ", true,
         {text("rsz", 9), date("datum"), text("tipus", 50), text("helyszin", 50), text("szamla", 50), real("osszeg"),
          text("fizetesmod", 50), date("start_date"), date("end_date")},
         {}},
        {"figyelmeztetes", "Figyelmeztetés importálása: ", true,
         {text("rsz", 9), integer("kmoraallas"), text("szoveg", 255), date("datum"), integer("tipus", 1),
          flag("aktiv")},
         {"datum", "tipus"}},
    };
    return s;
}

QString notOurs(const QString &detail)
{
    return QStringLiteral("A kiválasztott file nem a program adatbázisa, vagy ismeretlen változatú, ezért nem lehet "
                          "belőle frissíteni. Az adatbázis adatai nem változtak. (%1)").arg(detail);
}

QString shown(const QVariant &v)
{
    QString s = v.toString();
    if (s.size() > 40)
        s = s.left(40) + QStringLiteral("...");
    return QStringLiteral("„") + s + QStringLiteral("”");
}

// The value as it is stored in the program's database, or an error naming what is wrong with it.
bool convert(const Column &c, const QVariant &in, QVariant *out, QString *why)
{
    if (in.isNull()) {
        *out = c.kind == Kind::Flag ? QVariant(0) : QVariant();
        return true;
    }
    const bool isText = in.typeId() == QMetaType::QString || in.typeId() == QMetaType::QByteArray;
    const QString s = isText ? in.toString().trimmed() : QString();
    // Numbers as the old file held them: stored as numbers, or as texts (with a decimal comma too).
    auto number = [&](bool whole, const QString &notWhat) {
        bool ok = false;
        const QVariant v = whole ? QVariant(isText ? s.toLongLong(&ok) : in.toLongLong(&ok))
                                 : QVariant(isText ? QString(s).replace(u',', u'.').toDouble(&ok) : in.toDouble(&ok));
        if (!ok) {
            *why = QStringLiteral("a(z) %1 mező értéke (%2) %3").arg(c.name, shown(in), notWhat);
            return false;
        }
        *out = v;
        return true;
    };
    switch (c.kind) {
    case Kind::Text: {
        const QString t = in.toString();
        if (t.size() > c.width) {
            *why = QStringLiteral("a(z) %1 mező %2 karakter hosszú, legfeljebb %3 lehet").arg(c.name).arg(t.size()).arg(c.width);
            return false;
        }
        if (c.name == QLatin1String("korut") && !t.isEmpty() && t != QLatin1String("E") && t != QLatin1String("K")
            && t != QLatin1String("V")) {
            *why = QStringLiteral("a(z) korut mező értéke (%1) nem E, K vagy V").arg(shown(in));
            return false;
        }
        *out = (c.name == QLatin1String("korut") && t.isEmpty()) ? QVariant() : QVariant(t);
        return true;
    }
    case Kind::Int:
        if (isText && s.isEmpty()) {
            *out = QVariant();
            return true;
        }
        return number(true, QStringLiteral("nem egész szám"));
    case Kind::Real:
        if (isText && s.isEmpty()) {
            *out = QVariant();
            return true;
        }
        return number(false, QStringLiteral("nem szám"));
    case Kind::Flag:
        if (isText && (s.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0
                       || s.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)) {
            *out = s.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 ? 1 : 0;
            return true;
        }
        if (!number(true, QStringLiteral("nem igen/nem érték")))
            return false;
        *out = out->toLongLong() != 0 ? 1 : 0;  // older files wrote true as -1
        return true;
    case Kind::Date: {
        if (in.typeId() == QMetaType::QDate || in.typeId() == QMetaType::QDateTime) {
            *out = sqlDate(in.toDate());
            return true;
        }
        QString d = s.section(u' ', 0, 0).section(u'T', 0, 0);
        if (d.endsWith(u'.'))
            d.chop(1);
        if (d.isEmpty()) {
            *out = QVariant();
            return true;
        }
        QDate parsed;
        for (const char *format : {"yyyy-MM-dd", "yyyy.MM.dd", "yyyy.M.d", "yyyy-M-d"}) {
            parsed = QDate::fromString(d, QLatin1String(format));
            if (parsed.isValid())
                break;
        }
        if (!parsed.isValid()) {
            *why = QStringLiteral("a(z) %1 mező értéke (%2) nem dátum").arg(c.name, shown(in));
            return false;
        }
        *out = sqlDate(parsed);
        return true;
    }
    }
    return false;
}

QString errorText(const QSqlError &e)
{
    return (e.databaseText().isEmpty() ? e.text() : e.databaseText()).trimmed();
}

} // namespace

struct UpgradeSource::Private {
    QString path;
    bool opened = false;
    UpgradeCounts counts;
    bool present[TableCount] = {};
    // Per table, per written column: the column's index in the SELECT, or -1 when the file lacks it.
    QList<int> sourceIndex[TableCount];
    QString select[TableCount];
    qint64 rows[TableCount] = {};

    QSqlDatabase conn() const { return QSqlDatabase::database(kConnection, false); }
    bool inspect(QString *error);
    bool copyTable(int t, LongJob *job, bool *stopped, QString *error);

    QHash<qint64, qint64> partnerIds;            // old destination id -> new one
    QHash<qint64, QString> roundTripOwner;       // round-trip number -> plate that uses it
    QHash<QPair<QString, qint64>, qint64> roundTrips;  // (plate, old number) -> number written
    qint64 nextRoundTrip = 0;
    int partnerIdIndex = 0;  // where the old destination id stands in the partner SELECT
};

bool isRefusedUpgradeFileName(const QString &path)
{
    return QFileInfo(path).fileName() == QLatin1String("rdb.zsd");
}

QString refusedUpgradeFileMessage()
{
    return QStringLiteral("Az rdb.zsd file nem választható ki, mert az már a legfrissebb adatbázis...");
}

QString openDatabaseUpgradeMessage(const QString &path)
{
    return QStringLiteral("A(z) %1 a program által most használt adatbázis, így nem lehet a frissítés forrása. Kérem "
                          "a régebbi adatbázisfájlt válassza!").arg(QFileInfo(path).fileName());
}

QString upgradeProgressText(const QString &label, qint64 row, qint64 total)
{
    return label + QString::number(row) + u'/' + QString::number(total);
}

UpgradeSource::UpgradeSource(const QString &path) : d(std::make_unique<Private>())
{
    d->path = path;
}

UpgradeSource::~UpgradeSource()
{
    if (QSqlDatabase::contains(kConnection)) {
        {
            QSqlDatabase c = d->conn();
            if (c.isOpen())
                c.close();
        }
        QSqlDatabase::removeDatabase(kConnection);
    }
}

const UpgradeCounts &UpgradeSource::counts() const
{
    return d->counts;
}

bool UpgradeSource::open(QString *error)
{
    if (!d->inspect(error))
        return false;
    d->opened = true;
    return true;
}

bool UpgradeSource::Private::inspect(QString *error)
{
    const QFileInfo fi(path);
    if (!fi.isFile()) {
        *error = QStringLiteral("A kiválasztott file nem található: %1").arg(path);
        return false;
    }
    const QFileInfo current(db().databaseName());
    if (current.exists() && current.canonicalFilePath() == fi.canonicalFilePath()) {
        *error = QStringLiteral("A program éppen használt adatbázisa nem választható ki, válassza a régi program "
                                "átnevezett adatbázisát (például temp.zsd).");
        return false;
    }
    {
        QSqlDatabase c = QSqlDatabase::contains(kConnection) ? conn()
                                                              : QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), kConnection);
        if (c.isOpen())
            c.close();
        c.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        c.setDatabaseName(fi.absoluteFilePath());
        if (!c.open()) {
            *error = notOurs(errorText(c.lastError()));
            return false;
        }
    }
    QString why;
    QSqlQuery tables = run(conn(), QStringLiteral("SELECT lower(name) FROM sqlite_master WHERE type = 'table'"), {}, &why);
    if (!tables.isActive()) {
        *error = notOurs(why);
        return false;
    }
    QSet<QString> tableNames;
    while (tables.next())
        tableNames.insert(tables.value(0).toString());

    for (int t = 0; t < TableCount; ++t) {
        const TableSpec &spec = specs()[t];
        present[t] = tableNames.contains(spec.table);
        sourceIndex[t].clear();
        if (!present[t]) {
            if (!spec.mayBeMissing) {
                *error = notOurs(QStringLiteral("hiányzik a(z) %1 tábla").arg(spec.table));
                return false;
            }
            continue;
        }
        QSet<QString> columns;
        QSqlQuery q = run(conn(), QStringLiteral("SELECT lower(name) FROM pragma_table_info(?)"), {spec.table}, &why);
        if (!q.isActive()) {
            *error = notOurs(why);
            return false;
        }
        while (q.next())
            columns.insert(q.value(0).toString());
        int lacking = 0;
        for (const QString &c : spec.olderLayoutLacks)
            lacking += columns.contains(c) ? 0 : 1;
        if (lacking != 0 && lacking != spec.olderLayoutLacks.size()) {
            *error = notOurs(QStringLiteral("a(z) %1 tábla oszlopai egyik ismert változatnak sem felelnek meg").arg(spec.table));
            return false;
        }
        QStringList selected;
        for (const Column &c : spec.columns) {
            if (columns.contains(c.name)) {
                sourceIndex[t] << int(selected.size());
                selected << c.name;
            } else if (spec.olderLayoutLacks.contains(c.name)) {
                sourceIndex[t] << -1;
            } else {
                *error = notOurs(QStringLiteral("a(z) %1 táblából hiányzik a(z) %2 oszlop").arg(spec.table, c.name));
                return false;
            }
        }
        if (t == Partners) {
            if (!columns.contains(QStringLiteral("id"))) {
                *error = notOurs(QStringLiteral("a(z) partner táblából hiányzik az id oszlop"));
                return false;
            }
            partnerIdIndex = int(selected.size());
            selected << QStringLiteral("id");
        }
        // Names come from the program's own table of layouts, never from the file.
        select[t] = QStringLiteral("SELECT ") + selected.join(QStringLiteral(", ")) + QStringLiteral(" FROM ")
            + spec.table + QStringLiteral(" ORDER BY rowid");
        QSqlQuery count = run(conn(), QStringLiteral("SELECT COUNT(*) FROM ") + spec.table, {}, &why);
        if (!count.isActive() || !count.next()) {
            *error = notOurs(why);
            return false;
        }
        rows[t] = count.value(0).toLongLong();
    }
    counts = {rows[Cars], rows[Partners], rows[Trips], rows[Refuellings], rows[Services], rows[Vignettes], rows[Warnings]};
    return true;
}

QStringList UpgradeSource::countLines() const
{
    const UpgradeCounts &c = d->counts;
    return {QStringLiteral("Az importálandó gépjárművek száma: ") + QString::number(c.cars),
            QStringLiteral("Az importálandó üzleti partnerek száma: ") + QString::number(c.partners),
            QStringLiteral("Az importálandó könyvelt adatok száma: ") + QString::number(c.trips),
            QStringLiteral("Az importálandó tankolasok száma: ") + QString::number(c.refuellings),
            QStringLiteral("Az importálandó szervizelések száma: ") + QString::number(c.services),
            QStringLiteral("Az importálandó autópálya matricák száma: ") + QString::number(c.vignettes),
            QStringLiteral("Az importálandó figyelmeztetések száma: ") + QString::number(c.warnings),
            QString()};
}

bool UpgradeSource::Private::copyTable(int t, LongJob *job, bool *stopped, QString *error)
{
    const TableSpec &spec = specs()[t];
    const qint64 total = rows[t];
    if (job && !job->report({0, total, upgradeProgressText(spec.label, 0, total)}, true)) {
        *stopped = true;
        return false;
    }
    if (!present[t])
        return true;

    QString why;
    QSqlQuery src = run(conn(), select[t], {}, &why);
    if (!src.isActive()) {
        *error = QStringLiteral("A régi file %1 táblája nem olvasható.").arg(spec.table) + QStringLiteral(" (") + why + u')';
        return false;
    }
    QStringList names, marks;
    for (const Column &c : spec.columns) {
        names << c.name;
        marks << QStringLiteral("?");
    }
    QSqlQuery insert(db());
    if (!insert.prepare(QStringLiteral("INSERT INTO ") + spec.table + QStringLiteral(" (") + names.join(QStringLiteral(", "))
                        + QStringLiteral(") VALUES (") + marks.join(QStringLiteral(", ")) + u')')) {
        *error = errorText(insert.lastError());
        return false;
    }

    if (t == Trips) {
        QSqlQuery m = run(conn(), QStringLiteral("SELECT MAX(CAST(korutid AS INTEGER)) FROM utazas"), {}, &why);
        nextRoundTrip = (m.isActive() && m.next()) ? m.value(0).toLongLong() : 0;
    }
    QVariantList values(spec.columns.size());
    qint64 row = 0;
    while (src.next()) {
        ++row;
        for (int i = 0; i < spec.columns.size(); ++i) {
            const Column &c = spec.columns[i];
            const int from = sourceIndex[t][i];
            if (from < 0) {
                values[i] = c.whenMissing;
                continue;
            }
            if (!convert(c, src.value(from), &values[i], &why)) {
                *error = QStringLiteral("A régi file %1 táblájának %2. sora nem vehető át: %3.")
                             .arg(spec.table).arg(row).arg(why);
                return false;
            }
        }
        if (t == Partners) {
            // An entered distance of 0 means none was entered: the found one stands in its place.
            if (values[4].isNull() || values[4].toLongLong() == 0)
                values[4] = values[5];
        } else if (t == Trips) {
            // Trips stay tied to their destinations, which get new ids here.
            // A trip whose destination is not in the file is tied to none rather than to a stranger.
            const auto mapped = values[9].isNull() ? partnerIds.constEnd() : partnerIds.constFind(values[9].toLongLong());
            values[9] = mapped == partnerIds.constEnd() ? QVariant() : QVariant(*mapped);
            // Round-trip numbers stay unique over all cars: a number another car already uses gets a new one.
            if (!values[11].isNull()) {
                const QString plate = values[0].toString();
                const qint64 number = values[11].toLongLong();
                const auto key = qMakePair(plate, number);
                auto it = roundTrips.constFind(key);
                if (it == roundTrips.constEnd()) {
                    qint64 written = number;
                    if (roundTripOwner.contains(number))
                        written = ++nextRoundTrip;
                    roundTripOwner.insert(written, plate);
                    it = roundTrips.insert(key, written);
                }
                values[11] = *it;
            }
        }
        for (int i = 0; i < values.size(); ++i)
            insert.bindValue(i, values[i]);
        if (!insert.exec()) {
            *error = QStringLiteral("A régi file %1 táblájának %2. sora nem írható be az adatbázisba. (%3)")
                         .arg(spec.table).arg(row).arg(errorText(insert.lastError()));
            return false;
        }
        if (t == Partners)
            partnerIds.insert(src.value(partnerIdIndex).toLongLong(), insert.lastInsertId().toLongLong());
        if (job) {
            if (job->due(row == 1 || row == total))
                job->notify({row, total, upgradeProgressText(spec.label, row, total)});
            if (!job->goOn()) {
                *stopped = true;
                return false;
            }
        }
    }
    if (src.lastError().isValid()) {
        *error = QStringLiteral("A régi file %1 táblája nem olvasható végig. (%2)").arg(spec.table, errorText(src.lastError()));
        return false;
    }
    return true;
}

UpgradeResult UpgradeSource::copyInto(LongJob *job)
{
    if (!d->opened)
        return {UpgradeStatus::Failed, QStringLiteral("A régi adatbázis file nincs megnyitva.")};
    d->partnerIds.clear();
    d->roundTripOwner.clear();
    d->roundTrips.clear();
    bool stopped = false;
    QString reason;
    const bool ok = inTransaction([&](QString *why) {
        for (const QString &table : wipedTables()) {
            if (!exec(QStringLiteral("DELETE FROM ") + table, {}, why))
                return false;
        }
        for (int t = 0; t < TableCount; ++t) {
            if (!d->copyTable(t, job, &stopped, why))
                return false;
        }
        return true;
    }, &reason);
    if (ok)
        return {UpgradeStatus::Finished, QStringLiteral("A frissítés befejeződött...")};
    if (stopped)
        return {UpgradeStatus::Stopped,
                QStringLiteral("A frissítés leállt, az adatbázis adatai nem változtak.")};
    return {UpgradeStatus::Failed,
            QStringLiteral("A frissítés nem sikerült, az adatbázis adatai nem változtak. ") + reason};
}

} // namespace zirp
