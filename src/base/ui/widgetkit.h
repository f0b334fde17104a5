#pragma once
#include <QString>

class QColor;
class QFrame;
class QGroupBox;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QWidget;

// The small helpers every window builds its controls with. Object names are the
// names the tests and the help topics find the controls by, so every helper takes one.
namespace zirp::kit {

template <typename T>
T *named(T *widget, const QString &name)
{
    widget->setObjectName(name);
    return widget;
}

// A push button with its object name and an optional tool tip. Qt's own default
// behaviour is kept: in a dialog Enter presses the focused button.
QPushButton *makeButton(const QString &caption, const QString &name, QWidget *parent, const QString &hint = {});

// A button that Enter never presses by itself, for entry windows where Enter moves
// along the fields.
QPushButton *quietButton(const QString &caption, const QString &name, QWidget *parent, const QString &hint = {});

QLabel *namedLabel(const QString &name, QWidget *parent, const QString &text = {});

// A label that wraps its text over several lines.
QLabel *wrapLabel(const QString &text, QWidget *parent);

QLineEdit *lineEdit(const QString &name, int maxLength, QWidget *parent);

// Fills the widget's background with the colour.
void paintBackground(QWidget *widget, const QColor &colour);

// A framed, coloured panel (the button and list panels of the register windows).
QFrame *colourPanel(const QString &name, const QColor &colour, QWidget *parent);

// A titled group box with a vertical layout already set.
QGroupBox *groupBox(const QString &title, QWidget *parent, const QString &name = {});

bool isEnter(const QKeyEvent *event);

// A memo field of an entry panel: Tab and Shift+Tab move to the next and previous field as in
// every other field; Ctrl+Tab types a tab character.
QPlainTextEdit *memo(const QString &name, QWidget *parent);

} // namespace zirp::kit
