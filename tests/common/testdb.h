#pragma once
#include <QString>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

namespace zirp::test {

// Path of a database built once per test program from tests/fixtures.
QString fixtureDatabaseTemplate();

// A fresh copy of the fixture database, opened as the program's connection for one test.
class TestDatabase {
public:
    TestDatabase();
    ~TestDatabase();
    QString path() const { return m_path; }
    QString dir() const { return m_dir.path(); }

private:
    QTemporaryDir m_dir;
    QString m_path;
};

// Test base that gives every test its own fixture database and a clean prompt script.
class DbTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    std::unique_ptr<TestDatabase> database;
};

// Small inserts for test set-up.
void addFuelPrice(int tipus, const QString &name, const QString &from, const QString &to, int ar);
void addCar(const QString &plate, int fuelType = 1, double norm = 7.5, int homeTown = 1,
            const QString &owner = QStringLiteral("Teszt Elek"), const QString &address = QStringLiteral("Fő utca 1."));
int addPartner(const QString &plate, const QString &name, int town, int distance, int prior = 1,
               int foundDistance = 0, const QString &address = QStringLiteral("Petőfi utca 1."));

// Files for the tests of bad databases.
QByteArray fileChecksum(const QString &path);
void writeBytes(const QString &path, const QByteArray &bytes);
// A copy of the fixture database at `path` (writable, closed).
void copyFixtureTo(const QString &path);
// Runs statements on a database file through a connection of its own, in rollback-journal mode
// so that nothing is left beside the file; creates the file when it is missing.
void execOnFile(const QString &path, const QStringList &statements);
// Breaks the first bytes of the root page of `table`, so that quick_check finds the damage.
void damageTable(const QString &path, const QString &table);

// Text of a PDF file, as pdftotext -layout reads it.
QString pdfText(const QString &pdfPath);
// The text's non-empty lines with runs of blanks made single, so a PDF's columns read as "a b c".
QStringList pdfLines(const QString &text);

} // namespace zirp::test
