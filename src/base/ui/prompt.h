#pragma once
#include <QList>
#include <QString>

class QDialog;
class QWidget;

namespace zirp::prompt {

// Every message box, question and file dialog of the program goes through here, so that
// tests can read what was shown and answer without a person.
enum class Kind { Information, Warning, Error, Question, OpenFile, SaveFile, Directory };

void information(QWidget *parent, const QString &text, const QString &title = QString());
void warning(QWidget *parent, const QString &text, const QString &title = QString());
void error(QWidget *parent, const QString &text, const QString &title = QString());
// Yes/No question; true for Yes.
bool question(QWidget *parent, const QString &text, const QString &title = QString());

// File dialogs; an empty result means the user cancelled.
QString openFileName(QWidget *parent, const QString &caption, const QString &dir, const QString &filter,
                     const QString &defaultSuffix = QString());
QString saveFileName(QWidget *parent, const QString &caption, const QString &dir, const QString &filter,
                     const QString &defaultSuffix = QString());
QString existingDirectory(QWidget *parent, const QString &caption, const QString &dir = QString());

// A window that only informs (the program's description, a help page), run modally. In
// scripted mode it is not shown: tests never wait for a person to close it.
void showWindow(QDialog &window);

// ---- scripted mode for tests ----
struct Shown {
    Kind kind;
    QString text;
    QString title;
};
// In scripted mode nothing is shown: every call is recorded, questions take the next queued
// answer (No when none is queued) and file dialogs the next queued name (cancel when none).
void setScripted(bool on);
bool isScripted();
void queueAnswer(bool yes);
void queueFileName(const QString &path);
const QList<Shown> &shown();
QStringList shownTexts();
void clearShown();

} // namespace zirp::prompt
