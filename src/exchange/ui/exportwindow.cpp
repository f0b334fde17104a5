/*
 * The export dialog leads through three steps: pick a car, pick what to export of it, pick a file
 * format. Each choice refills or clears the steps after it, and the Export button is enabled only
 * once a format is clicked for a chosen car and kind. A package export goes through writePackage.
 * Any other kind is first loaded as a table, then written by the format's writer under a modal
 * progress window that Escape can cancel.
 */
#include "exchange/ui/exportwindow.h"

#include "base/appstate.h"
#include "base/longjob.h"
#include "base/ui/busy.h"
#include "base/ui/help.h"
#include "base/ui/prompt.h"
#include "base/ui/radiogroup.h"
#include "base/ui/startupscreen.h"
#include "base/ui/steps.h"
#include "base/ui/widgetkit.h"
#include "exchange/packagewriter.h"
#include "exchange/writers.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QShortcut>
#include <QToolButton>
#include <QVBoxLayout>

namespace zirp {

using namespace exchange;

namespace {
// The suffix and save-dialog filter for one format; both point at string literals, so a returned
// value never dangles.
struct FileChoice {
    const char *suffix;
    const char *filter;
};

// Any name other than the four table formats, including the package's own, falls through to the
// package suffix. For example, "XLSX" gives suffix "xlsx".
FileChoice fileChoice(const QString &format)
{
    if (format == QLatin1String("CSV"))
        return {"csv", "CSV fájl (*.csv)"};
    if (format == QLatin1String("HTML"))
        return {"html", "HTML fájl (*.html)"};
    if (format == QLatin1String("XLSX"))
        return {"xlsx", "Microsoft Excel munkafüzet (*.xlsx)"};
    if (format == QLatin1String("XML"))
        return {"xml", "XML fájl (*.xml)"};
    return {"izd", packageFileFilter};
}

} // namespace

// The three step boxes sit side by side with equal stretch, and the help, export and close buttons
// sit in a row beneath them.
ExportWindow::ExportWindow(QWidget *parent) : CommandDialog(parent)
{
    setObjectName(QStringLiteral("Texport"));
    setWindowTitle(QStringLiteral("Adatok exportálása"));

    QGroupBox *step1 = kit::groupBox(QStringLiteral("1"), this);
    m_cars = new CarList(QStringLiteral("Kérem válassza ki, hogy az adatbázisban szereplő gépjárművek közül "
                                        "melyik adatait szeretné exportálni:"),
                         step1);
    carList = kit::named(m_cars->list, QStringLiteral("ListBox1"));
    carList->setMinimumWidth(200);
    ownerLabel = kit::named(m_cars->owner, QStringLiteral("Label3"));
    for (QWidget *w : {static_cast<QWidget *>(m_cars->heading), static_cast<QWidget *>(carList),
                       static_cast<QWidget *>(ownerLabel)})
        step1->layout()->addWidget(w);

    QGroupBox *step2 = kit::groupBox(QStringLiteral("2"), this);
    kindChoice = new RadioGroup(QStringLiteral("RadioGroup1"), QStringLiteral("Mely adatokat kívánja exportálni?"),
                                {}, step2);
    step2->layout()->addWidget(kindChoice);
    static_cast<QVBoxLayout *>(step2->layout())->addStretch();

    QGroupBox *step3 = kit::groupBox(QStringLiteral("3"), this);
    formatChoice = new RadioGroup(QStringLiteral("RadioGroup2"),
                                  QStringLiteral("Milyen formátumban történjen az exportálás?"), {}, step3);
    step3->layout()->addWidget(formatChoice);
    static_cast<QVBoxLayout *>(step3->layout())->addStretch();

    exportButton = new QPushButton(QStringLiteral("Exportálás"), this);
    exportButton->setObjectName(QStringLiteral("Button2"));
    closeButton = new QPushButton(QStringLiteral("Kilépés"), this);
    closeButton->setObjectName(QStringLiteral("Button1"));
    helpButton = makeHelpImage(this);

    auto *steps = new QHBoxLayout;
    steps->addWidget(step1, 1);
    steps->addWidget(step2, 1);
    steps->addWidget(step3, 1);
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(helpButton);
    bottom->addStretch();
    bottom->addWidget(exportButton);
    bottom->addWidget(closeButton);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(steps, 1);
    layout->addLayout(bottom);
    resize(820, 420);

    // A list that gets the focus makes a row current without choosing it: only a real
    // choice names the car.
    connect(carList, &QListWidget::itemSelectionChanged, this, &ExportWindow::onCarChosen);
    connect(kindChoice, &RadioGroup::clicked, this, &ExportWindow::onKindChosen);
    connect(formatChoice, &RadioGroup::clicked, this, &ExportWindow::onFormatChosen);
    connect(exportButton, &QPushButton::clicked, this, &ExportWindow::onExportClicked);
    connect(closeButton, &QPushButton::clicked, this, [this] { leave(); });
    connect(helpButton, &QToolButton::clicked, this, [this] { showHelpTopic(this, TopicExport); });
}

// Only the first show fills the lists; a later show keeps the user's choices.
void ExportWindow::showEvent(QShowEvent *e)
{
    CommandDialog::showEvent(e);
    if (!m_shown) {
        m_shown = true;
        onShown();
    }
}

// Both radio groups start empty and the button disabled, so an export needs a fresh car, kind and
// format choice.
void ExportWindow::onShown()
{
    m_cars->fill(exportCars());
    kindChoice->setItems({});
    formatChoice->setItems({});
    exportButton->setEnabled(false);
}

QString ExportWindow::chosenPlate() const
{
    return m_cars->plate();
}

// The later steps are reset before the plate is read, so a stale kind or format can never pair
// with a new car. m_kinds and the kind buttons are filled from the same list, so a button index is
// also an index into m_kinds.
void ExportWindow::onCarChosen()
{
    kindChoice->setItemIndex(-1);
    formatChoice->setItems({});
    exportButton->setEnabled(false);
    const QString plate = chosenPlate();
    // With no car chosen, m_kinds is emptied together with its buttons, keeping the two in step.
    if (plate.isEmpty()) {
        m_kinds.clear();
        kindChoice->setItems({});
        ownerLabel->clear();
        return;
    }
    m_kinds = offeredKinds(plate);
    QStringList texts;
    for (ExportKind k : m_kinds)
        texts.append(kindText(k));
    kindChoice->setItems(texts);
}

// The format list depends on the kind, so a new kind replaces the formats and the button waits for
// a new format click.
void ExportWindow::onKindChosen()
{
    const int kind = kindChoice->itemIndex();
    if (kind < 0 || chosenPlate().isEmpty())
        return;
    formatChoice->setItems(formatItems(m_kinds.value(kind)));
    exportButton->setEnabled(false);
}

void ExportWindow::onFormatChosen()
{
    if (formatChoice->itemIndex() >= 0 && !chosenPlate().isEmpty())
        exportButton->setEnabled(true);
}

// All three choices are checked again here, since the button's state alone does not prove them.
// The format is taken as the text of the clicked item, the same text fileChoice and exportTable
// compare against.
void ExportWindow::onExportClicked()
{
    const QString plate = chosenPlate();
    const int kindIndex = kindChoice->itemIndex();
    const int formatIndex = formatChoice->itemIndex();
    if (plate.isEmpty() || kindIndex < 0 || formatIndex < 0)
        return;
    // QList::value yields a default-constructed kind for an index outside m_kinds instead of
    // reading past its end.
    const ExportKind kind = m_kinds.value(kindIndex);
    const QString format = formatChoice->items().value(formatIndex);
    const FileChoice choice = fileChoice(format);
    const QString path = prompt::saveFileName(this, QStringLiteral("Exportálás"), QString(),
                                              QString::fromUtf8(choice.filter), QString::fromLatin1(choice.suffix));
    // An empty path means the save dialog was cancelled; nothing is written.
    if (path.isEmpty())
        return;
    // The busy cursor's scope ends before the message box, so the prompt shows the normal cursor.
    if (kind == ExportKind::Package) {
        QString error;
        bool ok = false;
        {
            BusyCursor busy;
            ok = writePackage(plate, path, &error);
        }
        if (ok)
            exportDone(path);
        else
            prompt::error(this, error);
        return;
    }
    exportTable(kind, format, path);
}

void ExportWindow::exportDone(const QString &path)
{
    prompt::information(this, QStringLiteral("Exportálás befejezve, a fájl elkészült: %1")
                                  .arg(QDir::toNativeSeparators(path)));
}

// The table is loaded whole before any file is opened, so a read failure leaves no file behind.
void ExportWindow::exportTable(ExportKind kind, const QString &format, const QString &path)
{
    const QString plate = chosenPlate();
    ExportTable table;
    QString error;
    bool loaded = false;
    {
        BusyCursor busy;
        loaded = loadExportTable(kind, plate, appState().settings, &table, &error);
    }
    if (!loaded) {
        prompt::error(this, QStringLiteral("Az adatok nem olvashatók, a fájl nem készült el. %1").arg(error));
        return;
    }

    // The window stays where it is under the progress window: hiding a modal window would end
    // it, and the main window would refresh over an export still under way.
    StartupScreen progressWindow(this);
    progressWindow.setWindowModality(Qt::ApplicationModal);
    LongJob job;
    // Escape stops a long export; the file is then not written at all.
    auto *escape = new QShortcut(QKeySequence(Qt::Key_Escape), &progressWindow);
    connect(escape, &QShortcut::activated, &progressWindow, [&job] { job.cancel(); });
    progressWindow.show();
    progressWindow.setPosition(0);
    // Events are processed on each progress report; without this the bar would not repaint and the
    // Escape shortcut could not fire to cancel the job while a writer runs.
    job.setListener([&](const JobProgress &p) {
        progressWindow.progressBar->setValue(p.percent());
        QCoreApplication::processEvents();
    });
    ExportResult result;
    {
        BusyCursor busy;
        // Any format other than CSV, HTML or XLSX is written as XML.
        if (format == QLatin1String("CSV"))
            result = writeCsv(table, path, &job);
        else if (format == QLatin1String("HTML"))
            result = writeHtml(table, path, appState().version, QDateTime::currentDateTime(), &job);
        else if (format == QLatin1String("XLSX"))
            result = writeXlsx(table, path, &job);
        else
            result = writeXml(table, path, &job);
    }
    // The progress window closes before the result prompt, so the message appears over the export
    // window itself.
    progressWindow.setPosition(100);
    progressWindow.close();
    if (result.ok)
        exportDone(path);
    else
        prompt::error(this, QStringLiteral("Az exportálás nem sikerült, a fájl nem készült el. %1").arg(result.error));
}

} // namespace zirp
