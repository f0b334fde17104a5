#pragma once
#include "base/ui/commanddialog.h"

class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace zirp {

// "Km-óra állások" of one car: every reading of its refuellings, services and own list, by date;
// own readings are added here (checked against all of them) and may be deleted.
class OdometerReadingsWindow : public CommandDialog {
    Q_OBJECT
public:
    explicit OdometerReadingsWindow(const QString &plate, QWidget *parent = nullptr);

    QLabel *headingLabel;
    QTableWidget *readingsGrid;
    QDateEdit *datePicker;
    QLineEdit *kmEdit;
    QPushButton *saveButton, *eraseButton, *leaveButton;

    void refresh();

public slots:
    void onSaveClicked();
    void onEraseClicked();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QString m_plate;
    QList<qint64> m_ownIds;  // per grid row: the own reading's id, 0 for the other registers' rows
};

} // namespace zirp
