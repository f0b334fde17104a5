// The program at fleet scale: a hundred cars over ten years (5,000,000 trips, about 1 GB in one
// file) beside a file holding one of those cars alone (its ten years, the same rows drawn by the
// same generator). Each row prints "ratio R (target 1.5)" with R = fleet time / one-car time for
//   - start-up to the main window's counts (the file opened and checked as at start, the rows out
//     of range looked for, the status counts, the expiring papers and the warning check),
//   - one car's month into the booking grid (its months, the month's and year's totals, the rows),
//   - generating a month of that car,
//   - that car's year as a trip log to PDF,
//   - the status counts alone;
// all on CPU time (the files sit in the page cache: this is the program's work, not the disk's).
// Then on wall time, as the disk is their floor:
//   - a backup of the fleet file against a plain copy of it (read and write in 1 MiB blocks, then
//     fsync, as the backup must be on the disk before it is renamed into place): target 2,
//   - a compaction of the fleet file against the sqlite3 shell's own VACUUM INTO: target 1.5.
// Medians of at least three runs.
//
// Both files are built once with plain SQL through the SQLite C API and kept in build/bench-cache
// (or $ZIRP_BENCH_CACHE); a change of the schema or of the generator's version builds them anew.
// Every run works on copies of them, so what a run writes never reaches the cache.
#include "booking/bookingview.h"
#include "booking/triprules.h"
#include "booking/ui/monthgrid.h"
#include "data/backup.h"
#include "data/carheading.h"
#include "data/database.h"
#include "data/schema.h"
#include "data/valuerules.h"
#include "expenses/warnings.h"
#include "generation/generation.h"
#include "reports/readinglines.h"
#include "reports/triplog.h"
#include "reports/ui/triplogprintout.h"
#include "settings/maintenance.h"
#include "shell/mainstate.h"
#include "shell/session.h"

#include "benchmain.h"
#include "floor.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QPdfWriter>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <cmath>
#include <cstdio>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <unistd.h>

using namespace zirp;

namespace {

// Raise when the rows drawn change: the cached files are then built again.
constexpr int kGeneratorVersion = 1;

// 100 cars for 10 years at 5,000 trips a car-year give the fleet file's 5,000,000 trips.
constexpr int kCars = 100;
constexpr int kFirstYear = 2015;
constexpr int kYears = 10;
constexpr int kTripsPerCarYear = 5000;
constexpr int kPartnersPerCar = 50;
// The car held by both files, plate FLT-037; the measured operations all act on it.
constexpr int kBenchCar = 37;
constexpr int kBenchYear = 2020;
constexpr int kBenchMonth = 6;
// Forints per km added to each trip's fuel cost in FleetBuilder::trip.
constexpr int kKmForint = 9;

// Three digits, zero-padded: car 7 gives FLT-007, car 37 FLT-037; numbers above 999 come out
// wider.
QString plateOf(int car)
{
    return QStringLiteral("FLT-%1").arg(car, 3, 10, QLatin1Char('0'));
}

const QString kBenchPlate = plateOf(kBenchCar);

// ---- building the files: plain SQL on the SQLite C API ----------------------------------------

class PlainDb {
public:
    // On a failed open SQLite may still hand back a handle; it is closed after its message is
    // kept, and ok() then stays false.
    explicit PlainDb(const QString &path)
    {
        if (sqlite3_open_v2(QFile::encodeName(path).constData(), &m_h, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                            nullptr) != SQLITE_OK) {
            m_error = sqlite3_errmsg(m_h);
            sqlite3_close(m_h);
            m_h = nullptr;
        }
    }
    // Finalizes every statement made through prepare() before closing, as SQLite does not complete
    // a close while statements are still open; statements from rows() finalize themselves.
    ~PlainDb()
    {
        for (sqlite3_stmt *s : m_statements)
            sqlite3_finalize(s);
        sqlite3_close(m_h);
    }
    // Nothing clears m_error, so after the first failure every exec, prepare and run refuses to
    // work.
    bool ok() const { return m_h && m_error.empty(); }
    const std::string &error() const { return m_error; }
    sqlite3 *handle() const { return m_h; }

    // sqlite3_exec runs every ';'-separated statement in the text; on failure the message names
    // the first 120 characters of the SQL.
    bool exec(const QString &sql)
    {
        char *message = nullptr;
        if (!ok())
            return false;
        if (sqlite3_exec(m_h, sql.toUtf8().constData(), nullptr, nullptr, &message) != SQLITE_OK) {
            m_error = std::string(message ? message : "?") + " in: " + sql.left(120).toStdString();
            sqlite3_free(message);
            return false;
        }
        return true;
    }
    // The statement stays owned by this object and is finalized in the destructor; null on
    // failure.
    sqlite3_stmt *prepare(const char *sql)
    {
        sqlite3_stmt *s = nullptr;
        if (!ok())
            return nullptr;
        if (sqlite3_prepare_v2(m_h, sql, -1, &s, nullptr) != SQLITE_OK) {
            m_error = std::string(sqlite3_errmsg(m_h)) + " in: " + sql;
            return nullptr;
        }
        m_statements.push_back(s);
        return s;
    }
    // Binds the values in order (int, double, text or null) and steps the statement once.
    template <class... Values>
    bool run(sqlite3_stmt *s, const Values &...values)
    {
        // Binds by position from 1, steps once and resets so the statement can run again;
        // SQLITE_ROW counts as success, so a statement that returns rows is accepted too.
        if (!s || !ok())
            return false;
        int index = 0;
        (bindOne(s, ++index, values), ...);
        const int rc = sqlite3_step(s);
        sqlite3_reset(s);
        if (rc != SQLITE_DONE && rc != SQLITE_ROW) {
            m_error = sqlite3_errmsg(m_h);
            return false;
        }
        return true;
    }
    // Rows of a query as texts.
    std::vector<std::vector<std::string>> rows(const QString &sql)
    {
        std::vector<std::vector<std::string>> out;
        sqlite3_stmt *s = nullptr;
        if (!ok() || sqlite3_prepare_v2(m_h, sql.toUtf8().constData(), -1, &s, nullptr) != SQLITE_OK) {
            m_error = std::string(sqlite3_errmsg(m_h)) + " in: " + sql.toStdString();
            return out;
        }
        while (sqlite3_step(s) == SQLITE_ROW) {
            std::vector<std::string> row;
            for (int c = 0; c < sqlite3_column_count(s); ++c) {
                const unsigned char *t = sqlite3_column_text(s, c);
                row.emplace_back(t ? reinterpret_cast<const char *>(t) : "");
            }
            out.push_back(std::move(row));
        }
        sqlite3_finalize(s);
        return out;
    }

private:
    // The overload is chosen by the argument's type: int and qint64 as 64-bit integers, double as
    // real, text copied by SQLite (so temporaries passed to run may end at once), and a null const
    // char * or nullptr as NULL.
    static void bindOne(sqlite3_stmt *s, int i, int v) { sqlite3_bind_int64(s, i, v); }
    static void bindOne(sqlite3_stmt *s, int i, qint64 v) { sqlite3_bind_int64(s, i, v); }
    static void bindOne(sqlite3_stmt *s, int i, double v) { sqlite3_bind_double(s, i, v); }
    static void bindOne(sqlite3_stmt *s, int i, const std::string &v)
    {
        sqlite3_bind_text(s, i, v.data(), int(v.size()), SQLITE_TRANSIENT);
    }
    static void bindOne(sqlite3_stmt *s, int i, const char *v)
    {
        if (v)
            sqlite3_bind_text(s, i, v, -1, SQLITE_TRANSIENT);
        else
            sqlite3_bind_null(s, i);
    }
    static void bindOne(sqlite3_stmt *s, int i, std::nullptr_t) { sqlite3_bind_null(s, i); }

    sqlite3 *m_h = nullptr;
    std::string m_error;
    std::vector<sqlite3_stmt *> m_statements;
};

// YYYY-MM-DD, e.g. 2020-06-01, the form the date columns are written in.
std::string isoDay(const QDate &d)
{
    char text[16];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", d.year(), d.month(), d.day());
    return text;
}

// The month's official price of a fuel type, in whole forints; months counted from the first.
int fuelPrice(int type, int monthIndex)
{
    static const int base[] = {0, 420, 450, 440, 470, 230};
    return base[type] + monthIndex + (monthIndex * 37) % 60;
}

// A destination of one car; homeKm is its distance from the car's home, the km of a one-way trip
// there.
struct Partner {
    int id = 0;
    std::string name;
    int town = 0;
    std::string address;
    int homeKm = 0;
};

// What a car carries from month to month.
struct CarState {
    int car = 0;
    std::string plate;
    int fuelType = 1;
    double norm = 7.0;
    int homeTown = 0;
    std::vector<Partner> partners;
    qint64 odometer = 0;
    double litresSinceRefuelling = 0;
    qint64 roundTrips = 0;
};

// Writes the given cars and all their rows into an open PlainDb; build() is the only entry, called
// once, and m_cars carries each car's state from month to month.
class FleetBuilder {
public:
    FleetBuilder(PlainDb &db) : m_db(db) {}

    bool build(const QString &reference, const std::vector<int> &cars)
    {
        PlainDb &d = m_db;
        // A work file: nothing here needs to survive a crash, the finished file is renamed in.
        if (!d.exec(QStringLiteral("PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF; PRAGMA cache_size=-524288; "
                                   "PRAGMA locking_mode=EXCLUSIVE")))
            return false;
        if (!d.exec(QStringLiteral("BEGIN")))
            return false;
        for (const QString &statement : schemaStatements()) {
            if (!d.exec(statement))
                return false;
        }
        // Cars come after the reference tables because addCars draws towns, surnames and streets
        // from them.
        if (!copyReferenceTables(reference) || !addFuelPrices() || !addCars(cars))
            return false;
        if (!addRows())
            return false;
        // The reference file is let go only once the transaction that read it is over.
        if (!d.exec(QStringLiteral("COMMIT")) || !d.exec(QStringLiteral("DETACH DATABASE ref")))
            return false;
        // The reference tables carry the statistics of the shipped database; the users' tables none.
        for (const QString &t : referenceTables()) {
            if (!d.exec(QStringLiteral("ANALYZE ") + t))
                return false;
        }
        // Back to normal locking, and to WAL, which SQLite keeps in the file for every later
        // connection.
        return d.exec(QStringLiteral("PRAGMA locking_mode=NORMAL; PRAGMA journal_mode=WAL"));
    }

private:
    bool copyReferenceTables(const QString &reference)
    {
        PlainDb &d = m_db;
        if (!d.exec(QStringLiteral("ATTACH DATABASE '%1' AS ref").arg(QString(reference).replace(u'\'', "''"))))
            return false;
        for (const QString &t : referenceTables()) {
            if (d.rows(QStringLiteral("SELECT 1 FROM ref.sqlite_master WHERE type = 'table' AND name = '%1'").arg(t))
                    .empty())
                continue;
            QStringList columns;
            for (const auto &row : d.rows(QStringLiteral("SELECT name FROM pragma_table_info('%1')").arg(t)))
                columns << QString::fromStdString(row[0]);
            const QString list = columns.join(QStringLiteral(", "));
            if (!d.exec(QStringLiteral("INSERT INTO main.%1 (%2) SELECT %2 FROM ref.%1").arg(t, list)))
                return false;
        }
        return true;
    }

    bool addFuelPrices()
    {
        // Any copied prices are replaced by one row per month and fuel type: 120 months, each from
        // its first to its last day, e.g. 2015-02-01 to 2015-02-28.
        PlainDb &d = m_db;
        // Every month of the ten years, for every fuel type.
        if (!d.exec(QStringLiteral("DELETE FROM uzemanyag")))
            return false;
        sqlite3_stmt *insert =
            d.prepare("INSERT INTO uzemanyag (megnevezes, kdatum, vdatum, ar, tipus) VALUES (?,?,?,?,?)");
        const auto types = d.rows(QStringLiteral("SELECT tipus, megnevezes FROM uzemanyag_tipus ORDER BY tipus"));
        for (int k = 0; k < kYears * 12; ++k) {
            const QDate first(kFirstYear + k / 12, 1 + k % 12, 1);
            for (const auto &t : types) {
                const int type = std::stoi(t[0]);
                // Types outside 1 to 5 get no prices, as fuelPrice has bases only for those.
                if (type < 1 || type > 5)
                    continue;
                if (!d.run(insert, t[1], isoDay(first), isoDay(first.addMonths(1).addDays(-1)), fuelPrice(type, k),
                           type))
                    return false;
            }
        }
        return true;
    }

    // Every value of a car comes from its number or from a generator seeded by that number, so car
    // 37 draws the same car and partners in either file.
    bool addCars(const std::vector<int> &cars)
    {
        PlainDb &d = m_db;
        const auto towns = d.rows(QStringLiteral("SELECT id FROM varos WHERE orszagkod = 'HUN' ORDER BY id"));
        const auto surnames = d.rows(QStringLiteral("SELECT vezeteknev FROM vezeteknevek ORDER BY rowid"));
        const auto streets = d.rows(QStringLiteral("SELECT utcanev FROM utcanevek ORDER BY rowid"));
        // The builder needs at least one Hungarian town, surname and street, or every modulo below
        // would divide by zero.
        if (towns.empty() || surnames.empty() || streets.empty()) {
            std::fprintf(stderr, "fleet: the reference database has no Hungarian towns, names or streets\n");
            return false;
        }
        sqlite3_stmt *car = d.prepare(
            "INSERT INTO auto (id, rsz, tipus, ccm, uzemanyagtipus, norma, embernev, embervaros, embercim, forgalmi, "
            "forgalmierv, zoldk, zoldkerv) VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?)");
        sqlite3_stmt *partner = d.prepare(
            "INSERT INTO partner (id, nev, varos, cim, rendszam, rendszamtavolsag, rendszamtavolsag2, prior, comment) "
            "VALUES (?,?,?,?,?,?,?,?,?)");
        sqlite3_stmt *near = d.prepare("SELECT hova, km FROM tavolsag WHERE honnan = ? ORDER BY km LIMIT 20");
        static const char *const models[] = {"Opel Astra", "Skoda Octavia", "Ford Focus", "Suzuki Vitara",
                                             "Volkswagen Caddy"};
        for (int c : cars) {
            std::mt19937 rng(quint32(c) * 7919u + 17u);
            CarState s;
            s.car = c;
            s.plate = plateOf(c).toStdString();
            // Every third car runs on type 3, the others on type 1; the norm is 5.5 + 0.5 × (c mod
            // 7), so car 37 gets type 1 and 6.5.
            s.fuelType = c % 3 == 0 ? 3 : 1;
            s.norm = 5.5 + (c % 7) * 0.5;
            // The home town is picked from the Hungarian towns by c × 131 mod their count; the
            // odometer starts at 10,000 + 37c, 11,369 for car 37.
            s.homeTown = std::stoi(towns[(size_t(c) * 131) % towns.size()][0]);
            s.odometer = 10000 + c * 37;
            const std::string owner = surnames[size_t(c) % surnames.size()][0] + " Ferenc";
            const std::string ownerAddress = streets[(size_t(c) * 17) % streets.size()][0] + " "
                + std::to_string(1 + c % 80) + ".";
            // The two paper dates lie in 2031, far past the 2025 date the start-up benchmark
            // checks at.
            if (!d.run(car, c, s.plate, models[c % 5], 1400 + 100 * (c % 6), s.fuelType, s.norm, owner, s.homeTown,
                       ownerAddress, "FE" + std::to_string(100000 + c), "2031-05-31",
                       "ZK" + std::to_string(500000 + c), "2031-06-30"))
                return false;
            // Half the destinations in the owner's town, the others in the nearest towns.
            std::vector<std::pair<int, int>> nearTowns;
            // Up to the 20 nearest towns by distance from the home town, the home town itself left
            // out.
            sqlite3_bind_int(near, 1, s.homeTown);
            while (sqlite3_step(near) == SQLITE_ROW) {
                if (sqlite3_column_int(near, 0) != s.homeTown)
                    nearTowns.emplace_back(sqlite3_column_int(near, 0), sqlite3_column_int(near, 1));
            }
            sqlite3_reset(near);
            for (int k = 0; k < kPartnersPerCar; ++k) {
                Partner p;
                // Ids unique over the fleet: car 37's partners are 1801 to 1850, the same in the
                // one-car file.
                p.id = (c - 1) * kPartnersPerCar + k + 1;
                p.name = surnames[rng() % surnames.size()][0] + (k % 3 ? " és Társa Kft." : " Bt.");
                p.address = streets[rng() % streets.size()][0] + " " + std::to_string(1 + rng() % 120) + ".";
                // Even destinations, or all of them when no near town exists, sit in the home town
                // at 2 to 8 km; odd ones in a random near town at its distance clamped to 2 to 15
                // km.
                if (k % 2 == 0 || nearTowns.empty()) {
                    p.town = s.homeTown;
                    p.homeKm = 2 + int(rng() % 7);
                } else {
                    const auto &[town, km] = nearTowns[rng() % nearTowns.size()];
                    p.town = town;
                    p.homeKm = std::clamp(km, 2, 15);
                }
                // The second distance is homeKm + 1, the priority 1 to 5, and every tenth partner
                // has a comment.
                if (!d.run(partner, p.id, p.name, p.town, p.address, s.plate, p.homeKm, p.homeKm + 1, 1 + k % 5,
                           k % 10 == 0 ? "raktár" : nullptr))
                    return false;
                s.partners.push_back(p);
            }
            m_cars.push_back(std::move(s));
        }
        return true;
    }

    // Month after month, each car's trips of the month in date order (as they are booked), with its
    // refuellings, services, vignette and odometer readings on their days.
    bool addRows()
    {
        PlainDb &d = m_db;
        m_trip = d.prepare("INSERT INTO utazas (rendszam, datum, km, liter, forint, odavissza, partnernev, "
                           "partnervaros, partnercim, partnerid, korut, korutid, comment) VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?)");
        m_refuelling = d.prepare("INSERT INTO tankolas (rsz, datum, kmoraallas, uzemanyagtipus, liter, egysegar, "
                                 "fizetendo, szamlaszam, helyszin, megjegyzes) VALUES (?,?,?,?,?,?,?,?,?,?)");
        m_service = d.prepare("INSERT INTO szerviz (rsz, datum, kmoraallas, munka, szerviznev, szervizcim, fizetendo, "
                              "szamlaszam) VALUES (?,?,?,?,?,?,?,?)");
        m_vignette = d.prepare("INSERT INTO matrica (rsz, datum, tipus, helyszin, szamla, osszeg, fizetesmod, "
                               "start_date, end_date) VALUES (?,?,?,?,?,?,?,?,?)");
        m_reading = d.prepare("INSERT INTO kmora (rsz, datum, kmoraallas) VALUES (?,?,?)");
        m_warning = d.prepare("INSERT INTO figyelmeztetes (rsz, kmoraallas, szoveg, datum, tipus, aktiv) "
                              "VALUES (?,?,?,?,?,?)");
        for (int k = 0; k < kYears * 12; ++k) {
            for (CarState &s : m_cars) {
                if (!addCarMonth(s, kFirstYear + k / 12, 1 + k % 12, k))
                    return false;
            }
        }
        for (const CarState &s : m_cars) {
            // One warning by reading, 30,000 km past the car's final odometer and with no date;
            // one by date, with no reading.
            if (!d.run(m_warning, s.plate, s.odometer + 30000, "Olajcsere", nullptr, int(expenses::ByReading), 1)
                || !d.run(m_warning, s.plate, nullptr, "Műszaki vizsga", "2031-04-30", int(expenses::ByDate), 1))
                return false;
        }
        return true;
    }

    // Trips of the car's month: its share of the year's 5,000 by the month's days, spread over
    // the days but Sundays.
    bool addCarMonth(CarState &s, int year, int month, int monthIndex)
    {
        PlainDb &d = m_db;
        // Seeded by car and month, so a car's month draws the same trips whichever other cars the
        // file holds.
        std::mt19937 rng(quint32(s.car) * 100003u + quint32(monthIndex) * 7u + 1u);
        const QDate first(year, month, 1);
        const int yearDays = QDate(year, 1, 1).daysInYear();
        const int before = first.dayOfYear() - 1;
        const int count = kTripsPerCarYear * (before + first.daysInMonth()) / yearDays
            - kTripsPerCarYear * before / yearDays;
        QList<QDate> days;
        for (QDate day = first; day.month() == month; day = day.addDays(1)) {
            if (day.dayOfWeek() != Qt::Sunday)
                days << day;
        }
        const int price = fuelPrice(s.fuelType, monthIndex);
        const std::string plate = s.plate;
        int written = 0;
        for (int di = 0; di < days.size(); ++di) {
            const QDate day = days[di];
            const std::string iso = isoDay(day);
            // The year's opening rows come before the day's trips, on the 1st or, when that is a
            // Sunday, on the 2nd.
            if (month == 1 && day.day() <= 2 && !addYearStart(s, day, iso))
                return false;
            // Trips per day follow the same cumulative rule over the month's non-Sunday days: 423
            // trips over January 2020's 27 such days give day one 423 × 1 / 27 = 15.
            const int today = count * (di + 1) / int(days.size()) - written;
            qint64 dayKm = 0;
            for (int t = 0; t < today;) {
                // A round trip needs three trips still owed today, and then comes in one case out
                // of ten.
                const bool roundTrip = today - t >= 3 && rng() % 10 == 0;
                if (roundTrip) {
                    ++s.roundTrips;
                    // Round-trip ids unique over the fleet: car × 10,000,000 plus the car's
                    // running count.
                    const qint64 id = qint64(s.car) * 10000000 + s.roundTrips;
                    const Partner &a = s.partners[rng() % s.partners.size()];
                    const Partner &b = s.partners[rng() % s.partners.size()];
                    // The middle leg is the difference of the two distances plus 2 km; the other
                    // legs are each partner's own distance.
                    const int between = std::abs(a.homeKm - b.homeKm) + 2;
                    if (!trip(s, iso, a, a.homeKm, false, "E", id, price, &dayKm)
                        || !trip(s, iso, b, between, false, "K", id, price, &dayKm)
                        || !trip(s, iso, b, b.homeKm, false, "V", id, price, &dayKm))
                        return false;
                    t += 3;
                } else {
                    const Partner &p = s.partners[rng() % s.partners.size()];
                    // Nine single trips in ten are there and back, at twice the distance.
                    const bool both = rng() % 10 != 0;
                    if (!trip(s, iso, p, both ? 2 * p.homeKm : p.homeKm, both, nullptr, 0, price, &dayKm))
                        return false;
                    ++t;
                }
            }
            written += today;
            // The odometer moves after all the day's trips, so a refuelling or service below
            // carries the day's end reading.
            s.odometer += dayKm + 3;  // a little private driving every day
            // A refuelling once at least 45 litres are used, its litres rounded to two places and
            // paid at the month's price.
            if (s.litresSinceRefuelling >= 45) {
                const double litres = std::round(s.litresSinceRefuelling * 100) / 100;
                s.litresSinceRefuelling = 0;
                const std::string bill = "TK" + std::to_string(s.car) + "-" + iso;
                if (!d.run(m_refuelling, plate, iso, s.odometer, s.fuelType, litres, double(price),
                           std::round(litres * price * 100) / 100, bill, "MOL töltőállomás", nullptr))
                    return false;
            }
            // March and September each get one service on the 15th when it is a weekday, on the
            // 16th when the 15th is a Sunday, and none when the 15th is a Saturday; days[di - 1]
            // exists, as the 15th is never the month's first listed day.
            if ((month == 3 || month == 9) && day.day() >= 15 && day.day() <= 16 && day.dayOfWeek() <= 5
                && !(day.day() == 16 && days[di - 1].day() == 15)) {
                if (!d.run(m_service, plate, iso, s.odometer, "Időszakos szerviz, olajcsere", "Gyors Szerviz Kft.",
                           "Ipari út 4.", 48500.0 + s.car, "SZ" + std::to_string(s.car) + "-" + iso))
                    return false;
            }
            // The year's closing reading, on December's last non-Sunday day, after that day's
            // trips.
            if (month == 12 && day.day() == days.last().day() && !d.run(m_reading, plate, iso, s.odometer))
                return false;
        }
        return true;
    }

    // The year's first reading (before the day's trips) and its vignette.
    bool addYearStart(CarState &s, const QDate &day, const std::string &iso)
    {
        // Called for the 1st and 2nd of January; it acts on the 1st, or on the 2nd only when the
        // 1st, a Sunday, was left out of the days.
        if (day.day() != 1 && day.addDays(-1).dayOfWeek() != Qt::Sunday)
            return true;  // the 1st was a Sunday: the 2nd opens the year
        // Five km before the year's first reading, then a vignette valid from that day to 31
        // December.
        s.odometer += 5;
        const std::string end = isoDay(QDate(day.year(), 12, 31));
        return m_db.run(m_reading, s.plate, iso, s.odometer)
            && m_db.run(m_vignette, s.plate, iso, "Éves országos", "online", "MA" + std::to_string(s.car) + "-" + iso,
                        57260.0, "bankkártya", iso, end);
    }

    bool trip(CarState &s, const std::string &iso, const Partner &p, int km, bool thereAndBack, const char *leg,
              qint64 roundTripId, int price, qint64 *dayKm)
    {
        // Litres to two places, e.g. 12 km at 6.5 gives round(78) / 100 = 0.78; the cost adds the
        // km charge: llround(0.78 × 430) + 12 × 9 = 335 + 108 = 443.
        const double litres = std::round(km * s.norm) / 100;
        const qint64 cost = std::llround(litres * price) + qint64(km) * kKmForint;
        s.litresSinceRefuelling += litres;
        *dayKm += km;
        // Every twentieth trip this builder writes gets a comment; the counter runs over all cars
        // in write order.
        const char *comment = (m_trips++ % 20 == 0) ? "ügyfél-megbeszélés" : nullptr;
        // A leg is never there and back and carries its letter and group id; a single trip has
        // both null.
        return leg ? m_db.run(m_trip, s.plate, iso, km, litres, cost, 0, p.name, p.town, p.address, p.id, leg,
                              roundTripId, comment)
                   : m_db.run(m_trip, s.plate, iso, km, litres, cost, thereAndBack ? 1 : 0, p.name, p.town,
                              p.address, p.id, nullptr, nullptr, comment);
    }

    // A reference: the PlainDb must outlive the builder, which finalizes none of the statements it
    // prepares.
    PlainDb &m_db;
    std::vector<CarState> m_cars;
    sqlite3_stmt *m_trip = nullptr, *m_refuelling = nullptr, *m_service = nullptr, *m_vignette = nullptr,
                 *m_reading = nullptr, *m_warning = nullptr;
    qint64 m_trips = 0;
};

// $ZIRP_REFERENCE_DB, or share/zirpenda/rdb.zsd one folder above the binary's.
QString referenceDatabase()
{
    const QString env = qEnvironmentVariable("ZIRP_REFERENCE_DB");
    return QDir::cleanPath(env.isEmpty() ? QCoreApplication::applicationDirPath()
                                               + QStringLiteral("/../share/zirpenda/rdb.zsd")
                                         : env);
}

// $ZIRP_BENCH_CACHE, or bench-cache one folder above the binary's.
QString cacheFolder()
{
    const QString env = qEnvironmentVariable("ZIRP_BENCH_CACHE");
    return QDir::cleanPath(env.isEmpty() ? QCoreApplication::applicationDirPath() + QStringLiteral("/../bench-cache")
                                         : env);
}

// What the cached files are made of: the generator, the schema and the reference database.
QString cacheKey()
{
    // A new generator version, any schema change, or a reference file of another size or time
    // changes the key, so the file name, so a fresh build.
    QCryptographicHash h(QCryptographicHash::Sha1);
    h.addData(QByteArray::number(kGeneratorVersion));
    h.addData(schemaStatements().join(u'\n').toUtf8());
    const QFileInfo ref(referenceDatabase());
    h.addData(QByteArray::number(ref.size()) + QByteArray::number(ref.lastModified().toSecsSinceEpoch()));
    // Only the first 12 hex characters go into the file name.
    return QString::fromLatin1(h.result().toHex().left(12));
}

// The cached file of `name` ("fleet", "onecar"), built when missing; empty on failure.
QString cachedFile(const QString &name, const std::vector<int> &cars)
{
    // The folder is created when missing; an existing file under the current key is used as it is.
    const QDir folder(cacheFolder());
    QDir().mkpath(folder.path());
    const QString path = folder.filePath(QStringLiteral("%1-%2.zsd").arg(name, cacheKey()));
    if (QFileInfo::exists(path))
        return path;
    // Older builds of the same file give way.
    for (const QString &old : folder.entryList({name + QStringLiteral("-*.zsd*")}, QDir::Files))
        QFile::remove(folder.filePath(old));
    const QString temp = path + QStringLiteral(".part");
    QFile::remove(temp);
    std::fprintf(stderr, "bench_fleet: building %s (%zu cars, %d years) ...\n", qPrintable(path), cars.size(), kYears);
    QElapsedTimer clock;
    clock.start();
    bool ok;
    {
        PlainDb d(temp);
        FleetBuilder builder(d);
        ok = d.ok() && builder.build(referenceDatabase(), cars);
        if (!ok)
            std::fprintf(stderr, "bench_fleet: %s\n", d.error().c_str());
    }
    // The rename within the cache folder makes the finished file appear under its final name in
    // one step; on failure the work file is removed and an empty path returned.
    if (!ok || std::rename(QFile::encodeName(temp).constData(), QFile::encodeName(path).constData()) != 0) {
        QFile::remove(temp);
        return {};
    }
    std::fprintf(stderr, "bench_fleet: built in %.0f s, %.0f MB\n", clock.elapsed() / 1e3, QFileInfo(path).size() / 1e6);
    return path;
}

// ---- the measurements ----------------------------------------------------------------------------

QTemporaryDir *g_work = nullptr;
// Copies of the cached files in the run's folder; compareFiles measures on these two.
QString g_fleet, g_oneCar;  // the run's working copies

// The plainest copy: 1 MiB blocks read and written, then the copy synced to the disk.
bool plainCopy(const QString &from, const QString &to)
{
    // Any short read or write gives false; the flush and fsync make the copy reach the disk, the
    // condition the header sets for the backup too.
    QFile in(from), out(to);
    if (!in.open(QIODevice::ReadOnly) || !out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    QByteArray block(1 << 20, Qt::Uninitialized);
    for (;;) {
        const qint64 n = in.read(block.data(), block.size());
        if (n < 0)
            return false;
        if (n == 0)
            break;
        if (out.write(block.constData(), n) != n)
            return false;
    }
    out.flush();
    return ::fsync(out.handle()) == 0;
}

// A file under measurement and its label in the printed row.
struct Side {
    const char *name;
    QString path;
};

// One measured piece of work on an open file: runs `work` `runs` times on each file (opened as
// the program's connection around it unless `opens` says the work opens it itself), alternating
// the files, and prints the row with the ratio of the medians.
void compareFiles(benchmark::State &state, const char *what, int runs, double target,
                  const std::function<bool(const Side &, bench::Timing *)> &work, bool opens = false,
                  bool onWall = false)
{
    const Side sides[] = {{"one car", g_oneCar}, {"fleet", g_fleet}};
    std::vector<bench::Timing> times[2];
    for (int r = 0; r < runs; ++r) {
        for (int s = 0; s < 2; ++s) {
            QString error;
            if (!opens && !openDatabase(sides[s].path, &error)) {
                state.SkipWithError(qPrintable(error));
                return;
            }
            bench::Timing t;
            const bool ok = work(sides[s], &t);
            // Checkpointed and closed after each work, so every run starts from a closed file.
            if (!opens)
                zirp::bench::require(checkpointAndClose());
            if (!ok) {
                state.SkipWithError(qPrintable(QStringLiteral("%1 failed on the %2 file").arg(QLatin1String(what),
                                                                                                QLatin1String(sides[s].name))));
                return;
            }
            times[s].push_back(t);
        }
    }
    auto med = [](const std::vector<bench::Timing> &v, bool wall) {
        std::vector<double> x;
        for (const bench::Timing &t : v)
            x.push_back(wall ? t.wall : t.cpu);
        return bench::median(x);
    };
    const double one = med(times[0], onWall), fleet = med(times[1], onWall);
    // The chosen measure first, the other one in parentheses; the ratio prints 0 when the one-car
    // median is 0.
    std::printf("| fleet: %s | fleet %.1f ms %s (%.1f ms %s) | one car %.1f ms %s | ratio %.2f (target %.1f) |\n", what,
                fleet * 1e3, onWall ? "wall" : "CPU", med(times[1], !onWall) * 1e3, onWall ? "CPU" : "wall",
                one * 1e3, onWall ? "wall" : "CPU", one > 0 ? fleet / one : 0.0, target);
    std::fflush(stdout);
}

// The work opens its own session (opens = true); the laps split its CPU time into five steps per
// file, printed under the row in the map's key order.
void BM_StartupToCounts(benchmark::State &state)
{
    // Where the time goes, step by step (CPU ms, medians), printed under the row.
    static const char *const steps[] = {"open and check", "rows out of range", "counts", "papers", "warnings"};
    std::map<std::string, std::vector<double>> split;
    for (auto _ : state) {
        compareFiles(state, "start-up to the main window's counts", 5, 1.5, [&](const Side &side, bench::Timing *t) {
            DatabaseSession session;
            const bench::Stopwatch watch;
            double mark = bench::cpuSeconds();
            int step = 0;
            // Each lap files the CPU time since the previous one under the next step's name; the
            // work calls it exactly five times, once per entry of steps.
            auto lap = [&] {
                const double now = bench::cpuSeconds();
                split[std::string(side.name) + ": " + steps[step++]].push_back((now - mark) * 1e3);
                mark = now;
            };
            const DatabaseSession::Result r = session.open(side.path);
            if (!r.opened())
                return false;
            lap();
            const QList<OutOfRangeRow> broken = outOfRangeRowsEverywhere(kOutOfRangeListLimit);
            lap();
            const TableCounts counts = countUserTables();
            const ReferenceCounts reference = countReferenceTables();
            const MenuEnabling menus = menuEnablingFor(counts);
            const QString line = statusLineText(counts, reference);
            lap();
            const QStringList expiring = carsWithExpiringDocuments();
            lap();
            // A fixed moment, 15 January 2025 at 9:00, so the result does not depend on the clock.
            const QStringList failures = expenses::checkWarnings(QDateTime(QDate(2025, 1, 15), QTime(9, 0)),
                                                                 [](const QString &) { return true; });
            lap();
            watch.addTo(t);
            QString closeProblem;
            const bool closed = session.close(&closeProblem);
            benchmark::DoNotOptimize(menus);
            // A pass needs a clean close, nothing out of range, no expiring papers, no failed
            // warnings and at least one car.
            return closed && broken.isEmpty() && !line.isEmpty() && expiring.isEmpty() && failures.isEmpty()
                && counts.autok > 0;
        }, true);
    }
    for (const auto &[name, ms] : split)
        std::printf("  %s %.2f ms\n", name.c_str(), bench::median(ms));
}
BENCHMARK(BM_StartupToCounts)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_MonthIntoGrid(benchmark::State &state)
{
    // One model for all runs on both files; each setTrips replaces the previous month.
    MonthGridModel model;
    for (auto _ : state) {
        compareFiles(state, "one car's month into the booking grid", 7, 1.5, [&](const Side &, bench::Timing *t) {
            const QDate first(kBenchYear, kBenchMonth, 1);
            const bench::Stopwatch watch;
            const QStringList periods = bookingPeriods(kBenchPlate);
            const std::optional<TripCar> car = loadTripCar(kBenchPlate);
            const std::optional<TripTotals> month = tripTotals(kBenchPlate, monthRange(kBenchYear, kBenchMonth), nullptr);
            const std::optional<TripTotals> year = tripTotals(kBenchPlate, yearRange(kBenchYear), nullptr);
            model.setTrips(loadMonthTrips(kBenchPlate, first));
            watch.addTo(t);
            // 120 months plus one more period; June 2020 holds 410 trips by addCarMonth's rule,
            // hence more than 300 rows.
            return periods.size() == kYears * 12 + 1 && car && month && year && month->km > 0 && year->km > month->km
                && model.rowCount() > 300;
        });
    }
}
BENCHMARK(BM_MonthIntoGrid)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_GenerateMonth(benchmark::State &state)
{
    GenerationRequest req;
    req.plate = kBenchPlate;
    // The norm and fuel type match what addCars gave car 37.
    req.norm = 5.5 + (kBenchCar % 7) * 0.5;
    req.fuelType = 1;
    req.period = PeriodKind::Month;
    req.date = QDate(kBenchYear, kBenchMonth, 1);
    req.dayChoice = DayChoice::WorkingDaysOnly;
    req.filter = DestinationFilter::All;
    req.limitKind = LimitKind::Money;
    req.target = 300000;
    req.seed = 2020;
    const DateRange month = monthRange(kBenchYear, kBenchMonth);
    int booked = 0;
    for (auto _ : state) {
        compareFiles(state, "generating a month for one car", 5, 1.5, [&](const Side &, bench::Timing *t) {
            // The month starts empty every time: the run books the same trips on both files.
            zirp::bench::require(exec(QStringLiteral("DELETE FROM utazas WHERE rendszam = ? AND datum >= ? AND datum <= ?"),
                 {kBenchPlate, sqlDate(month.first), sqlDate(month.last)}));
            const bench::Stopwatch watch;
            const GenerationResult r = runGeneration(req);
            watch.addTo(t);
            booked = r.tripsBooked;
            // A pass needs a finished generation that booked more than 100 trips.
            return r.status == GenerationStatus::Finished && r.tripsBooked > 100;
        });
    }
    std::printf("(each generation booked %d trips)\n", booked);
}
BENCHMARK(BM_GenerateMonth)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_TripLogYearToPdf(benchmark::State &state)
{
    const QString pdf = g_work->filePath(QStringLiteral("naplo.pdf"));
    for (auto _ : state) {
        compareFiles(state, "one car-year's trip log to PDF", 3, 1.5, [&](const Side &, bench::Timing *t) {
            const reports::ReportSelection s{kBenchPlate, reports::Content::TripLog,
                                             {reports::PeriodKind::Year, QString::number(kBenchYear)}};
            const bench::Stopwatch watch;
            QString error;
            const report::DataTable rows = reports::tripLogRows(s.plate, s.period, &error);
            const CarHeading car = carHeading(s.plate, &error);
            const reports::PeriodReadings readings = reports::periodReadings(s.plate, s.period.range(), &error);
            int pages = 0;
            {
                const reports::TripLogPrintout r(s, car, rows, reports::TripLogOptions{}, readings);
                QPdfWriter writer(pdf);
                writer.setPageLayout(r.page.layout());
                pages = r.render(&writer);
            }
            watch.addTo(t);
            // The year's trip log must have more than 2,500 rows, complete readings and more than
            // 100 pages.
            return error.isEmpty() && rows.rows.size() > kTripsPerCarYear / 2 && readings.complete() && pages > 100;
        });
    }
}
BENCHMARK(BM_TripLogYearToPdf)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_StatusCounts(benchmark::State &state)
{
    for (auto _ : state) {
        // Eleven runs per file, as one run is short.
        compareFiles(state, "the status counts", 11, 1.5, [](const Side &, bench::Timing *t) {
            const bench::Stopwatch watch;
            const TableCounts counts = countUserTables();
            const QString line = statusLineText(counts, countReferenceTables());
            watch.addTo(t);
            return counts.utazas > 0 && !line.isEmpty();
        });
    }
}
BENCHMARK(BM_StatusCounts)->Unit(benchmark::kMillisecond)->Iterations(1);

// Prints the row of a fleet-file operation against its floor, both on wall time.
void printAgainstFloor(const char *what, const char *floorName, const std::vector<bench::Timing> &runs,
                       const std::vector<bench::Timing> &floors, double target)
{
    // Medians of the runs' wall and CPU times and of the floor's wall time; the row also prints
    // the fleet file's size.
    std::vector<double> wall, cpu, floorWall;
    for (const bench::Timing &t : runs) {
        wall.push_back(t.wall);
        cpu.push_back(t.cpu);
    }
    for (const bench::Timing &t : floors)
        floorWall.push_back(t.wall);
    const double w = bench::median(wall), f = bench::median(floorWall);
    std::printf("| fleet: %s (%.0f MB) | %.2f s wall (%.2f s CPU) | %s %.2f s wall | ratio %.2f (target %.1f) |\n", what,
                QFileInfo(g_fleet).size() / 1e6, w, bench::median(cpu), floorName, f, f > 0 ? w / f : 0.0, target);
    std::fflush(stdout);
}

void BM_BackupFleet(benchmark::State &state)
{
    const QString target = g_work->filePath(QStringLiteral("mentes.zsd"));
    const QString floorTarget = g_work->filePath(QStringLiteral("masolat.zsd"));
    for (auto _ : state) {
        std::vector<bench::Timing> runs, floors;
        QString error;
        // The program's connection stays open across the three runs and is closed only after them.
        if (!openDatabase(g_fleet, &error)) {
            state.SkipWithError(qPrintable(error));
            return;
        }
        for (int r = 0; r < 3; ++r) {
            // Both targets are removed before each run, so neither copy writes over an existing
            // file.
            QFile::remove(floorTarget);
            bench::Timing f;
            {
                const bench::Stopwatch watch;
                const bool copied = plainCopy(g_fleet, floorTarget);
                watch.addTo(&f);
                // A failed run ends the loop, but the connection is still closed and what was
                // collected is still printed.
                if (!copied) {
                    state.SkipWithError("the plain copy failed");
                    break;
                }
            }
            floors.push_back(f);
            QFile::remove(floorTarget);
            QFile::remove(target);
            bench::Timing t;
            const bench::Stopwatch watch;
            // Backs up the open connection's database into the target file.
            const bool ok = backupDatabase(db(), target, &error);
            watch.addTo(&t);
            if (!ok) {
                state.SkipWithError(qPrintable(error));
                break;
            }
            runs.push_back(t);
            QFile::remove(target);
        }
        zirp::bench::require(checkpointAndClose());
        printAgainstFloor("backup", "plain copy + fsync", runs, floors, 2.0);
    }
}
BENCHMARK(BM_BackupFleet)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_CompactFleet(benchmark::State &state)
{
    std::printf("(the fleet file before its compactions: %.0f MB)\n", QFileInfo(g_fleet).size() / 1e6);
    const QString floorTarget = g_work->filePath(QStringLiteral("vacuum.zsd"));
    for (auto _ : state) {
        std::vector<bench::Timing> runs, floors;
        for (int r = 0; r < 3; ++r) {
            QFile::remove(floorTarget);
            bench::Timing f;
            {
                const bench::Stopwatch watch;
                // QProcess::execute returns the shell's exit code, or a negative value when it
                // cannot start or crashes; anything but 0 skips the benchmark.
                const int rc = QProcess::execute(QStringLiteral("sqlite3"),
                                                 {g_fleet, QStringLiteral("VACUUM INTO '%1'").arg(floorTarget)});
                watch.addTo(&f);
                if (rc != 0) {
                    state.SkipWithError("the sqlite3 shell's VACUUM INTO failed (is the sqlite3 package installed?)");
                    return;
                }
            }
            floors.push_back(f);
            QFile::remove(floorTarget);
            QString error;
            // The compaction acts on g_fleet itself, opened before and closed after each run.
            if (!openDatabase(g_fleet, &error)) {
                state.SkipWithError(qPrintable(error));
                return;
            }
            bench::Timing t;
            const bench::Stopwatch watch;
            const bool ok = compactDatabase(&error);
            watch.addTo(&t);
            zirp::bench::require(checkpointAndClose());
            if (!ok) {
                state.SkipWithError(qPrintable(error));
                return;
            }
            runs.push_back(t);
        }
        // The shell's own time is in its process: only the wall clock compares the two.
        printAgainstFloor("compaction", "sqlite3 shell VACUUM INTO", runs, floors, 1.5);
    }
}
BENCHMARK(BM_CompactFleet)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char **argv)
{
    // Offscreen by default, so the QApplication that the PDF and grid work need starts without a
    // display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (!QFileInfo::exists(referenceDatabase())) {
        std::fprintf(stderr, "bench_fleet: no reference database at %s (run scripts/setup or set ZIRP_REFERENCE_DB)\n",
                     qPrintable(referenceDatabase()));
        return 1;
    }
    std::vector<int> fleet;
    for (int c = 1; c <= kCars; ++c)
        fleet.push_back(c);
    // The one-car file is built before the fleet; either one failing ends the program with 1.
    const QString oneCarCache = cachedFile(QStringLiteral("onecar"), {kBenchCar});
    const QString fleetCache = cachedFile(QStringLiteral("fleet"), fleet);
    if (oneCarCache.isEmpty() || fleetCache.isEmpty())
        return 1;
    // The copies sit beside the cache: the same disk, and no small /tmp to fill.
    QTemporaryDir work(cacheFolder() + QStringLiteral("/run-XXXXXX"));
    // The run folder lies under the cache folder and is removed with `work` when main returns.
    g_work = &work;
    g_fleet = work.filePath(QStringLiteral("fleet.zsd"));
    g_oneCar = work.filePath(QStringLiteral("onecar.zsd"));
    if (!QFile::copy(fleetCache, g_fleet) || !QFile::copy(oneCarCache, g_oneCar)) {
        std::fprintf(stderr, "bench_fleet: the cached files could not be copied into %s\n", qPrintable(work.path()));
        return 1;
    }
    // Both copies made writable by their owner, whatever the permissions of the cached files.
    for (const QString &f : {g_fleet, g_oneCar})
        QFile::setPermissions(f, QFile::ReadOwner | QFile::WriteOwner);
    std::printf("fleet: %d cars x %d years x %d trips (%.0f MB); one car: %s alone (%.0f MB)\n", kCars, kYears,
                kTripsPerCarYear, QFileInfo(g_fleet).size() / 1e6, qPrintable(kBenchPlate),
                QFileInfo(g_oneCar).size() / 1e6);
    zirp::bench::runAll(argc, argv);
    // Closes any connection left open after the benchmarks, and g_work is cleared before `work`
    // removes the folder.
    closeDatabase();
    g_work = nullptr;
    return 0;
}
