/*
 * Tests the report engine end to end by rendering reports to PDF in a temporary folder and reading
 * them back with pdftotext (text, or words with boxes in points) and pdftoppm (a grey bitmap), so
 * layout is checked on the printed page rather than inside the engine. The ReportEngine fixture
 * gives each test its own folder and resets the shared print setting and preview capture file
 * afterwards. PreviewWindow reuses it with a 600-row listing to drive the preview dialog through
 * its toolbar, keyboard and modal dialogs. The helpers run in order: render, then parse the PDF,
 * then compare positions in millimetres converted to points.
 */
#include "base/appstate.h"
#include "base/ui/prompt.h"
#include "common/testdb.h"
#include "base/engine/previewdialog.h"
#include "base/engine/report.h"
#include "common/windowdriver.h"

#include <QApplication>
#include <QFileInfo>
#include <QBuffer>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPdfWriter>
#include <QPrintDialog>
#include <QScreen>
#include <QScrollArea>
#include <QToolBar>
#include <QToolButton>
#include <QTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QSizeF>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace zirp::report;

namespace {

// 72 points per inch over 25.4 mm per inch, about 2.835 pt per mm; for example 30 mm is about
// 85.04 pt.
constexpr double kPtPerMm = 72.0 / 25.4;

// A word of the PDF with its box in points from the page's top left corner.
struct Word {
    // One-based: a word gets the number of page elements already seen, so words of the first page
    // get 1.
    int page = 0;
    QString text;
    double xMin = 0, yMin = 0, xMax = 0, yMax = 0;
};

// Page sizes in points in document order, and every word of every page.
struct PdfLayout {
    QList<QSizeF> pages;
    QList<Word> words;
    // Exact whole-text comparison, so a word glued to punctuation is not found; returns an empty
    // list when nothing matches.
    QList<Word> find(const QString &text) const
    {
        QList<Word> out;
        for (const Word &w : words) {
            if (w.text == text)
                out.append(w);
        }
        return out;
    }
};

// Words with their positions, as pdftotext -bbox reads them.
PdfLayout pdfLayout(const QString &path)
{
    // Waits at most 30 s; if the tool is missing or hangs, the output is empty and the layout has
    // no pages or words, which the callers' asserts then catch.
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), path, QStringLiteral("-")});
    p.waitForFinished(30000);
    const QString html = QString::fromUtf8(p.readAllStandardOutput());
    // One alternation: captures 1 and 2 match a page element, 3 to 7 a word element with its box
    // and text; static so it is compiled once.
    static const QRegularExpression re(QStringLiteral(
        R"re(<page width="([\d.]+)" height="([\d.]+)">|<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>)re"));
    PdfLayout out;
    for (auto it = re.globalMatch(html); it.hasNext();) {
        const auto m = it.next();
        // Only the page alternative fills capture 1.
        if (!m.captured(1).isEmpty()) {
            out.pages.append(QSizeF(m.captured(1).toDouble(), m.captured(2).toDouble()));
            continue;
        }
        Word w;
        // Pages are appended before their words appear in the output, so this count is the current
        // page.
        w.page = int(out.pages.size());
        w.xMin = m.captured(3).toDouble();
        w.yMin = m.captured(4).toDouble();
        w.xMax = m.captured(5).toDouble();
        w.yMax = m.captured(6).toDouble();
        // The ampersand entity is undone last, so an escaped "&amp;lt;" ends as "&lt;" and not as
        // "<".
        w.text = m.captured(7)
                     .replace(QStringLiteral("&lt;"), QStringLiteral("<"))
                     .replace(QStringLiteral("&gt;"), QStringLiteral(">"))
                     .replace(QStringLiteral("&quot;"), QStringLiteral("\""))
                     .replace(QStringLiteral("&amp;"), QStringLiteral("&"));
        out.words.append(w);
    }
    return out;
}

// Splits pdftotext's plain output on form feeds, one piece per page.
QStringList pagesOf(const QString &text)
{
    QStringList pages = text.split(u'\f');
    // Drops trailing pieces that are only whitespace, such as the one after the final form feed,
    // so the list length is the page count.
    while (!pages.isEmpty() && pages.last().trimmed().isEmpty())
        pages.removeLast();
    return pages;
}

// Columns id, nev and km; row i is {i, "Sor" plus i padded to three digits, i * 10}, so i = 7
// gives {7, "Sor007", 70}. A count of 0 gives the columns and no rows.
DataTable numberedRows(int count)
{
    DataTable t;
    t.columns = {QStringLiteral("id"), QStringLiteral("nev"), QStringLiteral("km")};
    for (int i = 1; i <= count; ++i)
        t.addRow({i, QStringLiteral("Sor%1").arg(i, 3, 10, QChar(u'0')), i * 10});
    return t;
}

class ReportEngine : public ::testing::Test {
protected:
    // Both values are shared by every test, so a test that changes them cannot leak into the next.
    void TearDown() override
    {
        zirp::appState().settings.csokk_fejlec = false;
        Report::setPreviewCaptureFile(QString());
    }
    QString pdf(const QString &name) const { return dir.filePath(name + QStringLiteral(".pdf")); }
    // EXPECT rather than ASSERT: the path is returned even on failure, and the caller then fails
    // when it reads the missing file.
    QString render(const Report &r, const QString &name)
    {
        const QString path = pdf(name);
        QString error;
        EXPECT_TRUE(r.renderPdf(path, &error)) << error.toStdString();
        return path;
    }
    // Removed with the fixture, so each test writes into a folder of its own.
    QTemporaryDir dir;
};

// A register listing that only adds its columns.
Report simpleListing(const DataTable &rows)
{
    // The frame comes from registerListing; the two header labels and the two 7 pt detail fields
    // share x positions 2 and 30 mm so each value lines up under its heading.
    Report r = registerListing(QStringLiteral("Próbalista"));
    r.band(BandKind::ColumnHeader).add(Item::label(QStringLiteral("Azonosító"), 2, 1));
    r.band(BandKind::ColumnHeader).add(Item::label(QStringLiteral("Megnevezés"), 30, 1));
    r.band(BandKind::Detail).add(Item::field(QStringLiteral("id"), 2, 0.5).size(7));
    r.band(BandKind::Detail).add(Item::field(QStringLiteral("nev"), 30, 0.5).size(7));
    r.data = rows;
    return r;
}

TEST_F(ReportEngine, RegisterListingFramePrintsHeaderTitleRowsCountAndFooter)
{
    const QString text = zirp::test::pdfText(render(simpleListing(numberedRows(3)), QStringLiteral("frame")));
    EXPECT_TRUE(text.contains(QStringLiteral("Zirpenda 0.32 build 3"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Próbalista")));
    EXPECT_TRUE(text.contains(QStringLiteral("Azonosító")));
    for (const char *row : {"Sor001", "Sor002", "Sor003"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(row))) << row;
    // The word boundary keeps a count like 30 from passing as 3.
    EXPECT_TRUE(text.contains(QRegularExpression(QStringLiteral("Összesen:\\s+3\\b"))));
    // Page number at the left, the information line at the right of the same footer line.
    EXPECT_TRUE(text.contains(QRegularExpression(QStringLiteral("\\n\\s*1\\s+") +
                                                 QRegularExpression::escape(zirp::printFooterText()))))
        << text.toStdString();
    // Three short rows must fit on the single page together with the whole frame.
    EXPECT_EQ(pagesOf(text).size(), 1);
}

TEST_F(ReportEngine, PageHeaderIsReadWhenTheBandPrints)
{
    // The header text comes from the setting at print time, so changing it after the report is
    // built still changes the printed header line.
    const Report r = simpleListing(numberedRows(1));  // built before the setting changes
    zirp::appState().settings.csokk_fejlec = true;
    const QString text = zirp::test::pdfText(render(r, QStringLiteral("reduced")));
    EXPECT_TRUE(text.contains(QStringLiteral("Útnyilvántartó program: Vendrik 0.32 build 3"))) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("Zirpenda 0.32")));
}

TEST_F(ReportEngine, EmptyReportStillPrintsItsFrameWithZeroCount)
{
    // Zero rows still give one page with title, column header and a zero count.
    const QString text = zirp::test::pdfText(render(simpleListing(numberedRows(0)), QStringLiteral("empty")));
    EXPECT_EQ(pagesOf(text).size(), 1);
    EXPECT_TRUE(text.contains(QStringLiteral("Próbalista")));
    EXPECT_TRUE(text.contains(QStringLiteral("Megnevezés")));
    EXPECT_TRUE(text.contains(QRegularExpression(QStringLiteral("Összesen:\\s+0\\b"))));
}

TEST_F(ReportEngine, MasksFormatFieldsAndSums)
{
    // Landscape leaves room for fields reaching out to 190 mm.
    Report r = registerListing(QStringLiteral("Maszkok"), QPageLayout::Landscape);
    Band &detail = r.band(BandKind::Detail);
    detail.add(Item::field(QStringLiteral("nev"), 2, 0.5));
    detail.add(Item::field(QStringLiteral("km"), 40, 0.5).box(30).alignRight().withMask(QStringLiteral("### ### ###;'';*")));
    detail.add(Item::field(QStringLiteral("liter"), 80, 0.5).box(30).alignRight().withMask(QStringLiteral("#,##0.#0")));
    detail.add(Item::field(QStringLiteral("forint"), 120, 0.5).box(30).alignRight().withMask(QStringLiteral("#,##0")));
    detail.add(Item::field(QStringLiteral("ar"), 160, 0.5).box(30).alignRight().withMask(QStringLiteral("###.#0")));
    Band &summary = r.band(BandKind::Summary);
    summary.add(Item::sum(QStringLiteral("km"), 40, 1.5).box(30).alignRight().withMask(QStringLiteral("### ### ###;'';*")));
    summary.add(Item::sum(QStringLiteral("liter"), 80, 1.5).box(30).alignRight().withMask(QStringLiteral("#,##0.#0")));
    summary.add(Item::sum(QStringLiteral("forint"), 120, 1.5).box(30).alignRight().withMask(QStringLiteral("#,##0")));
    r.data.columns = {QStringLiteral("nev"), QStringLiteral("km"), QStringLiteral("liter"), QStringLiteral("forint"),
                      QStringLiteral("ar")};
    r.data.addRow({QStringLiteral("elso"), 1234567, 1234.5, 987654, 0.5});
    r.data.addRow({QStringLiteral("masodik"), 0, 2.25, 3, 0.0});

    const QString text = zirp::test::pdfText(render(r, QStringLiteral("masks")));
    // The first row's values pass through their masks: 1234567 becomes "1 234 567", 1234.5 becomes
    // "1 234,50", 987654 becomes "987 654" and 0.5 becomes ",50".
    EXPECT_TRUE(text.contains(QRegularExpression(QStringLiteral("elso\\s+1 234 567\\s+1 234,50\\s+987 654\\s+,50\\n"))))
        << text.toStdString();
    // A zero km prints the mask's zero form "*", and a zero ar prints ",00".
    EXPECT_TRUE(text.contains(QRegularExpression(QStringLiteral("masodik\\s+\\*\\s+2,25\\s+3\\s+,00\\n"))));
    // Two rows; the sums are 1234567 + 0, 1234.5 + 2.25 = 1236.75 and 987654 + 3 = 987657. The ar
    // column has no sum, so the line ends after the forint sum.
    EXPECT_TRUE(text.contains(QRegularExpression(QStringLiteral("Összesen:\\s+2\\s+1 234 567\\s+1 236,75\\s+987 657\\n"))));
}

TEST_F(ReportEngine, ItemsAlignInsideTheirBoxes)
{
    // A bare report with no listing frame; the arithmetic below takes 10 mm page margins.
    Report r;
    Band &b = r.addBand(BandKind::Detail, 20);
    b.add(Item::label(QStringLiteral("Balra"), 20, 1).box(60));
    b.add(Item::label(QStringLiteral("Jobbra"), 20, 8).box(60).alignRight());
    b.add(Item::label(QStringLiteral("Középre"), 20, 14).box(60).centred());
    r.data.columns = {QStringLiteral("x")};
    r.data.addRow({1});
    const PdfLayout pdf = pdfLayout(render(r, QStringLiteral("align")));
    // The boxes run from 20 to 80 mm inside the margin: left is 30 mm, about 85.04 pt, right is 90
    // mm, about 255.1 pt.
    const double left = (10 + 20) * kPtPerMm, right = (10 + 80) * kPtPerMm;
    // Each label must appear once before it is indexed below.
    ASSERT_EQ(pdf.find(QStringLiteral("Balra")).size(), 1);
    ASSERT_EQ(pdf.find(QStringLiteral("Jobbra")).size(), 1);
    ASSERT_EQ(pdf.find(QStringLiteral("Középre")).size(), 1);
    EXPECT_NEAR(pdf.find(QStringLiteral("Balra"))[0].xMin, left, 1.5);
    EXPECT_NEAR(pdf.find(QStringLiteral("Jobbra"))[0].xMax, right, 1.5);
    const Word centre = pdf.find(QStringLiteral("Középre"))[0];
    // Centred means the middle of the word sits at 60 mm, the middle of the box.
    EXPECT_NEAR((centre.xMin + centre.xMax) / 2, (left + right) / 2, 1.5);
}

TEST_F(ReportEngine, LongListingRepeatsColumnHeaderOnEveryPage)
{
    Report r = simpleListing(numberedRows(200));
    // A page sum of km in the page footer shows beside the page number.
    r.band(BandKind::PageFooter).add(Item::pageSum(QStringLiteral("km"), 40, 1.5).named(QStringLiteral("pagesum")));
    const QString path = render(r, QStringLiteral("long"));
    const QStringList pages = pagesOf(zirp::test::pdfText(path));
    // 200 rows have to run over at least three pages for the repeat to be tested.
    ASSERT_GE(pages.size(), 3);

    // The id followed by the name; both captures hold the row number.
    const QRegularExpression rowRe(QStringLiteral("\\b(\\d+)\\s+Sor(\\d{3})\\b"));
    int expectedRow = 1;
    for (int p = 0; p < pages.size(); ++p) {
        const QString &page = pages[p];
        SCOPED_TRACE(p + 1);
        EXPECT_TRUE(page.contains(QStringLiteral("Zirpenda 0.32 build 3")));
        EXPECT_TRUE(page.contains(QStringLiteral("Azonosító")));
        EXPECT_TRUE(page.contains(QStringLiteral("Megnevezés")));
        // The title prints only on the first page, the count line only on the last.
        EXPECT_EQ(page.contains(QStringLiteral("Próbalista")), p == 0);
        EXPECT_EQ(page.contains(QStringLiteral("Összesen:")), p == pages.size() - 1);
        // Rows continue in order from page to page; the footer sums this page's rows only.
        long pageKm = 0;
        for (auto it = rowRe.globalMatch(page); it.hasNext();) {
            const auto m = it.next();
            EXPECT_EQ(m.captured(1).toInt(), expectedRow);
            EXPECT_EQ(m.captured(2).toInt(), expectedRow);
            pageKm += expectedRow * 10;
            ++expectedRow;
        }
        // The page number, then the km of this page only; a page holding rows 1 to 50 would need
        // 10 × (1 + … + 50) = 12750.
        const QRegularExpression footer(QStringLiteral("\\n\\s*%1\\s+%2\\s+").arg(p + 1).arg(pageKm));
        EXPECT_TRUE(page.contains(footer)) << page.toStdString();
    }
    // 201 means each of the 200 rows was seen once and in order.
    EXPECT_EQ(expectedRow, 201);
    EXPECT_TRUE(pages.last().contains(QRegularExpression(QStringLiteral("Összesen:\\s+200\\b"))));

    // Nothing of the body runs into the footer area.
    const PdfLayout pdf = pdfLayout(path);
    // A4 portrait height is about 841.9 pt; less 16.5 mm (about 46.8 pt) gives a limit of about
    // 795.1 pt.
    const double footerTop = pdf.pages[0].height() - (10 + 6.5) * kPtPerMm;
    for (const Word &w : pdf.words) {
        // Only the row names are checked; footer words may sit below the limit.
        if (w.text.startsWith(QStringLiteral("Sor"))) {
            EXPECT_LT(w.yMax, footerTop) << w.text.toStdString() << " on page " << w.page;
        }
    }
}

TEST_F(ReportEngine, RunningSumAndCountFollowThePrintedRows)
{
    Report r = simpleListing(numberedRows(4));
    r.band(BandKind::Detail).add(Item::sum(QStringLiteral("km"), 80, 0.5).size(7));
    // The row count is read through the print context at the moment each row prints.
    r.band(BandKind::Detail).add(Item::computed([](const PrintContext &c) { return c.rowsPrinted(); }, 120, 0.5).size(7));
    r.band(BandKind::Summary).add(Item::sum(QStringLiteral("km"), 80, 1.5).withMask(QStringLiteral("#,##0")));
    const QString text = zirp::test::pdfText(render(r, QStringLiteral("running")));
    // The running sum after each row is 10, then 10 + 20 = 30, 60 and 100, and the count beside it
    // is 1 to 4.
    EXPECT_TRUE(text.contains(QRegularExpression(QStringLiteral("Sor001\\s+10\\s+1\\n"))));
    EXPECT_TRUE(text.contains(QRegularExpression(QStringLiteral("Sor002\\s+30\\s+2\\n"))));
    EXPECT_TRUE(text.contains(QRegularExpression(QStringLiteral("Sor003\\s+60\\s+3\\n"))));
    EXPECT_TRUE(text.contains(QRegularExpression(QStringLiteral("Sor004\\s+100\\s+4\\n"))));
    // The count of 4 and the total of 100; the mask adds no separator below 1000.
    EXPECT_TRUE(text.contains(QRegularExpression(QStringLiteral("Összesen:\\s+4\\s+100\\n")))) << text.toStdString();
}

// A sum first asked for late (here from the second page's footer on) counts every row printed
// before, as one asked for from the first row does.
TEST_F(ReportEngine, SumAskedLateCountsTheRowsBefore)
{
    // Builds and renders a 200-row listing whose footer asks for the running and page sums only
    // from page fromPage on, and returns each page's footer text.
    auto footerTexts = [&](int fromPage, const QString &name) {
        Report r = simpleListing(numberedRows(200));
        r.band(BandKind::PageFooter).add(Item::computed([fromPage](const PrintContext &c) -> QVariant {
            // An empty text before fromPage means the sums are not asked for on those pages.
            if (c.pageNumber() < fromPage)
                return QString();
            return QStringLiteral("futó %1 lap %2").arg(c.sum(QStringLiteral("km"))).arg(c.pageSum(QStringLiteral("km")));
        }, 40, 1.5));
        QStringList out;
        const QStringList pages = pagesOf(zirp::test::pdfText(render(r, name)));
        // On a page without the text the match captures an empty string, so the list stays aligned
        // with the pages.
        static const QRegularExpression re(QStringLiteral("futó \\d+ lap \\d+"));
        for (const QString &page : pages)
            out << re.match(page).captured(0);
        return out;
    };
    const QStringList fromStart = footerTexts(1, QStringLiteral("sumsearly"));
    const QStringList late = footerTexts(2, QStringLiteral("sumslate"));
    ASSERT_GE(fromStart.size(), 3);
    ASSERT_EQ(late.size(), fromStart.size());
    // The late variant prints nothing on page 1.
    EXPECT_EQ(late[0], QString());
    for (int p = 1; p < fromStart.size(); ++p) {
        EXPECT_FALSE(fromStart[p].isEmpty());
        // From page 2 on, both the running sum and the page sum must equal those of the run that
        // asked from the first row.
        EXPECT_EQ(late[p], fromStart[p]) << p + 1;
    }
}

TEST_F(ReportEngine, BeforePrintHookSkipsRowsAndChangesItems)
{
    Report r = simpleListing(numberedRows(6));
    Band &detail = r.band(BandKind::Detail);
    detail.add(Item::label(QStringLiteral("páros"), 80, 0.5).named(QStringLiteral("flag")));
    detail.add(Item::label(QStringLiteral("TERV"), 120, 0.5).named(QStringLiteral("mark")));
    // Returning false drops the row; returning true prints it with the changes made to the band.
    detail.beforePrint = [](Band &band, const PrintContext &c) {
        const int id = c.value(QStringLiteral("id")).toInt();
        if (id == 3 || id == 5)
            return false;
        // The flag shows only on even ids, and the mark gets the row's id.
        band.setVisible(QStringLiteral("flag"), id % 2 == 0);
        band.setText(QStringLiteral("mark"), QStringLiteral("jel%1").arg(id));
        return true;
    };
    r.band(BandKind::Summary).add(Item::sum(QStringLiteral("km"), 80, 1.5));
    const QString text = zirp::test::pdfText(render(r, QStringLiteral("hook")));
    EXPECT_FALSE(text.contains(QStringLiteral("Sor003")));
    EXPECT_FALSE(text.contains(QStringLiteral("Sor005")));
    EXPECT_FALSE(text.contains(QStringLiteral("TERV")));  // the change of one print never reaches the layout
    // Row 1 is odd, so its flag is hidden and the mark follows the name directly.
    EXPECT_TRUE(text.contains(QRegularExpression(QStringLiteral("Sor001\\s+jel1\\n"))));
    EXPECT_TRUE(text.contains(QRegularExpression(QStringLiteral("Sor002\\s+páros\\s+jel2\\n"))));
    EXPECT_TRUE(text.contains(QRegularExpression(QStringLiteral("Sor006\\s+páros\\s+jel6\\n"))));
    // Skipped rows count in neither the row count nor the sum: 10 + 20 + 40 + 60.
    EXPECT_TRUE(text.contains(QRegularExpression(QStringLiteral("Összesen:\\s+4\\s+130\\n")))) << text.toStdString();
}

TEST_F(ReportEngine, SummaryHookMaySkipIt)
{
    Report r = simpleListing(numberedRows(2));
    // A summary hook that returns false leaves out the whole summary band, count line included.
    r.band(BandKind::Summary).beforePrint = [](Band &, const PrintContext &) { return false; };
    const QString text = zirp::test::pdfText(render(r, QStringLiteral("nosummary")));
    EXPECT_TRUE(text.contains(QStringLiteral("Sor002")));
    EXPECT_FALSE(text.contains(QStringLiteral("Összesen:")));
}

// Sixteen distinct words, so each one is found exactly once when it prints.
const QString kLongName = QStringLiteral(
    "Alfa Bravo Charlie Delta Echo Foxtrot Golf Hotel India Juliett Kilo Lima Mike November Oscar Papa");

TEST_F(ReportEngine, StretchingBandWrapsTextInsideItsCellAndGrows)
{
    Report r;
    // A 5 mm band that may grow, with a rule under it so its grown bottom shows.
    Band &detail = r.addBand(BandKind::Detail, 5);
    detail.stretch = true;
    detail.ruleBelow = true;
    // A 30 mm wide wrapping cell from x 20; the id field at 60 mm stays on the first line.
    detail.add(Item::field(QStringLiteral("nev"), 20, 0.5).box(30).wrap().size(7));
    detail.add(Item::field(QStringLiteral("id"), 60, 0.5).size(7));
    r.data.columns = {QStringLiteral("id"), QStringLiteral("nev")};
    // Here the id column holds words, so the second row can be found by its id.
    r.data.addRow({QStringLiteral("elsosor"), kLongName});
    r.data.addRow({QStringLiteral("masodiksor"), QStringLiteral("Rövid")});
    const PdfLayout pdf = pdfLayout(render(r, QStringLiteral("wrap")));

    // The cell spans 30 to 60 mm on the page, about 85.04 to 170.1 pt.
    const double cellLeft = (10 + 20) * kPtPerMm, cellRight = (10 + 50) * kPtPerMm;
    double lastLineBottom = 0;
    // Distinct rounded line tops give the number of lines the name wrapped to.
    QSet<double> lines;
    for (const QString &word : kLongName.split(u' ')) {
        const QList<Word> found = pdf.find(word);
        ASSERT_EQ(found.size(), 1) << word.toStdString();
        EXPECT_GE(found[0].xMin, cellLeft - 0.5) << word.toStdString();
        EXPECT_LE(found[0].xMax, cellRight + 0.5) << word.toStdString();
        lastLineBottom = std::max(lastLineBottom, found[0].yMax);
        lines.insert(std::round(found[0].yMin));
    }
    // At least four lines show the name really wrapped rather than printing past the cell.
    EXPECT_GE(lines.size(), 4);
    // The next row starts below the grown band.
    ASSERT_EQ(pdf.find(QStringLiteral("masodiksor")).size(), 1);
    // The second row must start below the last wrapped line, not at the band's 5 mm height.
    EXPECT_GT(pdf.find(QStringLiteral("masodiksor"))[0].yMin, lastLineBottom);
}

TEST_F(ReportEngine, FixedCellCutsWhatDoesNotFit)
{
    Report r;
    Band &detail = r.addBand(BandKind::Detail, 6);
    // Room for two lines of 7 pt text; the rest of the name is cut.
    detail.add(Item::field(QStringLiteral("nev"), 20, 0).box(30, 5.5).wrap().size(7));
    // One line, cut at the right edge of its box.
    detail.add(Item::field(QStringLiteral("megj"), 60, 0).box(40).size(7));
    r.data.columns = {QStringLiteral("nev"), QStringLiteral("megj")};
    // "Eleje", sixty x's and "Vegszo" form one long line, far wider than 40 mm.
    r.data.addRow({kLongName, QStringLiteral("Eleje ") + QString(60, u'x') + QStringLiteral(" Vegszo")});
    r.data.addRow({QStringLiteral("Kovetkezo"), QString()});
    const QString path = render(r, QStringLiteral("cut"));
    const QString text = zirp::test::pdfText(path);
    EXPECT_TRUE(text.contains(QStringLiteral("Alfa")));
    EXPECT_TRUE(text.contains(QStringLiteral("Bravo")));
    // The last word of the name lies beyond the second line and must not print.
    EXPECT_FALSE(text.contains(QStringLiteral("Papa"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Eleje")));
    EXPECT_FALSE(text.contains(QStringLiteral("Vegszo")));
    const PdfLayout pdf = pdfLayout(path);
    // Words of the one-line field must start before 110 mm, about 311.8 pt, the right edge of its
    // box.
    for (const Word &w : pdf.words) {
        if (w.text.startsWith(QStringLiteral("Eleje")) || w.text.startsWith(QStringLiteral("xx"))) {
            EXPECT_LE(w.xMin, (10 + 100) * kPtPerMm);
        }
    }
    // A fixed band does not grow: the next row stands one band height lower.
    const Word alfa = pdf.find(QStringLiteral("Alfa")).value(0);
    const Word next = pdf.find(QStringLiteral("Kovetkezo")).value(0);
    // 6 mm is about 17.0 pt between the two rows' first lines.
    EXPECT_NEAR(next.yMin - alfa.yMin, 6 * kPtPerMm, 0.5);
}

// Dark pixels of a PDF page rendered in grey at `dpi`, by row and column.
struct PageImage {
    // Pixels stored row after row, one byte each, with width bytes per row.
    int width = 0, height = 0;
    QByteArray grey;
    // Checks an inclusive rectangle in millimetres. At 150 dpi there are about 5.906 px per mm, so
    // 30 mm is column 177. It stops at the image edges and counts a byte below 128 as ink.
    bool inkIn(double dpi, double x0Mm, double y0Mm, double x1Mm, double y1Mm) const
    {
        const double px = dpi / 25.4;
        for (int y = int(y0Mm * px); y <= int(y1Mm * px) && y < height; ++y) {
            for (int x = int(x0Mm * px); x <= int(x1Mm * px) && x < width; ++x) {
                if (quint8(grey[y * width + x]) < 128)
                    return true;
            }
        }
        return false;
    }
};

PageImage renderedPage(const QString &pdf, int page, int dpi)
{
    QProcess p;
    // -gray writes a binary PGM; -f and -l pick one page.
    p.start(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QString::number(dpi), QStringLiteral("-gray"),
                                         QStringLiteral("-f"), QString::number(page), QStringLiteral("-l"),
                                         QString::number(page), pdf});  // no file name: to the standard output
    p.waitForFinished(30000);
    const QByteArray pgm = p.readAllStandardOutput();
    // "P5\nW H\n255\n" and the bytes
    const QList<QByteArray> head = pgm.left(64).split('\n');
    PageImage image;
    // A failed or unexpected output gives an empty image with zero width, which the caller asserts
    // against.
    if (head.size() < 4 || head[0] != "P5")
        return image;
    const QList<QByteArray> size = head[1].split(' ');
    image.width = size.value(0).toInt();
    image.height = size.value(1).toInt();
    // The pixels start after the three header lines and their newlines: "P5\n1240 1754\n255\n"
    // gives 2 + 9 + 3 + 3 = 17. This assumes the header has no comment lines.
    const qsizetype start = head[0].size() + head[1].size() + head[2].size() + 3;
    image.grey = pgm.mid(start, qsizetype(image.width) * image.height);
    return image;
}

// A text cut by the bottom of its box stays cut on its own page, whenever on the page the
// writer lays it down: ink inside the box, none below it.
TEST_F(ReportEngine, ACutTextIsCutAtItsBoxOnEveryPage)
{
    Report r;
    // 150 mm leaves no room for a second row on the page.
    Band &detail = r.addBand(BandKind::Detail, 150);  // one row a page
    // 10 pt lines are about 4.1 mm apart: the box shows the first line and the top of the second.
    detail.add(Item::field(QStringLiteral("nev"), 20, 10).box(25, 6).wrap().size(10));
    r.data.columns = {QStringLiteral("nev")};
    r.data.addRow({QStringLiteral("HHHHH HHHHH HHHHH HHHHH")});
    r.data.addRow({QStringLiteral("HHHHH HHHHH HHHHH HHHHH")});
    const QString path = render(r, QStringLiteral("clipped"));
    // Two rows at one a page must make exactly two pages.
    ASSERT_EQ(pagesOf(zirp::test::pdfText(path)).size(), 2);
    constexpr int dpi = 150;
    for (int page = 1; page <= 2; ++page) {
        SCOPED_TRACE(page);
        const PageImage image = renderedPage(path, page, dpi);
        // Zero width means pdftoppm gave no usable image.
        ASSERT_GT(image.width, 0);
        // The margins are 10 mm; the box runs from 30 to 55 mm across and 20 to 26 mm down.
        EXPECT_TRUE(image.inkIn(dpi, 30, 20.5, 55, 23.5));  // the first line
        EXPECT_TRUE(image.inkIn(dpi, 30, 24.5, 55, 25.8));  // the top of the second
        // Below the 26 mm bottom of the box there must be no ink from the second line.
        EXPECT_FALSE(image.inkIn(dpi, 30, 26.4, 55, 32));   // the rest of it, cut
    }
}

// Thousands of texts printed once pass through the engine's memory of shaped texts; the texts
// printed on every row come out right all the way, and so do the ones printed once.
TEST_F(ReportEngine, ALongListingOfTextsPrintedOnceKeepsEveryTextRight)
{
    Report r;
    Band &detail = r.addBand(BandKind::Detail, 5);
    // Each row's text at x 0 is different, so it is printed once only.
    detail.add(Item::field(QStringLiteral("egyedi"), 0, 0).size(7));
    // Only seven values repeat here, wrapped in a box of fixed size.
    detail.add(Item::field(QStringLiteral("ismetlodo"), 40, 0).box(30, 4).wrap().size(7));
    detail.add(Item::field(QStringLiteral("szam"), 80, 0).box(20).alignRight().size(7));
    r.data.columns = {QStringLiteral("egyedi"), QStringLiteral("ismetlodo"), QStringLiteral("szam")};
    // The count must exceed what the engine keeps of texts printed once, so its memory of shaped
    // texts fills and has to give up old entries.
    constexpr int rows = 12000;  // more than the engine keeps of texts printed once
    for (int i = 0; i < rows; ++i)
        r.data.addRow({QStringLiteral("Egyedi%1").arg(i, 5, 10, QChar(u'0')),
                       QStringLiteral("Ismétlődő %1").arg(i % 7), i % 300});
    const QString path = render(r, QStringLiteral("long"));
    const QStringList pages = pagesOf(zirp::test::pdfText(path));
    // More than 100 pages shows the whole listing was printed.
    ASSERT_GT(pages.size(), 100);
    const QStringList last = zirp::test::pdfLines(pages.last());
    ASSERT_FALSE(last.isEmpty());
    const int lastRow = rows - 1;
    // The last row is 11999: "Egyedi11999 Ismétlődő 1 299", since 11999 % 7 = 1 and 11999 % 300 =
    // 299. Unpadded arg gives the same five digits.
    EXPECT_EQ(last.last(), QStringLiteral("Egyedi%1 Ismétlődő %2 %3").arg(lastRow).arg(lastRow % 7).arg(lastRow % 300));
    const QStringList first = zirp::test::pdfLines(pages.first());
    // The first row shows the zero padding: index 0 gives Egyedi00000.
    EXPECT_EQ(first.value(0), QStringLiteral("Egyedi00000 Ismétlődő 0 0"));
}

TEST_F(ReportEngine, LineBreaksInStoredTextsNeverGlueWords)
{
    Report r;
    Band &detail = r.addBand(BandKind::Detail, 10);
    detail.add(Item::field(QStringLiteral("munka"), 20, 0).box(50, 8).wrap().size(7));  // room for two lines
    detail.add(Item::field(QStringLiteral("megj"), 80, 0).box(60).size(7));             // one line
    r.data.columns = {QStringLiteral("munka"), QStringLiteral("megj")};
    // CRLF, LF and CR each make one row, so every word appears three times.
    const QString breaks[] = {QStringLiteral("\r\n"), QStringLiteral("\n"), QStringLiteral("\r")};
    for (const QString &br : breaks)
        r.data.addRow({QStringLiteral("Olajcsere") + br + QStringLiteral("Szűrőcsere"),
                       QStringLiteral("Tankolás") + br + QStringLiteral("Győrben")});
    const PdfLayout pdf = pdfLayout(render(r, QStringLiteral("breaks")));

    const QList<Word> oil = pdf.find(QStringLiteral("Olajcsere"));
    const QList<Word> filter = pdf.find(QStringLiteral("Szűrőcsere"));
    ASSERT_EQ(oil.size(), 3);
    ASSERT_EQ(filter.size(), 3);
    const QList<Word> fuel = pdf.find(QStringLiteral("Tankolás"));
    const QList<Word> town = pdf.find(QStringLiteral("Győrben"));
    ASSERT_EQ(fuel.size(), 3);
    ASSERT_EQ(town.size(), 3);
    for (int i = 0; i < 3; ++i) {
        // The wrapping cell shows the break: the second word starts a line of its own.
        EXPECT_GT(filter[i].yMin, oil[i].yMax - 0.5) << i;
        EXPECT_NEAR(filter[i].xMin, oil[i].xMin, 0.5) << i;
        // The one-line cell shows a blank: the same line, a gap between the words.
        EXPECT_NEAR(town[i].yMin, fuel[i].yMin, 0.5) << i;
        // On one line the words must have a visible gap, more than 0.5 pt, so they are not glued
        // together.
        EXPECT_GT(town[i].xMin, fuel[i].xMax + 0.5) << i;
    }
}

TEST_F(ReportEngine, ACutTextEndsInsideItsOwnBox)
{
    // A heading line of fields side by side: the first one's text is longer than its box.
    Report r;
    Band &detail = r.addBand(BandKind::Detail, 6);
    // The first box spans 20 to 60 mm inside the margin, ending at 70 mm on the page, about 198.4
    // pt.
    detail.add(Item::field(QStringLiteral("telephely"), 20, 0).box(40).size(10));
    // The second box starts 0.5 mm after the first ends.
    detail.add(Item::field(QStringLiteral("ccm"), 60.5, 0).box(30).size(10));
    r.data.columns = {QStringLiteral("telephely"), QStringLiteral("ccm")};
    r.data.addRow({QStringLiteral("Győr, Baross Gábor út 11/B. II. emelet 4."), QStringLiteral("1298 ccm")});
    const QString path = render(r, QStringLiteral("heading"));
    const PdfLayout pdf = pdfLayout(path);
    // The second field must still print in full beside the cut one.
    const QList<Word> capacity = pdf.find(QStringLiteral("1298"));
    ASSERT_EQ(capacity.size(), 1) << zirp::test::pdfText(path).toStdString();
    for (const Word &w : pdf.words) {
        // Every word of the cut address must end by 70 mm, with 0.1 pt of slack.
        if (w.text != QStringLiteral("1298") && w.text != QStringLiteral("ccm")) {
            EXPECT_LE(w.xMax, (10 + 60) * kPtPerMm + 0.1) << w.text.toStdString();
        }
    }
}

TEST_F(ReportEngine, LandscapeA4PageWithMargins)
{
    Report r;
    // Landscape A4 with 15 mm on every side.
    r.page.orientation = QPageLayout::Landscape;
    r.page.marginsMm = QMarginsF(15, 15, 15, 15);
    r.addBand(BandKind::Title, 10).add(Item::label(QStringLiteral("Sarok"), 0, 0));
    const PdfLayout pdf = pdfLayout(render(r, QStringLiteral("landscape")));
    ASSERT_EQ(pdf.pages.size(), 1);
    // 297 × 210 mm is about 841.9 × 595.3 pt.
    EXPECT_NEAR(pdf.pages[0].width(), 297 * kPtPerMm, 1);
    EXPECT_NEAR(pdf.pages[0].height(), 210 * kPtPerMm, 1);
    ASSERT_EQ(pdf.find(QStringLiteral("Sarok")).size(), 1);
    // 15 mm is about 42.5 pt; the vertical tolerance is looser than the horizontal one.
    EXPECT_NEAR(pdf.find(QStringLiteral("Sarok"))[0].xMin, 15 * kPtPerMm, 1);
    EXPECT_NEAR(pdf.find(QStringLiteral("Sarok"))[0].yMin, 15 * kPtPerMm, 3);
}

TEST_F(ReportEngine, BandTallerThanThePageDoesNotLoopForever)
{
    Report r;
    // A 400 mm band is taller than any A4 page.
    r.addBand(BandKind::Detail, 400).add(Item::field(QStringLiteral("nev"), 0, 0));
    r.data = numberedRows(3);
    const QStringList pages = pagesOf(zirp::test::pdfText(render(r, QStringLiteral("tall"))));
    // Each row still goes on a page of its own, so three rows end in three pages.
    ASSERT_EQ(pages.size(), 3);
    for (int p = 0; p < 3; ++p)
        EXPECT_TRUE(pages[p].contains(QStringLiteral("Sor00%1").arg(p + 1)));
}

TEST_F(ReportEngine, PreviewInScriptedModeOpensNoWindowAndCanBeCaptured)
{
    // The rest of this test depends on scripted prompting being active.
    ASSERT_TRUE(zirp::prompt::isScripted());
    const Report r = simpleListing(numberedRows(2));
    // Every call to preview counts, whether or not it writes a file.
    const int before = Report::previewCount();
    r.preview();  // nothing set: returns at once
    EXPECT_EQ(Report::previewCount(), before + 1);

    // With a capture file set, the preview writes its printout there as a PDF.
    Report::setPreviewCaptureFile(pdf(QStringLiteral("captured")));
    r.preview();
    EXPECT_EQ(Report::previewCount(), before + 2);
    const QString text = zirp::test::pdfText(pdf(QStringLiteral("captured")));
    EXPECT_TRUE(text.contains(QStringLiteral("Sor002")));
}

TEST_F(ReportEngine, UnwritablePdfPathIsReported)
{
    QString error;
    // The folders under the temporary directory do not exist, so writing must fail and fill in the
    // error.
    EXPECT_FALSE(simpleListing(numberedRows(1)).renderPdf(dir.filePath(QStringLiteral("nincs/ilyen/mappa.pdf")), &error));
    EXPECT_FALSE(error.isEmpty());
}

} // namespace

namespace {

// The real preview path (no preview sink): a modal preview window that counts the pages,
// closed from a timer once it has.
TEST_F(ReportEngine, PreviewOutsideScriptedModeIsAModalPrintPreview)
{
    // 120 rows make at least two pages.
    const Report r = simpleListing(numberedRows(120));
    QString seenClass;
    int pagesShown = -1;
    // A timer of this test only, so that nothing fires into later tests; any modal window
    // is closed, so a wrong one cannot hang the run.
    QTimer closer;
    // Polls every 10 ms for the modal window that preview opens.
    closer.setInterval(10);
    QObject::connect(&closer, &QTimer::timeout, [&] {
        // No modal window yet: poll again.
        QWidget *modal = QApplication::activeModalWidget();
        if (!modal)
            return;
        auto *preview = qobject_cast<PreviewDialog *>(modal);
        // The page count is final only once the dialog is laid out.
        if (preview && !preview->isLaidOut())
            return;
        seenClass = QString::fromLatin1(modal->metaObject()->className());
        if (preview)
            pagesShown = preview->pageCount();
        // Stopped before closing so it never acts on a window opened later.
        closer.stop();
        modal->close();
    });
    closer.start();
    // An empty sink sends preview down its real path; the call blocks until the timer closes the
    // window.
    Report::setPreviewSink({});
    r.preview();
    // Reset here as well as in TearDown.
    Report::setPreviewCaptureFile(QString());
    EXPECT_EQ(seenClass, QStringLiteral("zirp::report::PreviewDialog"));
    EXPECT_GE(pagesShown, 2);
}

// ---------------------------------------------------------------- the preview window

int pagesOnPaper(const Report &r)
{
    // Renders into a buffer that is then dropped, only for the page count render returns.
    QBuffer nowhere;
    nowhere.open(QIODevice::WriteOnly);
    QPdfWriter writer(&nowhere);
    // The same page layout as the report's own, so the count matches a real print.
    writer.setPageLayout(r.page.layout());
    return r.render(&writer);
}

// Pumps events until `done` holds (at most a few seconds).
template <class Done>
bool waitFor(Done done)
{
    QElapsedTimer clock;
    clock.start();
    // At most 10000 ms, handling events for up to 20 ms a round.
    while (!done() && clock.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    // Checks once more, so a condition met on the last round still counts.
    return done();
}

QAbstractButton *toolButton(PreviewDialog &d, const char *action)
{
    // Finds the toolbar and the action by object name; returns the action's button, or null when
    // either is missing.
    auto *bar = d.findChild<QToolBar *>();
    auto *a = d.findChild<QAction *>(QString::fromLatin1(action));
    return bar && a ? qobject_cast<QAbstractButton *>(bar->widgetForAction(a)) : nullptr;
}

class PreviewWindow : public ReportEngine {
protected:
    // A portrait listing of many pages: at the width fitted to the window one page fills the view.
    Report listing = simpleListing(numberedRows(600));
};

TEST_F(PreviewWindow, ShowsTheFirstPageAloneAndCountsTheRest)
{
    // The page count of a real print, to compare with what the dialog counts.
    const int expected = pagesOnPaper(listing);
    ASSERT_GE(expected, 8);
    PreviewDialog d(listing);
    zirp::test::showWindow(d);
    ASSERT_TRUE(waitFor([&] { return d.isLaidOut(); }));

    EXPECT_EQ(d.pageCount(), expected);
    // Only the first page has been painted once laid out.
    EXPECT_EQ(d.paintedPages(), QList<int>{0});
    EXPECT_EQ(d.currentPage(), 1);
    // The page field and the total label agree with the count.
    EXPECT_EQ(d.findChild<QLineEdit *>(QStringLiteral("pageNumber"))->text(), QStringLiteral("1"));
    EXPECT_EQ(d.findChild<QLabel *>(QStringLiteral("pageCount"))->text().trimmed(),
              QStringLiteral("/ %1").arg(expected));

    // The page is drawn where the paper has it: ink only inside the margins, from the header at
    // the top to the footer at the bottom.
    const QImage page = d.shownPage(0);
    ASSERT_FALSE(page.isNull());
    // The image width stands for 210 mm, giving pixels per millimetre.
    const double pxPerMm = page.width() / 210.0;
    EXPECT_NEAR(page.height() / pxPerMm, 297.0, 1.0);
    // Bounds start past the opposite edges, and bottom stays -1 on a blank page.
    int top = page.height(), bottom = -1, left = page.width(), right = -1;
    for (int y = 0; y < page.height(); ++y) {
        // Each scan line is read as 32-bit pixels.
        const QRgb *line = reinterpret_cast<const QRgb *>(page.constScanLine(y));
        for (int x = 0; x < page.width(); ++x) {
            if (qGray(line[x]) < 128) {
                top = std::min(top, y);
                bottom = std::max(bottom, y);
                left = std::min(left, x);
                right = std::max(right, x);
            }
        }
    }
    ASSERT_GE(bottom, 0) << "the page is blank";
    // The first ink lies between the 10 mm margin and 14 mm down, where the header line is; the
    // last ink lies between 280 and 287.5 mm, where the footer is.
    EXPECT_GE(top / pxPerMm, 10 - 0.5);
    EXPECT_LE(top / pxPerMm, 14);       // the header line
    EXPECT_GE(left / pxPerMm, 10 - 0.5);
    EXPECT_LE(right / pxPerMm, 200 + 0.5);
    EXPECT_GE(bottom / pxPerMm, 280);   // the footer line
    EXPECT_LE(bottom / pxPerMm, 287 + 0.5);

    // The window and its buttons fit the smallest screen served.
    const QRect screen = d.screen()->availableGeometry();
    EXPECT_LE(d.frameGeometry().width(), screen.width());
    EXPECT_LE(d.frameGeometry().height(), screen.height());
    EXPECT_LE(d.findChild<QToolBar *>()->sizeHint().width(), d.width());
}

TEST_F(PreviewWindow, NavigationPaintsOnlyThePagesShown)
{
    PreviewDialog d(listing);
    zirp::test::showWindow(d);
    ASSERT_TRUE(waitFor([&] { return d.isLaidOut(); }));
    // The last page number, used as an index bound below.
    const int last = d.pageCount();

    QTest::mouseClick(toolButton(d, "nextPage"), Qt::LeftButton);
    EXPECT_TRUE(waitFor([&] { return d.isShown(1); }));
    EXPECT_EQ(d.currentPage(), 2);

    QLineEdit *field = d.findChild<QLineEdit *>(QStringLiteral("pageNumber"));
    field->selectAll();
    // Page 6 is index 5.
    zirp::test::typeAndEnter(field, QStringLiteral("6"));
    EXPECT_TRUE(waitFor([&] { return d.isShown(5); }));
    EXPECT_EQ(d.currentPage(), 6);

    // Ctrl+End jumps to the last page.
    QTest::keyClick(&d, Qt::Key_End, Qt::ControlModifier);
    EXPECT_TRUE(waitFor([&] { return d.isShown(last - 1); }));
    EXPECT_EQ(d.currentPage(), last);
    // There is no next page from the last one.
    EXPECT_FALSE(toolButton(d, "nextPage")->isEnabled());
    QTest::keyClick(&d, Qt::Key_PageUp);
    EXPECT_TRUE(waitFor([&] { return d.isShown(last - 2); }));
    EXPECT_EQ(d.currentPage(), last - 1);
    QTest::mouseClick(toolButton(d, "firstPage"), Qt::LeftButton);
    // No wait: page 1 was kept from the start, so nothing is repainted.
    EXPECT_EQ(d.currentPage(), 1);
    EXPECT_FALSE(toolButton(d, "previousPage")->isEnabled());

    // Each page shown was painted once (page 1 was kept); the pages jumped over never were.
    QList<int> painted = d.paintedPages();
    std::sort(painted.begin(), painted.end());
    // Sorted because the pages were painted in navigation order.
    EXPECT_EQ(painted, (QList<int>{0, 1, 5, last - 2, last - 1}));

    // A larger zoom paints the page shown again, larger; fitting the page shows all of it.
    const int width = d.shownPage(0).width();
    QTest::mouseClick(toolButton(d, "zoomIn"), Qt::LeftButton);
    EXPECT_TRUE(waitFor([&] { return d.isShown(0); }));
    // One step of zoom makes the painted page 1.25 times wider, within 2 px.
    EXPECT_NEAR(d.shownPage(0).width(), width * 1.25, 2);
    QTest::mouseClick(toolButton(d, "fitPage"), Qt::LeftButton);
    EXPECT_TRUE(waitFor([&] { return d.isShown(0); }));
    // A fitted page is no taller than the visible area.
    EXPECT_LE(d.shownPage(0).height(), d.findChild<QScrollArea *>()->viewport()->height());
    // The orientation buttons show the listing's portrait page.
    EXPECT_TRUE(toolButton(d, "portrait")->isChecked());
    EXPECT_FALSE(toolButton(d, "landscape")->isChecked());
}

TEST_F(PreviewWindow, ClosingWhileThePagesAreCountedStopsTheCount)
{
    // 4000 rows make many pages, so counting is still running when the first page is up.
    const Report big = simpleListing(numberedRows(4000));
    PreviewDialog d(big);
    // The user closes the window as soon as the first page is up.
    QObject::connect(&d, &PreviewDialog::pagePainted, &d, [&](int index) {
        if (index == 0)
            QTimer::singleShot(0, &d, [&] { QTest::keyClick(&d, Qt::Key_Escape); });
    });
    QTimer guard;  // a count that did not stop would still end the test
    guard.setSingleShot(true);
    // If counting never stopped, the guard accepts the dialog after 20 s, and exec then returns
    // Accepted and fails the check below.
    QObject::connect(&guard, &QTimer::timeout, &d, &QDialog::accept);
    guard.start(20000);
    EXPECT_EQ(d.exec(), QDialog::Rejected);
    EXPECT_FALSE(d.isLaidOut());
    // The stopped count stays at no more than two, while the paper holds over 50 pages.
    EXPECT_LE(d.pageCount(), 2);
    EXPECT_GT(pagesOnPaper(big), 50);
    EXPECT_EQ(d.paintedPages(), QList<int>{0});
}

// "Nyomtatás" asks the print dialog; a file chosen there gets every page, as the PDF has them.
TEST_F(PreviewWindow, PrintingToAFileGivesThePagesOfThePdf)
{
    PreviewDialog d(listing);
    zirp::test::showWindow(d);
    ASSERT_TRUE(waitFor([&] { return d.isLaidOut(); }));
    const QString printed = pdf(QStringLiteral("printed"));
    bool asked = false;
    // Clicks Print, then handles the print dialog: it records that one opened, types the file name
    // if there is a field for it, and presses OK or else closes it.
    zirp::test::withModal([&] { QTest::mouseClick(toolButton(d, "print"), Qt::LeftButton); },
                          [&](QWidget *modal) {
                              auto *dialog = qobject_cast<QPrintDialog *>(modal);
                              asked = dialog != nullptr;
                              if (auto *file = modal->findChild<QLineEdit *>(QStringLiteral("filename"))) {
                                  file->clear();
                                  zirp::test::typeInto(file, printed);
                              }
                              auto *buttons = modal->findChild<QDialogButtonBox *>();
                              if (buttons && buttons->button(QDialogButtonBox::Ok))
                                  QTest::mouseClick(buttons->button(QDialogButtonBox::Ok), Qt::LeftButton);
                              else
                                  modal->close();
                          });
    ASSERT_TRUE(asked);
    // On failure the last prompt shown explains why the file is missing.
    ASSERT_TRUE(QFileInfo::exists(printed)) << zirp::test::lastPrompt().toStdString();
    const QStringList pages = pagesOf(zirp::test::pdfText(printed));
    // The printed file must hold the same pages as a direct render of the same listing.
    EXPECT_EQ(pages, pagesOf(zirp::test::pdfText(render(listing, QStringLiteral("direct")))));
    EXPECT_EQ(pages.size(), d.pageCount());
}

TEST_F(PreviewWindow, ExportToPdfSavesThePrintout)
{
    PreviewDialog d(listing);
    zirp::test::showWindow(d);
    const QString saved = pdf(QStringLiteral("saved"));
    // The queued name answers the save prompt that the button opens.
    zirp::prompt::queueFileName(saved);
    QTest::mouseClick(toolButton(d, "savePdf"), Qt::LeftButton);
    EXPECT_EQ(pagesOf(zirp::test::pdfText(saved)), pagesOf(zirp::test::pdfText(render(listing, QStringLiteral("direct")))));
}

// A printed range: only its pages, each as it is in the whole printout.
TEST_F(ReportEngine, APageRangePrintsOnlyItsPages)
{
    // 300 rows give at least four pages.
    const Report r = simpleListing(numberedRows(300));
    const QStringList all = pagesOf(zirp::test::pdfText(render(r, QStringLiteral("all"))));
    ASSERT_GE(all.size(), 4);
    PageRange second(2, 3);
    QString error;
    ASSERT_TRUE(r.renderPdf(pdf(QStringLiteral("range")), second, &error)) << error.toStdString();
    // The range file must equal the second and third pages of the full print, text for text.
    EXPECT_EQ(pagesOf(zirp::test::pdfText(pdf(QStringLiteral("range")))), all.mid(1, 2));
}

} // namespace

namespace {

TEST(ReportLayout, BandsAndItemsStayWhereTheyWereAsMoreAreAdded)
{
    // Layouts keep the band and item they added and finish them after adding more.
    Report r;
    Band &title = r.addBand(BandKind::Title, 10);
    Item &first = title.add(Item::label(QStringLiteral("Első"), 0, 0));
    // 200 more bands and 200 more items are added while the references above are still held.
    for (int i = 0; i < 200; ++i) {
        r.addBand(BandKind::Detail, 5);
        title.add(Item::label(QString::number(i), 0, 0));
    }
    // The held item reference is still usable and changes the stored item.
    first.named(QStringLiteral("first"));
    title.height = 12;
    // The change through the held band reference shows in the report's first band.
    EXPECT_EQ(r.bands.front().height, 12);
    ASSERT_NE(r.bands.front().item(QStringLiteral("first")), nullptr);
    EXPECT_EQ(r.bands.front().item(QStringLiteral("first"))->text, QStringLiteral("Első"));
}

TEST(ReportLayout, UnwritablePdfPathIsReportedInHungarian)
{
    QTemporaryDir dir;
    Report r;
    QString error;
    EXPECT_FALSE(r.renderPdf(dir.filePath(QStringLiteral("nincs/ilyen/mappa.pdf")), &error));
    // The error is worded in Hungarian: it begins with the article form and asks for a different
    // folder.
    EXPECT_TRUE(error.startsWith(QStringLiteral("A(z) "))) << error.toStdString();
    EXPECT_TRUE(error.contains(QStringLiteral("válasszon olyan mappát"))) << error.toStdString();
}

} // namespace
