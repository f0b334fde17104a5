#include "httpserver.h"
#include "settings/versioncheck.h"

#include <QElapsedTimer>
#include <QNetworkProxy>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

using namespace zirp;
using namespace zirp::test;

namespace {

class VersionCheckTest : public ::testing::Test {
protected:
    // Requests go directly to the local server, with no application or system proxy in between.
    void SetUp() override { QNetworkProxy::setApplicationProxy(QNetworkProxy::NoProxy); }
};

TEST_F(VersionCheckTest, TheLabelShowsTheFirstLineOrNemElerheto)
{
    // Only the first line of a CRLF body becomes the label. An empty body and a 404 both give the
    // unavailable text with found false.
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
        // start returns at once. finished arrives later, from the event loop that spy.wait runs.
        EXPECT_TRUE(check.isRunning());
        // The body goes into the failure message so a timed-out case can be identified.
        ASSERT_TRUE(spy.wait(5000)) << c.body.constData();
        EXPECT_EQ(spy.at(0).at(0).toString(), c.label);
        EXPECT_EQ(spy.at(0).at(1).toBool(), c.found);
        EXPECT_FALSE(check.isRunning());
        // The captured raw request must begin with a GET request line for /ver.txt.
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
    // The silent server never answers, so only the 300 ms deadline can end the check. The 250 and
    // 3000 ms bounds allow for timer slack and rule out a longer wait.
    check.start(server.url(), 300);
    ASSERT_TRUE(spy.wait(5000));
    EXPECT_EQ(spy.at(0).at(0).toString(), VersionCheck::unavailableText());
    EXPECT_GE(clock.elapsed(), 250);
    EXPECT_LT(clock.elapsed(), 3000);
}

TEST_F(VersionCheckTest, NoServerAtAllIsNemElerheto)
{
    // The server lives only inside the inner block so that its port is free. Nothing listens on it
    // when the check connects.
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

// A proxy or server that sends without end: the request stops at its cap on received bytes
// (headers included) or at its deadline, and the connection is closed, not left running.
TEST_F(VersionCheckTest, AnEndlessHeaderOrADripEndsAtTheCapOrTheDeadline)
{
    for (const LocalHttpServer::Mode mode : {LocalHttpServer::Mode::EndlessHeader, LocalHttpServer::Mode::Drip}) {
        const bool endless = mode == LocalHttpServer::Mode::EndlessHeader;
        SCOPED_TRACE(endless ? "endless header" : "drip");
        LocalHttpServer server(mode);
        VersionCheck check;
        QSignalSpy spy(&check, &VersionCheck::finished);
        QElapsedTimer clock;
        clock.start();
        check.start(server.url(), 1500);
        ASSERT_TRUE(spy.wait(6000));
        const qint64 took = clock.elapsed();
        EXPECT_EQ(spy.at(0).at(0).toString(), VersionCheck::unavailableText());
        EXPECT_FALSE(check.isRunning());
        // Up to 64 KiB beyond maxAnswerBytes is tolerated for data that has already arrived.
        EXPECT_LE(check.received(), VersionCheck::maxAnswerBytes + 64 * 1024);
        if (endless) {
            // Passing maxAnswerBytes well before 1400 ms shows that the byte cap, not the 1500 ms
            // deadline, stopped the endless header.
            EXPECT_LT(took, 1400);  // the cap, long before the deadline
            EXPECT_GT(check.received(), VersionCheck::maxAnswerBytes);
        } else {
            EXPECT_GE(took, 1400);  // a drip is ended by the deadline however alive it looks
            EXPECT_LT(took, 4000);
        }
        // After 300 ms the server must have seen the client close. An unchanged sent() count over
        // a further 200 ms shows that nothing is still being written.
        QTest::qWait(300);
        EXPECT_TRUE(server.peerClosed());
        const qint64 sent = server.sent();
        QTest::qWait(200);
        EXPECT_EQ(server.sent(), sent);
    }
}

TEST(CappedFetch, AWaitedFetchBringsTheBodyOrSaysWhy)
{
    LocalHttpServer server(LocalHttpServer::Mode::Serve, "1;2;3\r\n");
    // fetchCapped blocks and returns a FetchResult. The 7-byte body is under 40, yet a cap of 40
    // gives TooLarge, so the cap counts more than the body alone.
    const FetchResult ok = fetchCapped(server.url(), 3000, 4096);
    EXPECT_TRUE(ok.ok());
    EXPECT_EQ(ok.body, QByteArray("1;2;3\r\n"));
    const FetchResult small = fetchCapped(server.url(), 3000, 40);
    EXPECT_EQ(small.outcome, FetchResult::Outcome::TooLarge);
    LocalHttpServer missing(LocalHttpServer::Mode::NotFound);
    const FetchResult notFound = fetchCapped(missing.url(), 3000, 4096);
    EXPECT_EQ(notFound.outcome, FetchResult::Outcome::HttpError);
    EXPECT_EQ(notFound.status, 404);
}

TEST_F(VersionCheckTest, TheFileLiesOnTheMakersServer)
{
    // ZIRP_WEB_ADDRESS and "/ver.txt" are joined as string literals at compile time.
    EXPECT_EQ(VersionCheck::defaultUrl().toString(), QStringLiteral(ZIRP_WEB_ADDRESS "/ver.txt"));
}

} // namespace
