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
    HolJar = new QProgressBar(this);
    HolJar->setObjectName(QStringLiteral("HolJar"));
    HolJar->setRange(0, 100);
    HolJar->setValue(0);
    HolJar->setFormat(QStringLiteral("%p%"));
    HolJar->setAlignment(Qt::AlignCenter);
    HolJar->setStyleSheet(QStringLiteral(
        "QProgressBar { background: #C0DCC0; font-weight: bold; border: 1px solid #808080; }"
        "QProgressBar::chunk { background: qlineargradient(x1:0, y1:0, x2:1, y2:0, stop:0 #FF0000, stop:1 #00C000); }"));
    layout->addWidget(HolJar, 0, Qt::AlignTop);
    setFixedSize(481, 20);
}

void StartupScreen::setPosition(int percent)
{
    HolJar->setValue(std::clamp(percent, 0, 100));
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

} // namespace zirp
