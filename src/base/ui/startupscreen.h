#pragma once
#include <QDialog>

class QProgressBar;

namespace zirp {

// The shared progress window: a borderless bar with its percentage in bold.
class StartupScreen : public QDialog {
    Q_OBJECT
public:
    explicit StartupScreen(QWidget *parent = nullptr);
    QProgressBar *progressBar;
    // Sets the position (0..100) and lets the window repaint.
    void setPosition(int percent);
};

} // namespace zirp
