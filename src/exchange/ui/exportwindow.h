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

    QListWidget *ListBox1;
    QLabel *Label3;
    RadioGroup *RadioGroup1;  // kind of data
    RadioGroup *RadioGroup2;  // format
    QPushButton *Button2;     // "Exportálás"
    QPushButton *Button1;     // "Kilépés"
    QToolButton *Image1;

    void FormShow();
    void ListBox1Click();
    void RadioGroup1Click();
    void RadioGroup2Click();
    void Button2Click();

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
