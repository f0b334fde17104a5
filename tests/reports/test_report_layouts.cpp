// Every layout of the report selection rendered to PDF and read back. The golden texts in
// tests/reports/golden show a change of layout as a diff; ZIRP_UPDATE_GOLDEN=1 rewrites them.
#include "base/appstate.h"
#include "base/ui/prompt.h"
#include "base/engine/report.h"
#include "reports/ui/expensereports.h"
#include "reports/ui/registerlistings.h"
#include "reports/ui/summaryreports.h"
#include "reports/ui/triplogprintout.h"
#include "reportfixture.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

using namespace zirp;
using namespace zirp::reports;
using zirp::test::addTrip;

namespace {

// Builds the golden file's path in the source tree rather than the build tree, so an update run
// rewrites the files the diff shows; "triplog_month" gives
// ZIRP_SOURCE_DIR/tests/reports/golden/triplog_month.txt.
QString goldenPath(const QString &name)
{
    return QStringLiteral(ZIRP_SOURCE_DIR "/tests/reports/golden/") + name + QStringLiteral(".txt");
}

// pdftotext's layout text without trailing blanks, so editors cannot break a golden file.
QString normalised(const QString &text)
{
    // Splits on newlines only, so each line keeps its own leading spacing, which carries the
    // column layout.
    QStringList lines = text.split(u'\n');
    for (QString &l : lines) {
        // Chops trailing whitespace one character at a time, including a form feed that ends a
        // line, because QChar::isSpace counts it.
        while (!l.isEmpty() && l.back().isSpace())
            l.chop(1);
    }
    // trimmed() also drops blank lines at both ends, and one newline is added back: "a  \n\nb
    // \n\n" becomes "a\n\nb\n". Page counts in the tests are taken from the raw text, not from
    // this.
    return lines.join(u'\n').trimmed() + u'\n';
}

// Fixture for the PDF layouts: one car ABC123 with a November 2006 month of trips and costs, plus
// March entries that only a year-wide period reaches.
class ReportLayouts : public zirp::test::DbTest {
protected:
    void SetUp() override
    {
        // The base set-up runs first, so the car and rows below are added to the database it
        // prepares.
        DbTest::SetUp();
        // ZIRP_KEEP_PDF keeps the rendered files for a look at them.
        dir.setAutoRemove(!qEnvironmentVariableIsSet("ZIRP_KEEP_PDF"));
        // Every trip and cost below is made for the plate ABC123, which selection() always uses.
        test::addReportCar();
        // A small month: a round trip of three legs, a 0 km trip, a long name and comment.
        addTrip({.date = "2006-11-02", .km = 30, .liter = 2.25, .forint = 900, .partner = "Első Partner Kft",
                 .korut = "E", .korutid = 12});
        // This leg and the next share korutid 12 with the first, with korut E, K and V, so the
        // trip log prints them as one round trip with the three markers checked in
        // TripLogOfAMonth.
        addTrip({.date = "2006-11-02", .km = 12, .liter = 0.9, .forint = 360, .partner = "Második Bt", .town = 9,
                 .korut = "K", .korutid = 12});
        addTrip({.date = "2006-11-02", .km = 41, .liter = 3.08, .forint = 1230, .partner = "Teszt Elek", .town = 1,
                 .address = "Fő utca 1.", .korut = "V", .korutid = 12});
        // The 0 km trip prints its km and forint as "*" and its litres as 0,00, the same as the
        // zero totals of an empty log.
        addTrip({.date = "2006-11-20", .km = 0, .liter = 0, .forint = 0, .partner = "Helyben Kft", .town = 1,
                 .comment = "Helyi megbeszélés"});
        // The only trip with bothWays set: its row ends with "Igen", while the 0 km trip's row
        // ends with "Nem".
        addTrip({.date = "2006-11-21", .km = 1234, .liter = 92.55, .forint = 37020, .partner = "Wiener Handel GmbH",
                 .town = 13, .address = "Ringstraße 1.", .bothWays = true, .comment = "Vásár"});
        // This March trip lies outside November, so it appears only in the year-wide reports. Its
        // 9 litres and 3600 Ft make up the March figures of the summaries and the year expenses.
        addTrip({.date = "2006-03-10", .km = 120, .liter = 9, .forint = 3600});
        // November's refuelling and service add 20250.5 and 15000.75 to the month's expenses:
        // 39510 + 20250.5 + 15000.75 = 74761.25, printed as 74 761.
        test::addRefuelling("ABC123", "2006-11-05", 40.5, 20250.5);
        test::addService("ABC123", "2006-11-08", 15000.75);
        // The vignette falls in March, so November shows none. It adds 3500 to the year: 74761.25
        // + 3600 + 3500 = 81861.25, printed as 81 861.
        test::addVignette("ABC123", "2006-03-01", 3500);
    }
    void TearDown() override
    {
        // Resets the application state and clears the capture path, so the next test starts from
        // defaults and no preview is written into this test's temporary directory.
        appState() = AppState{};
        report::Report::setPreviewCaptureFile(QString());
        DbTest::TearDown();
    }

    QString render(const report::Report &r, const QString &name)
    {
        // Each name gets its own file in the temporary directory, so several renders in one test
        // do not overwrite each other's PDF.
        const QString path = dir.filePath(name + QStringLiteral(".pdf"));
        QString error;
        // A failed render is reported with the renderer's own error text, and the text is still
        // read back so the later checks can show what came out.
        EXPECT_TRUE(r.renderPdf(path, &error)) << error.toStdString();
        return test::pdfText(path);
    }

    // The text of a layout against its golden file.
    void expectGolden(const QString &text, const QString &name)
    {
        // Compares normalised text only, so trailing blanks that an editor adds or strips in a
        // golden file cause no failure.
        const QString got = normalised(text);
        QFile f(goldenPath(name));
        // In update mode the golden file is written and the method returns without comparing.
        // mkpath creates the golden directory if it is absent.
        if (qEnvironmentVariableIsSet("ZIRP_UPDATE_GOLDEN")) {
            QDir().mkpath(QFileInfo(f).path());
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(got.toUtf8());
            return;
        }
        // Outside update mode a missing golden file is fatal for the test, and the message names
        // the file to generate.
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << "missing golden text " << name.toStdString();
        EXPECT_EQ(got, QString::fromUtf8(f.readAll())) << name.toStdString();
    }

    // Every selection is for plate ABC123. The content defaults to the trip log, and the period is
    // a kind with its text, such as Month with "2006.11".
    static ReportSelection selection(PeriodKind kind, const QString &period,
                                     Content content = Content::TripLog)
    {
        return {QStringLiteral("ABC123"), content, {kind, period}};
    }

    report::Report tripLog(const ReportSelection &s, const TripLogOptions &o = {})
    {
        // Builds the trip log from the car's heading and the rows read for the selection's plate
        // and period, and passes the options through unchanged.
        return TripLogPrintout(s, carHeading(s.plate), tripLogRows(s.plate, s.period), o);
    }

    // Removed after the test unless ZIRP_KEEP_PDF is set, as decided in SetUp.
    QTemporaryDir dir;
};

TEST_F(ReportLayouts, TripLogOfAMonth)
{
    // November holds the five November trips: 30+12+41+0+1234 = 1317 km, 2.25+0.9+3.08+0+92.55 =
    // 98.78 litres and 900+360+1230+0+37020 = 39510 Ft. These are the totals checked below.
    const QString text = render(tripLog(selection(PeriodKind::Month, "2006.11")), "triplog");
    expectGolden(text, "triplog_month");
    EXPECT_TRUE(text.contains("A(z) ABC123 rendszámú gépjármű 2006.11 havi útnyilvántartása"));
    // The 0 km trip's row, with "*" for its km and forint.
    EXPECT_TRUE(text.contains(QRegularExpression("Helyben Kft.*\\*\\s*Km\\s+0,00\\s+Liter\\s+\\*\\s+Ft\\s+Nem")))
        << text.toStdString();
    EXPECT_TRUE(text.contains(QRegularExpression("\\(AUT\\) Wien.*1 234\\s*Km\\s+92,55\\s+Liter\\s+37 020\\s+Ft\\s+Igen")));
    // The three legs sharing korutid 12 each carry their marker followed by that id.
    EXPECT_TRUE(text.contains("\\ eleje (12)"));
    EXPECT_TRUE(text.contains("| állomás (12)"));
    EXPECT_TRUE(text.contains("/ vége (12)"));
    EXPECT_TRUE(text.contains(QRegularExpression("Összesen:\\s+1 317\\s*Km\\s+98,78\\s+Liter\\s+39 510\\s+Ft")));
    // The total of 39510 Ft is also printed in words.
    EXPECT_TRUE(text.contains("azaz harminckilencezer-ötszáztíz Forint"));
    EXPECT_TRUE(text.contains("Helyi megbeszélés"));
    EXPECT_FALSE(text.contains("2006.03.10"));  // another month
}

TEST_F(ReportLayouts, TripLogWithEveryFlagOffAndMenetlevel)
{
    TripLogOptions o;
    // Turning these flags off removes their captions and the values under them, such as the 92,55
    // litres and 37 020 Ft of the long trip. The other columns and the totals line stay, as the
    // two loops check.
    o.printpartner = o.printliter = o.printkm = o.printforint = o.printcommentutazas = false;
    // menetlevel changes the title of the log.
    o.menetlevel = true;
    // A year period also reaches the March trip, so 2006.03.10 must appear here.
    const QString text = render(tripLog(selection(PeriodKind::Year, "2006"), o), "triplog_bare");
    expectGolden(text, "triplog_year_bare");
    EXPECT_TRUE(text.contains("A(z) ABC123 rendszámú gépjármű 2006 évi menetlevél nyilvántartása"));
    for (const char *gone : {"Partner neve", "Első Partner", "Megtett", "Felhasznált", "költsége", "Megjegyzés",
                             "Vásár", "azaz", "37 020", "92,55", "Liter"})
        EXPECT_FALSE(text.contains(QString::fromUtf8(gone))) << gone;
    for (const char *kept : {"Partner címe", "(AUT) Wien", "vissza?", "Körút", "Igen", "2006.03.10", "Összesen:"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(kept))) << kept;
}

TEST_F(ReportLayouts, EmptyTripLogIsOnePageWithZeroTotals)
{
    // No trips fall in January 2005.
    const QString text = render(tripLog(selection(PeriodKind::Month, "2005.01")), "triplog_empty");
    // pdftotext ends each page with a form feed, so exactly one means one page.
    EXPECT_EQ(text.count(u'\f'), 1);
    EXPECT_TRUE(text.contains("2005.01 havi útnyilvántartása"));
    // With no rows the km and forint totals print as "*" and the litres as 0,00, and the amount in
    // words is zero.
    EXPECT_TRUE(text.contains(QRegularExpression("Összesen:\\s+\\*\\s*Km\\s+0,00\\s+Liter\\s+\\*\\s+Ft")))
        << text.toStdString();
    EXPECT_TRUE(text.contains("azaz nulla Forint"));
    // The signature line is still printed on an empty log.
    EXPECT_TRUE(text.contains("aláírás"));
}

TEST_F(ReportLayouts, YearlySummaries)
{
    const CarHeading car = carHeading("ABC123");
    const TripLogOptions o;
    struct Case {
        SummaryKind kind;
        const char *golden;
        const char *novemberLine;  // what November's row reads
    };
    // Each kind reads its own data for the year. The refuelling and service rows print amounts
    // without thousands separators. The vignette row prints November, which has no vignette, as
    // ",00".
    const Case cases[] = {
        {SummaryKind::Trip, "summary_trip", "November\\s+1 317\\s+Km\\s+98,78\\s+L\\s+39 510\\s+Ft"},
        {SummaryKind::Refuelling, "summary_refuelling", "November\\s+40,50\\s+L\\s+20250,50\\s+Ft"},
        {SummaryKind::Service, "summary_service", "November\\s+15000,75\\s+Ft"},
        {SummaryKind::Vignette, "summary_vignette", "November\\s+,00\\s+Ft"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.golden);
        // The summary rows come from yearSummary for the same kind, plate and year that the report
        // is titled with.
        const YearSummaryReport r(c.kind, "ABC123", 2006, car, yearSummary(c.kind, "ABC123", 2006), o);
        const QString text = render(r, c.golden);
        expectGolden(text, c.golden);
        // A whole year's summary fits on one page for every kind.
        EXPECT_EQ(text.count(u'\f'), 1);
        EXPECT_TRUE(text.contains(summaryTitle(c.kind, "ABC123", 2006)));
        EXPECT_TRUE(text.contains(QRegularExpression(QString::fromUtf8(c.novemberLine)))) << text.toStdString();
        // Only the trip summary prints its total in words.
        EXPECT_EQ(text.contains("azaz"), c.kind == SummaryKind::Trip);
    }
}

// An auditor lays the summary beside the trip log: its litres, read back from the printout, are
// the trip log's to the hundredth, month by month and for the year.
TEST_F(ReportLayouts, TheSummarysLitresAreTheTripLogsToTheHundredth)
{
    // An extra March trip makes the hundredths count: March is 9 + 0.47 = 9.47 litres, and the
    // year is 98.78 + 9.47 = 108.25.
    addTrip({.date = "2006-03-15", .km = 7, .liter = 0.47, .forint = 200});
    const QString summary = render(YearSummaryReport(SummaryKind::Trip, "ABC123", 2006, carHeading("ABC123"),
                                                     yearSummary(SummaryKind::Trip, "ABC123", 2006), TripLogOptions{}),
                                   "summary_litres");
    // Captures a number with a comma and two decimals, allowing space-separated thousands, such as
    // "1 108,25".
    const QString litres = QStringLiteral("([\\d ]+,\\d\\d)");
    auto logLitres = [&](PeriodKind kind, const QString &period) {
        // Each period is rendered to its own file, log_<period>.pdf. The litres are taken from the
        // trip log's totals line.
        const QString text = render(tripLog(selection(kind, period)), QStringLiteral("log_") + period);
        return QRegularExpression(QStringLiteral("Összesen:\\s+[\\d ]+\\s*Km\\s+") + litres + QStringLiteral("\\s+Liter"))
            .match(text)
            .captured(1)
            .trimmed();
    };
    auto summaryLitres = [&](const QString &line) {
        // Finds the summary row that starts with the given label and takes its litres. The \b
        // after L keeps the match to the summary's own "L" unit.
        return QRegularExpression(line + QStringLiteral("\\s+[\\d ]+\\s+Km\\s+") + litres + QStringLiteral("\\s+L\\b"))
            .match(summary)
            .captured(1)
            .trimmed();
    };
    struct Case {
        PeriodKind kind;
        const char *period;
        const char *line;
        const char *expected;
    } cases[] = {
        {PeriodKind::Month, "2006.03", "Március", "9,47"},
        {PeriodKind::Month, "2006.11", "November", "98,78"},
        {PeriodKind::Year, "2006", "Összesen:", "108,25"},
    };
    // Each expected value is checked against the trip log first, and then the summary row is
    // compared with that log's value. A wrong figure in either report then fails the test.
    for (const Case &c : cases) {
        const QString log = logLitres(c.kind, QString::fromLatin1(c.period));
        EXPECT_EQ(log, QString::fromUtf8(c.expected)) << c.period;
        EXPECT_EQ(summaryLitres(QString::fromUtf8(c.line)), log) << c.period << "\n" << summary.toStdString();
    }
    // January has no trips, yet its summary row is printed with 0,00 litres.
    EXPECT_EQ(summaryLitres(QStringLiteral("Január")), QStringLiteral("0,00"));
}

TEST_F(ReportLayouts, AllExpenseReports)
{
    const CarHeading car = carHeading("ABC123");
    // Not const, because menetlevel is turned on before the year printout.
    TripLogOptions o;
    const QString month = render(MonthExpensesPrintout(selection(PeriodKind::Month, "2006.11", Content::AllExpenses), car,
                                                monthExpenses("ABC123", 2006, 11), o),
                                 "expenses_month");
    expectGolden(month, "expenses_month");
    EXPECT_TRUE(month.contains("A(z) ABC123 rendszámú gépjármű 2006.11 havi kiadásai"));
    // The month's trip costs and km are the trip log's totals of 39 510 Ft and 1317 km.
    EXPECT_TRUE(month.contains(QRegularExpression("Útnyilvántartás:\\s+39 510\\s+Ft\\s+1 317\\s+Km")));
    EXPECT_TRUE(month.contains(QRegularExpression("Tankolások:\\s+20 250\\s+Ft\\s+40\\s+L")));  // 40.5 L -> 40
    EXPECT_TRUE(month.contains(QRegularExpression("Autópálya matricák:\\s+0\\s+Ft")));
    // 39510 + 20250.5 + 15000.75 = 74761.25, shown as 74 761.
    EXPECT_TRUE(month.contains(QRegularExpression("Összesen:\\s+74 761\\s+Ft")));
    EXPECT_TRUE(month.contains("azaz hetvennégyezer-hétszázhatvanegy Forint"));

    o.menetlevel = true;
    const QString year = render(YearExpensesPrintout(selection(PeriodKind::Year, "2006", Content::AllExpenses), car,
                                                    yearExpenses("ABC123", 2006), o),
                                "expenses_year");
    // The golden name records that this year printout was made with menetlevel on.
    expectGolden(year, "expenses_year_menetlevel");
    EXPECT_TRUE(year.contains("A(z) ABC123 rendszámú gépjármű 2006 évi kiadásai"));
    EXPECT_TRUE(year.contains("Menetlevél"));
    // March has the 3600 Ft trip and the 3500 Ft vignette, and 3600 + 3500 = 7100 Ft.
    EXPECT_TRUE(year.contains(QRegularExpression("Március\\s+3 600\\s+Ft\\s+0\\s+Ft\\s+3 500\\s+Ft\\s+0\\s+Ft\\s+7 100\\s+Ft")))
        << year.toStdString();
    // The year total adds March's 7100 to November's 74761.25, giving 81 861.
    EXPECT_TRUE(year.contains(QRegularExpression("Összesen:\\s+81 861\\s+Ft")));
}

TEST_F(ReportLayouts, RegisterListingsOfAPeriod)
{
    // These two refuellings test the period bounds. The December one belongs to the 2006 year but
    // not to November, and the 2007 one belongs to neither.
    test::addRefuelling("ABC123", "2006-12-01", 11, 5500);   // another month
    test::addRefuelling("ABC123", "2007-01-02", 12, 6000);   // another year
    const QString path = dir.filePath("listing.pdf");
    // With a capture file set, the print routines write their preview to this path. Each print
    // below is read back from it before the next one runs.
    report::Report::setPreviewCaptureFile(path);

    ASSERT_TRUE(printRefuellingListing(nullptr, selection(PeriodKind::Year, "2006", Content::Refuelling)));
    const QString year = test::pdfText(path);
    EXPECT_TRUE(year.contains("A(z) ABC123 rendszámú gépjármű tankolásai a(z) 2006. évre")) << year.toStdString();
    EXPECT_TRUE(year.contains("FE123456"));  // a whole year shows the permits
    EXPECT_TRUE(year.contains("ZK98765"));
    // Either spacing of the amount is accepted, so the check does not depend on thousands
    // separators.
    EXPECT_TRUE(year.contains("20 250,50") || year.contains("20250,50")) << year.toStdString();
    EXPECT_TRUE(year.contains("5 500") || year.contains("5500"));
    // "6000," with its comma keeps the check from matching other digit runs.
    EXPECT_FALSE(year.contains("6 000") || year.contains("6000,"));

    // The same path now holds the month listing.
    ASSERT_TRUE(printRefuellingListing(nullptr, selection(PeriodKind::Month, "2006.11", Content::Refuelling)));
    const QString month = test::pdfText(path);
    EXPECT_TRUE(month.contains("A(z) ABC123 rendszámú gépjármű tankolásai a(z) 2006.11 hónapra"));
    EXPECT_TRUE(month.contains("Forgalmi eng.:"));  // a month shows the bare captions
    EXPECT_FALSE(month.contains("FE123456"));
    EXPECT_FALSE(month.contains("5 500") || month.contains("5500"));

    // The service and vignette listings go through the same capture path and are checked by their
    // titles only.
    ASSERT_TRUE(printServiceListing(nullptr, selection(PeriodKind::Month, "2006.11", Content::Service)));
    EXPECT_TRUE(test::pdfText(path).contains("A(z) ABC123 rendszámú gépjármű szervizelései a(z) 2006.11 hónapra"));
    ASSERT_TRUE(printVignetteListing(nullptr, selection(PeriodKind::Year, "2006", Content::Vignette)));
    const QString vignettes = test::pdfText(path);
    EXPECT_TRUE(vignettes.contains("A(z) ABC123 rendszámú gépjármű matrica vásárlásai a(z) 2006. évre"));
    // The vignette listing's row text comes from the fixture's addVignette.
    EXPECT_TRUE(vignettes.contains("Hegyeshalom"));
}

// The mended fault: a statement that fails while a report is filled shows the database's
// reason and opens no preview, where a half-filled report would look complete.
TEST_F(ReportLayouts, FailingStatementOpensNoPreview)
{
    // Renaming the service table makes every statement that reads it fail. Only routines that read
    // services are expected to fail.
    ASSERT_TRUE(exec("ALTER TABLE szerviz RENAME TO szerviz_regi"));
    using PrintRoutine = bool (*)(QWidget *, const ReportSelection &);
    // fails marks the routines that read the service table, and so return false and open no
    // preview. The refuelling summary does not read it and still succeeds.
    struct Case {
        const char *name;
        PrintRoutine routine;
        ReportSelection selection;
        bool fails;
    };
    const Case cases[] = {
        // The trip log reads the services too: their readings are printed under its totals.
        {"trip log", &printTripLog, selection(PeriodKind::Month, "2006.11"), true},
        {"refuelling summary", &printRefuellingSummary, selection(PeriodKind::Year, "2006", Content::Refuelling), false},
        {"service summary", &printServiceSummary, selection(PeriodKind::Year, "2006", Content::Service), true},
        {"month expenses", &printMonthExpenses, selection(PeriodKind::Month, "2006.11", Content::AllExpenses), true},
        {"year expenses", &printYearExpenses, selection(PeriodKind::Year, "2006", Content::AllExpenses), true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The shown prompts are cleared and the preview count is taken before each routine, so
        // each case counts only its own prompts and previews.
        prompt::clearShown();
        const int before = report::Report::previewCount();
        EXPECT_EQ(c.routine(nullptr, c.selection), !c.fails);
        // A failing routine must add no preview, and a working one exactly one.
        EXPECT_EQ(report::Report::previewCount(), before + (c.fails ? 0 : 1));
        if (c.fails) {
            // A failure shows exactly one error prompt: a fixed opening sentence followed by the
            // database's message, which names the table.
            ASSERT_EQ(prompt::shown().size(), 1);
            EXPECT_EQ(prompt::shown()[0].kind, prompt::Kind::Error);
            EXPECT_TRUE(prompt::shown()[0].text.startsWith("A jelentés adatait nem sikerült beolvasni"));
            EXPECT_TRUE(prompt::shown()[0].text.contains("szerviz"));  // the database's own reason follows
        } else {
            // A routine that works shows no prompt at all.
            EXPECT_TRUE(prompt::shown().isEmpty());
        }
    }
}

} // namespace
