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
    QString error;        // why the table was refused, naming the line and its text; empty when read
    bool ok() const { return error.isEmpty(); }
};

// A saved copy of NAV's page is a few hundred kilobytes; a larger file is not a price table.
constexpr qint64 kMaxPriceTableBytes = 4 * 1024 * 1024;

// Reads a table as a browser copies it from NAV's page (the year line, the headings over any
// number of lines, then each month name with its prices, cells apart by blanks, tabs or line
// breaks), a saved copy of the page (HTML), or a CSV file `month;esz95;gazolaj;keverek;lpg`.
// The device is read as a stream in chunks; UTF-8, or Windows-1250 when it is not valid UTF-8.
PriceTable readPriceTable(QIODevice &device, const QString &sourceName);
PriceTable readPriceTableFile(const QString &path);
PriceTable readPriceTableText(const QString &text);

} // namespace zirp::fuelprices
