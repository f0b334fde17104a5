/*
 * Builds a new reference SQLite database from CSV files in a data folder. It loads towns and their
 * other names, estimated road distances between pairs of towns, fuel types with monthly prices,
 * and name lists. Everything is written in one transaction on a file that must not exist yet. On
 * any failure the file and its -wal and -shm companions are removed. Distances are the
 * great-circle km times a road factor, computed once per pair of towns, and pairs that involve a
 * foreign town are only kept within a radius. Distance rows go through DistanceWriter in multi-row
 * statements, with the table's indexes dropped during the load and recreated afterwards.
 */
#include "data/refbuilder.h"
#include "data/database.h"
#include "data/schema.h"

#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringConverter>
#include <QTextStream>
#include <cmath>
#include <vector>

namespace zirp {

namespace {

// Multiplies the straight-line km to estimate road km: 100 km becomes 125.
constexpr double kRoadFactor = 1.25;
// Pairs where at least one town is not domestic are skipped beyond this many straight-line km.
constexpr double kForeignRadiusKm = 300.0;

// Splits one CSV line; fields may be quoted with doubled quotes inside.
QStringList splitCsvLine(const QString &line)
{
    // A quote inside quoted text closes the quote unless it is doubled. For example, a,"b,""c""",d
    // splits into a, then b,"c", then d. An empty line gives one empty field.
    QStringList out;
    QString cur;
    bool quoted = false;
    for (int i = 0; i < line.size(); ++i) {
        QChar c = line[i];
        if (quoted) {
            if (c == u'"') {
                if (i + 1 < line.size() && line[i + 1] == u'"') {
                    cur += u'"';
                    ++i;
                } else {
                    quoted = false;
                }
            } else {
                cur += c;
            }
        } else if (c == u'"') {
            quoted = true;
        } else if (c == u',') {
            out << cur;
            cur.clear();
        } else {
            cur += c;
        }
    }
    out << cur;
    return out;
}

// Reads a CSV file with a header line; returns the data rows.
bool readCsv(const QString &path, QList<QStringList> *rows, QString *error)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text)) {
        if (error) *error = QStringLiteral("Cannot read %1: %2").arg(path, f.errorString());
        return false;
    }
    QTextStream in(&f);
    in.setEncoding(QStringConverter::Utf8);
    // The first non-blank line is taken as the header and skipped; blank lines are skipped
    // anywhere.
    bool header = true;
    while (!in.atEnd()) {
        QString line = in.readLine();
        if (line.trimmed().isEmpty())
            continue;
        if (header) {
            header = false;
            continue;
        }
        rows->append(splitCsvLine(line));
    }
    return true;
}

// cosLat is computed once per town, because haversineKm needs it for every pair of towns.
struct Town {
    qint64 id;
    bool domestic;
    double lat, lon;
    double cosLat;
};

double haversineKm(const Town &a, const Town &b)
{
    constexpr double kEarthRadiusKm = 6371.0088;
    constexpr double kRad = M_PI / 180.0;
    double dLat = (b.lat - a.lat) * kRad;
    double dLon = (b.lon - a.lon) * kRad;
    double h = std::sin(dLat / 2) * std::sin(dLat / 2)
        + a.cosLat * b.cosLat * std::sin(dLon / 2) * std::sin(dLon / 2);
    // Rounding can push h just above 1; the min keeps asin's argument in range.
    return 2 * kEarthRadiusKm * std::asin(std::min(1.0, std::sqrt(h)));
}

class Inserter {
public:
    // The statement is prepared once and then run for each row, with values bound by position in
    // the order given.
    Inserter(QSqlDatabase db, const QString &sql) : q(db) { ok = q.prepare(sql); }
    bool operator()(const QVariantList &values)
    {
        for (int i = 0; i < values.size(); ++i)
            q.bindValue(i, values[i]);
        return q.exec();
    }
    QString error() const { return q.lastError().text(); }
    QSqlQuery q;
    bool ok = false;
};

// Writes the distance rows many to a statement: over a million single-row statements
// cost most of the build's time in binding and stepping.
class DistanceWriter {
public:
    // 256 rows of three columns make 768 placeholders in one statement.
    static constexpr int kRowsPerStatement = 256; // 768 parameters, under SQLite's least limit of 999

    explicit DistanceWriter(QSqlDatabase db) : m_batch(db), m_single(db)
    {
        QString sql = QStringLiteral("INSERT INTO tavolsag (honnan, hova, km) VALUES ");
        for (int i = 0; i < kRowsPerStatement; ++i)
            sql += i ? QStringLiteral(",(?,?,?)") : QStringLiteral("(?,?,?)");
        m_ok = m_batch.prepare(sql)
            && m_single.prepare(QStringLiteral("INSERT INTO tavolsag (honnan, hova, km) VALUES (?,?,?)"));
        m_rows.reserve(kRowsPerStatement);
    }
    bool ok() const { return m_ok; }
    QString error() const
    {
        QString e = m_batch.lastError().text();
        return e.trimmed().isEmpty() ? m_single.lastError().text() : e;
    }
    bool add(qint64 from, qint64 to, int km)
    {
        m_rows.push_back({from, to, km});
        // add returns true until the batch is full; the 256th row triggers a flush.
        return int(m_rows.size()) < kRowsPerStatement || flush();
    }
    // Writes what is pending; the last, partial batch goes row by row.
    bool flush()
    {
        // The batch statement has exactly 768 placeholders, so only a full batch can use it. For
        // example, 600 rows go out as two full batches during add, and flush writes the last 88
        // one at a time.
        if (int(m_rows.size()) == kRowsPerStatement) {
            int p = 0;
            for (const Row &r : m_rows) {
                m_batch.bindValue(p++, r.from);
                m_batch.bindValue(p++, r.to);
                m_batch.bindValue(p++, r.km);
            }
            if (!m_batch.exec())
                return false;
        } else {
            for (const Row &r : m_rows) {
                m_single.bindValue(0, r.from);
                m_single.bindValue(1, r.to);
                m_single.bindValue(2, r.km);
                if (!m_single.exec())
                    return false;
            }
        }
        // Rows are cleared only after they were written.
        m_rows.clear();
        return true;
    }

private:
    struct Row {
        qint64 from, to;
        int km;
    };
    QSqlQuery m_batch, m_single;
    std::vector<Row> m_rows;
    bool m_ok = false;
};

// Drops the indexes of a table and gives back their statements, so that a bulk load
// builds each index once at the end instead of row by row.
bool dropIndexes(QSqlDatabase db, const QString &table, QStringList *createStatements, QString *err)
{
    QSqlQuery q(db);
    q.prepare(QStringLiteral("SELECT name, sql FROM sqlite_master WHERE type = 'index' AND tbl_name = ? "
                             "AND sql IS NOT NULL"));
    q.addBindValue(table);
    if (!q.exec()) {
        *err = q.lastError().text();
        return false;
    }
    QStringList names;
    while (q.next()) {
        names << q.value(0).toString();
        *createStatements << q.value(1).toString();
    }
    // The SELECT is finished before the same query object runs the drops.
    q.finish();
    for (const QString &name : names) {
        // Index names come from our own schema, not from input; identifiers cannot be bound.
        if (!q.exec(QStringLiteral("DROP INDEX \"%1\"").arg(name))) {
            *err = q.lastError().text();
            return false;
        }
    }
    return true;
}

} // namespace

double greatCircleKm(double lat1, double lon1, double lat2, double lon2)
{
    const Town a{0, true, lat1, lon1, std::cos(lat1 * M_PI / 180.0)};
    const Town b{0, true, lat2, lon2, std::cos(lat2 * M_PI / 180.0)};
    return haversineKm(a, b);
}

int roadDistanceKm(double lat1, double lon1, double lat2, double lon2)
{
    // The result is never below 1, so two towns at the same point still get a 1 km distance.
    return std::max(1, int(std::lround(greatCircleKm(lat1, lon1, lat2, lon2) * kRoadFactor)));
}

bool buildReferenceDatabase(const QString &dataDir, const QString &outFile, QString *error,
                            ReferenceBuildStats *stats)
{
    // An existing file is never overwritten.
    if (QFileInfo::exists(outFile)) {
        if (error) *error = QStringLiteral("%1 already exists").arg(outFile);
        return false;
    }
    const QString conn = QStringLiteral("zirp_refbuilder");
    bool ok = false;
    {
        // The connection lives in this block so that every handle to it is gone before
        // removeDatabase below.
        QSqlDatabase db = openNamedDatabase(outFile, conn, error);
        if (!db.isOpen())
            return false;
        // The whole file is written in one transaction: keep its pages in memory and
        // write each once into the file, not first into the write-ahead log. The
        // program's own journal mode is set back at the end.
        {
            QSqlQuery q(db);
            q.exec(QStringLiteral("PRAGMA cache_size = -524288"));
            q.exec(QStringLiteral("PRAGMA journal_mode = MEMORY"));
        }
        ok = createSchema(db, error);
        ReferenceBuildStats st;
        auto path = [&](const char *name) { return dataDir + QLatin1Char('/') + QLatin1String(name); };
        ok = ok && inTransaction(db, [&](QString *err) {
            QList<QStringList> rows;
            // Towns: id,megnevezes,tipus,megye,lakossagkod,lakossag,orszagkod,szelesseg,hosszusag
            if (!readCsv(path("towns.csv"), &rows, err))
                return false;
            Inserter town(db, QStringLiteral("INSERT INTO varos VALUES (?,?,?,?,?,?,?,?,?)"));
            std::vector<Town> towns;
            towns.reserve(rows.size());
            for (const QStringList &r : rows) {
                if (r.size() < 9) {
                    *err = QStringLiteral("towns.csv: short row %1").arg(r.join(u','));
                    return false;
                }
                // An empty field is stored as NULL rather than 0.
                QVariant cls = r[4].isEmpty() ? QVariant() : QVariant(r[4].toInt());
                if (!town({r[0].toLongLong(), r[1], r[2], r[3], cls, r[5].toLongLong(), r[6],
                           r[7].toDouble(), r[8].toDouble()})) {
                    *err = town.error();
                    return false;
                }
                double lat = r[7].toDouble();
                // A town counts as domestic only when its country code is HUN.
                towns.push_back({r[0].toLongLong(), r[6] == QLatin1String("HUN"), lat, r[8].toDouble(),
                                 std::cos(lat * M_PI / 180.0)});
            }
            st.towns = qint64(towns.size());

            // Other names of towns: varos,nev. A data folder without the file gives none.
            if (QFileInfo::exists(path("town_names.csv"))) {
                rows.clear();
                if (!readCsv(path("town_names.csv"), &rows, err))
                    return false;
                QSet<qint64> known;
                for (const Town &t : towns)
                    known.insert(t.id);
                // A name longer than the column's width fails the build instead of being stored.
                const int width = columnWidth(QStringLiteral("varosnev"), QStringLiteral("nev"));
                Inserter name(db, QStringLiteral("INSERT INTO varosnev (varos, nev) VALUES (?,?)"));
                for (const QStringList &r : rows) {
                    if (r.size() < 2 || !known.contains(r[0].toLongLong()) || r[1].trimmed().isEmpty()
                        || r[1].size() > width) {
                        *err = QStringLiteral("town_names.csv: bad row %1").arg(r.join(u','));
                        return false;
                    }
                    if (!name({r[0].toLongLong(), r[1]})) {
                        *err = name.error();
                        return false;
                    }
                    ++st.townNames;
                }
            }

            // The statements kept here rebuild the indexes after the last distance row has been
            // written.
            QStringList distanceIndexes;
            if (!dropIndexes(db, QStringLiteral("tavolsag"), &distanceIndexes, err))
                return false;
            DistanceWriter dist(db);
            if (!dist.ok()) {
                *err = dist.error();
                return false;
            }
            // j starts after i, so each pair of towns gets a single row, from the earlier town in
            // the file to the later one. n towns give at most n(n - 1) / 2 rows.
            for (size_t i = 0; i < towns.size(); ++i) {
                for (size_t j = i + 1; j < towns.size(); ++j) {
                    const Town &a = towns[i];
                    const Town &b = towns[j];
                    double km = haversineKm(a, b);
                    // Two domestic towns are always kept. A pair with a foreign town 350 km apart
                    // is skipped, while one 250 km apart gets a road distance of 313.
                    if (!(a.domestic && b.domestic) && km > kForeignRadiusKm)
                        continue;
                    int road = std::max(1, int(std::lround(km * kRoadFactor)));
                    if (!dist.add(a.id, b.id, road)) {
                        *err = dist.error();
                        return false;
                    }
                    ++st.distances;
                }
            }
            // Writes the rows left over after the last full batch.
            if (!dist.flush()) {
                *err = dist.error();
                return false;
            }
            QSqlQuery indexQuery(db);
            for (const QString &create : distanceIndexes) {
                if (!indexQuery.exec(create)) {
                    *err = indexQuery.lastError().text();
                    return false;
                }
            }

            rows.clear();
            if (!readCsv(path("fuel_types.csv"), &rows, err))
                return false;
            Inserter ftype(db, QStringLiteral("INSERT INTO uzemanyag_tipus (megnevezes, tipus) VALUES (?,?)"));
            // Maps each type code to its name, which the price rows below store beside the code.
            QHash<int, QString> fuelNames;
            for (const QStringList &r : rows) {
                fuelNames.insert(r[0].toInt(), r[1]);
                if (!ftype({r[1], r[0].toInt()})) {
                    *err = ftype.error();
                    return false;
                }
            }

            // Fuel prices: month,esz95,gazolaj,keverek,lpg as the tax authority publishes them.
            rows.clear();
            if (!readCsv(path("fuel_prices.csv"), &rows, err))
                return false;
            // Price column c + 1 of the CSV belongs to the fuel type code typeOfColumn[c].
            const int typeOfColumn[] = {1, 3, 4, 5};
            Inserter price(db, QStringLiteral(
                "INSERT INTO uzemanyag (megnevezes, kdatum, vdatum, ar, tipus) VALUES (?,?,?,?,?)"));
            for (const QStringList &r : rows) {
                // The month "2024-03" gives 2024-03-01 to 2024-03-31. Empty cells write no row,
                // and a short row skips its missing columns.
                QDate first = QDate::fromString(r[0] + QStringLiteral("-01"), QStringLiteral("yyyy-MM-dd"));
                if (!first.isValid()) {
                    *err = QStringLiteral("fuel_prices.csv: bad month %1").arg(r[0]);
                    return false;
                }
                QDate last = first.addMonths(1).addDays(-1);
                for (int c = 0; c < 4 && c + 1 < r.size(); ++c) {
                    if (r[c + 1].trimmed().isEmpty())
                        continue;
                    int tipus = typeOfColumn[c];
                    if (!price({fuelNames.value(tipus), sqlDate(first), sqlDate(last), r[c + 1].toInt(), tipus})) {
                        *err = price.error();
                        return false;
                    }
                    ++st.fuelPrices;
                }
            }

            // Name tables: one value per line (given names: name,ferfi).
            auto loadList = [&](const char *file, const QString &sql, qint64 *count, bool pair,
                                const QString &suffix) {
                QList<QStringList> list;
                if (!readCsv(path(file), &list, err))
                    return false;
                Inserter ins(db, sql);
                for (const QStringList &r : list) {
                    // The suffix is appended to the first column. In pair mode the second column
                    // is stored as an integer, or 0 when it is missing.
                    QVariantList v{r[0] + suffix};
                    if (pair)
                        v << (r.size() > 1 ? r[1].toInt() : 0);
                    if (!ins(v)) {
                        *err = ins.error();
                        return false;
                    }
                    ++*count;
                }
                return true;
            };
            // The && chain stops at the first list that fails, and that failure rolls back the
            // whole transaction.
            return loadList("surnames.csv", QStringLiteral("INSERT INTO vezeteknevek VALUES (?)"), &st.surnames, false, {})
                && loadList("given_names.csv", QStringLiteral("INSERT INTO keresztnevek VALUES (?,?)"), &st.givenNames, true, {})
                && loadList("streets.csv", QStringLiteral("INSERT INTO utcanevek VALUES (?)"), &st.streets, false, {})
                // Prefixes carry their trailing blank in the table ("Dr. ").
                && loadList("prefixes.csv", QStringLiteral("INSERT INTO elonevek VALUES (?)"), &st.prefixes, false,
                            QStringLiteral(" "));
        }, error);
        // After the commit, ANALYZE stores statistics, WAL mode is restored, and a truncating
        // checkpoint leaves the contents in the main file.
        if (ok) {
            QSqlQuery q(db);
            q.exec(QStringLiteral("ANALYZE"));
            q.exec(QStringLiteral("PRAGMA journal_mode = WAL"));
            q.exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
        }
        db.close();
        // The counts are handed back even when the build failed, covering what was read before the
        // failure.
        if (stats)
            *stats = st;
    }
    QSqlDatabase::removeDatabase(conn);
    // A failed build leaves no partial database behind.
    if (!ok) {
        QFile::remove(outFile);
        QFile::remove(outFile + QStringLiteral("-wal"));
        QFile::remove(outFile + QStringLiteral("-shm"));
    }
    return ok;
}

} // namespace zirp
