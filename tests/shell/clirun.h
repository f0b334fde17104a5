#pragma once
// Runs the batch program on a database file and keeps what it said.
#include "common/testdb.h"

#include <QProcess>
#include <QStringList>
#include <gtest/gtest.h>

namespace zirp::test {

struct CliOutcome {
    int code = -1;
    QString out;
    QString err;
};

inline CliOutcome runCli(const QString &database, const QStringList &arguments,
                         const QProcessEnvironment &env = QProcessEnvironment::systemEnvironment())
{
    QProcess p;
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::SeparateChannels);
    p.start(QStringLiteral(ZIRP_CLI_PATH), QStringList{QStringLiteral("--db"), database} + arguments);
    EXPECT_TRUE(p.waitForFinished(120000));
    return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()), QString::fromUtf8(p.readAllStandardError())};
}

// A database with one car, "ABC-123" of Kovács Éva, and its destination Alfa Kft. 12 km away.
class CliTest : public DbTest {
protected:
    static QString plate() { return QStringLiteral("ABC-123"); }
    void SetUp() override
    {
        DbTest::SetUp();
        addCar(plate(), 1, 7.5, 1, QStringLiteral("Kovács Éva"));
        addPartner(plate(), QStringLiteral("Alfa Kft."), 6, 12, 1);
    }
    CliOutcome cli(const QStringList &arguments) const { return runCli(database->path(), arguments); }
};

} // namespace zirp::test
