#pragma once
#include <QByteArray>
#include <QDate>
#include <QList>
#include <QString>

namespace zirp::statistics {

// The six charts of the statistics window.
enum class ChartKind {
    StationPrices = 1,  // average unit price per filling station
    Consumption = 2,    // litres per 100 km between consecutive refuellings
    Distances = 3,      // km between consecutive refuellings
    DailyDistance = 4,  // km per day of a month, from the trips
    DailyCost = 5,      // cost per day of a month, from the trips
    CostPerKm = 6,      // amount paid per km until the next refuelling
};

bool isValidKind(int kind);

// One bar: where it stands on the bottom axis, how high it is, and what is written under it.
struct Bar {
    int position = 0;
    double value = 0.0;
    QString label;
    bool operator==(const Bar &o) const
    {
        return position == o.position && value == o.value && label == o.label;
    }
};

struct ChartData {
    ChartKind kind = ChartKind::StationPrices;
    QString title;
    QString axisTitle;
    QList<Bar> bars;
};

// The bars of a chart for one car. `month` matters for the two daily charts only (any day of
// the month will do). Readings are taken in odometer order; a pair of refuellings with the same
// reading has no consumption or cost per km, so it gets no bar rather than a division by zero.
QList<Bar> chartBars(ChartKind kind, const QString &plate, const QDate &month = {}, QString *error = nullptr);

// "yyyy.MM", as the booking window names a month.
QString monthText(const QDate &month);
QString chartTitle(ChartKind kind, const QString &plate, const QDate &month = {});
// The left axis title; the two currency names come from the settings.
QString axisTitle(ChartKind kind, const QString &money, const QString &shortMoney);

// Everything the window draws, read once.
ChartData loadChart(ChartKind kind, const QString &plate, const QDate &month, const QString &money,
                    const QString &shortMoney, QString *error = nullptr);

// The names of the label and value columns of the data files.
QString labelColumnName(ChartKind kind);
QString valueColumnName(ChartKind kind);

// The bar data as a CSV file (Windows-1250, CR LF) and as an XML file (UTF-8, no declaration,
// no indentation). A label with a letter that Windows-1250 cannot hold gives no CSV (an empty
// result) and `error` names the bar, rather than a file with question marks in it.
QByteArray chartCsv(ChartKind kind, const QList<Bar> &bars, QString *error = nullptr);
QByteArray chartXml(ChartKind kind, const QList<Bar> &bars);

// Writes `bytes` through a temporary file renamed into place; false with the reason on failure.
[[nodiscard]] bool writeFile(const QString &path, const QByteArray &bytes, QString *error = nullptr);

} // namespace zirp::statistics
