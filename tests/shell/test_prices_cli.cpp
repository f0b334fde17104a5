/*
 * Runs the command line's prices commands (import, update and list), then generate and report,
 * against a test database. Each test checks the exit code, the text on standard output or error,
 * and the uzemanyag row count. PricesCli adds writeFile, which puts a hand-made price table beside
 * the database. NavPages serves a page on a local port from a thread of its own while cli waits
 * for the command. The settings file next to the database is then rewritten so that update reads
 * from that port.
 */
#include "clirun.h"
#include "common/testdb.h"
#include "data/database.h"
#include "settings/pageserver.h"

#include "base/settings.h"

#include <QFile>
#include <QProcess>
#include <QSemaphore>
#include <QThread>

using namespace zirp;
using namespace zirp::test;

namespace {

// Plate passed to --car by generate and report; the printed log must show it.
const QString kPlate = QStringLiteral("ABC-123");
const QString kTables = QStringLiteral(ZIRP_SOURCE_DIR "/tests/registers/pricetables/");

using Outcome = CliOutcome;

class PricesCli : public CliTest {
protected:
    // Writes the text as UTF-8 beside the test database and returns the full path, replacing any
    // file of that name. The QFile closes at the end of the scope, so the content is on disk
    // before the command reads it.
    QString writeFile(const QString &name, const QString &text) const
    {
        const QString path = database->dir() + u'/' + name;
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text.toUtf8());
        return path;
    }
};

// Taken before and after a command, this count shows whether a refused or repeated import left the
// price table as it was.
qint64 priceRows()
{
    return scalarInt(QStringLiteral("SELECT COUNT(*) FROM uzemanyag"));
}

TEST_F(PricesCli, NavsSampleAfterTheReferenceDataImportsNothingNew)
{
    const Outcome reference = cli({QStringLiteral("prices"), QStringLiteral("import"),
                                   QStringLiteral(ZIRP_SOURCE_DIR "/data/reference/fuel_prices.csv")});
    ASSERT_EQ(reference.code, 0) << reference.err.toStdString();
    EXPECT_TRUE(reference.out.contains(QStringLiteral("32 új ár, 12 már tárolva"))) << reference.out.toStdString();
    const qint64 rows = priceRows();

    const Outcome sample = cli({QStringLiteral("prices"), QStringLiteral("import"), kTables + QStringLiteral("nav-2024.txt")});
    ASSERT_EQ(sample.code, 0) << sample.err.toStdString();
    // The sample's 44 prices are the reference import's 32 new plus 12 stored ones. All 44
    // therefore count as stored with the same price, and none as new or conflicting.
    EXPECT_TRUE(sample.out.contains(QStringLiteral("0 új ár, 44 már tárolva ugyanezzel az árral (kihagyva), 0 ütközik")))
        << sample.out.toStdString();
    // A column whose fuel the program doesn't know is skipped with a message; it does not fail the
    // import.
    EXPECT_TRUE(sample.out.contains(QStringLiteral("Kimarad, mert a programban nincs ilyen üzemanyag: CNG autógáz (Ft/kg).")));
    EXPECT_TRUE(sample.out.contains(QStringLiteral("2024. november\tGázolaj\t593 Ft\tmár tárolva (kihagyva)")))
        << sample.out.toStdString();
    EXPECT_EQ(priceRows(), rows);
}

TEST_F(PricesCli, AConflictRefusesTheWholeFileUnlessReplaceIsGiven)
{
    // The file lists March before February. The refusal names the two months whose stored price
    // differs in calendar order, February then March, and stores nothing.
    const QString file = writeFile(QStringLiteral("arak.txt"),
                                   QStringLiteral("2024.év\nGázolaj (Ft/l)\tKeverék (Ft/l)\nmárcius 639 650\n"
                                                  "február 600 616\náprilis 652 666\n"));
    const qint64 rows = priceRows();
    const Outcome refused = cli({QStringLiteral("prices"), QStringLiteral("import"), file});
    EXPECT_EQ(refused.code, 1);
    EXPECT_TRUE(refused.err.contains(QStringLiteral("ezekre a hónapokra más ár van tárolva (2024. február, március)")))
        << refused.err.toStdString();
    EXPECT_TRUE(refused.err.contains(QStringLiteral("--replace")));
    EXPECT_EQ(priceRows(), rows);

    const Outcome replaced = cli({QStringLiteral("prices"), QStringLiteral("import"), file, QStringLiteral("--replace")});
    EXPECT_EQ(replaced.code, 0) << replaced.err.toStdString();
    EXPECT_TRUE(replaced.out.contains(QStringLiteral("2 új, 2 lecserélt"))) << replaced.out.toStdString();
    // After the replace, the March 2024 row that the query picks holds the file's 639.
    EXPECT_EQ(scalarInt(QStringLiteral("SELECT ar FROM uzemanyag WHERE tipus = 3 AND kdatum = '2024-03-01'")), 639);

    // Counting the year line and the header, the third line holds a price in words. The whole file
    // is refused with that line's number and text, and the exit code is 1.
    const Outcome unreadable = cli({QStringLiteral("prices"), QStringLiteral("import"),
                                    writeFile(QStringLiteral("rossz.txt"), QStringLiteral("2024.év\nGázolaj (Ft/l)\nmárcius hatszáz\n"))});
    EXPECT_EQ(unreadable.code, 1);
    EXPECT_TRUE(unreadable.err.contains(QStringLiteral("A(z) 3. sor („március hatszáz”) nem érthető")))
        << unreadable.err.toStdString();
}

// NAV's pages served from a thread of their own while the command line waits for them.
class NavPages : public QThread {
public:
    // start() runs run() on the new thread. acquire() blocks until run() has stored the port, so
    // port() is never read before it is set.
    NavPages(QByteArray page, qsizetype cutAt) : m_page(std::move(page)), m_cutAt(cutAt) { start(); m_ready.acquire(); }
    // quit() ends the loop that exec() runs and wait() joins the thread; the PageServer, a local
    // of run(), is destroyed as run() returns.
    ~NavPages() override
    {
        quit();
        wait();
    }
    quint16 port() const { return m_port; }

protected:
    void run() override
    {
        // The server is made inside run(), so it lives in this thread and its event loop serves
        // it. m_cutAt is handed on as given, and the tests pass -1 for the whole page.
        PageServer server;
        server.page("/ugyfeliranytu/uzemanyag/2024-ben-alkalmazhato-uzemanyagarak", m_page, m_cutAt);
        m_port = server.serverPort();
        m_ready.release();
        exec();
    }

private:
    QByteArray m_page;
    qsizetype m_cutAt;
    quint16 m_port = 0;
    QSemaphore m_ready;
};

TEST_F(PricesCli, UpdateReadsNavsPageFromTheAddressSetAndRefusesACutOne)
{
    QFile f(QStringLiteral(ZIRP_SOURCE_DIR "/tests/settings/pages/2024-ben-alkalmazhato-uzemanyagarak.html"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray page = f.readAll();
    // Points the NAV page address of the test database's settings at the local server. For --year
    // 2024 the placeholders {ev} and {ben} give 2024-ben, as the output check below shows.
    const auto setPattern = [&](quint16 port) {
        QFile ini(settingsPathForDatabase(database->path()));
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write("[CONFIG]\r\nnavarlap=http://127.0.0.1:" + QByteArray::number(port)
                  + "/ugyfeliranytu/uzemanyag/{ev}-{ben}-alkalmazhato-uzemanyagarak\r\narfajl=\r\n");
    };
    const qint64 rows = priceRows();
    {
        // The offset is that of "<td>352</td>" plus 6, which falls after "<td>35", inside the
        // cell, so the table has no end. The block ends this server before the next one starts.
        NavPages nav(page, page.indexOf("<td>352</td>") + 6);
        setPattern(nav.port());
        const Outcome cut = cli({QStringLiteral("prices"), QStringLiteral("update"), QStringLiteral("--year"),
                                 QStringLiteral("2024")});
        EXPECT_EQ(cut.code, 1);
        EXPECT_TRUE(cut.err.contains(QStringLiteral("csonka: egy táblázata nem ér véget"))) << cut.err.toStdString();
        EXPECT_EQ(priceRows(), rows);
    }
    NavPages nav(page, -1);
    setPattern(nav.port());
    const Outcome o = cli({QStringLiteral("prices"), QStringLiteral("update"), QStringLiteral("--year"), QStringLiteral("2024")});
    ASSERT_EQ(o.code, 0) << o.err.toStdString();
    EXPECT_TRUE(o.out.contains(QStringLiteral("Beolvasva: http://127.0.0.1:%1/ugyfeliranytu/uzemanyag/"
                                              "2024-ben-alkalmazhato-uzemanyagarak").arg(nav.port())))
        << o.out.toStdString();
    EXPECT_TRUE(o.out.contains(QStringLiteral("11 hónap sora beolvasva (2024. január, február, március, április, május, "
                                              "június, július, augusztus, szeptember, október, november): 32 új ár, 12 "
                                              "már tárolva")))
        << o.out.toStdString();
    // The 32 new prices add exactly 32 rows; the 12 already stored add none.
    EXPECT_EQ(priceRows(), rows + 32);
}

TEST_F(PricesCli, ListsThePricesOfAFuelAndAYear)
{
    // "gázolaj" finds the stored Gázolaj. Each priced month prints one line from its first to its
    // last day.
    const Outcome o = cli({QStringLiteral("prices"), QStringLiteral("list"), QStringLiteral("--fuel"),
                           QStringLiteral("gázolaj"), QStringLiteral("--year"), QStringLiteral("2024")});
    EXPECT_EQ(o.code, 0) << o.err.toStdString();
    EXPECT_EQ(o.out, QStringLiteral("2024.01.01\t2024.01.31\tGázolaj\t614 Ft\n2024.02.01\t2024.02.29\tGázolaj\t606 Ft\n"
                                    "2024.03.01\t2024.03.31\tGázolaj\t638 Ft\n"));
    EXPECT_TRUE(cli({QStringLiteral("prices"), QStringLiteral("list"), QStringLiteral("--year"), QStringLiteral("2023")})
                    .out.isEmpty());
    const Outcome unknown = cli({QStringLiteral("prices"), QStringLiteral("list"), QStringLiteral("--fuel"),
                                 QStringLiteral("Hidrogén")});
    // An unknown fuel is code 2, and the message lists the fuels that have prices.
    EXPECT_EQ(unknown.code, 2);
    EXPECT_TRUE(unknown.err.contains(QStringLiteral("Nincs ára ilyen üzemanyagnak: Hidrogén. A tárolt üzemanyagok: "
                                                    "95-ös ólommentes, Gázolaj, Keverék, LPG autógáz.")))
        << unknown.err.toStdString();
}

TEST_F(PricesCli, A2025TableInOneStepThenAMonthIsBookedAndPrinted)
{
    // Before: March 2025 has no price, so nothing is booked and the month is named.
    const QStringList generate{QStringLiteral("generate"), QStringLiteral("--car"), kPlate, QStringLiteral("--from"),
                               QStringLiteral("2025.02.20"), QStringLiteral("--to"), QStringLiteral("2025.04.10"),
                               QStringLiteral("--km"), QStringLiteral("500"), QStringLiteral("--seed"), QStringLiteral("4")};
    // The span from February 20 to April 10 touches three unpriced months. Nothing is booked and
    // all three are named, with code 1.
    const Outcome missing = cli(generate);
    EXPECT_EQ(missing.code, 1);
    EXPECT_TRUE(missing.err.contains(QStringLiteral("2025. február, március, április: nincs 95-ös ólommentes ár.")))
        << missing.err.toStdString();
    EXPECT_EQ(scalarInt(QStringLiteral("SELECT COUNT(*) FROM utazas")), 0);

    const Outcome imported = cli({QStringLiteral("prices"), QStringLiteral("import"), kTables + QStringLiteral("nav-2025.txt")});
    ASSERT_EQ(imported.code, 0) << imported.err.toStdString();
    EXPECT_TRUE(imported.out.contains(QStringLiteral("Az üzemanyagárak tárolva: 12 új"))) << imported.out.toStdString();

    // April is still missing: the run still books nothing, and names April alone.
    const Outcome april = cli(generate);
    EXPECT_EQ(april.code, 1);
    EXPECT_TRUE(april.err.contains(QStringLiteral("2025. április: nincs 95-ös ólommentes ár."))) << april.err.toStdString();
    EXPECT_EQ(scalarInt(QStringLiteral("SELECT COUNT(*) FROM utazas")), 0);

    const Outcome booked = cli({QStringLiteral("generate"), QStringLiteral("--car"), kPlate, QStringLiteral("--from"),
                                QStringLiteral("2025.03.01"), QStringLiteral("--to"), QStringLiteral("2025.03.31"),
                                QStringLiteral("--money"), QStringLiteral("20000"), QStringLiteral("--seed"),
                                QStringLiteral("4")});
    ASSERT_EQ(booked.code, 0) << booked.err.toStdString();
    // Every trip is priced with March 2025's price of 602 Ft: 24 km × 7.5 l/100 km × 602 + 24 × 9.
    EXPECT_GT(scalarInt(QStringLiteral("SELECT COUNT(*) FROM utazas")), 0);
    // 24 × 0.075 × 602 is 1083.6, and with 24 × 9 = 216 that makes 1299.6, stored as 1300. A trip
    // with any other sum makes this count non-zero.
    EXPECT_EQ(scalarInt(QStringLiteral("SELECT COUNT(*) FROM utazas WHERE forint <> 1300")), 0);

    const QString pdf = database->dir() + QStringLiteral("/napló-2025-03.pdf");
    const Outcome printed = cli({QStringLiteral("report"), QStringLiteral("triplog"), QStringLiteral("--car"), kPlate,
                                 QStringLiteral("--period"), QStringLiteral("2025.03"), QStringLiteral("--pdf"), pdf});
    ASSERT_EQ(printed.code, 0) << printed.err.toStdString();
    const QString text = pdfText(pdf);
    EXPECT_TRUE(text.contains(kPlate)) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("2025.03."))) << text.toStdString();
}

} // namespace
