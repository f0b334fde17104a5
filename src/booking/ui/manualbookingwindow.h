#pragma once
#include "base/ui/commanddialog.h"
#include "base/ui/steps.h"
#include "booking/bookingview.h"
#include "booking/triprules.h"

#include <QDialog>
#include <QStringList>
#include <functional>
#include <optional>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QListView;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QStackedWidget;
class QToolButton;

namespace zirp {

class MonthGridView;
class RadioGroup;
class RoundTripStops;

// "Útnyilvántartás könyvelése": books single trips and round trips by hand for one car and
// shows the chosen month's trips with the monthly and yearly totals. Page 1 picks the car and
// the period, page 2 shows the month and, below it, the entry panel. The rules of pricing and
// writing are the trip rules'; this window gathers the inputs and shows what comes back.
class ManualBookingWindow : public CommandDialog {
    Q_OBJECT
public:
    explicit ManualBookingWindow(QWidget *parent = nullptr);

signals:
    // The GPS track import was asked for the car shown; whoever opens that window answers, and
    // the month is shown again afterwards.
    void tracksImportRequested(const QString &plate);

public:

    // What the day charts are drawn from: the car and the month the grid shows ("yyyy.MM").
    QString selectedCar() const { return m_car; }
    QString selectedPeriod() const;

    // The entry state the rules work from.
    qint64 tripKm() const { return m_tripKm; }
    qint64 tripCost() const { return m_tripCost; }
    QStringList availableIds() const;
    QStringList stopIds() const;
    QStringList stopDates() const;

    // ---- Page 1
    QStackedWidget *pages;
    QGroupBox *carStepBox;
    QGroupBox *periodStepBox;
    QListWidget *carList;
    QListWidget *periodList;
    QLabel *ownerLabel;
    QPushButton *selectionExitButton;
    QPushButton *nextButton;
    QToolButton *helpButton;

    // ---- Page 2, month view
    QWidget *monthPanel;
    MonthGridView *monthGrid;
    QLabel *monthTotalsLabel;
    QLabel *yearTotalsLabel;
    QLabel *tripCommentLabel;
    QPushButton *newButton;   // "new" as its object name
    QPushButton *deleteButton;
    QPushButton *monthExitButton;  // "exit" as its object name
    QPushButton *dailyKmButton;
    QPushButton *dailyCostButton;
    QPushButton *tracksButton;  // "Utak beolvasása GPS-ből..."

    // ---- Page 2, entry panel
    QWidget *entryPanel;
    QPushButton *saveButton;
    QPushButton *cancelButton;
    QStackedWidget *entryPages;
    QPushButton *singleTripTab;   // the page selector's buttons
    QPushButton *roundTripTab;
    // single trip
    QDateEdit *tripDateEdit;
    QComboBox *tripDestinationCombo;
    QLabel *tripKmLabel;
    QLabel *costCaptionLabel;
    QLabel *tripCostLabel;
    QCheckBox *returnTripCheck;
    QPlainTextEdit *tripCommentEdit;
    RadioGroup *repeatChoice;
    // round trip
    QDateEdit *roundTripDateEdit;
    QListWidget *availableList;
    QListView *stopList;  // shows the round trip's stops
    QPushButton *addStopButton;
    QPushButton *removeStopButton;
    QPushButton *restDayButton;
    QPlainTextEdit *roundTripCommentEdit;
    RadioGroup *roundTripRepeatChoice;

    static constexpr int kCommentLength = 255;

public slots:
    void onShown();
    void onCarSelected();
    void onNextClicked();
    void onExitClicked();
    void onNewClicked();
    void onCancelClicked();
    void onSaveClicked();
    void onDeleteClicked();
    void onGridCellClicked();
    void onGridMouseLeft();
    void onTripDateChanged();
    void onTripDestinationEdited();
    void onReturnTripClicked();
    void onAddStopClicked();
    void onRemoveStopClicked();
    void onStopSelectionChanged();
    void onRestDayClicked();
    void onDailyKmClicked();
    void onDailyCostClicked();
    void onHelpClicked();

    // Sets the totals lines and loads the grid for the month of `day`.
    void showMonthTotals(const QString &plate, const QDate &day);

protected:
    void showEvent(QShowEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Building: the pages and panels lay out their controls; the signals and the keys the
    // window watches are wired afterwards, in one place.
    QWidget *buildSelectionPage();
    QWidget *buildMonthPage();
    QWidget *buildEntryPanel();
    QWidget *buildSingleTripPage();
    QWidget *buildRoundTripPage();
    void connectControls();
    void watchKeys();

    void setMonthViewEnabled(bool on);
    void endEntry();
    void showEntryPage(int index);
    void fillAvailable(const QList<BookingDestination> &destinations);
    void refillAvailableAfterStops();
    bool lastStopSelected() const;
    void updateRestDayState();
    void clearPreview();
    void limitLength(QPlainTextEdit *memo);
    bool comboTextIsItem() const;
    int comboMatchIndex() const;
    bool saveSingleTrip();
    bool saveRoundTrip();
    bool writeEntry(const TripRows &rows);
    void showWritten(const QList<TripRow> &rows);
    void openChart(int kind);

    CarListStep *m_carStep = nullptr;
    StepSequence m_steps;  // 1: the car, 2: the period
    QString m_car;
    QString m_period;
    QDate m_shownMonth;          // first day of the month the grid shows; invalid before any
    std::optional<TripCar> m_tripCar;  // the chosen car; its norm and fuel are read from here only
    double carNorm() const { return m_tripCar ? m_tripCar->pricingNorm() : 0; }
    int carFuelType() const { return m_tripCar ? m_tripCar->pricingFuelType() : 0; }
    // The car's fuel price on `day`; a price that cannot be read is shown here, sets `failed`
    // and reads as no price, so the caller stops as it does without one.
    // The car's price on a day, kNoFuelPrice when there is none; nothing when it could not be
    // read (the reason is shown here).
    std::optional<int> fuelPriceOn(const QDate &day);
    static bool isPrice(const std::optional<int> &price) { return price && *price != kNoFuelPrice; }
    std::optional<int> m_dayPrice = kNoFuelPrice;
    std::optional<TripStop> m_partner;  // the single trip's chosen destination
    qint64 m_tripKm = 0;
    qint64 m_tripCost = 0;
    RoundTripStops *m_stops = nullptr;  // the round trip's stops in order; rest days included
    bool m_entryOpen = false;
    bool m_shownOnce = false;
};

} // namespace zirp
