/*
 * Turns one car's refuellings or trips into the bars of the six statistics charts, and writes bar
 * data out as CSV or XML. `chartBars` first checks the rows with `rowsFitForReport`. It then
 * either sums the month's trips per day in SQL, or reads the car's refuellings and passes them to
 * `stationPrices` or `fromReadings`. `loadChart` puts the bars together with the title and axis
 * title. `chartCsv` and `chartXml` name their columns through `labelColumnName` and
 * `valueColumnName`, and `writeFile` stores the bytes.
 */
#include "statistics/chartdata.h"
#include "data/valuerules.h"
#include "base/codepage.h"
#include "base/csvfield.h"
#include "base/regional.h"
#include "data/database.h"
#include "data/refuellingrows.h"

#include <QCollator>
#include <QHash>
#include <QLocale>
#include "base/savedfile.h"
#include <QXmlStreamWriter>

#include <algorithm>
#include <cmath>

namespace zirp::statistics {

namespace {

// For example, ABC-123 becomes 'ABC-123' in the chart titles.
QString quotedPlate(const QString &plate)
{
    return u'\'' + plate + u'\'';
}

// Groups the refuellings by place, averages the unit prices in each group, and orders the groups
// by rising average, then by place name. The bars are numbered 1..n in that order. For example,
// place A at 400 and 410 averages 405 and place B at 399 averages 399, so B is bar 1. A group with
// no priced refuelling averages 0 and therefore sorts first.
QList<Bar> stationPrices(const QList<expenses::Refuelling> &refuellings)
{
    // Refuellings without a place form one group, whether the place was stored as null or empty;
    // a refuelling without a unit price counts in no average.
    struct Group {
        QString place;
        double sum = 0;
        int priced = 0;
        double average() const { return priced > 0 ? sum / priced : 0.0; }
    };
    QList<Group> groups;
    // Maps a place to its index in `groups`, so the groups keep first-appearance order until the
    // sort.
    QHash<QString, qsizetype> groupOf;
    for (const expenses::Refuelling &r : refuellings) {
        auto at = groupOf.constFind(r.place);
        if (at == groupOf.constEnd()) {
            at = groupOf.insert(r.place, groups.size());
            groups.append({r.place});
        }
        if (r.unitPrice) {
            groups[*at].sum += *r.unitPrice;
            ++groups[*at].priced;
        }
    }
    QCollator hungarian{QLocale(QLocale::Hungarian, QLocale::Hungary)};
    // Stable sort: groups with the same average whose names collate as equal keep their
    // first-appearance order.
    std::stable_sort(groups.begin(), groups.end(), [&](const Group &a, const Group &b) {
        if (a.average() != b.average())
            return a.average() < b.average();
        return hungarian.compare(a.place, b.place) < 0;
    });
    QList<Bar> bars;
    for (int i = 0; i < groups.size(); ++i)
        bars.append({i + 1, std::nearbyint(groups[i].average()), groups[i].place});  // halves to even
    return bars;
}

// One refuelling reduced to what the readings charts need; a missing km, litre or amount value
// becomes 0.
struct Reading {
    qint64 km;
    double litres;
    double amount;
    QString date;
};

// The refuellings in odometer order (a missing reading first), then by date. The reader's date
// order is not enough: imported rows need not rise with the date (only the entry panel checks it).
QList<Reading> readingsInOdometerOrder(QList<expenses::Refuelling> refuellings)
{
    // An empty optional compares less than any reading, which puts missing readings first. The
    // comparator looks only at km, so refuellings with equal readings keep their input order.
    std::stable_sort(refuellings.begin(), refuellings.end(),
                     [](const expenses::Refuelling &a, const expenses::Refuelling &b) { return a.km < b.km; });
    QList<Reading> rows;
    rows.reserve(refuellings.size());
    for (const expenses::Refuelling &r : refuellings)
        rows.append({r.km.value_or(0), r.litres.value_or(0), r.amount.value_or(0), regional::formatDate(r.date)});
    return rows;
}

QList<Bar> fromReadings(ChartKind kind, const QList<expenses::Refuelling> &refuellings)
{
    const QList<Reading> rows = readingsInOdometerOrder(refuellings);
    QList<Bar> bars;
    // Each bar compares a refuelling with the one before it, so n refuellings give at most n−1
    // bars, and the first bar stands at position 2. For example, 10000 km then 10500 km with 35
    // litres gives Consumption 35 / 5 = 7, and Distances 500 labelled "10000-10500". If 20000 was
    // paid at 10000 km, CostPerKm is 20000 / 500 = 40. Distances also gets a bar for a zero gap.
    for (int i = 1; i < rows.size(); ++i) {
        const Reading &previous = rows[i - 1];
        const Reading &current = rows[i];
        const qint64 distance = current.km - previous.km;
        const int position = i + 1;
        switch (kind) {
        case ChartKind::Consumption:
            if (distance > 0)
                bars.append({position, current.litres / (double(distance) / 100.0), current.date});
            break;
        case ChartKind::Distances:
            bars.append({position, double(distance),
                         QString::number(previous.km) + u'-' + QString::number(current.km)});
            break;
        case ChartKind::CostPerKm:
            // The amount paid at a refuelling is spread over the km driven until the next one.
            if (distance > 0)
                bars.append({position, previous.amount / double(distance), current.date});
            break;
        default:
            break;
        }
    }
    return bars;
}

// Sums the km or forint of the car's trips for each date of the month; days without trips get no
// bar. The bars are numbered 1, 2, … in date order. An invalid month returns no bars without
// touching `error`. Only the fixed column expression goes into the SQL text; the plate and the
// dates are bound as parameters.
QList<Bar> perDay(ChartKind kind, const QString &plate, const QDate &month, QString *error)
{
    if (!month.isValid())
        return {};
    const DateRange range = monthRange(month.year(), month.month());
    const QString sum = kind == ChartKind::DailyDistance ? QStringLiteral("SUM(km)") : QStringLiteral("SUM(forint)");
    QSqlQuery q = run(QStringLiteral("SELECT datum, %1 FROM utazas WHERE rendszam = ? AND datum BETWEEN ? AND ? "
                                     "GROUP BY datum ORDER BY datum")
                          .arg(sum),
                      {plate, sqlDate(range.first), sqlDate(range.last)}, error);
    QList<Bar> bars;
    while (q.next())
        bars.append({int(bars.size()) + 1, double(q.value(1).toLongLong()),
                     regional::formatDate(dateFromSql(q.value(0)))});
    return bars;
}

} // namespace

// Accepts exactly the values 1 to 6 that the ChartKind enumerators carry.
bool isValidKind(int kind)
{
    return kind >= 1 && kind <= 6;
}

QList<Bar> chartBars(ChartKind kind, const QString &plate, const QDate &month, QString *error)
{
    // A chart adds up rows as a report does, and stops at one out of range the same way.
    const bool fromTrips = kind == ChartKind::DailyDistance || kind == ChartKind::DailyCost;
    // The two daily charts read the trip table; the other four read the refuelling table.
    if (!rowsFitForReport(fromTrips ? QStringLiteral("utazas") : QStringLiteral("tankolas"), plate, error))
        return {};
    if (fromTrips)
        return perDay(kind, plate, month, error);
    const std::optional<QList<expenses::Refuelling>> refuellings = expenses::readRefuellings(plate, std::nullopt, error);
    if (!refuellings)
        return {};
    switch (kind) {
    case ChartKind::StationPrices:
        return stationPrices(*refuellings);
    case ChartKind::Consumption:
    case ChartKind::Distances:
    case ChartKind::CostPerKm:
        return fromReadings(kind, *refuellings);
    case ChartKind::DailyDistance:
    case ChartKind::DailyCost:
        break;  // read above, from the trips
    }
    // Reached only for a value outside the enumeration.
    return {};
}

QString monthText(const QDate &month)
{
    // Any day of the same month gives the same text; an invalid month gives an empty string.
    return month.isValid() ? month.toString(QStringLiteral("yyyy.MM")) : QString();
}

QString chartTitle(ChartKind kind, const QString &plate, const QDate &month)
{
    const QString p = quotedPlate(plate);
    switch (kind) {
    case ChartKind::StationPrices:
        return QStringLiteral("Az egyes benzinkutak átlagárai a(z) ") + p + QStringLiteral(" gépjármű tankolásai során");
    case ChartKind::Consumption:
        return QStringLiteral("Az egyes tankolásokhoz tartozó átlagfogyasztások a(z) ") + p + QStringLiteral(" gépjárműnél");
    case ChartKind::Distances:
        return QStringLiteral("Az egyes tankolások közötti futásteljesítmények a(z) ") + p + QStringLiteral(" gépjárműnél");
    case ChartKind::DailyDistance:
        return QStringLiteral("A(z) ") + p + QStringLiteral(" gépjármű napi futásteljesítménye a(z) ") + monthText(month)
            + QStringLiteral(" hónapban");
    case ChartKind::DailyCost:
        return QStringLiteral("A(z) ") + p + QStringLiteral(" gépjármű napi útnyilvántartás költsége a(z) ")
            + monthText(month) + QStringLiteral(" hónapban");
    case ChartKind::CostPerKm:
        return QStringLiteral("Az egyes tankolásokhoz tartozó fajlagos km költségek a(z) ") + p
            + QStringLiteral(" gépjárműnél");
    }
    return {};
}

// Station prices show the full currency name. The daily cost and cost-per-km axes use the short
// name with a unit suffix.
QString axisTitle(ChartKind kind, const QString &money, const QString &shortMoney)
{
    switch (kind) {
    case ChartKind::StationPrices:
        return money;
    case ChartKind::Consumption:
        return QStringLiteral("Átlagfogyasztás (L/100Km)");
    case ChartKind::Distances:
        return QStringLiteral("Km");
    case ChartKind::DailyDistance:
        return QStringLiteral("Km/Nap");
    case ChartKind::DailyCost:
        return shortMoney + QStringLiteral("/Nap");
    case ChartKind::CostPerKm:
        return shortMoney + QStringLiteral("/Km");
    }
    return {};
}

ChartData loadChart(ChartKind kind, const QString &plate, const QDate &month, const QString &money,
                    const QString &shortMoney, QString *error)
{
    ChartData data;
    data.kind = kind;
    data.title = chartTitle(kind, plate, month);
    data.axisTitle = axisTitle(kind, money, shortMoney);
    data.bars = chartBars(kind, plate, month, error);
    return data;
}

// The distances chart is labelled with the odometer pair, station prices with the place, and every
// other kind with a date.
QString labelColumnName(ChartKind kind)
{
    switch (kind) {
    case ChartKind::StationPrices:
        return QStringLiteral("Helyszín");
    case ChartKind::Distances:
        return QStringLiteral("Óraállás");
    default:
        return QStringLiteral("Dátum");
    }
}

QString valueColumnName(ChartKind kind)
{
    switch (kind) {
    case ChartKind::StationPrices:
        return QStringLiteral("Átlagár");
    case ChartKind::Consumption:
        return QStringLiteral("Átlagfogyasztás");
    case ChartKind::Distances:
    case ChartKind::DailyDistance:
        return QStringLiteral("Megtett_km");
    case ChartKind::DailyCost:
        return QStringLiteral("Útnyilvántartás_Ft");
    case ChartKind::CostPerKm:
        return QStringLiteral("Fajlagos_költség_Ft");
    }
    return {};
}

QByteArray chartCsv(ChartKind kind, const QList<Bar> &bars, QString *error)
{
    // The header row ends with a trailing ';' and CR LF, just as every data row does.
    QString text = labelColumnName(kind) + u';' + valueColumnName(kind) + QStringLiteral(";\r\n");
    for (int i = 0; i < bars.size(); ++i) {
        const QString &label = bars[i].label;
        // The round trip through Windows-1250 gives back the same text only when every character
        // of the label can be stored in that code page. The check stops at the first label that
        // fails and names it by its 1-based bar number.
        if (codepage::fromWindows1250(codepage::toWindows1250(label)) != label) {
            if (error)
                *error = QStringLiteral("A(z) %1. oszlop felirata („%2”) olyan betűt tartalmaz, amelyet a CSV fájl "
                                        "kódlapja (Windows-1250) nem tud tárolni. Mentse az adatokat XML formátumban.")
                             .arg(i + 1)
                             .arg(label);
            return {};
        }
        // The label is passed through `spreadsheetSafeText` and then quoted by `csvField`; the
        // value is formatted with `regional::formatGeneral`.
        text += csvField(spreadsheetSafeText(label)) + u';' + regional::formatGeneral(bars[i].value) + QStringLiteral(";\r\n");
    }
    return codepage::toWindows1250(text);
}

// The root element is ZIRP, with one TANKOLAS element per bar holding its label and value as child
// elements named after the columns. The writer on a QByteArray produces UTF-8, and no
// `writeStartDocument` call means no XML declaration.
QByteArray chartXml(ChartKind kind, const QList<Bar> &bars)
{
    QByteArray bytes;
    QXmlStreamWriter xml(&bytes);
    xml.setAutoFormatting(false);
    xml.writeStartElement(QStringLiteral("ZIRP"));
    for (const Bar &bar : bars) {
        xml.writeStartElement(QStringLiteral("TANKOLAS"));
        xml.writeTextElement(labelColumnName(kind), bar.label);
        xml.writeTextElement(valueColumnName(kind), regional::formatGeneral(bar.value));
        xml.writeEndElement();
    }
    xml.writeEndElement();
    return bytes;
}

bool writeFile(const QString &path, const QByteArray &bytes, QString *error)
{
    return saveFileBytes(path, bytes, error);
}

} // namespace zirp::statistics
