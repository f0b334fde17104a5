#pragma once
#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

class QIODevice;

namespace zirp::fuelprices {

// One price of a table: a month of one of the program's fuels.
struct TablePrice {
    QDate month;   // the month's first day
    QString fuel;  // the program's name of the fuel ("95-ös ólommentes")
    int price = 0;
    int line = 0;  // the line it was read from
};

// What the reader made of NAV's table (or of a CSV file of the same prices).
struct [[nodiscard]] PriceTable {
    QList<TablePrice> prices;
    QStringList leftOut;  // headings of the columns the program has no fuel for ("CNG autógáz (Ft/kg)")
    // What else was left out and why, for the preview: a note line of the table ("5. sor:
    // „* A januári ár módosult”"), the text after it, a year whose page was not published.
    QStringList notes;
    QList<QDate> months;  // the month rows read, in the order of the table
    // The input carried its own end and reached it: a web page closed with </html> and no table
    // left open, or a CSV file whose last line ("rows;11") names its month rows. A download
    // that is not sealed may have been cut.
    bool sealed = false;
    QString error;        // why the table was refused, naming the line and its text; empty when read
    bool ok() const { return error.isEmpty(); }
};

// A saved copy of NAV's page is a few hundred kilobytes; a larger file is not a price table.
constexpr qint64 kMaxPriceTableBytes = 4 * 1024 * 1024;

// Reads a table as a browser copies it from NAV's page (the year line, the headings over any
// number of lines, then each month name with its prices, cells apart by blanks, tabs or line
// breaks), a saved copy of the page (HTML), or a CSV file `month;esz95;gazolaj;keverek;lpg`.
// The device is read as a stream in chunks; UTF-8, or Windows-1250 when it is not valid UTF-8
// (UTF-16 is refused by name). Every line between the month rows is a month row, a note (named
// in `notes`) or the end of the table; a line that is none of these, a month row after the end,
// two years, a cell spanning columns in a price row or a page or CSV file that does not end as
// it promised refuses the whole table.
PriceTable readPriceTable(QIODevice &device, const QString &sourceName);
PriceTable readPriceTableFile(const QString &path);
PriceTable readPriceTableText(const QString &text);

} // namespace zirp::fuelprices
