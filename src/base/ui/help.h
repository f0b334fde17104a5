#pragma once
#include "base/ui/commanddialog.h"
#include <QStringList>

class QPlainTextEdit;
class QToolButton;
class QPushButton;
class QTimer;

namespace zirp {

// Help topics, by the index windows open them with.
enum HelpTopic {
    TopicCars = 0, TopicFuelPrices = 1, TopicDestinations = 2, TopicManualBooking = 3, TopicAutomaticBooking = 4,
    TopicReports = 5, TopicExport = 6, TopicSettings = 7, TopicRefuellings = 8, TopicServices = 9,
    TopicVignettes = 10, TopicNorm = 11, TopicImport = 12, TopicWarnings = 13
};

// The small topic window.
class HelpTopicWindow : public CommandDialog {
    Q_OBJECT
public:
    explicit HelpTopicWindow(QWidget *parent = nullptr);
    int topic = 0;
    static QStringList topicTitles();
    static QString topicText(int index);

protected:
    void showEvent(QShowEvent *e) override;

private:
    QStringList m_titles;
    QStringList m_texts;
    QPlainTextEdit *topicView;
    QPushButton *m_close;
};

// Opens a topic modally under the hourglass cursor while the window is made (the help images).
void showHelpTopic(QWidget *parent, int topic);

// The program description with its ten-second countdown.
class HelpWindow : public CommandDialog {
    Q_OBJECT
public:
    explicit HelpWindow(QWidget *parent = nullptr);
    QPushButton *continueButton;
    QPlainTextEdit *descriptionView;
    QTimer *unlockTimer;
    QTimer *countdownTimer;
    static QString descriptionText();

public slots:
    void onUnlockTimeout();
    void onCountdownTick();

protected:
    void showEvent(QShowEvent *e) override;
};

// The 32x32 help image with a hand cursor that opens a window's topic.
QToolButton *makeHelpImage(QWidget *parent, const QString &objectName = QStringLiteral("Image1"));

// True for Alt+F4 with Alt as the only modifier: the key every window swallows.
bool isAltF4(QKeyEvent *e);

} // namespace zirp
