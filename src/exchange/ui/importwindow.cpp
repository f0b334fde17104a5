/*
 * Shows a package file's contents and imports it on request. The constructor only builds the
 * widgets. The first show reads the file's info lines into the details view and decides once
 * whether the file may be imported. The import runs as a LongJob whose progress text keeps
 * overwriting the last line of that view. While it runs, m_running stops the close button and,
 * through mayClose, any other close.
 */
#include "exchange/ui/importwindow.h"

#include "base/longjob.h"
#include "base/ui/busy.h"
#include "base/ui/help.h"
#include "base/ui/prompt.h"
#include "exchange/packageimport.h"
#include "exchange/packagereader.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextBlock>
#include <QTextCursor>
#include <QToolButton>
#include <QVBoxLayout>

namespace zirp {

using namespace exchange;

ImportWindow::ImportWindow(const QString &fileName, QWidget *parent) : CommandDialog(parent), m_fileName(fileName)
{
    setObjectName(QStringLiteral("Timport"));
    setWindowTitle(QStringLiteral("Importálás"));

    warningLabel = new QLabel(QStringLiteral(
        "Figyelem! Az importálás során, ha már az adatbázisban szereplő gépjárművel megegyező rendszámú gépjármű "
        "adatait importáljuk, abban az esetben az adatbázisban az adott gépjármű minden adata törlésre kerül az "
        "importálás kezdetén. Ezért ilyen esetben csak akkor végezzük el az importálást, ha biztosan ezt akarjuk "
        "tenni!"), this);
    warningLabel->setObjectName(QStringLiteral("Label1"));
    warningLabel->setWordWrap(true);
    detailsHeading = new QLabel(QStringLiteral("Részletes információk:"), this);
    detailsHeading->setObjectName(QStringLiteral("Label2"));
    detailsView = new QPlainTextEdit(this);
    detailsView->setObjectName(QStringLiteral("Memo1"));
    detailsView->setReadOnly(true);
    detailsView->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    importButton = new QPushButton(QStringLiteral("Importálás"), this);
    importButton->setObjectName(QStringLiteral("Button2"));
    closeButton = new QPushButton(QStringLiteral("Kilépés"), this);
    closeButton->setObjectName(QStringLiteral("Button1"));
    helpButton = makeHelpImage(this, QStringLiteral("Image2"));

    auto *bottom = new QHBoxLayout;
    bottom->addWidget(helpButton);
    bottom->addStretch();
    bottom->addWidget(importButton);
    bottom->addWidget(closeButton);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(warningLabel);
    layout->addWidget(detailsHeading);
    layout->addWidget(detailsView, 1);
    layout->addLayout(bottom);
    resize(560, 420);

    connect(importButton, &QPushButton::clicked, this, &ImportWindow::onImportClicked);
    connect(closeButton, &QPushButton::clicked, this, [this] {
        // A click during an import is ignored rather than queued as a close.
        if (!m_running)
            leave();
    });
    connect(helpButton, &QToolButton::clicked, this, [this] { showHelpTopic(this, TopicImport); });
}

void ImportWindow::showEvent(QShowEvent *e)
{
    CommandDialog::showEvent(e);
    // showEvent fires on every show, so the file is read and the view refilled only the first
    // time.
    if (!m_shown) {
        m_shown = true;
        onShown();
    }
}

void ImportWindow::onShown()
{
    detailsView->clear();
    // Only the header is read here; the import reads the file again as a stream.
    QFile f(m_fileName);
    // A file that cannot be opened yields no info lines and stays unimportable; the import button
    // then only shows an error.
    m_readable = f.open(QIODevice::ReadOnly);
    const QStringList info = m_readable ? packageInfoLines(&f) : QStringList();
    // A package has at least two lines; anything shorter is no package at all.
    m_readable = m_readable && f.seek(0) && f.readLine(1 << 16).endsWith("\r\n") && f.readLine(1 << 16).endsWith("\r\n");
    // With no info lines the view stays cleared, but a file whose first two lines end in CR LF
    // still counts as readable.
    if (info.isEmpty())
        return;
    detailsView->setPlainText(info.join(u'\n') + u'\n');
}

void ImportWindow::setLastLine(const QString &text)
{
    // The info text ends with a newline, so the last block starts as the empty line below it. Each
    // progress report replaces that one line instead of appending, e.g. two reports leave only the
    // second text there.
    QTextCursor c(detailsView->document()->lastBlock());
    c.movePosition(QTextCursor::StartOfBlock);
    c.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
    c.insertText(text);
}

void ImportWindow::onImportClicked()
{
    // Disabled first, on the refused path too, so a second click cannot start another import from
    // this window.
    importButton->setEnabled(false);
    if (!m_readable) {
        prompt::error(this, QStringLiteral("A(z) %1 fájl nem olvasható vagy nem csomag, az importálás elmaradt. "
                                           "Válasszon egy exportált .izd fájlt.")
                                .arg(m_fileName));
        return;
    }
    PackageError error;
    bool ok = false;
    // Set before the job starts, because the listener below pumps events and a close could
    // otherwise arrive mid-import.
    m_running = true;
    {
        // The braces end the busy cursor and the job before m_running is cleared and any error box
        // appears.
        BusyCursor busy;
        // The whole file is read and checked before anything is deleted.
        LongJob job;
        job.setListener([this](const JobProgress &p) {
            setLastLine(p.text);
            // Repaints the new progress line while keeping clicks and keys away from the window
            // until the import returns.
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        });
        ok = importPackageFile(m_fileName, &error, &job);
    }
    m_running = false;
    // A successful import shows no message here; only the progress line reports the end.
    if (!ok)
        prompt::error(this, error.text());
}

} // namespace zirp
