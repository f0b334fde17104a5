#pragma once
#include "base/ui/commanddialog.h"

#include <QByteArray>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QToolButton;

namespace zirp {

// Shows what a package holds and replaces the package car's data with it on request.
class ImportWindow : public CommandDialog {
    Q_OBJECT
public:
    explicit ImportWindow(const QString &fileName, QWidget *parent = nullptr);

    QLabel *warningLabel;
    QLabel *detailsHeading;
    QPlainTextEdit *detailsView;
    QPushButton *importButton;
    QPushButton *closeButton;
    QToolButton *helpButton;

    void onShown();
    void onImportClicked();

protected:
    void showEvent(QShowEvent *e) override;
    bool mayClose() const override { return !m_running; }

private:
    void setLastLine(const QString &text);
    QString m_fileName;
    bool m_readable = false;
    bool m_shown = false;
    bool m_running = false;
};

} // namespace zirp
