#pragma once
#include <QList>
#include <QString>
#include <functional>

class QDialog;
class QWidget;

namespace zirp {

class MainWindow;

// Makes the window of a menu command; nullptr when the command has no window yet.
using WindowFactory = std::function<QDialog *(QWidget *parent, MainWindow *main)>;

struct CommandWindow {
    QString itemName;  // the menu item's name (menuitems.h)
    WindowFactory create;
};

// The one place that knows which window each menu command opens.
QList<CommandWindow> commandWindows();

} // namespace zirp
