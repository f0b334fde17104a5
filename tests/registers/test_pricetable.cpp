/*
 * Checks how price tables are read from pasted text, saved pages, CSV files and raw byte streams,
 * and how a read table is planned against the stored prices and written. The readers return a
 * PriceTable whose ok() tells success, with prices, months, notes on skipped text, leftOut fuel
 * headings, a sealed flag and an error message that names the offending line. planPriceImport
 * marks each table price Same, New or Conflict against the database, and applyPriceImport writes
 * the plan and fills PriceImportOutcome. priceLines and referencePrices turn tables into sorted
 * "yyyy-MM fuel price" lines, so whole tables compare regardless of row order.
 */
#include "common/testdb.h"

#include "data/database.h"
#include "registers/priceimport.h"
#include "registers/pricetable.h"

#include <QBuffer>
#include <QFile>
#include <QSqlQuery>
#include <QStringEncoder>
#include <QTemporaryDir>

using namespace zirp;
using namespace zirp::fuelprices;
using namespace zirp::test;

namespace {

// Folder of the sample tables; names are appended to it directly, so it must keep its trailing
// slash.
const QString kTables = QStringLiteral(ZIRP_SOURCE_DIR "/tests/registers/pricetables/");
// Fuel names exactly as the reader reports them; referencePrices relies on this order matching the
// CSV's four price columns.
const QString k95 = QStringLiteral("95-ös ólommentes");
const QString kDiesel = QStringLiteral("Gázolaj");
const QString kMix = QStringLiteral("Keverék");
const QString kLpg = QStringLiteral("LPG autógáz");

// Decodes as UTF-8. A file that fails to open only fails the check and yields empty text, so the
// caller's table then fails on its own.
QString fileText(const QString &name)
{
    QFile f(kTables + name);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << name.toStdString();
    return QString::fromUtf8(f.readAll());
}

// The prices as "2024-01 95-ös ólommentes 583", sorted, for comparing whole tables.
QStringList priceLines(const PriceTable &t)
{
    QStringList out;
    for (const TablePrice &p : t.prices)
        out << QStringLiteral("%1 %2 %3").arg(p.month.toString(QStringLiteral("yyyy-MM")), p.fuel).arg(p.price);
    // Sorting makes the comparison ignore the reader's row order.
    out.sort();
    return out;
}

// The reference data's 2024 file in the same form.
QStringList referencePrices()
{
    QFile f(QStringLiteral(ZIRP_SOURCE_DIR "/data/reference/fuel_prices.csv"));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    QStringList out;
    const QStringList fuels{k95, kDiesel, kMix, kLpg};
    // Skips the CSV's header line.
    f.readLine();
    while (!f.atEnd()) {
        // trimmed drops the line break. cells[0] is used as it stands, so the file's month column
        // must already read yyyy-MM to match priceLines.
        const QStringList cells = QString::fromUtf8(f.readLine()).trimmed().split(u',');
        // Four fuel columns, so each month line gives four lines; 44 prices therefore mean eleven
        // months.
        for (int i = 0; i < 4; ++i)
            out << QStringLiteral("%1 %2 %3").arg(cells[0], fuels[i], cells[i + 1]);
    }
    out.sort();
    return out;
}

TEST(PriceTableReader, NavsSamplePageTextGivesTheReferencePricesAndLeavesCngOut)
{
    // The NAV sample page is kept as plain text; CNG has no fuel in the program, so it lands in
    // leftOut rather than in prices.
    const PriceTable t = readPriceTableText(fileText(QStringLiteral("nav-2024.txt")));
    ASSERT_TRUE(t.ok()) << t.error.toStdString();
    EXPECT_EQ(t.prices.size(), 44);
    EXPECT_EQ(priceLines(t), referencePrices());
    EXPECT_EQ(t.leftOut, QStringList{QStringLiteral("CNG autógáz (Ft/kg)")});
}

TEST(PriceTableReader, TheSameTableInOtherLayoutsReadsTheSame)
{
    // Two months of four fuels: every layout below must give exactly these, with CNG and any other
    // unknown column dropped.
    const QStringList expected{QStringLiteral("2025-01 95-ös ólommentes 590"), QStringLiteral("2025-01 Gázolaj 601"),
                               QStringLiteral("2025-01 Keverék 644"), QStringLiteral("2025-01 LPG autógáz 348"),
                               QStringLiteral("2025-02 95-ös ólommentes 598"), QStringLiteral("2025-02 Gázolaj 607"),
                               QStringLiteral("2025-02 Keverék 650"), QStringLiteral("2025-02 LPG autógáz 349")};
    const QString headings = QStringLiteral("Ólmozatlan motorbenzin ESZ-95 (Ft/l)\tGázolaj (Ft/l)\tKeverék (Ft/l)\t"
                                            "LPG autógáz (Ft/l)\tCNG autógáz (Ft/kg)");
    // what names the layout in failure messages; text is the whole input.
    const struct {
        const char *what;
        QString text;
    } cases[] = {
        {"tabs, the year in the heading row",
         QStringLiteral("2025.év\t") + headings + QStringLiteral("\nfebruár\t598\t607\t650\t349\t780\n"
                                                                  "január\t590\t601\t644\t348\t782\n")},
        {"blanks, capitals, months in calendar order, CR LF",
         QStringLiteral("2025. év\r\nÓlmozatlan motorbenzin ESZ-95 (Ft/l) Gázolaj (Ft/l) Keverék (Ft/l)\r\n"
                        "LPG autógáz (Ft/l) CNG autógáz (Ft/kg)\r\nJANUÁR 590 601 644 348 782\r\n"
                        "Február 598 607 650 349 780\r\n")},
        {"a row over several lines, the page title as year, text after the table",
         QStringLiteral("Főoldal > Adatbázisok\n2025-ben alkalmazható üzemanyagárak\n\n") + headings
             + QStringLiteral("\njanuár\n590 601\n644\n348 782\nfebruár 598 607 650 349 780\n"
                              "Utolsó frissítés: 2025. március 3.\n")},
        {"headings without units, one a line", QStringLiteral("2025\nHónap\nESZ-95\nGázolaj\nKeverék\nLPG\nCNG\n"
                                                              "január 590 601 644 348 -\n"
                                                              "február 598 607 650 349 780\n")},
        {"CSV with semicolons", QStringLiteral("month;esz95;gazolaj;keverek;lpg\n2025-01;590;601;644;348\n"
                                               "2025-02;598;607;650;349\n")},
        {"CSV with commas, another column order and an empty cell",
         QStringLiteral("month,lpg,esz95,gazolaj,keverek,esz98\n2025-02,349,598,607,650,\n"
                        "2025-01,348,590,601,644,\n")},
    };
    // An ASSERT stops at the first layout that fails to read, and c.what tells which one.
    for (const auto &c : cases) {
        const PriceTable t = readPriceTableText(c.text);
        ASSERT_TRUE(t.ok()) << c.what << ": " << t.error.toStdString();
        EXPECT_EQ(priceLines(t), expected) << c.what;
    }
}

TEST(PriceTableReader, ASavedCopyOfThePageReadsItsTableOnly)
{
    // Only the table's cells count; the page's other text adds no prices.
    const PriceTable t = readPriceTableFile(kTables + QStringLiteral("nav-2025-saved.html"));
    ASSERT_TRUE(t.ok()) << t.error.toStdString();
    EXPECT_EQ(priceLines(t).join(u'|'),
              QStringLiteral("2025-01 95-ös ólommentes 590|2025-01 Gázolaj 601|2025-01 Keverék 644|"
                             "2025-01 LPG autógáz 348|2025-02 95-ös ólommentes 598|2025-02 Gázolaj 607|"
                             "2025-02 Keverék 650|2025-02 LPG autógáz 349"));
    EXPECT_EQ(t.leftOut, QStringList{QStringLiteral("CNG autógáz (Ft/kg)")});
}

TEST(PriceTableReader, AWindows1250FileIsReadAsWell)
{
    // Each character becomes one byte of its own code, so á and é give E1 and E9. These bytes are
    // not valid UTF-8, yet the reader must still find the prices.
    const QString text = QStringLiteral("2025.év\nESZ-95 (Ft/l)\tGázolaj (Ft/l)\nJanuár\t590\t601\n");
    QByteArray bytes;
    for (const QChar c : text)
        bytes += c == u'á' ? char(0xE1) : char(c.unicode());
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    // The name is the source's label used in messages, not a path to open.
    const PriceTable t = readPriceTable(buffer, QStringLiteral("teszt"));
    ASSERT_TRUE(t.ok()) << t.error.toStdString();
    EXPECT_EQ(priceLines(t), (QStringList{QStringLiteral("2025-01 95-ös ólommentes 590"),
                                          QStringLiteral("2025-01 Gázolaj 601")}));
}

TEST(PriceTableReader, AnUnreadableTableIsRefusedWithItsLineAndText)
{
    const QString head = QStringLiteral("2025.év\nESZ-95 (Ft/l)\tGázolaj (Ft/l)\n");
    // says is matched with contains, so it may be only part of the message.
    const struct {
        QString text;
        QString says;  // a part of the message
    } cases[] = {
        {head + QStringLiteral("január 590 6O1\n"), QStringLiteral("A(z) 3. sor („január 590 6O1”) nem érthető: „6O1” sem hónap neve, sem ár.")},
        {head + QStringLiteral("január 590\nfebruár 598 607\n"), QStringLiteral("A(z) 3. sor („január 590”) nem érthető: 2025. január sorában 2 ár helyett 1 áll")},
        {head + QStringLiteral("január 590 601 644\n"), QStringLiteral("2025. január sorában 2 ár helyett 3 áll")},
        {head + QStringLiteral("január 590 601\nJanuár 591 602\n"), QStringLiteral("A(z) 4. sor („Január 591 602”) nem érthető: 2025. január másodszor szerepel")},
        {head + QStringLiteral("január 590,5 601\n"), QStringLiteral("a(z) 590,5 ár nem egész forint")},
        {head + QStringLiteral("január 0 601\n"), QStringLiteral("a(z) 0 ár nem 1 és 9 999 közötti")},
        {QStringLiteral("ESZ-95 (Ft/l)\tGázolaj (Ft/l)\njanuár 590 601\n"), QStringLiteral("A(z) 2. sor („január 590 601”) nem érthető: hónap sor áll a táblázat éve előtt")},
        {QStringLiteral("2025.év\nVillany (Ft/kWh)\njanuár 90\n"), QStringLiteral("egyetlen üzemanyag oszlopát sem ismerem fel")},
        {QStringLiteral("Ez nem egy táblázat.\n"), QStringLiteral("Nem találom a táblázat évét")},
        {QStringLiteral("month;esz95;gazolaj\n2025-01;590\n"), QStringLiteral("A(z) 2. sor („2025-01;590”) nem érthető: 2 ár helyett 1 áll benne.")},
        {QStringLiteral("month;esz95;gazolaj\n2025-13;590;601\n"), QStringLiteral("a sor elején hónapot vártam")},
        {QString(), QStringLiteral("üres")},
    };
    for (const auto &c : cases) {
        // Each refusal must also leave ok() false, not only carry a message.
        const PriceTable t = readPriceTableText(c.text);
        EXPECT_FALSE(t.ok()) << c.text.toStdString();
        EXPECT_TRUE(t.error.contains(c.says)) << c.text.toStdString() << "\n -> " << t.error.toStdString();
    }
}

// Each line between two month rows: read as a month row, named as a note, or the whole table
// refused naming the line. A month row is never skipped without a word.
TEST(PriceTableReader, ALineBetweenMonthRowsIsReadNamedOrRefusesTheTable)
{
    const QString head = QStringLiteral("2025.év\nESZ-95 (Ft/l)\tGázolaj (Ft/l)\njanuár 590 601\n");
    const QString tail = QStringLiteral("március 602 611\n");
    const struct {
        QString line;
        // The number of months read when accepted; 0 means the table must be refused.
        int months;    // 0: refused
        QString says;  // a part of the note or of the refusal
    } cases[] = {
        {QStringLiteral("* A januári ár módosult"), 2, QStringLiteral("4. sor: „* A januári ár módosult”")},
        {QStringLiteral("Megjegyzés: a februári ár később jelenik meg"), 2, QStringLiteral("4. sor: „Megjegyzés:")},
        {QStringLiteral("febr. 598 607"), 3, {}},
        {QStringLiteral("február* 598 607"), 3, {}},
        {QStringLiteral("2025. február 598 607"), 3, {}},
        {QStringLiteral("2025. február\t598\t607"), 3, {}},
        {QStringLiteral("2024. február 598 607"),
         0, QStringLiteral("A táblázat két különböző évet ír: 2025 (a(z) 1. sorban: „2025.év”) és 2024 (a(z) 4. sorban: "
                           "„2024. február 598 607”)")},
        {QStringLiteral("feburár 598 607"), 0,
         QStringLiteral("A(z) 4. sor („feburár 598 607”) nem érthető: „feburár” nem egy hónap neve")},
        {QStringLiteral("Átlagár"), 0,
         QStringLiteral("A(z) 4. sor („Átlagár”) nem érthető: ez a sor sem hónap sora, sem megjegyzés, pedig utána, "
                        "a(z) 5. sorban a táblázat folytatódik")},
        {QStringLiteral("február 598") + QChar(0) + QStringLiteral(" 607"), 0,
         QStringLiteral("A(z) 4. sor („február 598␀ 607”) nem érthető: vezérlőkarakter")},
        {QStringLiteral("február 598 607 612"), 0, QStringLiteral("2025. február sorában 2 ár helyett 3 áll")},
    };
    for (const auto &c : cases) {
        const PriceTable t = readPriceTableText(head + c.line + u'\n' + tail);
        const std::string what = c.line.toStdString();
        if (c.months == 0) {
            EXPECT_FALSE(t.ok()) << what;
            EXPECT_TRUE(t.error.contains(c.says)) << what << "\n -> " << t.error.toStdString();
            continue;
        }
        ASSERT_TRUE(t.ok()) << what << ": " << t.error.toStdString();
        // Months and prices are checked together: each accepted month carries one price per fuel
        // column, two here.
        EXPECT_EQ(t.months.size(), c.months) << what;
        EXPECT_EQ(t.prices.size(), 2 * c.months) << what;
        // An empty says means the line must be read silently, with no note at all.
        if (c.says.isEmpty()) {
            EXPECT_TRUE(t.notes.isEmpty()) << what << ": " << t.notes.join(u'|').toStdString();
        } else {
            EXPECT_TRUE(t.notes.join(u'|').contains(c.says)) << what << ": " << t.notes.join(u'|').toStdString();
        }
    }

    // After the last month row: a mistyped month is refused, other text is named as left out.
    const PriceTable typo = readPriceTableText(head + QStringLiteral("decmber 600 610\n"));
    EXPECT_TRUE(typo.error.contains(QStringLiteral("„decmber” nem egy hónap neve"))) << typo.error.toStdString();
    // Ordinary text after the table is accepted and noted with the words "(a táblázat után)".
    const PriceTable after = readPriceTableText(head + QStringLiteral("Utolsó frissítés: 2025. március 3.\n"));
    ASSERT_TRUE(after.ok()) << after.error.toStdString();
    EXPECT_EQ(after.notes, QStringList{QStringLiteral("4. sor: „Utolsó frissítés: 2025. március 3.” (a táblázat után)")});
    // NAV's one-cell-a-line form: a month after the text is still found.
    const PriceTable split = readPriceTableText(head + QStringLiteral("Átlag\n\nfebruár\n\n598\n\n607\n"));
    EXPECT_TRUE(split.error.contains(QStringLiteral("A(z) 4. sor („Átlag”) nem érthető"))) << split.error.toStdString();
}

// A saved page: a note row across the table is named, a price cell spanning columns refuses the
// table, the page's title and the table's year must agree, and a cut page is refused.
TEST(PriceTableReader, APagesSpansYearsAndEndAreChecked)
{
    const auto page = [](const QString &title, const QString &year, const QString &middle, bool closed = true) {
        const QString text = QStringLiteral("<!DOCTYPE html><html><body><h1>%1 alkalmazható üzemanyagárak</h1>"
                                            "<table><tr><th>%2</th><th>ESZ-95 (Ft/l)</th><th>Gázolaj (Ft/l)</th>"
                                            "<th>Keverék (Ft/l)</th><th>LPG autógáz (Ft/l)</th><th>CNG (Ft/kg)</th></tr>\n"
                                            "<tr><td>január</td><td>590</td><td>601</td><td>644</td><td>348</td><td>782</td></tr>\n"
                                            "%3\n"
                                            "<tr><td>március</td><td>602</td><td>611</td><td>655</td><td>350</td><td>790</td></tr>\n"
                                            "</table>")
                                 .arg(title, year, middle);
        return text + (closed ? QStringLiteral("</body></html>\n") : QString());
    };
    // months 0 means refused; says is the expected note list joined by '|', or part of the
    // refusal.
    const struct {
        const char *what;
        QString html;
        int months;  // 0: refused
        QString says;
    } cases[] = {
        {"a note row across the table", page(QStringLiteral("2025-ben"), QStringLiteral("2025.év"),
                                             QStringLiteral("<tr><td colspan=\"6\">A januári ár módosult</td></tr>")),
         2, QStringLiteral("3. sor: „A januári ár módosult”")},
        {"a note row of five columns", page(QStringLiteral("2025-ben"), QStringLiteral("2025.év"),
                                            QStringLiteral("<tr><td colspan=5>* módosult</td><td></td></tr>")),
         2, QStringLiteral("3. sor: „* módosult”")},
        {"a price spanning two columns",
         page(QStringLiteral("2025-ben"), QStringLiteral("2025.év"),
              QStringLiteral("<tr><td>február</td><td colspan=2>598</td><td>650</td><td>349</td><td>1</td></tr>")),
         0, QStringLiteral("A(z) 3. sor („február 598 650 349 1”) nem érthető: egy cellája több oszlopot vagy sort fog át")},
        {"the title's year against the table's",
         page(QStringLiteral("2025-ben"), QStringLiteral("2024.év"), QString()), 0,
         QStringLiteral("két különböző évet ír: 2025 (a(z) 1. sorban: „2025-ben alkalmazható üzemanyagárak”) és 2024 "
                        "(a(z) 1. sorban: „2024.év")},
        {"a page without its end", page(QStringLiteral("2025-ben"), QStringLiteral("2025.év"), QString(), false), 0,
         QStringLiteral("csonka: hiányzik a lap vége (</html>)")},
        {"a whole page", page(QStringLiteral("2025-ben"), QStringLiteral("2025.év"), QString()), 2, {}},
    };
    for (const auto &c : cases) {
        const PriceTable t = readPriceTableText(c.html);
        if (c.months == 0) {
            EXPECT_FALSE(t.ok()) << c.what;
            EXPECT_TRUE(t.error.contains(c.says)) << c.what << "\n -> " << t.error.toStdString();
            continue;
        }
        ASSERT_TRUE(t.ok()) << c.what << ": " << t.error.toStdString();
        // A page that reaches its end tag is marked sealed.
        EXPECT_TRUE(t.sealed) << c.what;
        EXPECT_EQ(t.months.size(), c.months) << c.what;
        EXPECT_EQ(t.notes.join(u'|'), c.says) << c.what;
        // The prices stay in their own fuel's column.
        EXPECT_EQ(priceLines(t).filter(QStringLiteral("2025-03")).join(u'|'),
                  QStringLiteral("2025-03 95-ös ólommentes 602|2025-03 Gázolaj 611|2025-03 Keverék 655|"
                                 "2025-03 LPG autógáz 350"))
            << c.what;
    }
    // A note row between the headings and the first month is no column.
    const PriceTable over = readPriceTableText(
        page(QStringLiteral("2025-ben"), QStringLiteral("2025.év</th></tr><tr><td colspan=\"6\">Ft-ban, áfával</td></tr><tr><th>"),
             QString()));
    ASSERT_TRUE(over.ok()) << over.error.toStdString();
    EXPECT_EQ(over.notes, QStringList{QStringLiteral("1. sor: „Ft-ban, áfával”")});
    // Two months of four known fuels; the note row did not become a column.
    EXPECT_EQ(over.prices.size(), 8);

    // Cut inside the table: refused before any month is taken.
    const QString whole = page(QStringLiteral("2025-ben"), QStringLiteral("2025.év"), QString());
    // indexOf + 6 keeps "<td>35", so the page stops inside March's LPG cell.
    const PriceTable cut = readPriceTableText(whole.left(whole.indexOf(QStringLiteral("<td>350")) + 6));
    EXPECT_TRUE(cut.error.contains(QStringLiteral("csonka: egy táblázata nem ér véget"))) << cut.error.toStdString();
}

// A CSV file may close with a line naming its month rows; then it must hold that many and end
// with a line break. UTF-16 is named as such.
TEST(PriceTableReader, ACsvFilesClosingLineAndUtf16AreChecked)
{
    const QString rows = QStringLiteral("month;esz95;gazolaj\n2025-01;590;601\n2025-02;598;607\n");
    const struct {
        QString text;
        bool sealed;
        QString says;  // the refusal; empty when read
    } cases[] = {
        {rows + QStringLiteral("rows;2\n"), true, {}},
        {rows, false, {}},
        {rows + QStringLiteral("rows;2"), false, QStringLiteral("A fájl zárósora (4. sor) nem ér véget sortöréssel")},
        {rows + QStringLiteral("rows;3\n"), false,
         QStringLiteral("A fájl zárósora (4. sor) szerint 3 hónap sora van benne, de 2 olvasható")},
        {rows + QStringLiteral("rows;2\n2025-03;602;611\n"), false,
         QStringLiteral("A(z) 5. sor („2025-03;602;611”) nem érthető: a fájl zárósora (4. sor) után nem állhat több sor.")},
    };
    for (const auto &c : cases) {
        const PriceTable t = readPriceTableText(c.text);
        // For a refused case only the message is checked; its sealed value is not used.
        if (!c.says.isEmpty()) {
            EXPECT_TRUE(t.error.contains(c.says)) << c.text.toStdString() << "\n -> " << t.error.toStdString();
            continue;
        }
        ASSERT_TRUE(t.ok()) << c.text.toStdString() << ": " << t.error.toStdString();
        // Only a matching closing line sets sealed; a file without one is still read.
        EXPECT_EQ(t.sealed, c.sealed) << c.text.toStdString();
        // CSV months come out as the first day of each month.
        EXPECT_EQ(t.months, (QList<QDate>{QDate(2025, 1, 1), QDate(2025, 2, 1)}));
    }

    // Little-endian, big-endian and the host-order form; each must be refused with a message that
    // starts with the source's label.
    for (const auto encoding : {QStringConverter::Utf16LE, QStringConverter::Utf16BE, QStringConverter::Utf16}) {
        QStringEncoder encode(encoding);
        QByteArray bytes = encode(QStringLiteral("2025.év\nGázolaj (Ft/l)\njanuár 601\n"));
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadOnly);
        const PriceTable t = readPriceTable(buffer, QStringLiteral("fájl (arak.txt)"));
        EXPECT_TRUE(t.error.startsWith(QStringLiteral("A(z) fájl (arak.txt) UTF-16 kódolású"))) << t.error.toStdString();
    }
}

TEST(PriceTableReader, AnOversizedFileIsRefusedWithItsSizeUnread)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("nagy.txt"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // resize grows the file to one byte over the bound without writing content, so the reader must
    // refuse from the size alone. The expected "4 194 305" puts kMaxPriceTableBytes at 4 194 304.
    ASSERT_TRUE(f.resize(kMaxPriceTableBytes + 1));
    f.close();
    const PriceTable t = readPriceTableFile(path);
    EXPECT_FALSE(t.ok());
    EXPECT_TRUE(t.error.contains(QStringLiteral("4 194 305 bájt"))) << t.error.toStdString();

    // A stream that does not say its size is cut off where it passes the bound.
    class Endless : public QIODevice {
    public:
        Endless() { open(QIODevice::ReadOnly); }
        // Sequential, so the reader can learn no size in advance and must count what it reads.
        bool isSequential() const override { return true; }
        // Fills every request with "1\n1\n…" and always returns max, so the stream never ends.
        qint64 readData(char *data, qint64 max) override
        {
            // Short lines that are no table: only the bound ends the reading.
            for (qint64 i = 0; i < max; ++i)
                data[i] = i % 2 ? '\n' : '1';
            return max;
        }
        qint64 writeData(const char *, qint64) override { return -1; }
    } endless;
    // The label must appear in the refusal so the user knows which source was too large.
    const PriceTable s = readPriceTable(endless, QStringLiteral("letöltött fájl"));
    EXPECT_FALSE(s.ok());
    EXPECT_TRUE(s.error.contains(QStringLiteral("letöltött fájl"))) << s.error.toStdString();
}

// ---- Preview and store ---------------------------------------------------------------------

class PriceImport : public DbTest {};

// Counts every stored price row, for checking that a store added nothing.
qint64 priceRows()
{
    return scalarInt(QStringLiteral("SELECT COUNT(*) FROM uzemanyag"));
}

TEST_F(PriceImport, TheSampleAfterTheReferenceFileAddsNothingAndFindsAll44Stored)
{
    // The fixture holds January to March; the reference file brings the rest of the year.
    const auto reference = planPriceImport(readPriceTableFile(QStringLiteral(ZIRP_SOURCE_DIR
                                                                             "/data/reference/fuel_prices.csv")));
    ASSERT_TRUE(reference);
    EXPECT_EQ(reference->count(PriceState::Same), 12);
    EXPECT_EQ(reference->count(PriceState::New), 32);
    // The same outcome is reused below; the second call's 0 added shows its counts are
    // overwritten, not added to.
    PriceImportOutcome outcome;
    QString error;
    ASSERT_TRUE(applyPriceImport(*reference, &outcome, &error)) << error.toStdString();
    EXPECT_EQ(outcome.added, 32);
    EXPECT_EQ(outcome.skipped, 12);
    const qint64 rows = priceRows();

    const auto sample = planPriceImport(readPriceTableText(fileText(QStringLiteral("nav-2024.txt"))));
    ASSERT_TRUE(sample);
    EXPECT_EQ(sample->items.size(), 44);
    // After the reference file is stored, every one of the sample's 44 prices matches a stored
    // one.
    EXPECT_EQ(sample->count(PriceState::Same), 44);
    EXPECT_EQ(sample->count(PriceState::New), 0);
    EXPECT_EQ(sample->count(PriceState::Conflict), 0);
    EXPECT_TRUE(planSummary(*sample).contains(QStringLiteral("0 új ár, 44 már tárolva")));
    // The summary also names the left-out CNG heading.
    EXPECT_TRUE(planSummary(*sample).contains(QStringLiteral("CNG autógáz (Ft/kg)")));
    ASSERT_TRUE(applyPriceImport(*sample, &outcome, &error));
    EXPECT_EQ(outcome.skipped, 44);
    EXPECT_EQ(outcome.added, 0);
    EXPECT_EQ(priceRows(), rows);
}

TEST_F(PriceImport, AConflictIsKeptUnlessReplacedAndReplacingKeepsTheDaysOutsideTheMonth)
{
    // A quarter stored as one period: March differs from the table.
    addFuelPrice(3, kDiesel, QStringLiteral("2025-01-01"), QStringLiteral("2025-03-31"), 600);
    auto plan = planPriceImport(readPriceTableText(
        QStringLiteral("2025.év\nGázolaj (Ft/l)\nfebruár 600\nmárcius 611\náprilis 620\n")));
    ASSERT_TRUE(plan);
    ASSERT_EQ(plan->items.size(), 3);
    EXPECT_EQ(plan->items[0].state, PriceState::Same);
    EXPECT_EQ(plan->items[1].state, PriceState::Conflict);
    // storedPrices lists each stored price the month overlaps; here only 600.
    EXPECT_EQ(plan->items[1].storedPrices, QList<int>{600});
    EXPECT_EQ(plan->items[2].state, PriceState::New);
    EXPECT_EQ(plan->conflictMonths(), QList<QDate>{QDate(2025, 3, 1)});
    EXPECT_TRUE(conflictRefusalText(*plan, QString()).contains(QStringLiteral("2025. március, Gázolaj: a táblázatban 611, tárolva 600")));

    PriceImportOutcome outcome;
    // Without a ticked replacement the conflict is kept, so mid-March still reads 600 and only
    // April is added.
    ASSERT_TRUE(applyPriceImport(*plan, &outcome));
    EXPECT_EQ(outcome.kept, 1);
    EXPECT_EQ(outcome.added, 1);
    EXPECT_EQ(scalarInt(QStringLiteral("SELECT ar FROM uzemanyag WHERE tipus = 3 AND kdatum <= '2025-03-15' AND vdatum >= '2025-03-15'")), 600);

    plan = planPriceImport(readPriceTableText(QStringLiteral("2025.év\nGázolaj (Ft/l)\nmárcius 611\n")));
    ASSERT_TRUE(plan);
    // Ticks every conflict for replacing.
    plan->replaceAllConflicts(true);
    ASSERT_TRUE(applyPriceImport(*plan, &outcome));
    EXPECT_EQ(outcome.replaced, 1);
    QStringList periods;
    QSqlQuery q = run(QStringLiteral("SELECT kdatum, vdatum, ar FROM uzemanyag WHERE tipus = 3 AND kdatum >= '2025-01-01' ORDER BY kdatum"));
    while (q.next())
        periods << q.value(0).toString() + u' ' + q.value(1).toString() + u' ' + q.value(2).toString();
    // Replacing March splits the quarter: its January–February part keeps 600 up to 28 February
    // 2025, March gets 611, and April's 620 from the first store stays.
    EXPECT_EQ(periods, (QStringList{QStringLiteral("2025-01-01 2025-02-28 600"), QStringLiteral("2025-03-01 2025-03-31 611"),
                                    QStringLiteral("2025-04-01 2025-04-30 620")}));
}

TEST_F(PriceImport, AFailingStoreLeavesEveryPriceAsItWas)
{
    // nav-2025.txt gives 12 prices that are all New against the fixture.
    auto plan = planPriceImport(readPriceTableText(fileText(QStringLiteral("nav-2025.txt"))));
    ASSERT_TRUE(plan);
    EXPECT_EQ(plan->count(PriceState::New), 12);
    const qint64 before = priceRows();
    // The last insert is refused by the database: the ones before it must go too.
    ASSERT_TRUE(exec(QStringLiteral("CREATE TRIGGER no_lpg BEFORE INSERT ON uzemanyag WHEN NEW.kdatum = '2025-03-01' "
                                    "AND NEW.tipus = 5 BEGIN SELECT RAISE(ABORT, 'tele a lemez'); END")));
    QString error;
    // The outcome may be null when only the error text is wanted.
    EXPECT_FALSE(applyPriceImport(*plan, nullptr, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("egyetlen ár sem került tárolásra"))) << error.toStdString();
    // The row count is unchanged: nothing from the 12 prices remains after the failure.
    EXPECT_EQ(priceRows(), before);
}

} // namespace
