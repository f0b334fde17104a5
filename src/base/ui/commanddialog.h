#pragma once
#include <QDialog>

namespace zirp {

// The shape every command window shares: modal, Alt+F4 and Escape swallowed, and left only
// through its own buttons (or the title bar's close box where the window has one).
class CommandDialog : public QDialog {
    Q_OBJECT
public:
    explicit CommandDialog(QWidget *parent = nullptr, bool closeBox = false);
    // Whether the title bar shows a close box that closes the window.
    void setCloseBox(bool on);

protected:
    // Leaves the window the way its "Kilépés" (or "Bezárás") button does.
    void leave(int result = QDialog::Accepted);
    // False while work runs that must not be cut short (a generation, a copy).
    virtual bool mayClose() const { return true; }

    void keyPressEvent(QKeyEvent *e) override;
    void closeEvent(QCloseEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;
    void showEvent(QShowEvent *e) override;

    // Moves the window back onto its screen when it grew past an edge.
    void keepOnScreen();

private:
    bool m_closeBox = false;
    bool m_leaving = false;
};

} // namespace zirp
