// Readings, the check and the business share from the command line, and the whole way of an audit:
// readings on 1 January and 31 December, trips generated at 85 %, the log and the summary on paper,
// a clean check; a second car over-booked between two refuellings found by the window and the command.
#include "base/codepage.h"
#include "base/settings.h"
#include "booking/triprules.h"
#include "common/testdb.h"
#include "data/database.h"
#include "reports/ui/auditwindow.h"
#include "base/regional.h"
#include "base/ui/radiogroup.h"
#include "data/period.h"

#include <QLabel>

#include <QFile>
#include <QListWidget>
#include <QRadioButton>
#include <QProcess>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

using namespace zirp;
using namespace zirp::test;

namespace {

// kAudited carries the full-year flow with three partners. kOverBooked has no partners and gets
// its data only from overBook.
const QString kAudited = QStringLiteral("AUD-001");
const QString kOverBooked = QStringLiteral("AUD-002");

// Holds the exit code and the UTF-8 standard output and error of one command-line run.
struct Outcome {
    int code = -1;
    QString out;
    QString err;
};

class AuditCommands : public DbTest {
protected:
    // Every test starts from this fixture, so both plates and all three partners already exist. By
    // the fixture comment in clirun.h, the fourth addPartner argument is the distance, making the
    // partners 12, 37 and 120 km away.
    void SetUp() override
    {
        DbTest::SetUp();
        // Prices for the rest of the year beside the fixture's first quarter.
        addFuelPrice(1, QStringLiteral("95-ös ólommentes"), QStringLiteral("2024-04-01"), QStringLiteral("2024-12-31"), 600);
        // The 7.5 is litres per 100 km: tripLiters(250, 7.5) is 18.75, the figure the reprice
        // preview prints.
        addCar(kAudited, 1, 7.5, 1);
        addPartner(kAudited, QStringLiteral("Alfa Kft."), 6, 12, 1);
        addPartner(kAudited, QStringLiteral("Béta Bt."), 2, 37, 2);
        addPartner(kAudited, QStringLiteral("Gamma Zrt."), 3, 120, 3);
        addCar(kOverBooked, 1, 7.5, 1);
    }
    // The --db path is put before the caller's arguments. If the 120 s wait fails, the test
    // records a failure but still reads whatever exit code and output exist.
    Outcome cli(const QStringList &arguments) const
    {
        QProcess p;
        p.setProcessChannelMode(QProcess::SeparateChannels);
        p.start(QStringLiteral(ZIRP_CLI_PATH), QStringList{QStringLiteral("--db"), database->path()} + arguments);
        EXPECT_TRUE(p.waitForFinished(120000));
        return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()), QString::fromUtf8(p.readAllStandardError())};
    }
    // Writes the report of the given kind to <dir>/<kind>.pdf and expects exit 0. It returns the
    // extracted text lines rejoined with newlines, so each phrase a test checks must lie on one
    // line.
    QString pdf(const QString &kind, const QString &plate, const QString &period)
    {
        const QString file = database->dir() + QStringLiteral("/") + kind + QStringLiteral(".pdf");
        const Outcome o = cli({QStringLiteral("report"), kind, QStringLiteral("--car"), plate, QStringLiteral("--period"),
                               period, QStringLiteral("--pdf"), file});
        EXPECT_EQ(o.code, 0) << o.err.toStdString();
        return pdfLines(pdfText(file)).join(u'\n');
    }
    // Refuellings at 10 000 and 10 300 km leave 300 km between them. Two 250 km trips in that
    // window book 500 km, and each is costed at a price of 601.
    void overBook()
    {
        // 500 km booked between two refuellings 300 km apart, each trip on its day's price.
        for (const auto &[date, km] : {std::pair{"2024-03-01", 10000}, std::pair{"2024-03-20", 10300}})
            ASSERT_TRUE(exec(QStringLiteral("INSERT INTO tankolas (rsz, datum, kmoraallas, uzemanyagtipus, liter) "
                                            "VALUES (?, ?, ?, 1, 60)"),
                             {kOverBooked, QString::fromLatin1(date), km}));
        // Both trip dates fall between the refuellings of 1 and 20 March, so both count against
        // the same 300 km.
        for (const char *date : {"2024-03-05", "2024-03-12"})
            ASSERT_TRUE(exec(QStringLiteral("INSERT INTO utazas (rendszam, datum, km, liter, forint, partnernev) "
                                            "VALUES (?, ?, 250, ?, ?, 'Delta Kft.')"),
                             {kOverBooked, QString::fromLatin1(date), tripLiters(250, 7.5),
                              tripCost(250, 7.5, 601, Settings{}.kmforint)}));
    }
};

TEST_F(AuditCommands, OdometerListsAndAddsInOrderOnly)
{
    // A refuelling on 10 February at 12 000 km also acts as an odometer reading, which later
    // readings must agree with.
    ASSERT_TRUE(exec(QStringLiteral("INSERT INTO tankolas (rsz, datum, kmoraallas, uzemanyagtipus, liter) "
                                    "VALUES (?, '2024-02-10', 12000, 1, 40)"), {kAudited}));
    // The date is given with dots here and with dashes in the next call, so both forms are
    // accepted. The reply groups thousands with a space.
    Outcome o = cli({QStringLiteral("odometer"), QStringLiteral("--car"), kAudited, QStringLiteral("--date"),
                     QStringLiteral("2024.01.01"), QStringLiteral("--km"), QStringLiteral("10000")});
    EXPECT_EQ(o.code, 0) << o.err.toStdString();
    EXPECT_EQ(o.out.trimmed(), QStringLiteral("A km-óra állás rögzítve: 2024.01.01, 10 000 km."));
    // Lower than the refuelling before it: refused, naming the refuelling.
    o = cli({QStringLiteral("odometer"), QStringLiteral("--car"), kAudited, QStringLiteral("--date"),
             QStringLiteral("2024-03-01"), QStringLiteral("--km"), QStringLiteral("11000")});
    // Exit code 1 means the input was understood but refused: 11 000 km on 1 March is lower than
    // 12 000 km on 10 February.
    EXPECT_EQ(o.code, 1);
    EXPECT_TRUE(o.err.contains(QStringLiteral("Az ütköző állás: 2024.02.10, 12 000 km (tankolás)."))) << o.err.toStdString();
    // Leaving out --date is a usage error with exit code 2, distinct from the refusal code 1.
    o = cli({QStringLiteral("odometer"), QStringLiteral("--car"), kAudited, QStringLiteral("--km"), QStringLiteral("5")});
    EXPECT_EQ(o.code, 2);
    // A mistyped year is no day of a trip log; the last day the rule set allows is taken.
    o = cli({QStringLiteral("odometer"), QStringLiteral("--car"), kAudited, QStringLiteral("--date"),
             QStringLiteral("9999.12.31"), QStringLiteral("--km"), QStringLiteral("90000")});
    // 9999.12.31 is refused while 2099.12.31 is stored next, so 2099.12.31 is the latest accepted
    // day.
    EXPECT_EQ(o.code, 1);
    EXPECT_EQ(o.err.trimmed(), QStringLiteral("A dátum nem rögzíthető: a(z) „datum” oszlop értéke (9999.12.31) későbbi, "
                                              "mint 2099.12.31. Kérem adja meg újra!"));
    o = cli({QStringLiteral("odometer"), QStringLiteral("--car"), kAudited, QStringLiteral("--date"),
             QStringLiteral("2099.12.31"), QStringLiteral("--km"), QStringLiteral("90000")});
    EXPECT_EQ(o.code, 0) << o.err.toStdString();
    // Removes the 2099 reading so the listing below shows only the 2024 rows.
    ASSERT_TRUE(exec(QStringLiteral("DELETE FROM kmora WHERE datum = '2099-12-31'")));
    o = cli({QStringLiteral("odometer"), QStringLiteral("--car"), kAudited});
    EXPECT_EQ(o.code, 0);
    // The listing is tab-separated date, km and source, sorted by date. It merges the car's own
    // readings with those taken from refuellings.
    EXPECT_EQ(o.out, QStringLiteral("2024.01.01\t10000\tsaját rögzítés\n2024.02.10\t12000\ttankolás\n"));
    // The readings travel in the files.
    const QString csv = database->dir() + QStringLiteral("/kmora.csv");
    o = cli({QStringLiteral("export"), QStringLiteral("--car"), kAudited, QStringLiteral("--kind"),
             QStringLiteral("readings"), QStringLiteral("--format"), QStringLiteral("csv"), QStringLiteral("--out"), csv});
    EXPECT_EQ(o.code, 0) << o.err.toStdString();
    // Only one row is written: the refuelling-derived 12 000 km reading is not exported as a
    // reading.
    EXPECT_EQ(o.out.trimmed(), QStringLiteral("1 sor kiírva: ") + csv);
    QFile f(csv);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The file is Windows-1250 encoded, semicolon-separated with a trailing semicolon, and uses
    // CRLF line ends.
    EXPECT_EQ(f.readAll(), codepage::toWindows1250(QStringLiteral("Dátum;Km_óra_állás;\r\n2024.01.01;10000;\r\n")));
}

// A trip left at a price that was replaced afterwards: the check names it, "reprice" shows the
// preview and changes nothing, "reprice --yes" stores it, and the check is clean again.
TEST_F(AuditCommands, RepriceShowsThePreviewAndStoresOnlyWithYes)
{
    // The trip is stored at a price of 566, giving 12 862 Ft. The price in effect on 5 March
    // yields 13 519 Ft, hence the +657 Ft difference.
    ASSERT_TRUE(exec(QStringLiteral("INSERT INTO utazas (rendszam, datum, km, liter, forint, partnernev) "
                                    "VALUES (?, '2024-03-05', 250, ?, ?, 'Delta Kft.')"),
                     {kAudited, tripLiters(250, 7.5), tripCost(250, 7.5, 566, Settings{}.kmforint)}));
    const QStringList period{QStringLiteral("--car"), kAudited, QStringLiteral("--period"), QStringLiteral("2024.03")};
    // check exits 1 when it has findings and 0 when it finds nothing.
    Outcome o = cli(QStringList{QStringLiteral("check")} + period);
    EXPECT_EQ(o.code, 1);
    EXPECT_TRUE(o.out.contains(QStringLiteral("tárolt költsége 12 862 Ft"))) << o.out.toStdString();
    EXPECT_TRUE(o.out.contains(QStringLiteral("az eltérés +657 Ft"))) << o.out.toStdString();

    // Without --yes, reprice only prints the preview. The SELECT below confirms the stored cost is
    // unchanged.
    o = cli(QStringList{QStringLiteral("reprice")} + period);
    EXPECT_EQ(o.code, 0) << o.err.toStdString();
    EXPECT_TRUE(o.out.startsWith(QStringLiteral("2024.03.05  Delta Kft.  250 km  18,75 → 18,75 liter  12 862 Ft → "
                                                "13 519 Ft (+657 Ft)\n")))
        << o.out.toStdString();
    EXPECT_TRUE(o.out.contains(QStringLiteral("csak az előnézet"))) << o.out.toStdString();
    EXPECT_EQ(scalarInt(QStringLiteral("SELECT forint FROM utazas")), 12862);

    // With --yes the new cost is stored. Afterwards check passes and a further reprice reports
    // that nothing is left to reprice.
    o = cli(QStringList{QStringLiteral("reprice")} + period + QStringList{QStringLiteral("--yes")});
    EXPECT_EQ(o.code, 0) << o.err.toStdString();
    EXPECT_TRUE(o.out.contains(QStringLiteral("Az újraárazás kész: 1 utazás"))) << o.out.toStdString();
    EXPECT_EQ(scalarInt(QStringLiteral("SELECT forint FROM utazas")), 13519);
    EXPECT_EQ(cli(QStringList{QStringLiteral("check")} + period).code, 0);
    o = cli(QStringList{QStringLiteral("reprice")} + period);
    EXPECT_EQ(o.code, 0);
    EXPECT_TRUE(o.out.contains(QStringLiteral("nincs mit újraárazni"))) << o.out.toStdString();
}

TEST_F(AuditCommands, ShareNeedsBothReadingsAndSaysWhichIsMissing)
{
    // Only the start-of-year reading exists. A share target needs both ends, so generate refuses
    // with code 1, names the missing 2024.12.31 reading and writes no trips.
    ASSERT_TRUE(exec(QStringLiteral("INSERT INTO kmora (rsz, datum, kmoraallas) VALUES (?, '2024-01-01', 20000)"),
                     {kAudited}));
    const Outcome o = cli({QStringLiteral("generate"), QStringLiteral("--car"), kAudited, QStringLiteral("--from"),
                           QStringLiteral("2024.01.01"), QStringLiteral("--to"), QStringLiteral("2024.12.31"),
                           QStringLiteral("--share"), QStringLiteral("85")});
    EXPECT_EQ(o.code, 1);
    EXPECT_TRUE(o.err.contains(QStringLiteral("nincs rögzítve: 2024.12.31 (az időszak vége)"))) << o.err.toStdString();
    EXPECT_EQ(scalarInt(QStringLiteral("SELECT COUNT(*) FROM utazas")), 0);
    // A share above 100 is a usage error (code 2), not a refusal.
    const Outcome over = cli({QStringLiteral("generate"), QStringLiteral("--car"), kAudited, QStringLiteral("--from"),
                              QStringLiteral("2024.01.01"), QStringLiteral("--to"), QStringLiteral("2024.12.31"),
                              QStringLiteral("--share"), QStringLiteral("101")});
    EXPECT_EQ(over.code, 2);
    EXPECT_TRUE(over.err.contains(QStringLiteral("legfeljebb 100 százalék"))) << over.err.toStdString();
}

TEST_F(AuditCommands, AYearAtEightyFivePercentStandsUpAndAnOverBookedCarIsFound)
{
    // Readings of 20 000 and 45 000 km give 25 000 km driven in the year.
    for (const auto &[date, km] : {std::pair{"2024.01.01", "20000"}, std::pair{"2024.12.31", "45000"}}) {
        const Outcome o = cli({QStringLiteral("odometer"), QStringLiteral("--car"), kAudited, QStringLiteral("--date"),
                               QString::fromLatin1(date), QStringLiteral("--km"), QString::fromLatin1(km)});
        ASSERT_EQ(o.code, 0) << o.err.toStdString();
    }
    // 85 % of 25 000 km is the 21 250 km target. The fixed seed makes the generated trips
    // repeatable.
    const Outcome gen = cli({QStringLiteral("generate"), QStringLiteral("--car"), kAudited, QStringLiteral("--from"),
                             QStringLiteral("2024.01.01"), QStringLiteral("--to"), QStringLiteral("2024.12.31"),
                             QStringLiteral("--share"), QStringLiteral("85"), QStringLiteral("--seed"),
                             QStringLiteral("5")});
    ASSERT_EQ(gen.code, 0) << gen.err.toStdString();
    EXPECT_TRUE(gen.out.startsWith(QStringLiteral("Üzleti arány 85 %: a km-óra szerint megtett 25 000 km-ből 21 250 km "
                                                  "üzleti út a cél")))
        << gen.out.toStdString();
    const qint64 business = scalarInt(QStringLiteral("SELECT SUM(km) FROM utazas WHERE rendszam = ?"), {kAudited});
    // The booked total may fall up to 0.5 % short of the target (21 250 × 0.995 truncates to 21
    // 143) but never exceed the distance driven.
    EXPECT_GE(business, qint64(21250 * 0.995));
    EXPECT_LE(business, 25000);

    const QString log = pdf(QStringLiteral("triplog"), kAudited, QStringLiteral("2024"));
    EXPECT_TRUE(log.contains(QStringLiteral("Km-óra állása az időszak elején / végén: 20 000 km / 45 000 km, közte "
                                            "megtett távolság: 25 000 km")))
        << log.toStdString();
    const QString summary = pdf(QStringLiteral("summary"), kAudited, QStringLiteral("2024"));
    // The heading's odometer lines carry the same readings, in the log and in the yearly summary.
    for (const QString &printed : {log, summary}) {
        EXPECT_TRUE(printed.contains(QStringLiteral("Kezdő kmóra állás: 20 000 km"))) << printed.toStdString();
        EXPECT_TRUE(printed.contains(QStringLiteral("Záró kmóra állás: 45 000 km"))) << printed.toStdString();
    }
    // A month without a reading on its last day leaves that line to be filled in by hand.
    const QString march = pdf(QStringLiteral("triplog"), kAudited, QStringLiteral("2024.03"));
    // The blank reading is printed as exactly 26 dots between the label and "km".
    EXPECT_TRUE(march.contains(QStringLiteral("Kezdő kmóra állás: ") + QString(26, u'.') + QStringLiteral(" km")))
        << march.toStdString();
    // Because the booked total may fall short, the share can round down. For example, 21 143 km
    // gives 84.572, printed as 84,6.
    const QString share = regional::formatNumber(double(business) * 100.0 / 25000.0, QStringLiteral("#,##0.0"));
    EXPECT_TRUE(share.startsWith(QStringLiteral("84,")) || share.startsWith(QStringLiteral("85,"))) << share.toStdString();
    // Private use is whatever the odometer distance leaves after the booked business kilometres.
    for (const QString &line : {QStringLiteral("Megtett távolság a km-óra szerint: 25 000 km"),
                                QStringLiteral("Könyvelt üzleti út: ") + regional::formatInt(business) + QStringLiteral(" km"),
                                QStringLiteral("Magánhasználat: ") + regional::formatInt(25000 - business) + QStringLiteral(" km"),
                                QStringLiteral("Üzleti arány: ") + share + QStringLiteral(" %")})
        EXPECT_TRUE(summary.contains(line)) << line.toStdString() << "\n" << summary.toStdString();

    // A clean check exits 0 and names the car and the period in its message.
    Outcome check = cli({QStringLiteral("check"), QStringLiteral("--car"), kAudited, QStringLiteral("--period"),
                         QStringLiteral("2024")});
    EXPECT_EQ(check.code, 0) << check.out.toStdString();
    EXPECT_EQ(check.out.trimmed(), QStringLiteral("Az ellenőrzés nem talált hibát a(z) AUD-001 gépjármű 2024 időszakában."));

    // Exactly one finding is expected: the 1–20 March window, where 500 km were booked against 300
    // km driven.
    overBook();
    check = cli({QStringLiteral("check"), QStringLiteral("--car"), kOverBooked, QStringLiteral("--period"),
                 QStringLiteral("2024.03")});
    EXPECT_EQ(check.code, 1);
    const QStringList lines = check.out.trimmed().split(u'\n');
    ASSERT_EQ(lines.size(), 1) << check.out.toStdString();
    EXPECT_EQ(lines.first(),
              QStringLiteral("AUD-002  2024.03.01–2024.03.20  A(z) 2024.03.01, 10 000 km (tankolás) és a(z) 2024.03.20, "
                             "10 300 km (tankolás) km-óra állás között 300 km a megtett távolság, de 500 km üzleti utat "
                             "könyveltek. Csökkentse az üzleti utakat, vagy javítsa a km-óra állást!"));

    // The window finds the same, as a user picks the car and the month.
    AuditWindow w;
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    // Finds the single list item starting with the text, scrolls it into view and clicks the
    // centre of its rectangle. A failed ASSERT inside the lambda returns only from the lambda.
    const auto click = [](QListWidget *list, const QString &text) {
        const auto items = list->findItems(text, Qt::MatchStartsWith);
        ASSERT_EQ(items.size(), 1) << text.toStdString();
        list->scrollToItem(items.first());
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(items.first()).center());
    };
    click(w.plateList, kOverBooked);
    // The period kind is picked before the period, because the entries offered differ by kind, for
    // example "2024.03" for a month and "2024. 1. negyedév" for a quarter.
    QTest::mouseClick(w.periodKindChoice->button(int(PeriodKind::Month)), Qt::LeftButton);
    click(w.periodList, QStringLiteral("2024.03"));
    QTest::mouseClick(w.checkButton, Qt::LeftButton);
    ASSERT_EQ(w.findingsGrid->rowCount(), 1);
    EXPECT_EQ(w.findingsGrid->item(0, 0)->text(), kOverBooked);
    // The grid's plate, window and message columns, joined with two spaces, must reproduce the
    // command-line finding exactly.
    EXPECT_EQ(kOverBooked + QStringLiteral("  ") + w.findingsGrid->item(0, 1)->text() + QStringLiteral("  ")
                  + w.findingsGrid->item(0, 2)->text(),
              lines.first());
}


TEST_F(AuditCommands, AQuarterIsAPeriodOfGenerationCheckAndPrintout)
{
    // The share of a quarter runs between the readings of its first and last day.
    for (const auto &[date, km] : {std::pair{"2024.01.01", "20000"}, std::pair{"2024.03.31", "26000"}}) {
        const Outcome o = cli({QStringLiteral("odometer"), QStringLiteral("--car"), kAudited, QStringLiteral("--date"),
                               QString::fromLatin1(date), QStringLiteral("--km"), QString::fromLatin1(km)});
        ASSERT_EQ(o.code, 0) << o.err.toStdString();
    }
    // The period 2024Q1 stands for 1 January to 31 March. 80 % of the 6 000 km between the
    // readings sets the 4 800 km target.
    const Outcome gen = cli({QStringLiteral("generate"), QStringLiteral("--car"), kAudited, QStringLiteral("--period"),
                             QStringLiteral("2024Q1"), QStringLiteral("--share"), QStringLiteral("80"),
                             QStringLiteral("--seed"), QStringLiteral("4")});
    ASSERT_EQ(gen.code, 0) << gen.err.toStdString();
    EXPECT_TRUE(gen.out.contains(QStringLiteral("a km-óra szerint megtett 6 000 km-ből 4 800 km üzleti út a cél")))
        << gen.out.toStdString();
    // Generation must place no trip outside the quarter's dates.
    EXPECT_EQ(scalarInt(QStringLiteral("SELECT COUNT(*) FROM utazas WHERE datum NOT BETWEEN '2024-01-01' AND "
                                       "'2024-03-31'")), 0);
    const qint64 business = scalarInt(QStringLiteral("SELECT SUM(km) FROM utazas WHERE rendszam = ?"), {kAudited});
    // A shortfall of up to 1 % is allowed: 4 800 × 0.99 is 4 752 km.
    EXPECT_GE(business, qint64(4800 * 0.99));
    EXPECT_LE(business, 6000);

    const Outcome check = cli({QStringLiteral("check"), QStringLiteral("--car"), kAudited, QStringLiteral("--period"),
                               QStringLiteral("2024Q1")});
    EXPECT_EQ(check.code, 0) << check.out.toStdString();
    EXPECT_EQ(check.out.trimmed(),
              QStringLiteral("Az ellenőrzés nem talált hibát a(z) AUD-001 gépjármű 2024. 1. negyedév időszakában."));
    const QString log = pdf(QStringLiteral("triplog"), kAudited, QStringLiteral("2024Q1"));
    EXPECT_TRUE(log.contains(QStringLiteral("2024. 1. negyedévi útnyilvántartása"))) << log.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("20 000 km / 26 000 km"))) << log.toStdString();

    // A fifth quarter, or --period beside --from, is refused before anything is read.
    for (const QStringList &args :
         {QStringList{QStringLiteral("check"), QStringLiteral("--car"), kAudited, QStringLiteral("--period"),
                      QStringLiteral("2024Q5")},
          QStringList{QStringLiteral("generate"), QStringLiteral("--car"), kAudited, QStringLiteral("--period"),
                      QStringLiteral("2024Q2"), QStringLiteral("--from"), QStringLiteral("2024.04.01"),
                      QStringLiteral("--km"), QStringLiteral("100")}}) {
        // Both argument sets are rejected as usage errors (code 2). The message names either
        // --period or the expected quarter form.
        const Outcome o = cli(args);
        EXPECT_EQ(o.code, 2) << args.join(u' ').toStdString();
        EXPECT_TRUE(o.err.contains(QStringLiteral("--period")) || o.err.contains(QStringLiteral("negyedév (2024Q1)")))
            << o.err.toStdString();
    }

    // The window offers the quarters of the car's trips and finds an over-booked one.
    overBook();
    AuditWindow w;
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    const auto items = w.plateList->findItems(kOverBooked, Qt::MatchStartsWith);
    ASSERT_EQ(items.size(), 1);
    QTest::mouseClick(w.plateList->viewport(), Qt::LeftButton, {}, w.plateList->visualItemRect(items.first()).center());
    QTest::mouseClick(w.periodKindChoice->button(int(PeriodKind::Quarter)), Qt::LeftButton);
    // overBook puts both of AUD-002's trips in March, so the first quarter of 2024 is the only
    // entry.
    ASSERT_EQ(w.periodList->count(), 1);
    EXPECT_EQ(w.periodList->item(0)->text(), QStringLiteral("2024. 1. negyedév"));
    QTest::mouseClick(w.periodList->viewport(), Qt::LeftButton, {}, w.periodList->visualItemRect(w.periodList->item(0)).center());
    QTest::mouseClick(w.checkButton, Qt::LeftButton);
    ASSERT_EQ(w.findingsGrid->rowCount(), 1);
    // The findings count label names the chosen quarter.
    EXPECT_TRUE(w.findingsCountLabel->text().contains(QStringLiteral("2024. 1. negyedév"))) << w.findingsCountLabel->text().toStdString();
}

} // namespace
