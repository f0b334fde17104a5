#include "base/ui/prompt.h"

#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QMessageBox>
#include <QQueue>

namespace zirp::prompt {

namespace {
struct Script {
    bool on = false;
    QQueue<bool> answers;
    QQueue<QString> files;
    QList<Shown> shown;
};
Script &script()
{
    static Script s;
    return s;
}

QString titleOr(const QString &title)
{
    return title.isEmpty() ? QStringLiteral("Zirpenda") : title;
}

void box(QMessageBox::Icon icon, Kind kind, QWidget *parent, const QString &text, const QString &title)
{
    if (script().on) {
        script().shown.append({kind, text, title});
        return;
    }
    QMessageBox mb(icon, titleOr(title), text, QMessageBox::Ok, parent);
    mb.exec();
}

QString nextFile(Kind kind, const QString &caption)
{
    script().shown.append({kind, QString(), caption});
    return script().files.isEmpty() ? QString() : script().files.dequeue();
}
} // namespace

void showWindow(QDialog &window)
{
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
    if (script().on) {
        script().shown.append({Kind::Question, text, title});
        return script().answers.isEmpty() ? false : script().answers.dequeue();
    }
    QMessageBox mb(QMessageBox::Question, titleOr(title), text, QMessageBox::Yes | QMessageBox::No, parent);
    mb.setButtonText(QMessageBox::Yes, QStringLiteral("Igen"));
    mb.setButtonText(QMessageBox::No, QStringLiteral("Nem"));
    mb.setDefaultButton(QMessageBox::No);
    return mb.exec() == QMessageBox::Yes;
}

QString openFileName(QWidget *parent, const QString &caption, const QString &dir, const QString &filter,
                     const QString &defaultSuffix)
{
    if (script().on)
        return nextFile(Kind::OpenFile, caption);
    QFileDialog d(parent, caption, dir, filter);
    d.setAcceptMode(QFileDialog::AcceptOpen);
    d.setFileMode(QFileDialog::ExistingFile);
    d.setDefaultSuffix(defaultSuffix);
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
    script().shown.clear();
    script().answers.clear();
    script().files.clear();
}

} // namespace zirp::prompt
