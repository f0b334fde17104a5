// Every printout that adds up stored rows stops at a row another tool left out of range: it names
// the car, the row and the column, and leaves no file (command line) or preview (window) behind.
#include "clirun.h"
#include "common/testdb.h"
#include "base/engine/report.h"
#include "base/ui/prompt.h"
#include "data/database.h"
#include "reports/selection.h"
#include "reports/ui/reportselectionwindow.h"

#include <QFileInfo>
#include <QTemporaryDir>
#include <QWidget>

using namespace zirp;
using namespace zirp::test;

namespace {

// Good rows of every register in March 2024, for car ABC-123.
void addGoodRows()
{
    // One valid row per register, each dated in March 2024, so any refusal below comes from the
    // case's change alone.
    const QStringList statements = {
        QStringLiteral("INSERT INTO utazas (rendszam, datum, km, liter, forint, odavissza, partnernev) VALUES "
                       "('ABC-123', '2024-03-04', 24, 1.8, 1200, 1, 'Alfa Kft.')"),
        QStringLiteral("INSERT INTO tankolas (rsz, datum, kmoraallas, uzemanyagtipus, liter, egysegar, fizetendo, "
                       "szamlaszam) VALUES ('ABC-123', '2024-03-05', 10000, 1, 40, 600, 24000, 'T-1')"),
        QStringLiteral("INSERT INTO szerviz (rsz, datum, kmoraallas, munka, szerviznev, szervizcim, fizetendo, "
                       "szamlaszam) VALUES ('ABC-123', '2024-03-06', 10100, 'Olajcsere', 'Műhely', 'Fő út 1.', 15000, "
                       "'S-1')"),
        QStringLiteral("INSERT INTO matrica (rsz, datum, tipus, helyszin, szamla, osszeg, fizetesmod, start_date, "
                       "end_date) VALUES ('ABC-123', '2024-03-07', 'Havi', 'Online', 'M-1', 5000, 'Bankkártya', "
                       "'2024-03-07', '2024-04-06')"),
        QStringLiteral("INSERT INTO kmora (rsz, datum, kmoraallas) VALUES ('ABC-123', '2024-03-01', 9900)"),
    };
    // A failing insert ends this helper at that statement and reports its SQL.
    for (const QString &s : statements)
        ASSERT_TRUE(exec(s)) << s.toStdString();
}

// One command-line case. The report kind and period go to the report command, and change runs on
// the good rows first. column and row are texts that the error must contain.
struct Case {
    const char *report;  // the command's kind
    const char *period;
    const char *change;  // what another tool did
    const char *column;  // named in the message
    const char *row;     // the row's day, or "azonosító" for a row without one
};

// Six report kinds, each once by month and once by year. Each is spoiled by text in a number
// column, a negative amount, 1e300 or a date that doesn't exist. For a bad date the expected row
// text is the bad date itself.
const Case kCases[] = {
    {"triplog", "2024.03", "UPDATE utazas SET km = 'abc'", "„km”", "2024-03-04"},
    {"triplog", "2024.03", "UPDATE kmora SET kmoraallas = -5", "„kmoraallas”", "2024-03-01"},
    {"summary", "2024", "UPDATE utazas SET liter = 1e300", "„liter”", "2024-03-04"},
    {"summary", "2024", "UPDATE utazas SET datum = '2024-02-30'", "„datum”", "2024-02-30"},
    {"expenses", "2024.03", "UPDATE tankolas SET fizetendo = 'sok'", "„fizetendo”", "2024-03-05"},
    {"expenses", "2024", "UPDATE matrica SET osszeg = -1", "„osszeg”", "2024-03-07"},
    {"refuellings", "2024.03", "UPDATE tankolas SET liter = 1e300", "„liter”", "2024-03-05"},
    {"refuellings", "2024", "UPDATE tankolas SET datum = '2024-13-01'", "„datum”", "2024-13-01"},
    {"services", "2024.03", "UPDATE szerviz SET fizetendo = -15000", "„fizetendo”", "2024-03-06"},
    {"services", "2024", "UPDATE szerviz SET kmoraallas = 'x'", "„kmoraallas”", "2024-03-06"},
    {"vignettes", "2024.03", "UPDATE matrica SET osszeg = 1e300", "„osszeg”", "2024-03-07"},
    {"vignettes", "2024", "UPDATE matrica SET datum = 'tegnap'", "„datum”", "tegnap"},
};

class ReportOutOfRange : public CliTest {};

} // namespace

TEST_F(ReportOutOfRange, TheCommandStopsNamesTheRowAndWritesNoFile)
{
    // The PDFs go into a temporary folder that is removed with its files when the test ends.
    QTemporaryDir out;
    // With good rows alone every one of them is made: the refusals below are the bad row's.
    EXPECT_TRUE(exec(QStringLiteral("DELETE FROM utazas")));
    addGoodRows();
    for (const Case &c : kCases) {
        // Each good run gets its own name from kind and period, e.g. jo-triplog-2024.03.pdf, so no
        // run overwrites another's file.
        const QString pdf = out.filePath(QStringLiteral("jo-%1-%2.pdf").arg(QLatin1String(c.report), QLatin1String(c.period)));
        const CliOutcome o = cli({QStringLiteral("report"), QLatin1String(c.report), QStringLiteral("--car"), plate(),
                                  QStringLiteral("--period"), QLatin1String(c.period), QStringLiteral("--pdf"), pdf});
        EXPECT_EQ(o.code, 0) << c.report << " " << c.period << ": " << o.err.toStdString();
    }
    // Every case starts from the same good rows: all five registers are emptied and refilled, so
    // an earlier case's change doesn't carry over.
    for (const Case &c : kCases) {
        EXPECT_TRUE(exec(QStringLiteral("DELETE FROM utazas")));
        for (const char *t : {"tankolas", "szerviz", "matrica", "kmora"})
            EXPECT_TRUE(exec(QStringLiteral("DELETE FROM %1").arg(QLatin1String(t))));
        addGoodRows();
        ASSERT_TRUE(exec(QString::fromUtf8(c.change))) << c.change;
        // One name for every bad run: since no case may write it, a file left there makes the
        // exists check fail.
        const QString pdf = out.filePath(QStringLiteral("rossz.pdf"));
        const CliOutcome o = cli({QStringLiteral("report"), QLatin1String(c.report), QStringLiteral("--car"), plate(),
                                  QStringLiteral("--period"), QLatin1String(c.period), QStringLiteral("--pdf"), pdf});
        // Prefix for failure messages naming the kind, the period and the change.
        const std::string what = std::string(c.report) + " " + c.period + " after " + c.change + ": ";
        EXPECT_NE(o.code, 0) << what << o.out.toStdString();
        EXPECT_TRUE(o.err.contains(plate())) << what << o.err.toStdString();
        EXPECT_TRUE(o.err.contains(QString::fromUtf8(c.column))) << what << o.err.toStdString();
        EXPECT_TRUE(o.err.contains(QString::fromUtf8(c.row))) << what << o.err.toStdString();
        EXPECT_TRUE(o.err.contains(QStringLiteral("nem készült el"))) << what << o.err.toStdString();
        // A refusal means no file and no done message. The error must carry the plate, the column,
        // the row's day and "nem készült el".
        EXPECT_FALSE(QFileInfo::exists(pdf)) << what;
        EXPECT_FALSE(o.out.contains(QStringLiteral("elkészült"))) << what << o.out.toStdString();
    }
}

// The window's way: the selection window's printouts, the yearly summaries of the registers
// (which only the window offers) included, say the same and show no preview.
TEST_F(ReportOutOfRange, TheWindowsPrintoutsStopWithTheSameMessage)
{
    using reports::Content;
    using reports::PeriodKind;
    // rows goes to routineFor as its last argument; change and column play the same part as in
    // Case.
    struct WindowCase {
        Content content;
        bool rows;
        const char *change;
        const char *column;
    };
    // In the service case the date is also set to NULL, so the row is named as one without a date
    // instead of by a column.
    const WindowCase cases[] = {
        {Content::TripLog, true, "UPDATE utazas SET forint = -1", "„forint”"},
        {Content::Refuelling, false, "UPDATE tankolas SET egysegar = 1e300", "„egysegar”"},
        {Content::Service, false, "UPDATE szerviz SET datum = NULL, fizetendo = -1", "dátum nélküli"},
        {Content::Vignette, false, "UPDATE matrica SET osszeg = 'abc'", "„osszeg”"},
        {Content::AllExpenses, true, "UPDATE szerviz SET fizetendo = 'abc'", "„fizetendo”"},
    };
    // Counts previews through the sink. The lambda holds a reference to this local, so the sink is
    // reset to empty before the test returns.
    int previews = 0;
    report::Report::setPreviewSink([&](const report::Report &) { ++previews; });
    QWidget parent;
    for (const WindowCase &c : cases) {
        EXPECT_TRUE(exec(QStringLiteral("DELETE FROM utazas")));
        for (const char *t : {"tankolas", "szerviz", "matrica", "kmora"})
            EXPECT_TRUE(exec(QStringLiteral("DELETE FROM %1").arg(QLatin1String(t))));
        addGoodRows();
        ASSERT_TRUE(exec(QString::fromUtf8(c.change))) << c.change;
        // Cleared for each case, so that said holds only this case's messages.
        prompt::clearShown();
        const reports::Period period{PeriodKind::Year, QStringLiteral("2024")};
        // Every case prints the year 2024, which contains the March rows; printRoutine returns
        // false when nothing was made.
        const bool made = printRoutine(&parent, reports::routineFor(c.content, PeriodKind::Year, c.rows),
                                       {plate(), c.content, period});
        EXPECT_FALSE(made) << c.change;
        const QString said = prompt::shownTexts().join(u'\n');
        EXPECT_TRUE(said.contains(plate())) << c.change << ": " << said.toStdString();
        EXPECT_TRUE(said.contains(QString::fromUtf8(c.column))) << c.change << ": " << said.toStdString();
        EXPECT_TRUE(said.contains(QStringLiteral("nem készült el"))) << c.change << ": " << said.toStdString();
    }
    EXPECT_EQ(previews, 0);
    report::Report::setPreviewSink({});
}

// The check adds up trips, litres and readings as well: it names the row instead of a finding.
TEST_F(ReportOutOfRange, TheCheckStopsAtARowOutOfRange)
{
    EXPECT_TRUE(exec(QStringLiteral("DELETE FROM utazas")));
    addGoodRows();
    const QStringList check{QStringLiteral("check"), QStringLiteral("--car"), plate(), QStringLiteral("--period"),
                            QStringLiteral("2024")};
    // The good rows give a run that isn't code 2, so a code 2 below comes from the row out of
    // range.
    const CliOutcome good = cli(check);
    EXPECT_NE(good.code, 2) << good.err.toStdString();
    ASSERT_TRUE(exec(QStringLiteral("UPDATE tankolas SET liter = 1e300")));
    const CliOutcome o = cli(check);
    // 1e300 litres stops the check with code 2. The error names the column and the refuelling's
    // day, 2024-03-05, and no findings are printed.
    EXPECT_EQ(o.code, 2) << o.out.toStdString();
    EXPECT_TRUE(o.err.contains(QStringLiteral("„liter”"))) << o.err.toStdString();
    EXPECT_TRUE(o.err.contains(QStringLiteral("2024-03-05"))) << o.err.toStdString();
    EXPECT_TRUE(o.out.isEmpty()) << o.out.toStdString();
}
