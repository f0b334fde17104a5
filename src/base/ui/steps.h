#pragma once
#include <QGroupBox>
#include <QList>
#include <QObject>
#include <QPair>
#include <QString>
#include <functional>

class QLabel;
class QListWidget;

namespace zirp {

// A numbered step of a step window: a group box titled with its number.
class StepBox : public QGroupBox {
    Q_OBJECT
public:
    explicit StepBox(int number, QWidget *parent = nullptr);
    int number() const { return m_number; }

private:
    int m_number;
};

// The car list: the plates sorted, and a click on one shows its "owner (type)". Its three
// controls belong to `parent`, which lays them out (a step box, a page of a register).
class CarList : public QObject {
    Q_OBJECT
public:
    // A plate with its "owner (type)" text.
    using Car = QPair<QString, QString>;

    CarList(const QString &heading, QWidget *parent);

    QLabel *heading;
    QListWidget *list;
    QLabel *owner;

    // Fills the list and forgets the last choice.
    void fill(const QList<Car> &cars);
    // The chosen plate; empty when none is chosen (a current row alone is no choice).
    QString plate() const;

signals:
    // A plate was chosen and its owner is shown.
    void carChosen(const QString &plate);

private:
    void showChoice();
};

// Where a car list takes its cars from when it is filled afresh.
using CarSource = std::function<QList<CarList::Car>()>;

// The car step: a numbered step box with the car list in it.
class CarListStep : public StepBox {
    Q_OBJECT
public:
    using Car = CarList::Car;

    CarListStep(int number, const QString &heading, QWidget *parent = nullptr);

    QLabel *heading;
    QListWidget *list;
    QLabel *owner;

    void fill(const QList<Car> &cars) { m_cars->fill(cars); }
    QString plate() const { return m_cars->plate(); }

signals:
    void carChosen(const QString &plate);

private:
    CarList *m_cars;
};

// The steps of a window, taken in order: a change in a step resets every later step (each with
// its own reset), and with `setInOrder` a step is enabled only once the one before it is done.
class StepSequence {
public:
    // Adds the next step; `reset` puts it back to nothing chosen.
    int add(QWidget *step, std::function<void()> reset = {});
    void setInOrder(bool on);

    // Step `index` changed: the later steps are reset; in order, the next one becomes usable
    // and the ones after it wait.
    void changed(int index);
    // Every step back to nothing chosen; in order, only the first one usable.
    void resetAll();
    int count() const { return int(m_steps.size()); }

private:
    struct Step {
        QWidget *widget;
        std::function<void()> reset;
    };
    QList<Step> m_steps;
    bool m_inOrder = false;
};

} // namespace zirp
