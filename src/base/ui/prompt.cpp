/*
 * Routes every message box, yes/no question and file dialog through one place. Each call either
 * shows a real Qt dialog or, when scripted mode is on, records the call and answers from queues.
 * One function-local Script instance holds the mode flag, the queued answers, the queued file
 * names and the list of recorded calls, and every function here shares it. A test turns scripting
 * on, queues answers and names, runs the code, then reads shown() or shownTexts(); clearShown
 * empties the record and both queues. Boxes with no title get the program's name, and are widened
 * so that the title fits.
 */
#include "base/ui/prompt.h"

#include "base/appstate.h"

#include <QApplication>
#include <QGridLayout>
#include <QDialog>
#include <QFileDialog>
#include <QAbstractButton>
#include <QMessageBox>
#include <QQueue>

namespace zirp::prompt {

namespace {
// Scripted-mode state: answers and files are taken front first, and shown grows by one entry for
// each call recorded until clearShown.
struct Script {
    bool on = false;
    QQueue<bool> answers;
    QQueue<QString> files;
    QList<Shown> shown;
};
Script &script()
{
    // A function-local static is built on first use, so every function in this file sees the same
    // state without depending on the order in which globals are initialised.
    static Script s;
    return s;
}

// Message boxes carry the program's name as the main window's caption does.
QString titleOr(const QString &title)
{
    // An empty title becomes the program name followed by appState().version; any non-empty title
    // is used as given.
    return title.isEmpty() ? QStringLiteral("Zirpenda - Z.I.R.P ") + appState().version : title;
}

// A short message makes a narrow box, and the window manager then cuts its title ("Zi… a"):
// the box is made wide enough for the whole title beside the title bar's buttons.
void fitTitle(QMessageBox &mb)
{
    // If the box's layout is not a grid, nothing is added and the box keeps its default width.
    auto *grid = qobject_cast<QGridLayout *>(mb.layout());
    if (!grid)
        return;
    // Room allowed, in pixels, for the title bar's buttons beside the title text.
    const int titleBarButtons = 160;
    const int width = QFontMetrics(QApplication::font("QMdiSubWindowTitleBar")).horizontalAdvance(mb.windowTitle())
        + titleBarButtons;
    // A zero-height spacer in a new last row, spanning every column, makes the grid and so the box
    // at least this wide without moving the existing contents.
    grid->addItem(new QSpacerItem(width, 0, QSizePolicy::Minimum, QSizePolicy::Minimum), grid->rowCount(), 0, 1,
                  grid->columnCount());
}

void box(QMessageBox::Icon icon, Kind kind, QWidget *parent, const QString &text, const QString &title)
{
    // Scripted: only the record is kept and no box is built, so a test never blocks in exec().
    if (script().on) {
        script().shown.append({kind, text, title});
        return;
    }
    QMessageBox mb(icon, titleOr(title), text, QMessageBox::Ok, parent);
    // A message can be selected and copied: an address to write to, a reason to pass on.
    mb.setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    fitTitle(mb);
    mb.exec();
}

QString nextFile(Kind kind, const QString &caption)
{
    // The record has empty text and the caption as its title; with nothing queued the result is an
    // empty string, which callers read as a cancel.
    script().shown.append({kind, QString(), caption});
    return script().files.isEmpty() ? QString() : script().files.dequeue();
}
} // namespace

void showWindow(QDialog &window)
{
    // Scripted: the window is neither shown nor recorded.
    if (script().on)
        return;
    window.exec();
}

void information(QWidget *parent, const QString &text, const QString &title)
{
    box(QMessageBox::Information, Kind::Information, parent, text, title);
}

void warning(QWidget *parent, const QString &text, const QString &title)
{
    box(QMessageBox::Warning, Kind::Warning, parent, text, title);
}

void error(QWidget *parent, const QString &text, const QString &title)
{
    box(QMessageBox::Critical, Kind::Error, parent, text, title);
}

bool question(QWidget *parent, const QString &text, const QString &title)
{
    // Scripted: the question is recorded and takes the next queued answer, or false (No) when the
    // queue is empty.
    if (script().on) {
        script().shown.append({Kind::Question, text, title});
        return script().answers.isEmpty() ? false : script().answers.dequeue();
    }
    QMessageBox mb(QMessageBox::Question, titleOr(title), text, QMessageBox::Yes | QMessageBox::No, parent);
    mb.button(QMessageBox::Yes)->setText(QStringLiteral("Igen"));
    mb.button(QMessageBox::No)->setText(QStringLiteral("Nem"));
    // No is the default, so pressing Enter on a question the user has not read declines it.
    mb.setDefaultButton(QMessageBox::No);
    fitTitle(mb);
    return mb.exec() == QMessageBox::Yes;
}

QString openFileName(QWidget *parent, const QString &caption, const QString &dir, const QString &filter,
                     const QString &defaultSuffix)
{
    if (script().on)
        return nextFile(Kind::OpenFile, caption);
    QFileDialog d(parent, caption, dir, filter);
    d.setAcceptMode(QFileDialog::AcceptOpen);
    // ExistingFile: only a single file that already exists can be accepted.
    d.setFileMode(QFileDialog::ExistingFile);
    d.setDefaultSuffix(defaultSuffix);
    // Empty when the dialog is cancelled or returns no selection; otherwise the first selected
    // path.
    return d.exec() == QDialog::Accepted && !d.selectedFiles().isEmpty() ? d.selectedFiles().first() : QString();
}

QString saveFileName(QWidget *parent, const QString &caption, const QString &dir, const QString &filter,
                     const QString &defaultSuffix)
{
    if (script().on)
        return nextFile(Kind::SaveFile, caption);
    QFileDialog d(parent, caption, dir, filter);
    d.setAcceptMode(QFileDialog::AcceptSave);
    d.setDefaultSuffix(defaultSuffix);
    return d.exec() == QDialog::Accepted && !d.selectedFiles().isEmpty() ? d.selectedFiles().first() : QString();
}

QString existingDirectory(QWidget *parent, const QString &caption, const QString &dir)
{
    if (script().on)
        return nextFile(Kind::Directory, caption);
    return QFileDialog::getExistingDirectory(parent, caption, dir);
}

void setScripted(bool on)
{
    script().on = on;
}

bool isScripted()
{
    return script().on;
}

void queueAnswer(bool yes)
{
    script().answers.enqueue(yes);
}

void queueFileName(const QString &path)
{
    script().files.enqueue(path);
}

const QList<Shown> &shown()
{
    return script().shown;
}

QStringList shownTexts()
{
    QStringList out;
    for (const Shown &s : script().shown)
        out << s.text;
    return out;
}

void clearShown()
{
    // The queues are emptied with the record, so answers left over from one test cannot be
    // consumed by the next.
    script().shown.clear();
    script().answers.clear();
    script().files.clear();
}

} // namespace zirp::prompt
