// Loading a month of 1,000 trips into the manual booking window's grid: the month's query,
// the rows with their towns, the model reset and painting the visible part of the grid.
#include "booking/bookingview.h"
#include "booking/ui/monthgrid.h"
#include "data/database.h"
#include "data/schema.h"

#include <QApplication>
#include <QTemporaryDir>
#include "benchmain.h"
#include <cstdio>

using namespace zirp;

namespace {

const QString kPlate = QStringLiteral("ABC123");
constexpr int kTrips = 1000;

bool fillDatabase()
{
    return inTransaction([](QString *err) {
        if (!bench::addPlainTowns(20, err))
            return false;
        // The month asked for among its neighbours, and another car's trips in the same month.
        const QString sql = QStringLiteral(
            "INSERT INTO utazas (rendszam, datum, km, liter, forint, odavissza, partnernev, partnervaros, "
            "partnercim, partnerid, korut, korutid, comment) VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?)");
        for (const auto &[plate, month] : {std::pair{kPlate, 2}, std::pair{kPlate, 3}, std::pair{kPlate, 4},
                                           std::pair{QStringLiteral("OTHER1"), 3}}) {
            for (int i = 0; i < kTrips; ++i) {
                const int leg = i % 4;  // a single trip, then a round trip of three legs
                const QDate day(2024, month, 1 + i % 31 % QDate(2024, month, 1).daysInMonth());
                if (!exec(sql,
                          {plate, sqlDate(day), 10 + i % 300, 0.75 * (1 + i % 50), 100 + i, i % 2,
                           QStringLiteral("Partner %1 Kft").arg(i % 97), 1 + i % 20, QStringLiteral("Fő utca %1.").arg(i % 40),
                           1 + i % 97, leg == 0 ? QVariant() : QVariant(QString("EKV").at(leg - 1)),
                           leg == 0 ? QVariant() : QVariant(month * 10000 + i / 4), QStringLiteral("megjegyzés")},
                          err))
                    return false;
            }
        }
        return true;
    });
}

void BM_LoadMonthIntoGrid(benchmark::State &state)
{
    MonthGridView view;
    view.monthModel()->setShortMoney(QStringLiteral("Ft"));
    view.monthModel()->setCostCaption(QStringLiteral("Forint"));
    view.resize(960, 300);
    view.show();
    const QDate day(2024, 3, 1);
    qint64 rows = 0;
    for (auto _ : state) {
        view.monthModel()->setTrips(loadMonthTrips(kPlate, day));
        rows = view.monthModel()->rowCount();
        QPixmap picture = view.grab();
        benchmark::DoNotOptimize(picture);
    }
    state.counters["rows"] = double(rows);
    if (rows != kTrips)
        state.SkipWithError("the month did not hold 1,000 trips");
}
BENCHMARK(BM_LoadMonthIntoGrid)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir dir;
    if (!zirp::bench::openScratchDatabase(dir.path()) || !fillDatabase())
        return 1;
    std::printf("A month of %d trips of one car among %d rows, loaded and painted per iteration\n", kTrips,
                4 * kTrips);
    zirp::bench::runAll(argc, argv);
    closeDatabase();
    return 0;
}
