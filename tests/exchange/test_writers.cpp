// The four table writers against the bytes a spreadsheet user's tools expect.
#include "exchangefixture.h"

#include "base/appstate.h"
#include "base/codepage.h"
#include "base/csvfield.h"
#include "base/longjob.h"
#include "exchange/exportdata.h"
#include "exchange/writers.h"

#include <QDir>
#include <functional>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QXmlStreamReader>

using namespace zirp;
using namespace zirp::exchange;
using namespace zirp::test;

namespace {

// Each test starts from DbTest's database, filled with the shared exchange rows before the test
// body runs.
class ExportWriters : public DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        fillExchangeFixture();
    }
    // Uses EXPECT rather than ASSERT. On failure the test goes on with an empty table and the
    // loader's error text is printed.
    ExportTable load(ExportKind kind, const QString &plate = kCar)
    {
        ExportTable t;
        QString err;
        EXPECT_TRUE(loadExportTable(kind, plate, appState().settings, &t, &err)) << err.toStdString();
        return t;
    }
    QByteArray readFile(const QString &path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    QString path(const QString &name) const { return database->dir() + u'/' + name; }
    // What a writer puts in its checked file, read back (empty when it refused or failed).
    QByteArray writtenBytes(const QString &name, const std::function<ExportResult(const QString &)> &write,
                            QString *error = nullptr)
    {
        // The same file name is reused by every call. The file is removed after reading, so the
        // next writer never sees an earlier output.
        const QString file = path(name);
        const ExportResult r = write(file);
        if (error)
            *error = r.error;
        // When the writer reports failure, the bytes are empty even if a file exists.
        const QByteArray bytes = r.ok ? readFile(file) : QByteArray();
        QFile::remove(file);
        return bytes;
    }
    bool csvBytes(const ExportTable &t, QByteArray *out, QString *error)
    {
        *out = writtenBytes(QStringLiteral("bytes.csv"), [&](const QString &f) { return writeCsv(t, f); }, error);
        // Success is judged by an empty error text, not by r.ok. The error pointer must not be
        // null here because it is dereferenced.
        return error->isEmpty();
    }
    QByteArray htmlBytes(const ExportTable &t, const QString &version, const QDateTime &made)
    {
        return writtenBytes(QStringLiteral("bytes.html"), [&](const QString &f) { return writeHtml(t, f, version, made); });
    }
    QByteArray xmlBytes(const ExportTable &t)
    {
        return writtenBytes(QStringLiteral("bytes.xml"), [&](const QString &f) { return writeXml(t, f); });
    }
};

// Expected texts are written as Unicode and encoded the way the writers encode them, so the
// comparison is byte for byte.
QByteArray cp1250(const QString &s)
{
    return codepage::toWindows1250(s);
}

TEST_F(ExportWriters, RefuellingCsvQuotesOnlyWhatWouldBreakTheLine)
{
    QByteArray bytes;
    QString err;
    ASSERT_TRUE(csvBytes(load(ExportKind::Refuellings), &bytes, &err)) << err.toStdString();
    // Both identical refuellings come out: none is lost to a DISTINCT.
    const QString row = QStringLiteral("2024.03.03;12345;95-ös ólommentes;35,5;599,9;21296,45;SZ-1;MOL Győr;"
                                       "\"teli tank; \"\"kút 3\"\"\";\r\n");
    // Fields are separated by ';' and use a decimal comma. The header and every row end with ';'
    // and "\r\n". Only the remark is quoted, because it holds a ';' and quotes; its inner quotes
    // are doubled.
    EXPECT_EQ(bytes, cp1250(QStringLiteral("Dátum;Km_óra_állás;Üzemanyag;Liter;Egységár;Fizetendő;Számlaszám;"
                                           "Helyszin;Megjegyzés;\r\n")
                            + row + row));
}

TEST_F(ExportWriters, ServiceCsvKeepsALineBreakInsideQuotes)
{
    QByteArray bytes;
    QString err;
    ASSERT_TRUE(csvBytes(load(ExportKind::Services), &bytes, &err));
    // The line break and the tab stay inside the quoted field. "<b>" and the apostrophe in the
    // service name pass unquoted and unescaped.
    EXPECT_EQ(bytes, cp1250(QStringLiteral("Dátum;Km_óra_állás;Elvégzett_Munka;Szervíz;Szervícím;Költség;Számlaszám;\r\n"
                                           "2024.02.10;12000;\"Olajcsere\r\nSzűrőcsere\ttétel <b>\";D'Artagnan Szerviz;"
                                           "Győr, Ipar u. 3.;45000,5;SZV/2024/01;\r\n")));
}

TEST_F(ExportWriters, TripCsvWithoutCommentsHasTenColumns)
{
    appState().settings.printcommentutazas = false;
    // Trips to this partner make the CSV refuse (see the next test), so they are removed before
    // the columns are checked.
    execOrFail(QStringLiteral("DELETE FROM utazas WHERE partnernev LIKE ?"), {QStringLiteral("%Trade%")});
    // The there-and-back flag reads as the printouts say it.
    execOrFail(QStringLiteral("UPDATE utazas SET odavissza = 1 WHERE datum = ?"), {QStringLiteral("2024-03-01")});
    QByteArray bytes;
    QString err;
    ASSERT_TRUE(csvBytes(load(ExportKind::Trips), &bytes, &err)) << err.toStdString();
    // Splitting on '\n' leaves the '\r' on each piece, which is why every expected line ends in
    // "\r".
    const QList<QByteArray> lines = bytes.split('\n');
    EXPECT_EQ(lines[0], cp1250(QStringLiteral("Dátum;Km;Üzemanyag;Összeg;Oda-vissza;Partner neve;Partner címe;"
                                              "Partner címe2;Partner címe3;Körút;\r")));
    // The first trip has the flag set and prints "Igen"; the second prints "Nem". A field is
    // quoted when it holds ';' or '"'.
    EXPECT_EQ(lines[1], cp1250(QStringLiteral("2024.03.01;120;9;5400;Igen;\"Kovács & Társa \"\"Kft\"\"\";"
                                              "\"Petőfi u. 1; hátsó\";Győr;HUN;E;\r")));
    EXPECT_EQ(lines[2], cp1250(QStringLiteral("2024.03.05;30;2,25;1350;Nem;\"Kovács & Társa \"\"Kft\"\"\";"
                                              "\"Petőfi u. 1; hátsó\";Győr;HUN;;\r")));
}

TEST_F(ExportWriters, CsvRefusesACharacterTheCodePageCannotHoldAndNamesTheRow)
{
    QByteArray bytes;
    QString err;
    // The error counts rows from 1 and names the column by its title, "Partnerneve".
    EXPECT_FALSE(csvBytes(load(ExportKind::Trips), &bytes, &err));
    // Sorted by day: the second trip is the first to the Greek partner.
    EXPECT_TRUE(err.contains(QStringLiteral("2. sor „Partnerneve”"))) << err.toStdString();
    const ExportResult r = writeCsv(load(ExportKind::Trips), path(QStringLiteral("t.csv")));
    EXPECT_FALSE(r.ok);
    // No file at the destination means a refused CSV leaves nothing partial behind.
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("t.csv"))));
}

TEST_F(ExportWriters, HtmlIsTheFixedPageWithEscapedValues)
{
    const QDateTime made(QDate(2024, 5, 6), QTime(7, 8, 9));
    // The version text follows "ZIRP " in the title. The made time prints as yyyy.MM.dd hh:mm:ss.
    const QByteArray bytes = htmlBytes(load(ExportKind::Refuellings), QStringLiteral("0.32 build 3"), made);
    // Every value cell is left aligned with class Trsima. Quotes become &quot;, while ';' is kept.
    const QString row = QStringLiteral("<tr><td align=left class=\"Trsima\">2024.03.03</td><td align=left class=\"Trsima\">"
                                       "12345</td><td align=left class=\"Trsima\">95-ös ólommentes</td><td align=left "
                                       "class=\"Trsima\">35,5</td><td align=left class=\"Trsima\">599,9</td><td "
                                       "align=left class=\"Trsima\">21296,45</td><td align=left class=\"Trsima\">SZ-1"
                                       "</td><td align=left class=\"Trsima\">MOL Győr</td><td align=left class=\""
                                       "Trsima\">teli tank; &quot;kút 3&quot;</td></tr>\r\n");
    QString titles;
    // The page's titles differ from the CSV headers, e.g. "KM óra állás" against "Km_óra_állás".
    for (const char *t : {"Dátum", "KM óra állás", "Üzemanyag", "Liter", "Egységár", "Fizetendő", "Számlaszám",
                          "Helyszin", "Megjegyzés"})
        titles += QStringLiteral("<td align=left class=\"ThRows\">") + QString::fromUtf8(t) + QStringLiteral("</td>");
    const QString expected = QStringLiteral(
        "<html>\r\n<head>\r\n<title>ZIRP 0.32 build 3</title>\r\n"
        "<meta http-equiv=\"content-type\" content=\"text/html; charset=windows-1250\">\r\n"
        "<meta name=\"generator\" content=\"\">\r\n"
        " <Style type=\"text/css\">\r\n  BODY { color: #000000;\r\n         font-family: Arial;\r\n  }\r\n"
        "  .ThRows { background-color: #CEC6B5;  color: #000000;\r\n"
        "            font-weight: bold; text-align: center;\r\n"
        "            font-family: Tahoma; font-size: 10\r\n  }\r\n"
        "  .Trsima { background-color: #FFFFFF;  color: #000000;\r\n"
        "            font-family: Tahoma; font-size: 10\r\n  }\r\n </Style>\r\n</head>\r\n<body>\r\n"
        "<P><font face=\"Tahoma\" size=3><B>Készült: </b>2024.05.06 07:08:09</P>\r\n"
        "<P><font face=\"Tahoma\" size=3><B>Tételek száma: </b>2<P>\r\n<hr>\r\n"
        "<TABLE cellSpacing=1 cellPadding=1 border=1 style='border-collapse: collapse'>\r\n<tr>")
        + titles + QStringLiteral("</tr>\r\n") + row + row
        + QStringLiteral("</table>\r\n<hr>\r\n</body>\r\n</html>\r\n");
    // "Tételek száma" prints the row count, here the two identical refuellings.
    EXPECT_EQ(bytes, cp1250(expected));
}

TEST_F(ExportWriters, HtmlWritesForeignCharactersAsReferences)
{
    const QByteArray bytes = htmlBytes(load(ExportKind::Partners), QStringLiteral("v"), QDateTime::currentDateTime());
    // The last reference, 128663, is above 65535. So a character outside the code page becomes one
    // decimal reference per code point, not one per UTF-16 half.
    EXPECT_TRUE(bytes.contains("&#913;&#952;&#942;&#957;&#945; Trade &#128663;")) << bytes.toStdString();
    EXPECT_TRUE(bytes.contains(cp1250(QStringLiteral("Kovács &amp; Társa &quot;Kft&quot;"))));
    // No '?' anywhere means no character was replaced by the encoder's fallback.
    EXPECT_FALSE(bytes.contains('?'));
}

TEST_F(ExportWriters, XmlParsesBackToTheRowsAndTitles)
{
    const QByteArray bytes = xmlBytes(load(ExportKind::Vignettes));
    EXPECT_TRUE(bytes.startsWith("<ZIRP><MATRICA><")) << bytes.left(40).toStdString();
    // The whole document is written on one line.
    EXPECT_FALSE(bytes.contains('\n'));
    QXmlStreamReader r(bytes);
    QStringList names, texts;
    int rows = 0;
    // readNextStartElement descends into ZIRP after the continue. For each MATRICA row, the inner
    // loop reads the children, and readElementText consumes each child up to its end tag.
    while (r.readNextStartElement()) {
        if (r.name() == QLatin1String("ZIRP"))
            continue;
        if (r.name() == QLatin1String("MATRICA")) {
            ++rows;
            while (r.readNextStartElement()) {
                names.append(r.name().toString());
                texts.append(r.readElementText());
            }
        }
    }
    ASSERT_FALSE(r.hasError()) << r.errorString().toStdString();
    EXPECT_EQ(rows, 1);
    // Element names come from the column titles. The date is yyyy.MM.dd and the amount has no
    // decimals.
    EXPECT_EQ(names, (QStringList{"Dátum", "Típus", "Vásárlás_helyszíne", "Számlaszám", "Fizetendő", "Fizetés_módja",
                                  "Érvényesség-tól", "Érvényesség-ig"}));
    EXPECT_EQ(texts, (QStringList{"2024.01.02", "Éves", "Online", "M-77", "57260", "Kártya", "2024.01.01",
                                  "2025.01.31"}));

    // Foreign characters and line breaks come back as they were stored (UTF-8).
    QXmlStreamReader s(xmlBytes(load(ExportKind::Services)));
    QString work;
    while (!s.atEnd())
        if (s.readNext() == QXmlStreamReader::StartElement && s.name() == QLatin1String("Munka"))
            work = s.readElementText();
    EXPECT_EQ(work, QStringLiteral("Olajcsere\r\nSzűrőcsere\ttétel <b>"));
}

// The cells of the first sheet: reference -> (type attribute, value or inline text, style index).
struct Cell {
    // An empty type means the cell holds a number, as in the XLSX format.
    QString type, value, style;
};

// Each <c> element records its reference, type and style. The text of the next <v> or <t> element
// is stored under the last reference seen, which covers both plain values and inline strings.
QMap<QString, Cell> sheetCells(const QByteArray &xml)
{
    QMap<QString, Cell> cells;
    QXmlStreamReader r(xml);
    QString ref;
    while (!r.atEnd()) {
        r.readNext();
        if (r.isStartElement() && r.name() == QLatin1String("c")) {
            ref = r.attributes().value(QLatin1String("r")).toString();
            cells[ref] = {r.attributes().value(QLatin1String("t")).toString(), QString(),
                          r.attributes().value(QLatin1String("s")).toString()};
        } else if (r.isStartElement() && (r.name() == QLatin1String("v") || r.name() == QLatin1String("t"))) {
            cells[ref].value = r.readElementText();
        }
    }
    return cells;
}

// Runs the external unzip with -p, which writes the member to standard output, and waits up to 30
// seconds. If unzip is missing or fails, the result is empty, which the callers check.
QByteArray unzipMember(const QString &zip, const QString &member)
{
    QProcess p;
    p.start(QStringLiteral("unzip"), {QStringLiteral("-p"), zip, member});
    p.waitForFinished(30000);
    return p.readAllStandardOutput();
}

TEST_F(ExportWriters, WorkbookHoldsNumbersDatesAndTheFormattedTitleRow)
{
    const QString file = path(QStringLiteral("m.xlsx"));
    const ExportResult res = writeXlsx(load(ExportKind::Vignettes), file);
    ASSERT_TRUE(res.ok) << res.error.toStdString();
    const QMap<QString, Cell> cells = sheetCells(unzipMember(file, QStringLiteral("xl/worksheets/sheet1.xml")));
    ASSERT_FALSE(cells.isEmpty()) << "unzip could not read the workbook";
    EXPECT_EQ(cells.value("A1").value, QStringLiteral("Dátum"));
    EXPECT_EQ(cells.value("H1").value, QStringLiteral("Érvényesség -ig"));
    EXPECT_EQ(cells.value("A2").type, QString());       // a number: the date's serial
    // Serials in the 1900 date system count days so that 2024-01-01 is 45292, which makes the next
    // day 45293.
    EXPECT_EQ(cells.value("A2").value, QStringLiteral("45293"));  // 2024-01-02
    EXPECT_EQ(cells.value("E2").value, QStringLiteral("57260"));
    EXPECT_EQ(cells.value("E2").type, QString());
    EXPECT_EQ(cells.value("B2").value, QStringLiteral("Éves"));
    // The eight titles fill columns A to H and nothing more.
    EXPECT_FALSE(cells.contains("I1"));

    const QByteArray styles = unzipMember(file, QStringLiteral("xl/styles.xml"));
    // These fragments are searched in the whole style sheet, without tying each one to a
    // particular cell.
    EXPECT_TRUE(styles.contains("formatCode=\"yyyy.mm.dd\""));
    EXPECT_TRUE(styles.contains("rgb=\"FF800000\""));
    EXPECT_TRUE(styles.contains("<b/>"));
    EXPECT_TRUE(styles.contains("rgb=\"FFFFFFFF\""));
    EXPECT_TRUE(styles.contains("horizontal=\"center\""));
    EXPECT_TRUE(styles.contains("style=\"medium\""));
    // The title, the date and the last row's cells each carry a style of their own.
    EXPECT_FALSE(cells.value("A1").style.isEmpty());
    // The date cell and the text cell beside it differ in style, because the date carries its own
    // number format.
    EXPECT_NE(cells.value("A2").style, cells.value("B2").style);
}

TEST_F(ExportWriters, AFailedOrStoppedExportLeavesNoFileAndKeepsAnOldOne)
{
    const ExportTable table = load(ExportKind::Services);
    const ExportResult missingDir = writeXml(table, path(QStringLiteral("nincs/x.xml")));
    EXPECT_FALSE(missingDir.ok);
    // A missing directory is refused, with an error text that starts "A(z) ".
    EXPECT_TRUE(missingDir.error.startsWith(QStringLiteral("A(z) "))) << missingDir.error.toStdString();

    const QString file = path(QStringLiteral("old.html"));
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("régi");
    }
    LongJob stop;
    // The job is cancelled before any writer starts, so each one must give up before replacing the
    // destination.
    stop.cancel();
    // All four writers run while the list is built, so every check below runs after all four have
    // tried the same file.
    for (const ExportResult &r : {writeCsv(table, file, &stop), writeHtml(table, file, "v", QDateTime(), &stop),
                                  writeXml(table, file, &stop), writeXlsx(table, file, &stop)}) {
        EXPECT_FALSE(r.ok);
        EXPECT_TRUE(r.cancelled);
        EXPECT_EQ(readFile(file), QByteArray("régi"));
    }
    // A single entry with "old" in its name shows that no sibling file is left beside the
    // destination.
    EXPECT_EQ(QDir(database->dir()).entryList(QDir::Files).filter(QStringLiteral("old")).size(), 1);
}

TEST_F(ExportWriters, OfferedKindsFollowTheCarsRowsAndEveryCarWithDataIsListed)
{
    addCar(QStringLiteral("TANK1"));
    execOrFail(QStringLiteral("INSERT INTO tankolas (rsz, datum, kmoraallas, uzemanyagtipus, liter) VALUES (?,?,?,?,?)"),
               {QStringLiteral("TANK1"), QStringLiteral("2024-01-01"), 1, 1, 10});
    // Listed are the fixture's two cars and TANK1, which has just one refuelling.
    EXPECT_EQ(exportPlates(), (QStringList{kCar, kOther, QStringLiteral("TANK1")}));
    // A car with only refuellings is offered refuellings and the package, nothing else.
    EXPECT_EQ(offeredKinds(QStringLiteral("TANK1")), (QList<ExportKind>{ExportKind::Refuellings, ExportKind::Package}));
    EXPECT_EQ(offeredKinds(kCar).size(), 6);
    EXPECT_EQ(formatItems(ExportKind::Package), QStringList{QStringLiteral("IZD")});
}

} // namespace

// Texts a spreadsheet would run as formulas are defused in CSV and HTML; numbers and dates stay
// as they are. XLSX stores texts as texts, so there only the "_xHHHH_" runs are escaped.
TEST_F(ExportWriters, FormulaLikeTextsAreDefusedAndWorkbookEscapesAreKept)
{
    // Without a WHERE clause, every vignette row takes these texts.
    execOrFail(QStringLiteral("UPDATE matrica SET tipus = ?, helyszin = ?, szamla = ?, fizetesmod = ?"),
               {QStringLiteral("=1+1"), QStringLiteral("=HYPERLINK(\"http://x\",\"y\")"), QStringLiteral("-5"),
                QStringLiteral("sor_x000D_vége")});
    const ExportTable table = load(ExportKind::Vignettes);
    QByteArray csv;
    QString err;
    ASSERT_TRUE(csvBytes(table, &csv, &err)) << err.toStdString();
    // Texts starting with '=' or '-' get a leading apostrophe, inside the quotes when the field is
    // quoted. The date and 57260 are written unchanged.
    EXPECT_TRUE(csv.contains(cp1250(QStringLiteral("2024.01.02;'=1+1;\"'=HYPERLINK(\"\"http://x\"\",\"\"y\"\")\";'-5;"
                                                   "57260;"))))
        << csv.toStdString();

    const QString html = path(QStringLiteral("m.html"));
    ASSERT_TRUE(writeHtml(table, html, QStringLiteral("0.32"), QDateTime::currentDateTime()).ok);
    const QString page = codepage::fromWindows1250(readFile(html));
    EXPECT_TRUE(page.contains(QStringLiteral(">'=1+1<"))) << page.toStdString();
    EXPECT_TRUE(page.contains(QStringLiteral(">'-5<")));
    EXPECT_TRUE(page.contains(QStringLiteral(">57260<")));

    const QString book = path(QStringLiteral("m.xlsx"));
    ASSERT_TRUE(writeXlsx(table, book).ok);
    const QByteArray sheet = unzipMember(book, QStringLiteral("xl/worksheets/sheet1.xml"));
    ASSERT_FALSE(sheet.isEmpty());
    // The underscore opening "_x000D_" is itself written as "_x005F_", so a spreadsheet shows the
    // text literally rather than a carriage return.
    EXPECT_TRUE(sheet.contains("sor_x005F_x000D_v")) << sheet.toStdString();
    // In the workbook, the formula-like text keeps no apostrophe, because it is stored as a text
    // cell.
    EXPECT_TRUE(sheet.contains(">=1+1<")) << sheet.toStdString();
}

TEST(SpreadsheetText, OnlyTheFormulaMarksAtTheStartGetTheApostrophe)
{
    // Only the first character counts: "=", "+", "-", "@", tab or CR gets the apostrophe. "a=b",
    // the empty text and ordinary words stay as they are.
    const std::pair<QString, QString> cases[] = {
        {"=1+1", "'=1+1"}, {"+36 1 234", "'+36 1 234"}, {"-x", "'-x"}, {"@SUM(A1)", "'@SUM(A1)"},
        {"\tx", "'\tx"}, {"\rx", "'\rx"}, {"a=b", "a=b"}, {"", ""}, {"Győr", "Győr"},
    };
    for (const auto &[in, out] : cases)
        EXPECT_EQ(spreadsheetSafeText(in), out) << in.toStdString();
    // Only "_x" followed by four hex digits and "_" is escaped, in upper or lower case. "_x12_"
    // has two digits and is kept.
    EXPECT_EQ(xlsxLiteralText(QStringLiteral("_x000D_ és _xABCD_ de _x12_")),
              QStringLiteral("_x005F_x000D_ és _x005F_xABCD_ de _x12_"));
}

namespace {

// A loaded table keeps its rows in the database and every writer reads them as it writes: the
// files are the same as from the same rows held in memory, and rows added after loading are not
// half taken (the count and the rows come from one statement each, before any writing).
TEST_F(ExportWriters, ALoadedTableIsReadAsItIsWrittenAndWritesWhatHeldRowsWrite)
{
    appState().settings.printcommentutazas = false;
    execOrFail(QStringLiteral("DELETE FROM utazas WHERE partnernev LIKE ?"), {QStringLiteral("%Trade%")});
    for (ExportKind kind : {ExportKind::Trips, ExportKind::Refuellings, ExportKind::Vignettes, ExportKind::Partners}) {
        const ExportTable streamed = load(kind);
        // The copy drops the stream and is filled from the streamed table's own rows. Every writer
        // then has to produce the same output from both.
        ExportTable held = streamed;
        held.stream = nullptr;
        held.rows.clear();
        ASSERT_TRUE(forEachExportRow(streamed, [&](qsizetype, const QVariantList &row) {
            held.rows.append(row);
            return true;
        }));
        EXPECT_EQ(held.size(), streamed.size());
        // Partners are left out of this check because their rows may be held in memory.
        if (kind != ExportKind::Partners) {
            EXPECT_TRUE(streamed.rows.isEmpty()) << "a car's rows are not held";
        }
        // The same bytes, or the same refusal (a destination's letter the code page lacks).
        QByteArray a, b;
        QString errA, errB;
        // Both the return values and the error texts are compared, so a refusal must happen the
        // same way for both tables.
        EXPECT_EQ(csvBytes(streamed, &a, &errA), csvBytes(held, &b, &errB));
        EXPECT_EQ(a, b);
        EXPECT_EQ(errA, errB);
        const QDateTime made(QDate(2024, 5, 6), QTime(7, 8, 9));
        EXPECT_EQ(htmlBytes(streamed, QStringLiteral("v"), made), htmlBytes(held, QStringLiteral("v"), made));
        EXPECT_EQ(xmlBytes(streamed), xmlBytes(held));
        // Both workbooks are written first; only their sheet member is compared below.
        for (const QString &name : {QStringLiteral("s.xlsx"), QStringLiteral("h.xlsx")})
            ASSERT_TRUE(writeXlsx(name.startsWith(u's') ? streamed : held, path(name)).ok);
        EXPECT_EQ(unzipMember(path(QStringLiteral("s.xlsx")), QStringLiteral("xl/worksheets/sheet1.xml")),
                  unzipMember(path(QStringLiteral("h.xlsx")), QStringLiteral("xl/worksheets/sheet1.xml")));
    }
}

// Rows are handed over one at a time, and a writer that stops early stops the reading there.
TEST_F(ExportWriters, ReadingStopsWhereTheWriterStops)
{
    const ExportTable trips = load(ExportKind::Trips);
    ASSERT_GE(trips.size(), 2);
    qsizetype seen = 0;
    EXPECT_FALSE(forEachExportRow(trips, [&](qsizetype index, const QVariantList &row) {
        // Indexes start at 0 and arrive in order, one per call.
        EXPECT_EQ(index, seen);
        EXPECT_EQ(row.size(), trips.columns.size());
        // The first call returns true (1 < 2) and the second false (2 < 2). So the reading must
        // end after two rows and forEachExportRow must return false.
        return ++seen < 2;
    }));
    EXPECT_EQ(seen, 2);
}

} // namespace
