#pragma once
// Shared set-up of the manual booking window tests: one car of a fuel with known prices,
// a few destinations, and the steps that bring the window to its entry panel.
#include "base/appstate.h"
#include "base/ui/prompt.h"
#include "booking/ui/monthgrid.h"
#include "base/ui/radiogroup.h"
#include "booking/ui/manualbookingwindow.h"
#include "common/testdb.h"
#include "data/database.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>

namespace zirp::test {

inline const QString kPlate = QStringLiteral("ABC123");
constexpr int kFuel = 7;  // a fuel of its own, so its prices are exactly the ones below

class ManualWindowTest : public DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        // Norm 7.5, flat rate 9: the worked example of the trip rules, priced 250 in March
        // 2005 and 300 in April 2005; nothing after.
        addFuelPrice(kFuel, QStringLiteral("Teszt benzin"), QStringLiteral("2005-03-01"), QStringLiteral("2005-03-31"), 250);
        addFuelPrice(kFuel, QStringLiteral("Teszt benzin"), QStringLiteral("2005-04-01"), QStringLiteral("2005-04-30"), 300);
        addCar(kPlate, kFuel, 7.5, 1, QStringLiteral("Teszt Elek"), QStringLiteral("Fő utca 1."));
        alfa = addPartner(kPlate, QStringLiteral("Alfa Kft"), 2, 37);     // Győr
        beta = addPartner(kPlate, QStringLiteral("Beta Bt"), 3, 170);     // Szeged
        gamma = addPartner(kPlate, QStringLiteral("Gamma Zrt"), 4, 230);  // Debrecen
        delta = addPartner(kPlate, QStringLiteral("Delta Kft"), 5, 85);   // Kecskemét
        appState().settings.kmforint = 9;
    }

    // Page 1: the car and the period, then "Tovább".
    void openPeriod(ManualBookingWindow &w, const QString &period, const QString &plate = kPlate)
    {
        w.show();
        const auto cars = w.carList->findItems(plate, Qt::MatchExactly);
        ASSERT_EQ(cars.size(), 1);
        w.carList->setCurrentItem(cars.first());
        const auto periods = w.periodList->findItems(period, Qt::MatchExactly);
        ASSERT_EQ(periods.size(), 1) << period.toStdString();
        w.periodList->setCurrentItem(periods.first());
        w.nextButton->click();
        ASSERT_EQ(w.pages->currentIndex(), 1);
    }

    // "Új" in a period: the entry panel opens on the single-trip page.
    void openEntry(ManualBookingWindow &w, const QString &period = QStringLiteral("Új időszak"))
    {
        openPeriod(w, period);
        w.newButton->click();
        ASSERT_TRUE(w.entryPanel->isVisible());
    }

    static int comboIndexOf(ManualBookingWindow &w, int partnerId)
    {
        return w.tripDestinationCombo->findData(partnerId);
    }

    static void chooseDestination(ManualBookingWindow &w, int partnerId)
    {
        const int i = comboIndexOf(w, partnerId);
        ASSERT_GE(i, 0);
        w.tripDestinationCombo->setCurrentIndex(i);
    }

    // Round-trip page: pick the available destination by id and press "->".
    static void addStop(ManualBookingWindow &w, int partnerId)
    {
        const int row = int(w.availableIds().indexOf(QString::number(partnerId)));
        ASSERT_GE(row, 0) << "destination " << partnerId << " is not reachable";
        w.availableList->setCurrentRow(row);
        w.addStopButton->click();
    }

    static qint64 tripCount() { return scalarInt(QStringLiteral("SELECT COUNT(*) FROM utazas")); }

    int alfa = 0, beta = 0, gamma = 0, delta = 0;
};

} // namespace zirp::test
