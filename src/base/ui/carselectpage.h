#pragma once
#include "base/ui/steps.h"

#include <QWidget>

class QLabel;
class QListWidget;
class QPushButton;
class QToolButton;

namespace zirp {

// The first page of the per-car registers: the car list (plates sorted; a click shows the
// owner and the car type); "Tovább" hands the chosen plate on, "Kilépés" leaves.
class CarSelectPage : public QWidget {
    Q_OBJECT
public:
    using Car = CarList::Car;

    explicit CarSelectPage(const QString &heading, QWidget *parent = nullptr);

    QLabel *headingLabel;
    QListWidget *plateList;  // sorted
    QLabel *ownerLabel;      // "owner (type)" of the clicked plate
    QPushButton *nextButton;
    QPushButton *exitButton;
    QToolButton *helpButton;

    // The message of "Tovább" without a plate.
    void setNoPlateMessage(const QString &message) { m_noPlateMessage = message; }
    // The expense registers keep "Tovább" disabled until a plate has been clicked.
    void setNextNeedsPlate(bool on);
    // Where fill() takes the cars from (the register's rule).
    void setCarSource(CarSource source) { m_source = std::move(source); }
    // Fills the list (from the car source unless cars are given) and forgets the last choice.
    void fill(const QList<Car> &cars);
    void fill();
    QString plate() const;

signals:
    void carChosen(const QString &plate);
    void exitRequested();
    void helpRequested();

public slots:
    void onPlateChosen();
    void onNextClicked();

private:
    CarList *m_cars;
    CarSource m_source;
    QString m_noPlateMessage = QStringLiteral("Kérem először válasszon ki egy rendszámot!");
    bool m_nextNeedsPlate = false;
};

} // namespace zirp
