// `cars add` and `rates` on the command line.
#include "clirun.h"
#include "common/testdb.h"
#include "data/car.h"
#include "data/database.h"

using namespace zirp;
using namespace zirp::test;

namespace {
// Builds on CliTest, whose cli() runs the command line against the test database and returns the
// exit code with standard output and standard error; loadCar, exec, scalarInt and plate() come
// from the same base.
class CarsRatesCli : public CliTest {
protected:
    // Every `cars add` shares the same type, owner, town and address, and the caller's drive
    // options go at the end. The town is written in lower case, so each accepted case also checks
    // that the bare name finds the town whatever its case.
    QStringList add(const QString &plate, const QStringList &more) const
    {
        return QStringList{QStringLiteral("cars"), QStringLiteral("add"), QStringLiteral("--plate"), plate,
                           QStringLiteral("--type"), QStringLiteral("Teszt"), QStringLiteral("--owner"),
                           QStringLiteral("Kiss Anna"), QStringLiteral("--town"), QStringLiteral("gödöllő"),
                           QStringLiteral("--address"), QStringLiteral("Fő tér 2.")}
            + more;
    }
};
} // namespace

TEST_F(CarsRatesCli, CarsAddTakesTheWindowsRulesAndProposesTheNorm)
{
    // A refused case leaves drive and norm at their defaults. They are never compared, because no
    // car may be stored for it.
    const struct {
        QString plate;
        QStringList more;
        int code;
        // Only this text is searched for, so a case matches a fragment of the message rather than
        // the whole line.
        QString said;        // in the output (0) or the error (others)
        Drive drive;
        // The norm is in litres per 100 km. A decimal comma on input ("5,9") must arrive as 5.9,
        // and a given --norm replaces the proposed one. An electric car with no --ccm or --fuel is
        // stored at 3.0.
        double norm;
    } cases[] = {
        {"DIE001", {"--drive", "hagyomanyos", "--ccm", "1598", "--fuel", "Gázolaj"}, 0,
         "Javasolt norma: 6,7 l/100 km (1501–2000 cm³, gázolaj)", Drive::Combustion, 6.7},
        {"HIB001", {"--drive", "hibrid", "--ccm", "1598", "--fuel", "95-ös ólommentes"}, 0,
         "Javasolt norma: 6,65 l/100 km", Drive::PluginHybrid, 6.65},
        {"TYP001", {"--drive", "hagyomanyos", "--ccm", "1598", "--fuel", "gázolaj", "--norm", "5,9"}, 0,
         "A(z) TYP001 gépjármű rögzítve (Hagyományos).", Drive::Combustion, 5.9},
        {"ELE001", {"--drive", "elektromos"}, 0, "rögzítve (Tisztán elektromos)", Drive::Electric, 3.0},
        {"ELE002", {"--drive", "elektromos", "--ccm", "0"}, 0, "rögzítve", Drive::Electric, 3.0},
        {"ELE003", {"--drive", "elektromos", "--norm", "5"}, 2, "Hagyja el a --fuel és a --norm kapcsolót", {}, 0},
        {"LPG001", {"--drive", "hagyomanyos", "--ccm", "1598", "--fuel", "LPG autógáz"}, 2, "nem ad normát", {}, 0},
        {"ZER001", {"--drive", "hagyomanyos", "--ccm", "0", "--fuel", "Gázolaj"}, 2, "1 és 99 999", {}, 0},
        {"DRV001", {"--drive", "dizel"}, 2, "hagyomanyos, hibrid vagy elektromos", {}, 0},
        {"TOOLONG123", {"--drive", "elektromos"}, 2, "A rendszám", {}, 0},
    };
    for (const auto &c : cases) {
        const CliOutcome o = cli(add(c.plate, c.more));
        EXPECT_EQ(o.code, c.code) << c.plate.toStdString() << ": " << o.err.toStdString();
        // An accepted add is judged by its standard output, a refused one by its standard error.
        EXPECT_TRUE((c.code == 0 ? o.out : o.err).contains(c.said))
            << c.plate.toStdString() << ": " << o.out.toStdString() << o.err.toStdString();
        const std::optional<Car> car = loadCar(c.plate);
        // ASSERT stops the loop at the first mismatch. A refused add that still wrote a row
        // therefore ends the test, rather than its car being compared with the default drive and
        // norm.
        ASSERT_EQ(car.has_value(), c.code == 0) << c.plate.toStdString();
        if (car) {
            EXPECT_EQ(car->drive, c.drive) << c.plate.toStdString();
            EXPECT_DOUBLE_EQ(car->norm, c.norm) << c.plate.toStdString();
            // Lower-case "gödöllő" must resolve to the same town id the listing shows as Gödöllő.
            EXPECT_EQ(car->homeTown, 7) << "Gödöllő by its bare name";
        }
    }
    // The list stays as it was.
    const CliOutcome list = cli({QStringLiteral("cars"), QStringLiteral("list")});
    EXPECT_EQ(list.code, 0);
    // The listing is tab-separated as plate, owner, type and home town, with the town in its
    // stored capitalised spelling.
    EXPECT_TRUE(list.out.contains(QStringLiteral("ELE001\tKiss Anna\tTeszt\tGödöllő\n"))) << list.out.toStdString();
}

TEST_F(CarsRatesCli, RatesAreListedSetAndDeletedAndBookedTripsKeepTheirCost)
{
    // The trip is booked at 500 forint before any rate changes. The check after the new rate shows
    // that stored trip costs are not recomputed.
    ASSERT_TRUE(exec(QStringLiteral("INSERT INTO utazas (rendszam, datum, km, forint) VALUES (?, '2024-03-05', 10, 500)"),
                     {plate()}));
    CliOutcome o = cli({QStringLiteral("rates"), QStringLiteral("list")});
    EXPECT_EQ(o.code, 0) << o.err.toStdString();
    // The database starts with one rate, 9 Ft/km from 1900.01.01, and dates are printed in dotted
    // form.
    EXPECT_EQ(o.out, QStringLiteral("1900.01.01-tól\t9 Ft/km\n"));
    // --from accepts the ISO dash form and is echoed back in dotted form.
    o = cli({QStringLiteral("rates"), QStringLiteral("set"), QStringLiteral("--from"), QStringLiteral("2024-03-01"),
             QStringLiteral("--rate"), QStringLiteral("15")});
    EXPECT_EQ(o.code, 0) << o.err.toStdString();
    EXPECT_TRUE(o.out.contains(QStringLiteral("2024.03.01-tól 15 Ft/km"))) << o.out.toStdString();
    // A bare `rates` lists, one line for each rate in date order.
    o = cli({QStringLiteral("rates")});
    EXPECT_EQ(o.out, QStringLiteral("1900.01.01-tól\t9 Ft/km\n2024.03.01-tól\t15 Ft/km\n"));
    // The new rate from 2024-03-01 covers the trip's date: 10 km at 15 Ft/km would give 150, yet
    // the stored 500 stays.
    EXPECT_EQ(scalarInt(QStringLiteral("SELECT forint FROM utazas")), 500);

    // Input that cannot be read at all (month 13, a word as the rate, an unknown subcommand) exits
    // 2. Values that parse but are refused (a rate above 9999, deleting a date that has no rate)
    // exit 1.
    const struct {
        QStringList args;
        int code;
        QString said;
    } refused[] = {
        {{"rates", "set", "--from", "2024.13.01", "--rate", "15"}, 2, "Adja meg a napot"},
        {{"rates", "set", "--from", "2024.04.01", "--rate", "sok"}, 2, "egész forintban"},
        {{"rates", "set", "--from", "2024.04.01", "--rate", "10000"}, 1, "0 és 9999"},
        {{"rates", "delete", "--from", "2024.04.01"}, 1, "Nincs 2024.04.01-tól"},
        {{"rates", "change"}, 2, "list, set vagy delete"},
    };
    for (const auto &c : refused) {
        const CliOutcome r = cli(c.args);
        EXPECT_EQ(r.code, c.code) << c.args.join(u' ').toStdString();
        EXPECT_TRUE(r.err.contains(c.said)) << r.err.toStdString();
    }
    // Even the earliest rate can be deleted, which leaves only the 2024.03.01 rate in the list.
    o = cli({QStringLiteral("rates"), QStringLiteral("delete"), QStringLiteral("--from"), QStringLiteral("1900.01.01")});
    EXPECT_EQ(o.code, 0) << o.err.toStdString();
    EXPECT_EQ(cli({QStringLiteral("rates")}).out, QStringLiteral("2024.03.01-tól\t15 Ft/km\n"));
}
