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
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QStackedWidget;
class QToolButton;

namespace zirp {

class MonthGridView;
class RadioGroup;

// "Útnyilvántartás könyvelése": books single trips and round trips by hand for one car and
// shows the chosen month's trips with the monthly and yearly totals. Page 1 picks the car and
// the period, page 2 shows the month and, below it, the entry panel. The rules of pricing and
// writing are the trip rules'; this window gathers the inputs and shows what comes back.
class ManualBookingWindow : public CommandDialog {
    Q_OBJECT
public:
    explicit ManualBookingWindow(QWidget *parent = nullptr);

    // What the day charts are drawn from: the car and the month the grid shows ("yyyy.MM").
    QString selectedCar() const { return m_car; }
    QString selectedPeriod() const;

    // The entry state the rules work from.
    int dayPrice() const { return m_dayPrice; }
    qint64 tripKm() const { return m_tripKm; }
    qint64 tripCost() const { return m_tripCost; }
    QStringList availableIds() const;
    QStringList stopIds() const;
    QStringList stopDates() const;

    // ---- Page 1
    QStackedWidget *pages;
    QGroupBox *GroupBox1;
    QGroupBox *GroupBox2;
    QListWidget *ListBox1;
    QListWidget *ListBox2;
    QLabel *Label6;
    QPushButton *Button1;
    QPushButton *Button2;
    QToolButton *Image1;

    // ---- Page 2, month view
    QWidget *Panel1;
    MonthGridView *cxGrid1DBTableView1;
    QLabel *Label3;
    QLabel *Label18;
    QLabel *Label17;
    QPushButton *newButton;   // "new" as its object name
    QPushButton *erase;
    QPushButton *exitButton;  // "exit" as its object name
    QPushButton *BitBtn1;
    QPushButton *BitBtn2;

    // ---- Page 2, entry panel
    QWidget *Panel2;
    QPushButton *save;
    QPushButton *cancel;
    QStackedWidget *PageControl2;
    QPushButton *TabSheet1;   // the page selector's buttons
    QPushButton *TabSheet2;
    // single trip
    QDateEdit *tripDateEdit;
    QComboBox *tripDestinationCombo;
    QLabel *Label12;
    QLabel *Label9;
    QLabel *Label13;
    QCheckBox *returnTripCheck;
    QPlainTextEdit *tripCommentEdit;
    RadioGroup *repeatChoice;
    // round trip
    QDateEdit *DateTimePicker2;
    QListWidget *ListBox3;
    QListWidget *ListBox4;
    QPushButton *Button3;
    QPushButton *Button4;
    QPushButton *Button5;
    QPlainTextEdit *roundTripCommentEdit;
    RadioGroup *RadioGroup2;

    static constexpr int kCommentLength = 255;

public slots:
    void FormShow();
    void ListBox1Click();
    void Button2Click();
    void Button1Click();
    void exitClick();
    void newClick();
    void cancelClick();
    void saveClick();
    void eraseClick();
    void cxGrid1DBTableView1CellClick();
    void cxGrid1MouseLeave();
    void onTripDateChanged();
    void onTripDestinationEdited();
    void onReturnTripClicked();
    void Button3Click();
    void Button4Click();
    void ListBox4Click();
    void Button5Click();
    void BitBtn1Click();
    void BitBtn2Click();
    void Image1Click();

    // Sets the totals lines and loads the grid for the month of `day`.
    void showMonthTotals(const QString &plate, const QDate &day);

protected:
    void showEvent(QShowEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *buildSelectionPage();
    QWidget *buildMonthPage();
    QWidget *buildEntryPanel();
    QWidget *buildSingleTripPage();
    QWidget *buildRoundTripPage();

    void setMonthViewEnabled(bool on);
    void endEntry();
    void showEntryPage(int index);
    void fillAvailable(const QList<BookingDestination> &destinations);
    void refillAvailableAfterStops();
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
    double carNorm() const { return m_tripCar ? m_tripCar->norm : 0; }
    int carFuelType() const { return m_tripCar ? m_tripCar->fuelType : 0; }
    // The car's fuel price on `day`; a price that cannot be read is shown here, sets `failed`
    // and reads as no price, so the caller stops as it does without one.
    int fuelPriceOn(const QDate &day, bool *failed = nullptr);
    int m_dayPrice = -1;
    std::optional<TripStop> m_partner;  // the single trip's chosen destination
    qint64 m_tripKm = 0;
    qint64 m_tripCost = 0;
    QList<int> m_availableIds;
    QList<TripStop> m_stops;     // the round trip's stops in order; rest days included
    bool m_entryOpen = false;
    bool m_shownOnce = false;
};

} // namespace zirp
