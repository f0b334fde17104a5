/*
 * Builds the program's help windows from texts compiled into the Qt resource: numbered topic files
 * and one description file. HelpTopicWindow reads every title and text when it is made, and its
 * show event picks the one its public topic names, so topic must be set between construction and
 * exec, as showHelpTopic does. HelpWindow joins the description with the topic texts it refers to,
 * and disables its continue button on show while two timers, started when the window is made,
 * count down and then unlock it.
 */
#include "base/ui/help.h"
#include "base/appstate.h"
#include "base/ui/busy.h"

#include <QCloseEvent>
#include <QFile>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QStyle>
#include <QToolButton>
#include <QTimer>
#include <QVBoxLayout>

// Q_INIT_RESOURCE may not be used inside a namespace, so the call sits in this free function
// outside zirp.
static void initHelpResources()
{
    Q_INIT_RESOURCE(help);
}

namespace zirp {

namespace {
// Reads a resource as UTF-8, registering the help resources first; a file that cannot be opened
// gives an empty string, so a missing topic shows as an empty text rather than an error.
QString resourceText(const QString &path)
{
    initHelpResources();
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readAll());
}
} // namespace

bool isAltF4(QKeyEvent *e)
{
    // Only the keypad bit is masked away, so Alt+F4 from either F4 key matches, while Shift+Alt+F4
    // or Ctrl+Alt+F4 do not.
    return e->key() == Qt::Key_F4 && (e->modifiers() & ~Qt::KeypadModifier) == Qt::AltModifier;
}

QToolButton *makeHelpImage(QWidget *parent, const QString &objectName)
{
    auto *img = new QToolButton(parent);
    img->setObjectName(objectName);
    img->setIcon(parent->style()->standardIcon(QStyle::SP_MessageBoxQuestion));
    img->setIconSize(QSize(32, 32));
    img->setFixedSize(36, 36);
    img->setAutoRaise(true);
    // Without focus, clicking the image never takes the focus from the field being typed in.
    img->setFocusPolicy(Qt::NoFocus);
    img->setCursor(Qt::PointingHandCursor);
    img->setToolTip(QStringLiteral("Súgó a program ezen funkciójáról"));
    return img;
}

// ---------------------------------------------------------------- HelpTopicWindow

QStringList HelpTopicWindow::topicTitles()
{
    // The position of a title is its topic index, the same as the HelpTopic enum and the resource
    // file number: entry 5 is the reports topic, read from topic05.txt.
    return {
        QStringLiteral("A \"Gépjárművek nyilvántartása\" menüpont súgója"),
        QStringLiteral("AZ \"Üzemanyagok\" menüpont súgója"),
        QStringLiteral("Az \"Úticélok\" menüpont súgója"),
        QStringLiteral("A \"Kézi könyvelés\" menüpont súgója"),
        QStringLiteral("Az \"Automata könyvelés\" menüpont súgója"),
        QStringLiteral("A \"Jelentések\" menüpont súgója"),
        QStringLiteral("Az \"Exportálás\" menüpont súgója"),
        QStringLiteral("A \"Beállítások\" menüpont súgója"),
        QStringLiteral("A \"Tankolások\" menüpont súgója"),
        QStringLiteral("A \"Szervizelések\" menüpont súgója"),
        QStringLiteral("Az \"Autópálya matricák\" menüpont súgója"),
        QStringLiteral("Útnyilvántartás és a gépjármű normája"),
        QStringLiteral("Az \"Importálás\" menüpont súgója"),
        QStringLiteral("A \"Figyelmeztetések\" menüpont súgója"),
    };
}

QString HelpTopicWindow::topicText(int index)
{
    // The index is padded to two digits, so index 5 reads ":/help/topic05.txt" and 13 reads
    // ":/help/topic13.txt".
    return resourceText(QStringLiteral(":/help/topic%1.txt").arg(index, 2, 10, QLatin1Char('0')));
}

HelpTopicWindow::HelpTopicWindow(QWidget *parent) : CommandDialog(parent)
{
    setObjectName(QStringLiteral("Tkishelp"));
    m_titles = topicTitles();
    // Every text is read here, one file per title, so showing a topic later only picks from
    // memory.
    for (int i = 0; i < m_titles.size(); ++i)
        m_texts << topicText(i);
    auto *layout = new QVBoxLayout(this);
    topicView = new QPlainTextEdit(this);
    topicView->setObjectName(QStringLiteral("Memo1"));
    topicView->setReadOnly(true);
    topicView->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    topicView->setFixedHeight(201);
    m_close = new QPushButton(QStringLiteral("Bezárás"), this);
    m_close->setObjectName(QStringLiteral("Button1"));
    layout->addWidget(topicView);
    layout->addWidget(m_close);
    setFixedWidth(441);
    connect(m_close, &QPushButton::clicked, this, [this] { leave(); });
    setEscapeButton(m_close);
}

void HelpTopicWindow::showEvent(QShowEvent *e)
{
    // An index outside the titles leaves the window's title and text as they were made.
    if (topic >= 0 && topic < m_titles.size()) {
        setWindowTitle(m_titles[topic]);
        topicView->clear();
        topicView->setPlainText(m_texts[topic]);
    }
    CommandDialog::showEvent(e);
}

void showHelpTopic(QWidget *parent, int topic)
{
    HelpTopicWindow *w = nullptr;
    {
        // The busy cursor lasts only while the window and its texts are made; it is gone before
        // exec starts the modal loop.
        BusyCursor busy;
        w = new HelpTopicWindow(parent);
    }
    // The topic has to be set before exec, because the show event is what reads it.
    w->topic = topic;
    w->exec();
    delete w;
}

// ---------------------------------------------------------------- HelpWindow

QString HelpWindow::descriptionText()
{
    QString text = resourceText(QStringLiteral(":/help/description.txt"));
    QStringList lines = text.split(u'\n');
    // A window's section is its topic's text, written once ("@topic05@" on a line of its own).
    static const QRegularExpression topicLine(QStringLiteral("^@topic(\\d\\d)@$"));
    // Only a line that is exactly @topicNN@ with two digits is replaced; the topic text is trimmed
    // so its own leading and trailing blank lines add no gaps.
    for (QString &line : lines) {
        const QRegularExpressionMatch m = topicLine.match(line);
        if (m.hasMatch())
            line = HelpTopicWindow::topicText(m.captured(1).toInt()).trimmed();
    }
    // The description's first line is replaced by a heading that carries the running version.
    const QString first = QStringLiteral("L-E-Í-R-Á-S a \"Zirpenda ") + appState().version + QStringLiteral("\" programhoz");
    if (lines.isEmpty())
        lines << first;
    else
        lines[0] = first;
    return lines.join(u'\n');
}

HelpWindow::HelpWindow(QWidget *parent) : CommandDialog(parent, true)
{
    setObjectName(QStringLiteral("Thelp"));
    setWindowTitle(QStringLiteral("Leírás a programról, mindenképpen ajánlott elolvasni."));
    auto *layout = new QVBoxLayout(this);
    descriptionView = new QPlainTextEdit(this);
    descriptionView->setObjectName(QStringLiteral("Memo1"));
    descriptionView->setReadOnly(true);
    descriptionView->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    descriptionView->setFixedSize(853, 401);
    descriptionView->setPlainText(descriptionText());
    continueButton = new QPushButton(QStringLiteral("Tovább"), this);
    continueButton->setObjectName(QStringLiteral("allprint"));
    layout->addWidget(descriptionView);
    layout->addWidget(continueButton, 0, Qt::AlignHCenter);
    connect(continueButton, &QPushButton::clicked, this, [this] { leave(); });
    setEscapeButton(continueButton);

    unlockTimer = new QTimer(this);
    unlockTimer->setObjectName(QStringLiteral("Timer1"));
    unlockTimer->setInterval(10000);
    connect(unlockTimer, &QTimer::timeout, this, &HelpWindow::onUnlockTimeout);
    countdownTimer = new QTimer(this);
    countdownTimer->setObjectName(QStringLiteral("Timer2"));
    countdownTimer->setInterval(1000);
    connect(countdownTimer, &QTimer::timeout, this, &HelpWindow::onCountdownTick);
    // Both timers start when the window is made, not when it is shown; the show event only resets
    // the button.
    unlockTimer->start();
    countdownTimer->start();
}

void HelpWindow::showEvent(QShowEvent *e)
{
    // The button's text doubles as the countdown's counter: onCountdownTick reads it back as a
    // number.
    continueButton->setText(QStringLiteral("10"));
    continueButton->setEnabled(false);
    CommandDialog::showEvent(e);
}

void HelpWindow::onCountdownTick()
{
    // From "10" the ticks show 9 down to 1, and the tenth tick, reading 1, puts "Tovább" back and
    // stops; a text that is not a number reads as 0 and ends the countdown the same way.
    const int left = continueButton->text().toInt();
    if (left < 2) {
        continueButton->setText(QStringLiteral("Tovább"));
        countdownTimer->stop();
    } else {
        continueButton->setText(QString::number(left - 1));
    }
}

void HelpWindow::onUnlockTimeout()
{
    // The unlock timer keeps running after this; its later timeouts find the button enabled and
    // change nothing.
    if (!continueButton->isEnabled())
        continueButton->setEnabled(true);
}

} // namespace zirp
