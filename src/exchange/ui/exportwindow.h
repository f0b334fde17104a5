#pragma once
#include "base/ui/commanddialog.h"
#include "exchange/exportdata.h"

class QLabel;
class QListWidget;
class QPushButton;
class QToolButton;

namespace zirp {

class CarList;

class RadioGroup;

// Writes one car's data of one kind to a file: three steps, car, kind and format.
class ExportWindow : public CommandDialog {
    Q_OBJECT
public:
    explicit ExportWindow(QWidget *parent = nullptr);

    QListWidget *carList;
    QLabel *ownerLabel;
    RadioGroup *kindChoice;
    RadioGroup *formatChoice;
    QPushButton *exportButton;
    QPushButton *closeButton;
    QToolButton *helpButton;

    void onShown();
    void onCarChosen();
    void onKindChosen();
    void onFormatChosen();
    void onExportClicked();

protected:
    void showEvent(QShowEvent *e) override;

private:
    QString chosenPlate() const;
    // Runs a table writer under the shared progress window; false with a shown message.
    void exportTable(exchange::ExportKind kind, const QString &format, const QString &path);
    // The message after a file was written; the window stays open for the next export.
    void exportDone(const QString &path);
    QList<exchange::ExportKind> m_kinds;
    bool m_shown = false;
    CarList *m_cars;
};

} // namespace zirp
