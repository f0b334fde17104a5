/*
 * Builds the fixture database once per test program and gives each DbTest its own writable copy,
 * opened as the program's connection, with the app state pointed at that copy's folder. The set-up
 * inserts go through the program's exec and run and report a failed statement to gtest without
 * stopping the test. The file helpers work beside the program's connection: onFile opens a file
 * under a connection of its own, which damageTable and execOnFile build on. TestDatabase and
 * copyFixtureTo both copy the template, so its build must succeed first.
 */
#include "common/testdb.h"

#include "base/appstate.h"
#include "base/ui/prompt.h"
#include "data/database.h"
#include "data/refbuilder.h"

#include <QCryptographicHash>
#include <QFile>
#include <QProcess>
#include <QSqlQuery>

namespace zirp::test {

QString fixtureDatabaseTemplate()
{
    // The static directory lives until the program ends, so one template serves every test. The
    // path stays empty until the first build, and a failed build ends the program.
    static QTemporaryDir dir;
    static QString path;
    if (path.isEmpty()) {
        path = dir.path() + QStringLiteral("/fixture.zsd");
        QString error;
        if (!buildReferenceDatabase(QStringLiteral(ZIRP_FIXTURES_DIR), path, &error))
            qFatal("cannot build the fixture database: %s", qPrintable(error));
    }
    return path;
}

TestDatabase::TestDatabase()
{
    m_path = m_dir.path() + QStringLiteral("/rdb.zsd");
    QFile::copy(fixtureDatabaseTemplate(), m_path);
    // The copy is made owner read-write before it is opened, whatever permissions it came with.
    QFile::setPermissions(m_path, QFile::ReadOwner | QFile::WriteOwner);
    QString error;
    if (!openDatabase(m_path, &error))
        qFatal("cannot open the test database: %s", qPrintable(error));
}

TestDatabase::~TestDatabase()
{
    closeDatabase();
}

void DbTest::SetUp()
{
    database = std::make_unique<TestDatabase>();
    prompt::setScripted(true);
    prompt::clearShown();
    // Reset to defaults first, so nothing set by an earlier test carries over.
    appState() = AppState{};
    appState().programDir = database->dir();
    appState().databasePath = database->path();
    appState().iniPath = database->dir() + QStringLiteral("/zirpenda.ini");
}

void DbTest::TearDown()
{
    prompt::clearShown();
    // Destroying the TestDatabase closes the connection in its destructor body, before its
    // temporary directory member is removed.
    database.reset();
}

void addFuelPrice(int tipus, const QString &name, const QString &from, const QString &to, int ar)
{
    QString err;
    if (!exec(QStringLiteral("INSERT INTO uzemanyag (megnevezes, kdatum, vdatum, ar, tipus) VALUES (?,?,?,?,?)"),
              {name, from, to, ar, tipus}, &err))
        ADD_FAILURE() << err.toStdString();
}

void addCar(const QString &plate, int fuelType, double norm, int homeTown, const QString &owner, const QString &address)
{
    QString err;
    if (!exec(QStringLiteral("INSERT INTO auto (rsz, tipus, ccm, uzemanyagtipus, norma, embernev, embervaros, embercim, "
                             "forgalmi, forgalmierv, zoldk, zoldkerv) VALUES (?,?,?,?,?,?,?,?,?,?,?,?)"),
              {plate, QStringLiteral("Opel Astra"), 1600, fuelType, norm, owner, homeTown, address, QString(),
               QVariant(), QString(), QVariant()},
              &err))
        ADD_FAILURE() << err.toStdString();
}

// Returns the new row's id, or -1 when the insert fails. `distance` goes to rendszamtavolsag and
// `foundDistance` to rendszamtavolsag2.
int addPartner(const QString &plate, const QString &name, int town, int distance, int prior, int foundDistance,
               const QString &address)
{
    QString err;
    QSqlQuery q = run(QStringLiteral("INSERT INTO partner (nev, varos, cim, rendszam, rendszamtavolsag, "
                                     "rendszamtavolsag2, prior, comment) VALUES (?,?,?,?,?,?,?,?)"),
                      {name, town, address, plate, distance, foundDistance, prior, QString()}, &err);
    if (!q.isActive()) {
        ADD_FAILURE() << err.toStdString();
        return -1;
    }
    return q.lastInsertId().toInt();
}

QByteArray fileChecksum(const QString &path)
{
    QFile f(path);
    // A missing or unreadable file gives an empty checksum.
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

void writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        ADD_FAILURE() << "cannot write " << path.toStdString();
    f.write(bytes);
}

void copyFixtureTo(const QString &path)
{
    if (!QFile::copy(fixtureDatabaseTemplate(), path))
        ADD_FAILURE() << "cannot copy the fixture to " << path.toStdString();
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
}

namespace {
// Results of one statement run on a file: the first column of every row.
QStringList onFile(const QString &path, const QStringList &statements)
{
    // One fixed connection name, removed at the end of each call, so calls must not nest.
    const QString name = QStringLiteral("on_file");
    QStringList rows;
    {
        QSqlDatabase conn = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        conn.setDatabaseName(path);
        if (!conn.open())
            ADD_FAILURE() << "cannot open " << path.toStdString();
        QSqlQuery q(conn);
        // DELETE journal mode comes first on every call, so no -wal or -shm is left beside the
        // file. Rows are cleared per statement, so only the last one's rows are returned.
        for (const QString &sql : QStringList{QStringLiteral("PRAGMA journal_mode=DELETE")} + statements) {
            if (!q.exec(sql))
                ADD_FAILURE() << sql.toStdString();
            rows.clear();
            while (q.next())
                rows << q.value(0).toString();
        }
        q = QSqlQuery();
        conn.close();
    }
    QSqlDatabase::removeDatabase(name);
    return rows;
}
} // namespace

void execOnFile(const QString &path, const QStringList &statements)
{
    onFile(path, statements);
}

void damageTable(const QString &path, const QString &table)
{
    // A missing table gives an empty list, whose value(0) reads as 0 and is refused below.
    const int page = onFile(path, {QStringLiteral("SELECT rootpage FROM sqlite_master WHERE name = '") + table + "'"})
                         .value(0).toInt();
    const int pageSize = onFile(path, {QStringLiteral("PRAGMA page_size")}).value(0).toInt();
    QFile f(path);
    // Pages count from 1, and page 1 holds the file header. So page 3 with 4096-byte pages starts
    // at byte 8192.
    if (page < 2 || pageSize <= 0 || !f.open(QIODevice::ReadWrite) || !f.seek(qint64(page - 1) * pageSize)) {
        ADD_FAILURE() << "cannot damage " << table.toStdString();
        return;
    }
    f.write(QByteArray(64, '\xFF'));  // no valid b-tree page starts like this
}

QStringList pdfLines(const QString &text)
{
    QStringList out;
    for (QString l : text.split(u'\n')) {
        // simplified() trims the ends and turns each run of whitespace into one space.
        l = l.simplified();
        if (!l.isEmpty())
            out << l;
    }
    return out;
}

QString pdfText(const QString &pdfPath)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdfPath, QStringLiteral("-")});
    // Waits at most 30 seconds. Whatever reached standard output by then is returned, which is
    // empty if pdftotext never ran.
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

} // namespace zirp::test
