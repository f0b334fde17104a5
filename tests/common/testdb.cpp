#include "common/testdb.h"

#include "base/appstate.h"
#include "base/ui/prompt.h"
#include "data/database.h"
#include "data/refbuilder.h"

#include <QFile>
#include <QProcess>
#include <QSqlQuery>

namespace zirp::test {

QString fixtureDatabaseTemplate()
{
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
    appState() = AppState{};
    appState().programDir = database->dir();
    appState().iniPath = database->dir() + QStringLiteral("/zirpenda.ini");
}

void DbTest::TearDown()
{
    prompt::clearShown();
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

QString pdfText(const QString &pdfPath)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdfPath, QStringLiteral("-")});
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

} // namespace zirp::test
