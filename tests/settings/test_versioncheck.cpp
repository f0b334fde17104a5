#include "httpserver.h"
#include "settings/versioncheck.h"

#include <QElapsedTimer>
#include <QNetworkProxy>
#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace zirp;
using namespace zirp::test;

namespace {

class VersionCheckTest : public ::testing::Test {
protected:
    void SetUp() override { QNetworkProxy::setApplicationProxy(QNetworkProxy::NoProxy); }
};

TEST_F(VersionCheckTest, TheLabelShowsTheFirstLineOrNemElerheto)
{
    struct Case {
        LocalHttpServer::Mode mode;
        QByteArray body;
        QString label;
        bool found;
    } cases[] = {
        {LocalHttpServer::Mode::Serve, "0.33 build 1\r\nÚj: tömörítés\r\n", "0.33 build 1", true},
        {LocalHttpServer::Mode::Serve, "0.40 béta", "0.40 béta", true},
        {LocalHttpServer::Mode::Serve, "", "Nem elérhető...", false},
        {LocalHttpServer::Mode::NotFound, "", "Nem elérhető...", false},
    };
    for (const Case &c : cases) {
        LocalHttpServer server(c.mode, c.body);
        ASSERT_TRUE(server.isListening());
        VersionCheck check;
        QSignalSpy spy(&check, &VersionCheck::finished);
        check.start(server.url(), 3000);
        EXPECT_TRUE(check.isRunning());
        ASSERT_TRUE(spy.wait(5000)) << c.body.constData();
        EXPECT_EQ(spy.at(0).at(0).toString(), c.label);
        EXPECT_EQ(spy.at(0).at(1).toBool(), c.found);
        EXPECT_FALSE(check.isRunning());
        EXPECT_TRUE(server.request().startsWith("GET /ver.txt HTTP/1.1"));
    }
}

TEST_F(VersionCheckTest, AServerThatNeverAnswersEndsInTheTimeout)
{
    LocalHttpServer server(LocalHttpServer::Mode::Silent);
    VersionCheck check;
    QSignalSpy spy(&check, &VersionCheck::finished);
    QElapsedTimer clock;
    clock.start();
    check.start(server.url(), 300);
    ASSERT_TRUE(spy.wait(5000));
    EXPECT_EQ(spy.at(0).at(0).toString(), VersionCheck::unavailableText());
    EXPECT_GE(clock.elapsed(), 250);
    EXPECT_LT(clock.elapsed(), 3000);
}

TEST_F(VersionCheckTest, NoServerAtAllIsNemElerheto)
{
    quint16 port = 0;
    {
        LocalHttpServer gone(LocalHttpServer::Mode::Serve);
        port = gone.serverPort();
    }
    VersionCheck check;
    QSignalSpy spy(&check, &VersionCheck::finished);
    check.start(QUrl(QStringLiteral("http://127.0.0.1:%1/ver.txt").arg(port)), 2000);
    ASSERT_TRUE(spy.wait(5000));
    EXPECT_EQ(spy.at(0).at(0).toString(), QStringLiteral("Nem elérhető..."));
}

TEST_F(VersionCheckTest, TheFileLiesOnTheMakersServer)
{
    EXPECT_EQ(VersionCheck::defaultUrl().toString(), QStringLiteral(ZIRP_WEB_ADDRESS "/ver.txt"));
}

} // namespace
