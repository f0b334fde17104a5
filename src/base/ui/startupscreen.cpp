/*
 * Builds a frameless progress window holding one bar that fills with a red-to-green gradient and
 * shows its percentage in the middle. Callers drive it through setPosition, which clamps the value
 * and pumps pending events so the bar repaints while long work runs on the GUI thread.
 */
#include "base/ui/startupscreen.h"

#include <QCoreApplication>
#include <QProgressBar>
#include <QVBoxLayout>

namespace zirp {

StartupScreen::StartupScreen(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("T_startupscreen"));
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    progressBar = new QProgressBar(this);
    progressBar->setObjectName(QStringLiteral("HolJar"));
    progressBar->setRange(0, 100);
    progressBar->setValue(0);
    progressBar->setFormat(QStringLiteral("%p%"));
    progressBar->setAlignment(Qt::AlignCenter);
    progressBar->setStyleSheet(QStringLiteral(
        "QProgressBar { background: #C0DCC0; font-weight: bold; border: 1px solid #808080; }"
        "QProgressBar::chunk { background: qlineargradient(x1:0, y1:0, x2:1, y2:0, stop:0 #FF0000, stop:1 #00C000); }"));
    layout->addWidget(progressBar, 0, Qt::AlignTop);
    setFixedSize(481, 20);
}

void StartupScreen::setPosition(int percent)
{
    progressBar->setValue(std::clamp(percent, 0, 100));
    // Leaving out user input lets paint events through while keys and clicks wait until the work
    // is done.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

} // namespace zirp
