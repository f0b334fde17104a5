#pragma once
#include <QDialog>
#include <QAbstractButton>
#include <QPointer>

namespace zirp {

// The shape every command window shares: modal, Alt+F4 swallowed, left only through its own
// buttons (or the title bar's close box where the window has one) and Escape. Enter never closes
// it: in a field Enter moves on to the next one, on a button it presses that button.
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
    // Escape presses `button` when it can be pressed (the window's "Bezárás", say). Without one,
    // Escape presses the shown "Mégsem" of an open entry, else the window's shown "Kilépés" or
    // "Bezárás"; one that is disabled (work under way) keeps the window open. A window without
    // any such button is left.
    void setEscapeButton(QAbstractButton *button) { m_escapeButton = button; }
    // What Escape does; a window with more to it says so here.
    virtual void escapePressed();
    // Presses a button the way a click does, when it is shown and enabled; false otherwise.
    static bool pressIfUsable(QAbstractButton *button);

    void keyPressEvent(QKeyEvent *e) override;
    void closeEvent(QCloseEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;
    void showEvent(QShowEvent *e) override;

    // Moves the window back onto its screen when it grew past an edge.
    void keepOnScreen();
    // A centred window that changed size from `oldSize` moves so that it stays centred.
    void keepCentre(const QSize &oldSize);

private:
    QPointer<QAbstractButton> m_escapeButton;
    bool m_closeBox = false;
    bool m_leaving = false;
};

} // namespace zirp
