// The data files and the metafile of a chart, byte by byte or read back by other programs.
#include "statistics_fixture.h"

#include "base/codepage.h"
#include "statistics/ui/chartwmf.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QXmlStreamReader>

using namespace zirp;
using namespace zirp::statistics;
using namespace zirp::test;

namespace {

// Checks the bytes the chart exporters produce: CSV in Windows-1250 with semicolon separators and
// CRLF line ends, and XML in UTF-8 without declaration or indentation. It also covers the failure
// paths of writeFile and of a label the code page cannot hold, and a WMF metafile that the
// external wmf2svg program must convert to SVG. The cp1250 helper turns the UTF-8 literals of the
// expected texts into the code page chartCsv writes, so each comparison is byte for byte. The
// metafile test needs wmf2svg on the PATH and fails, rather than skips, without it.
QByteArray cp1250(const char *utf8)
{
    // The expected texts are written as UTF-8 source literals; converting them here lets EXPECT_EQ
    // compare against chartCsv's code-page bytes instead of against UTF-8.
    return codepage::toWindows1250(QString::fromUtf8(utf8));
}

} // namespace

TEST(ChartFiles, CsvOfDistancesForThreeReadings)
{
    const QList<Bar> bars = {{2, 650, QStringLiteral("12000-12650")}, {3, 650, QStringLiteral("12650-13300")}};
    // The label column comes first and the value second, each cell is followed by a semicolon (the
    // last one too), and every row, header included, ends in CRLF.
    EXPECT_EQ(chartCsv(ChartKind::Distances, bars), cp1250("Óraállás;Megtett_km;\r\n12000-12650;650;\r\n12650-13300;650;\r\n"));
}

TEST(ChartFiles, CsvHeadersDecimalsAndQuotedLabels)
{
    struct Case {
        ChartKind kind;
        QList<Bar> bars;
        const char *expected;
    };
    // A label holding the separator is quoted, a quote inside a label is doubled within quotes,
    // and an empty label leaves its cell empty. Fractions take a decimal comma with up to 15
    // significant digits: 52 / 6.5 + 0.25 = 8.25 becomes 8,25 and 7 / 3 becomes 2,33333333333333.
    // An empty bar list still writes the header row.
    const QList<Case> cases = {
        {ChartKind::StationPrices,
         {{1, 299, QStringLiteral("Shell; Győr")}, {2, 310, QStringLiteral("\"Kis\" kút")}, {3, 320, QString()}},
         "Helyszín;Átlagár;\r\n\"Shell; Győr\";299;\r\n\"\"\"Kis\"\" kút\";310;\r\n;320;\r\n"},
        {ChartKind::Consumption, {{2, 52 / 6.5 + 0.25, QStringLiteral("2024.01.10")}, {3, 7.0 / 3, QStringLiteral("2024.01.20")}},
         "Dátum;Átlagfogyasztás;\r\n2024.01.10;8,25;\r\n2024.01.20;2,33333333333333;\r\n"},
        {ChartKind::DailyDistance, {{1, 207, QStringLiteral("2024.05.02")}}, "Dátum;Megtett_km;\r\n2024.05.02;207;\r\n"},
        {ChartKind::DailyCost, {}, "Dátum;Útnyilvántartás_Ft;\r\n"},
        {ChartKind::CostPerKm, {{2, 36.5, QStringLiteral("2024.02.05")}},
         "Dátum;Fajlagos_költség_Ft;\r\n2024.02.05;36,5;\r\n"},
    };
    for (const Case &c : cases) {
        // The kind is traced as its integer so a failing case can be told apart from the others.
        SCOPED_TRACE(int(c.kind));
        EXPECT_EQ(chartCsv(c.kind, c.bars), cp1250(c.expected));
    }
}

TEST(ChartFiles, XmlIsUtf8WithoutDeclarationOrIndentation)
{
    // The ampersand and angle brackets of the label must come out as entities, and the value 36.5
    // keeps the decimal comma used in the CSV.
    const QList<Bar> bars = {{1, 299, QStringLiteral("Shell & <Győr>")}, {2, 36.5, QStringLiteral("MOL")}};
    EXPECT_EQ(chartXml(ChartKind::StationPrices, bars),
              QByteArray("<ZIRP><TANKOLAS><Helyszín>Shell &amp; &lt;Győr&gt;</Helyszín><Átlagár>299</Átlagár></TANKOLAS>"
                         "<TANKOLAS><Helyszín>MOL</Helyszín><Átlagár>36,5</Átlagár></TANKOLAS></ZIRP>"));
    // Every kind writes its rows as TANKOLAS with its own two element names, and a parser reads them back.
    const QByteArray daily = chartXml(ChartKind::DailyCost, {{1, 22100, QStringLiteral("2024.05.02")}});
    // Reading the output back with QXmlStreamReader shows it is well formed and yields the start
    // elements in document order.
    QXmlStreamReader xml(daily);
    QStringList names;
    while (!xml.atEnd()) {
        if (xml.readNext() == QXmlStreamReader::StartElement)
            names << xml.name().toString();
    }
    EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    EXPECT_EQ(names, (QStringList{"ZIRP", "TANKOLAS", "Dátum", "Útnyilvántartás_Ft"}));
}

TEST(ChartFiles, WriteFileReportsWhyItFailed)
{
    QTemporaryDir dir;
    const QString good = dir.filePath(QStringLiteral("a.csv"));
    QString error;
    // On success writeFile writes exactly the given bytes; the readback shows nothing is added or
    // converted.
    EXPECT_TRUE(writeFile(good, "x;\r\n", &error));
    QFile f(good);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("x;\r\n"));
    // A path inside a folder that does not exist cannot be opened, so writeFile returns false and
    // fills the error text.
    EXPECT_FALSE(writeFile(dir.filePath(QStringLiteral("missing/a.csv")), "x", &error));
    EXPECT_FALSE(error.isEmpty());
}

TEST(ChartFiles, CsvRefusesALabelTheCodePageCannotHold)
{
    QString error;
    // The first label fits the code page and the Cyrillic second does not; the whole export is
    // refused with an empty result, and the error text contains "2. oszlop", pointing at the
    // second bar rather than the first.
    const QByteArray bytes = chartCsv(ChartKind::StationPrices, {{1, 299, QStringLiteral("Őrs")}, {2, 300, QStringLiteral("Львів")}}, &error);
    EXPECT_TRUE(bytes.isEmpty());
    EXPECT_TRUE(error.contains(QStringLiteral("2. oszlop"))) << error.toStdString();
}

TEST(ChartFiles, MetafileReadBackByWmf2svg)
{
    const QString wmf2svg = QStandardPaths::findExecutable(QStringLiteral("wmf2svg"));
    // The test depends on wmf2svg from libwmf; its absence counts as a failure, not a skip.
    ASSERT_FALSE(wmf2svg.isEmpty()) << "wmf2svg (libwmf-bin) is missing";
    ChartData data;
    data.kind = ChartKind::Distances;
    data.title = chartTitle(ChartKind::Distances, QStringLiteral("ABC123"));
    data.axisTitle = QStringLiteral("Km");
    data.bars = {{2, 650, QStringLiteral("12000-12650")}, {3, 1300, QStringLiteral("12650-13950")},
                 {4, 325, QStringLiteral("13950-14275")}};
    // The same three bars are drawn flat and in 3D, and each metafile is converted and checked on
    // its own.
    for (bool threeD : {false, true}) {
        SCOPED_TRACE(threeD ? "3D" : "2D");
        ChartView view;
        view.threeD = threeD;
        QString error;
        const QByteArray bytes = chartWmf(data, view, QSizeF(800, 600), &error);
        ASSERT_FALSE(bytes.isEmpty()) << error.toStdString();
        QTemporaryDir dir;
        const QString in = dir.filePath(QStringLiteral("chart.wmf")), out = dir.filePath(QStringLiteral("chart.svg"));
        ASSERT_TRUE(writeFile(in, bytes));
        QProcess p;
        p.start(wmf2svg, {QStringLiteral("-o"), out, in});
        // A conversion that hangs fails after 30 seconds instead of blocking the suite.
        ASSERT_TRUE(p.waitForFinished(30000));
        ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
        QFile svgFile(out);
        ASSERT_TRUE(svgFile.open(QIODevice::ReadOnly));
        // The reader hands the Windows-1250 text bytes through as they are; the checks stay in ASCII.
        const QString svg = QString::fromLatin1(svgFile.readAll());

        // The match ends at the g that follows the plate in the title, before any non-ASCII letter
        // whose bytes would depend on the code page.
        EXPECT_TRUE(svg.contains(QStringLiteral("'ABC123' g"))) << "title";
        // The bars' front faces, in order, as tall as their values say (650 : 1300 : 325).
        static const QRegularExpression face(QStringLiteral("<polygon points=\"([^\"]*)\"\\s*style=\"[^\"]*fill:red;"));
        QList<double> heights;
        for (auto it = face.globalMatch(svg); it.hasNext();) {
            // Each red polygon's height is its largest y minus its smallest; the starting values
            // lie beyond any coordinate of an 800 by 600 picture.
            double top = 1e9, bottom = -1e9;
            for (const QString &pair : it.next().captured(1).simplified().split(u' ', Qt::SkipEmptyParts)) {
                const double y = pair.section(u',', 1, 1).toDouble();
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
            heights << bottom - top;
        }
        ASSERT_EQ(heights.size(), 3) << svg.toStdString();
        // Only ratios are compared, so the checks hold whatever scale wmf2svg applies: 650 / 1300
        // = 0.5 and 325 / 1300 = 0.25.
        EXPECT_NEAR(heights[0] / heights[1], 0.5, 0.01);
        EXPECT_NEAR(heights[2] / heights[1], 0.25, 0.01);
        // 3D bars have their tops and sides as faces of their own.
        EXPECT_EQ(svg.count(QStringLiteral("fill:lightcoral;")), threeD ? 3 : 0);
        // Bottom labels turned by 90 degrees.
        static const QRegularExpression label(
            QStringLiteral("matrix\\(0\\.000000 -1\\.000000 1\\.000000 0\\.000000 [^)]*\\)\"\\s*>12650-13950<"));
        EXPECT_TRUE(label.match(svg).hasMatch());
    }
}
