#pragma once
#include <QList>
#include "base/longjob.h"
#include "base/ui/commanddialog.h"
#include "base/ui/steps.h"
#include "generation/generation.h"

class QDateEdit;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QToolButton;

namespace zirp {

class RadioGroup;

// Books trips backwards for a car and a period until a money, km or litre target.
class GenerationWindow : public CommandDialog {
    Q_OBJECT
public:
    explicit GenerationWindow(QWidget *parent = nullptr);

    // Step 1: the car
    QListWidget *carList;
    QLabel *ownerLabel;
    // Step 2: the period
    RadioGroup *periodKindChoice;
    QDateEdit *periodDateEdit;
    // Steps 3 to 5: the days, the destinations, the target
    RadioGroup *dayChoice;
    RadioGroup *destinationFilterChoice;
    RadioGroup *limitKindChoice;
    QLineEdit *limitEdit;

    QLabel *progressLabel;
    QPushButton *exitButton;
    QPushButton *generateButton;
    QPushButton *stopButton;  // stops a running generation
    QPushButton *undoButton;  // takes back the trips of the window's run
    QToolButton *helpButton;

    // A fixed seed makes a run repeatable (tests); by default every run is seeded afresh.
    void setSeed(quint32 seed) { m_seed = seed; m_hasSeed = true; }

public slots:
    void onShown();
    void onPeriodKindClicked(int index);
    void onCarChosen();
    void onGenerateClicked();
    // Stops a running generation at its next trip; the trips booked so far stay.
    void stopGeneration();
    // Deletes exactly the trips the run of this window stored, in one transaction.
    void onUndoClicked();

protected:
    void showEvent(QShowEvent *e) override;
    bool mayClose() const override { return !m_running; }
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    CarListStep *m_carStep = nullptr;
    StepSequence m_steps;
    bool m_running = false;
    LongJob *m_job = nullptr;  // the running generation
    QList<qint64> m_runTrips;  // ids of the trips the last run stored; kept only in memory
    GenerationRequest m_lastRequest;  // what the last run was asked, for its totals after a take-back
    bool m_hasSeed = false;
    quint32 m_seed = 0;
};

} // namespace zirp
