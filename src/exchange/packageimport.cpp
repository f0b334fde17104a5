#include "exchange/packageimport.h"

#include "base/longjob.h"
#include "data/database.h"
#include "exchange/packagereader.h"

#include <QBuffer>
#include <QFile>
#include <QHash>
#include <QSqlError>
#include <QSqlQuery>
#include <vector>

namespace zirp::exchange {

namespace {
// Inserts the rows of a checked package inside an open transaction, one prepared insert per table.
// Trips are tied to the imported destinations by name, town and address; nothing here grows with
// the number of trips.
class RowImporter {
public:
    // `firstRoundTrip`: the smallest round-trip number of the package's trips.
    RowImporter(const QString &plate, qint64 firstRoundTrip, LongJob *job, int lastLine)
        : m_plate(plate), m_firstRoundTrip(firstRoundTrip), m_job(job), m_lastLine(lastLine)
    {
    }

    bool begin(QString *why)
    {
        const QList<PackageTable> &tables = packageTables();
        for (const PackageTable &t : tables) {
            if (!deleteRowsWhere(t.name, t.plateColumn, m_plate, why))
                return false;
        }
        // Round trips of the package get numbers no stored trip has: shifted as a whole to start
        // above the largest stored one, so each keeps its own and nothing needs remembering.
        m_roundTripShift = scalarInt(QStringLiteral("SELECT COALESCE(MAX(korutid), 0) FROM utazas")) + 1
            - m_firstRoundTrip;
        m_inserts.reserve(size_t(tables.size()));
        for (const PackageTable &t : tables) {
            QStringList names;
            for (const PackageColumn &c : t.columns)
                names.append(c.name);
            QSqlQuery &q = m_inserts.emplace_back(db());
            if (!q.prepare(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                               .arg(t.name, names.join(u','),
                                    QString(QStringLiteral("?,")).repeated(names.size()).chopped(1)))) {
                *why = q.lastError().text();
                return false;
            }
        }
        return true;
    }

    // False when the database refuses the row (`failedLine` is set) or the job was stopped.
    bool add(const PackageRow &row, QString *why)
    {
        QVariantList values = row.values;
        const QString &table = packageTables()[row.table].name;
        if (table == QLatin1String("utazas")) {
            // A single trip has no leg mark, as the booking stores it.
            if (values[1].toString().isEmpty())
                values[1] = QVariant(QMetaType::fromType<QString>());
            if (!values[0].isNull())
                values[0] = values[0].toLongLong() + m_roundTripShift;
            // partnerid (11) follows the imported destination.
            const QString key = destinationKey(values[8], values[9], values[10]);
            values[11] = m_destinations.contains(key) ? QVariant(m_destinations.value(key))
                                                      : QVariant(QMetaType::fromType<qlonglong>());
        }
        QSqlQuery &q = m_inserts[size_t(row.table)];
        const qsizetype columns = packageTables()[row.table].columns.size();
        for (int i = 0; i < columns; ++i)
            q.bindValue(i, values[i]);
        if (!q.exec()) {
            failedLine = row.line;
            *why = q.lastError().text();
            return false;
        }
        // A car's drive follows its columns when it is not the default.
        if (table == QLatin1String("auto") && values.size() > columns
            && !exec(QStringLiteral("UPDATE auto SET hajtas = ? WHERE rsz = ?"), {values[columns], values[0]}, why)) {
            failedLine = row.line;
            return false;
        }
        if (table == QLatin1String("partner")) {
            const QString key = destinationKey(values[1], values[2], values[3]);
            if (!m_destinations.contains(key))
                m_destinations.insert(key, q.lastInsertId().toLongLong());
        }
        // The text is made only when the job will show it, so a big package is not slowed.
        if (m_job) {
            if (m_job->due(row.line == m_lastLine + 1))
                m_job->notify({row.line - 1, m_lastLine,
                               QStringLiteral("Feldolgozott sorok száma: %1/%2").arg(row.line - 1).arg(m_lastLine)});
            if (!m_job->goOn()) {
                stopped = true;
                return false;
            }
        }
        return true;
    }

    int failedLine = 0;
    bool stopped = false;

private:
    static QString destinationKey(const QVariant &name, const QVariant &town, const QVariant &address)
    {
        return name.toString() + QChar(0) + (town.isNull() ? QString() : QString::number(town.toLongLong())) + QChar(0)
            + address.toString();
    }

    QString m_plate;
    qint64 m_firstRoundTrip;
    qint64 m_roundTripShift = 0;
    LongJob *m_job;
    int m_lastLine;
    std::vector<QSqlQuery> m_inserts;
    // The imported destinations by name, town and address (a car has few).
    QHash<QString, qint64> m_destinations;
};
} // namespace

bool importPackageFrom(QIODevice *in, PackageError *error, LongJob *job)
{
    // First the whole file is read and checked, keeping nothing of it; then it is read again and
    // imported in one transaction, so a refusal at any line leaves the database as it was.
    PackageHeader header;
    ReferenceCheck references;
    qint64 firstRoundTrip = 0;
    bool anyRoundTrip = false;
    const bool read = readPackage(in, &header, [&](const PackageRow &row, PackageError *e) {
        if (packageTables()[row.table].name == QLatin1String("utazas") && !row.values[0].isNull()) {
            const qint64 n = row.values[0].toLongLong();
            firstRoundTrip = anyRoundTrip ? std::min(firstRoundTrip, n) : n;
            anyRoundTrip = true;
        }
        return references(row, e);
    }, error);
    if (!read)
        return false;
    if (!in->seek(0)) {
        *error = {0, QStringLiteral("a fájl nem olvasható újra (%1)").arg(in->errorString())};
        return false;
    }
    RowImporter importer(header.plate, firstRoundTrip, job, header.lineCount - 1);
    PackageError readError;
    bool readFailed = false;
    QString reason;
    const bool ok = inTransaction(
        [&](QString *why) {
            PackageHeader again;
            if (!importer.begin(why))
                return false;
            if (!readPackage(in, &again, [&](const PackageRow &row, PackageError *) { return importer.add(row, why); },
                             &readError)) {
                // The file changed between the readings, or the database refused a row.
                readFailed = importer.failedLine == 0 && !importer.stopped;
                return false;
            }
            return true;
        },
        &reason);
    if (!ok) {
        if (importer.stopped)
            *error = {0, QStringLiteral("az importálást megszakította")};
        else if (readFailed)
            *error = readError;
        else
            *error = {importer.failedLine, QStringLiteral("az adatbázis nem fogadta el a sort. %1").arg(reason)};
    }
    return ok;
}

bool importPackageBytes(const QByteArray &file, PackageError *error, LongJob *job)
{
    QBuffer buffer(const_cast<QByteArray *>(&file));
    buffer.open(QIODevice::ReadOnly);
    return importPackageFrom(&buffer, error, job);
}

bool importPackageFile(const QString &path, PackageError *error, LongJob *job)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = {0, QStringLiteral("a(z) %1 fájl nem olvasható (%2)").arg(path, file.errorString())};
        return false;
    }
    return importPackageFrom(&file, error, job);
}

} // namespace zirp::exchange
