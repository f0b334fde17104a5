/*
 * Checks, stores, deletes and reads a car's services, and computes the service figures for the
 * listing. checkService gathers messages in a fixed order: plate, date, odometer, work, then cost.
 * Only when there is none does the rule set check the whole row built by serviceValues, and
 * insertService repeats that check before inserting. Reading goes through forEachService, which
 * describes the query with serviceRows and fills one reused Service per row. The count and list
 * readers share that same query description.
 */
#include "expenses/services.h"

#include "data/valuerules.h"
#include "expenses/decimals.h"
#include "expenses/odometer.h"
#include "expenses/refuellings.h"
#include "data/storedrows.h"

#include "base/regional.h"

#include <QRegularExpression>
#include <QSqlQuery>
#include <limits>

namespace zirp::expenses {

QString workRequiredMessage()
{
    return QStringLiteral("Az elvégzett munkát kötelező megadni!");
}

namespace {
// The row as it is stored; the reading and the cost were checked for their form.
ColumnValues serviceValues(const NewService &s)
{
    // Workshop, address and receipt are stored as typed, empty texts included; the reading and
    // cost are dereferenced, so this runs only after their checks passed.
    return {{QStringLiteral("rsz"), s.plate},
            {QStringLiteral("datum"), sqlDate(s.date)},
            {QStringLiteral("kmoraallas"), *parseReading(s.km)},
            {QStringLiteral("munka"), s.work},
            {QStringLiteral("szerviznev"), s.workshop},
            {QStringLiteral("szervizcim"), s.address},
            {QStringLiteral("fizetendo"), parseExactDecimal(s.cost)->toDouble()},
            {QStringLiteral("szamlaszam"), s.receipt}};
}
} // namespace

QStringList checkService(const NewService &s)
{
    QStringList out;
    if (s.plate.isEmpty() || s.plate.size() > 9)
        out << QStringLiteral("Kérem először válasszon ki egy rendszámot!");
    if (!s.date.isValid())
        out << QStringLiteral("A dátum érvénytelen, kérem adja meg újra!");
    // Under the Services register, services already stored for that day count as earlier readings.
    const auto km = parseReading(s.km);
    if (!km)
        out << invalidReadingMessage();
    else if (s.date.isValid())
        out << readingMessages(checkReading(ReadingRegister::Services, s.plate, s.date, *km), s.date);
    if (s.work.isEmpty())
        out << workRequiredMessage();
    // The cost may be zero; its form and range follow checkAmount.
    if (const QString m = checkAmount(s.cost); !m.isEmpty())
        out << m;
    // The widths and ranges are the rule set's.
    if (out.isEmpty()) {
        // The whole row goes to the rule set only once every field passed, since serviceValues
        // dereferences the parsed values.
        if (const QString problem = rowProblem(QStringLiteral("szerviz"), serviceValues(s)); !problem.isEmpty())
            out << problem;
    }
    return out;
}

bool insertService(const NewService &s, QString *error)
{
    const QStringList problems = checkService(s);
    if (!problems.isEmpty()) {
        if (error)
            *error = problems.join(u'\n');
        return false;
    }
    return insertCheckedRow(QStringLiteral("szerviz"), serviceValues(s), error);
}

bool deleteService(qint64 id, QString *error)
{
    return exec(QStringLiteral("DELETE FROM szerviz WHERE id = ?"), {id}, error);
}

QString firstLine(const QString &text)
{
    // Cuts at the first CR or LF, so "a\r\nb" gives "a"; a text without either comes back whole.
    const qsizetype end = text.indexOf(QRegularExpression(QStringLiteral("[\r\n]")));
    return end < 0 ? text : text.left(end);
}

ServiceFigures serviceFigures(const QList<ServiceRow> &rows)
{
    ServiceFigures f;
    // With fewer than two services the figures stay zero and unusable.
    if (rows.size() < 2)
        return f;
    f.usable = true;
    f.least = std::numeric_limits<double>::max();
    f.greatest = -std::numeric_limits<double>::max();
    double sum = 0;
    for (const ServiceRow &r : rows) {
        f.least = qMin(f.least, r.cost);
        f.greatest = qMax(f.greatest, r.cost);
        sum += r.cost;
    }
    // Least, greatest and average are taken over every service's cost: 10000, 20000 and 30000 give
    // 10000, 30000 and 20000.
    f.average = sum / rows.size();
    f.distance = rows.last().km - rows.first().km;
    // Cost per km stays empty unless the readings grew: a total of 60000 over readings from 50000
    // to 60000 km gives 6 per km.
    if (f.distance > 0)
        f.costPerKm = sum / double(f.distance);
    return f;
}

namespace {
CarRows serviceRows(const QString &plate, const std::optional<DateRange> &period)
{
    // The select list's order must match the value indices 0 to 7 read in forEachService; rows
    // come by date, then reading, then id.
    return {QStringLiteral("id, datum, kmoraallas, munka, szerviznev, szervizcim, fizetendo, szamlaszam"),
            QStringLiteral("szerviz"), QStringLiteral("rsz"), QStringLiteral("datum"),
            QStringLiteral("datum, kmoraallas, id"), plate, period};
}
} // namespace

bool forEachService(const QString &plate, const std::optional<DateRange> &period,
                    const std::function<bool(const Service &)> &visit, QString *error)
{
    // One Service is reused: each row overwrites every field before visit sees it.
    Service s;
    return forEachCarRow(serviceRows(plate, period), [&](const QSqlQuery &q) {
        s.id = q.value(0).toLongLong();
        s.date = storedDate(q.value(1));
        s.km = storedInteger(q.value(2));
        s.work = q.value(3).toString();
        s.workshop = q.value(4).toString();
        s.address = q.value(5).toString();
        s.cost = storedNumber(q.value(6));
        s.receipt = q.value(7).toString();
        // Visit's answer goes back to forEachCarRow, which stops on false.
        return visit(s);
    }, error);
}

std::optional<qsizetype> serviceCount(const QString &plate, const std::optional<DateRange> &period, QString *error)
{
    return countCarRows(serviceRows(plate, period), error);
}

std::optional<QList<Service>> readServices(const QString &plate, const std::optional<DateRange> &period, QString *error)
{
    // Collects through forEachService, so the list holds the same rows in the same order.
    return collectRows<Service>(forEachService, plate, period, error);
}

std::optional<QList<Service>> serviceList(const QString &plate, QString *error)
{
    return readServices(plate, std::nullopt, error);
}

} // namespace zirp::expenses
