/*
 * Runs the GPS track import dialog for one plate. The user picks files or a folder and sets the
 * stop and match limits, which are seeded from the stored settings. The user then reads the tracks
 * into a proposal, reviews each proposed trip in the preview table and books the ticked ones.
 * onReadClicked calls proposeTrips with a LongJob that the stop button can cancel and keeps the
 * result in m_import. fillPreview builds one row per trip. refreshRow copies every checkbox back
 * into m_import through takeChoices and recomputes the summary, and onBookClicked passes the final
 * choices to bookTrips. m_filling silences the itemChanged handler while the table is being
 * written, and m_outcome decides whether Exit reports Accepted.
 */
#include "tracks/ui/trackimportwindow.h"

#include "base/appstate.h"
#include "base/regional.h"
#include "base/ui/busy.h"
#include "base/ui/jobview.h"
#include "base/ui/prompt.h"
#include "base/ui/widgetkit.h"
#include "tracks/tracksettings.h"

#include <QCheckBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>

namespace zirp {

namespace {

QString kmText(double km)
{
    // One decimal with the regional grouping. The same helper shows the difference column, which
    // can be negative.
    return regional::formatNumber(km, QStringLiteral("#,##0.0"));
}

} // namespace

// The true second argument gives the window a title-bar close box, as the CommandDialog tests
// exercise for that argument.
TrackImportWindow::TrackImportWindow(const QString &plate, QWidget *parent) : CommandDialog(parent, true), m_plate(plate)
{
    setObjectName(QStringLiteral("Tutak_gps"));
    setWindowTitle(QStringLiteral("Utak beolvasása GPS-ből – %1").arg(plate));
    resize(1180, 660);
    auto *layout = new QVBoxLayout(this);

    auto *fileRow = new QHBoxLayout;
    filesButton = kit::quietButton(QStringLiteral("Fájlok..."), QStringLiteral("fajlok"), this,
                                   QStringLiteral("GPX fájlok (KML, FIT, NMEA a gpsbabel programmal) kiválasztása"));
    folderButton = kit::quietButton(QStringLiteral("Mappa..."), QStringLiteral("mappa"), this,
                                    QStringLiteral("Egy mappa minden nyomvonalfájlja"));
    filesLabel = kit::named(new QLabel(QStringLiteral("Nincs kiválasztott fájl."), this), QStringLiteral("fajlnevek"));
    filesLabel->setWordWrap(true);
    fileRow->addWidget(filesButton);
    fileRow->addWidget(folderButton);
    fileRow->addWidget(filesLabel, 1);
    layout->addLayout(fileRow);

    // Read once when the window opens. read keeps only in-range values, so each spin box below,
    // ranged by the same limits, can take its value without clamping. Nothing in this window
    // writes edited values back; they only shape the next read.
    const tracks::TrackSettings settings = tracks::TrackSettings::read(appState().iniPath);
    auto *options = new QHBoxLayout;
    stopMinutesEdit = kit::named(new QSpinBox(this), QStringLiteral("megallasperc"));
    stopMinutesEdit->setRange(tracks::TrackSettings::kMinStopMinutes, tracks::TrackSettings::kMaxStopMinutes);
    stopMinutesEdit->setValue(settings.stopMinutes);
    stopMinutesEdit->setSuffix(QStringLiteral(" perc"));
    stopMetresEdit = kit::named(new QSpinBox(this), QStringLiteral("megallasmeter"));
    stopMetresEdit->setRange(tracks::TrackSettings::kMinStopRadiusM, tracks::TrackSettings::kMaxStopRadiusM);
    stopMetresEdit->setValue(settings.stopRadiusM);
    stopMetresEdit->setSuffix(QStringLiteral(" m"));
    matchKmEdit = kit::named(new QDoubleSpinBox(this), QStringLiteral("uticelkm"));
    matchKmEdit->setRange(tracks::TrackSettings::kMinMatchKm, tracks::TrackSettings::kMaxMatchKm);
    // With one decimal the box rounds what it holds, so a stored 2.35 shows and reads back as 2.4.
    matchKmEdit->setDecimals(1);
    matchKmEdit->setValue(settings.matchRadiusKm);
    matchKmEdit->setSuffix(QStringLiteral(" km"));
    readButton = kit::quietButton(QStringLiteral("Beolvasás"), QStringLiteral("olvas"), this,
                                  QStringLiteral("A nyomvonalak beolvasása és az utak javaslata"));
    stopButton = kit::quietButton(QStringLiteral("Leállítás"), QStringLiteral("leallit"), this);
    // It only matters during a read, when it is handed to the job view for that read.
    stopButton->setEnabled(false);
    options->addWidget(new QLabel(QStringLiteral("Megálló: legalább"), this));
    options->addWidget(stopMinutesEdit);
    options->addWidget(new QLabel(QStringLiteral("egy helyben, ezen belül:"), this));
    options->addWidget(stopMetresEdit);
    options->addSpacing(12);
    options->addWidget(new QLabel(QStringLiteral("Úticél, ha a település legfeljebb"), this));
    options->addWidget(matchKmEdit);
    options->addStretch();
    options->addWidget(readButton);
    options->addWidget(stopButton);
    layout->addLayout(options);
    progressLabel = kit::named(new QLabel(this), QStringLiteral("folyamat"));
    layout->addWidget(progressLabel);

    // The column count comes from the enum, and the header labels below must follow the enum's
    // order.
    preview = kit::named(new QTableWidget(0, ColumnCount, this), QStringLiteral("preview"));
    preview->setHorizontalHeaderLabels({QStringLiteral("Könyveli"), QStringLiteral("Nap"), QStringLiteral("Honnan"),
                                        QStringLiteral("Hova"), QStringLiteral("Km (nyomvonal)"),
                                        QStringLiteral("Km (tárolt)"), QStringLiteral("Eltérés"),
                                        QStringLiteral("Tárolt km"), QStringLiteral("Állapot")});
    preview->setEditTriggers(QAbstractItemView::NoEditTriggers);
    preview->setSelectionBehavior(QAbstractItemView::SelectItems);
    preview->setSelectionMode(QAbstractItemView::SingleSelection);
    preview->verticalHeader()->hide();
    preview->horizontalHeader()->setSectionResizeMode(ToColumn, QHeaderView::Stretch);
    layout->addWidget(preview, 1);

    auto *choices = new QHBoxLayout;
    allStoredCheck = kit::named(new QCheckBox(QStringLiteral("Mindenhol a tárolt távolságot könyveli"), this),
                                QStringLiteral("mindtarolt"));
    startKmEdit = kit::lineEdit(QStringLiteral("kezdokm"), 6, this);
    startKmEdit->setPlaceholderText(QStringLiteral("nem rögzít"));
    startKmEdit->setMaximumWidth(110);
    choices->addWidget(allStoredCheck);
    choices->addSpacing(20);
    choices->addWidget(new QLabel(QStringLiteral("Km-óra az első nyomvonal indulásakor:"), this));
    choices->addWidget(startKmEdit);
    choices->addStretch();
    layout->addLayout(choices);

    summary = kit::named(kit::wrapLabel(QString(), this), QStringLiteral("summary"));
    layout->addWidget(summary);

    auto *buttons = new QHBoxLayout;
    bookButton = kit::quietButton(QStringLiteral("Könyvelés"), QStringLiteral("save"), this,
                                  QStringLiteral("A jelölt utak könyvelése egy lépésben"));
    exitButton = kit::quietButton(QStringLiteral("Kilépés"), QStringLiteral("exit"), this);
    buttons->addStretch();
    buttons->addWidget(bookButton);
    buttons->addWidget(exitButton);
    layout->addLayout(buttons);
    // Stays off until refreshRow finds at least one trip taken.
    bookButton->setEnabled(false);
    setEscapeButton(exitButton);

    connect(filesButton, &QPushButton::clicked, this, &TrackImportWindow::onFilesClicked);
    connect(folderButton, &QPushButton::clicked, this, &TrackImportWindow::onFolderClicked);
    connect(readButton, &QPushButton::clicked, this, &TrackImportWindow::onReadClicked);
    connect(bookButton, &QPushButton::clicked, this, &TrackImportWindow::onBookClicked);
    // Accepted only after a booking succeeded in this window; each new read clears m_outcome.
    connect(exitButton, &QPushButton::clicked, this, [this] { leave(m_outcome ? QDialog::Accepted : QDialog::Rejected); });
    // Only checkable use-stored cells are touched. Each setCheckState emits itemChanged, so
    // refreshRow recomputes the summary once per changed row.
    connect(allStoredCheck, &QCheckBox::toggled, this, [this](bool on) {
        for (int row = 0; row < preview->rowCount(); ++row) {
            if (QTableWidgetItem *it = preview->item(row, UseStoredColumn); it && (it->flags() & Qt::ItemIsUserCheckable))
                it->setCheckState(on ? Qt::Checked : Qt::Unchecked);
        }
    });
    // itemChanged also fires for cells this code itself creates or relabels, so the m_filling
    // guard keeps refreshRow out while the table is being built and while a status text is set.
    connect(preview, &QTableWidget::itemChanged, this, [this](QTableWidgetItem *it) {
        if (!m_filling)
            refreshRow(it->row());
    });
}

// m_files may hold one folder path from onFolderClicked. The label shows only the last path
// component of each entry.
void TrackImportWindow::setFiles(const QStringList &files)
{
    m_files = files;
    QStringList names;
    for (const QString &f : files)
        names << QFileInfo(f).fileName();
    filesLabel->setText(files.isEmpty() ? QStringLiteral("Nincs kiválasztott fájl.") : names.join(QStringLiteral(", ")));
}

void TrackImportWindow::onFilesClicked()
{
    // Several files at once: the prompt service asks for one, so the rest come from the dialog.
    QStringList files;
    // The scripted prompt returns at most one name, so a scripted run reads a single file.
    if (prompt::isScripted()) {
        const QString one = prompt::openFileName(this, QStringLiteral("Nyomvonalak megnyitása"), QString(), QString());
        if (!one.isEmpty())
            files << one;
    } else {
        files = QFileDialog::getOpenFileNames(this, QStringLiteral("Nyomvonalak megnyitása"), QString(),
                                              QStringLiteral("Nyomvonalak (*.gpx *.kml *.fit *.nmea);;Minden fájl (*)"));
    }
    if (!files.isEmpty())
        setFiles(files);
}

void TrackImportWindow::onFolderClicked()
{
    const QString dir = prompt::existingDirectory(this, QStringLiteral("Nyomvonalak mappája"));
    if (!dir.isEmpty())
        setFiles({dir});
}

void TrackImportWindow::onReadClicked()
{
    // Reading needs at least one file or folder. The warning returns before any state changes, so
    // the current preview stays.
    if (m_files.isEmpty()) {
        prompt::warning(this, QStringLiteral("Előbb válassza ki a beolvasandó nyomvonalfájlokat a „Fájlok...” vagy a "
                                             "„Mappa...” gombbal!"));
        return;
    }
    // The spin boxes are ranged by the same limits, so these values always pass
    // TrackSettings::problem.
    tracks::TrackSettings settings;
    settings.stopMinutes = stopMinutesEdit->value();
    settings.stopRadiusM = stopMetresEdit->value();
    settings.matchRadiusKm = matchKmEdit->value();
    LongJob job;
    tracks::TrackImport imp;
    readButton->setEnabled(false);
    {
        // The view exists only inside this block, so its hold on the progress label and the stop
        // button ends before the read button is enabled again.
        JobView view(job);
        view.showTextIn(progressLabel).stopWith(stopButton);
        // The read runs here, blocking, until the tracks are read or the job is stopped.
        imp = tracks::proposeTrips(m_plate, m_files, settings.options(), &job);
    }
    readButton->setEnabled(true);
    progressLabel->clear();
    // A new read invalidates any earlier booking result, so Exit reports Rejected unless this
    // proposal is booked.
    m_outcome.reset();
    // A stopped read also drops the previous proposal, so the table empties instead of showing
    // stale trips.
    if (imp.cancelled) {
        m_import.reset();
        fillPreview();
        summary->setText(QStringLiteral("A beolvasás leállt; semmi sem került könyvelésre."));
        return;
    }
    m_import = imp;
    fillPreview();
    // On refusal fillPreview has already put the refusals in the summary; the prompt repeats them
    // with a closing sentence.
    if (!imp.ok)
        prompt::error(this, imp.refusals.join(QLatin1Char('\n'))
                                + QStringLiteral("\nSemmi sem került könyvelésre."));
}

void TrackImportWindow::fillPreview()
{
    // m_filling stays set while items are created so that the itemChanged handler does not run
    // refreshRow on a half-built table.
    m_filling = true;
    preview->setRowCount(0);
    bookButton->setEnabled(false);
    // With no proposal the summary is cleared. With a refused one the summary lists the refusals
    // and the table stays empty.
    if (!m_import || !m_import->ok) {
        summary->setText(m_import ? m_import->refusals.join(QLatin1Char('\n')) : QString());
        m_filling = false;
        return;
    }
    const QList<tracks::ProposedTrip> &trips = m_import->trips;
    preview->setRowCount(int(trips.size()));
    for (int row = 0; row < trips.size(); ++row) {
        const tracks::ProposedTrip &t = trips[row];
        // Every cell starts read-only and unchecked. Only the take and use-stored cells are made
        // checkable below, and only for some rows.
        auto cell = [&](int column, const QString &text, bool right = false) {
            auto *it = new QTableWidgetItem(text);
            it->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
            if (right)
                it->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            preview->setItem(row, column, it);
            return it;
        };
        QTableWidgetItem *take = cell(TakeColumn, QString());
        // A trip that cannot be booked gets a plain empty take cell, and takeChoices then counts
        // it as not taken.
        if (t.bookable()) {
            take->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
            take->setCheckState(t.taken ? Qt::Checked : Qt::Unchecked);
        }
        cell(DayColumn, regional::formatDate(t.day));
        cell(FromColumn, t.fromText());
        cell(ToColumn, t.toText());
        cell(TrackKmColumn, kmText(t.trackKm), true);
        // A negative storedKm means no stored distance. It shows "nincs" and leaves the difference
        // empty; for example, a track of 12.4 km against a stored 10 shows a difference of 2.4.
        cell(StoredKmColumn, t.storedKm >= 0 ? regional::formatInt(t.storedKm) : QStringLiteral("nincs"), true);
        cell(DifferenceColumn, t.storedKm >= 0 ? kmText(t.trackKm - t.storedKm) : QString(), true);
        QTableWidgetItem *stored = cell(UseStoredColumn, QString());
        // The use-stored box exists only where the trip is bookable and a stored distance exists.
        // It starts in the same state as the all-stored check.
        if (t.bookable() && t.storedKm >= 0) {
            stored->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
            stored->setCheckState(allStoredCheck->isChecked() ? Qt::Checked : Qt::Unchecked);
        }
        cell(StatusColumn, QString());
    }
    m_filling = false;
    // Runs after m_filling is cleared, so every row gets its status text and the summary ends up
    // computed. Each call also re-syncs all rows through takeChoices.
    for (int row = 0; row < trips.size(); ++row)
        refreshRow(row);
    preview->resizeColumnsToContents();
    // The To column's stretch mode is set again after the contents resize.
    preview->horizontalHeader()->setSectionResizeMode(ToColumn, QHeaderView::Stretch);
}

void TrackImportWindow::takeChoices()
{
    if (!m_import)
        return;
    // Bounded by both sizes so that a table and a proposal of different lengths cannot index past
    // either.
    for (int row = 0; row < m_import->trips.size() && row < preview->rowCount(); ++row) {
        tracks::ProposedTrip &t = m_import->trips[row];
        const QTableWidgetItem *take = preview->item(row, TakeColumn);
        const QTableWidgetItem *stored = preview->item(row, UseStoredColumn);
        // A ticked box counts only for a bookable trip.
        t.taken = t.bookable() && take && take->checkState() == Qt::Checked;
        // The checkable flag marks the rows that have a use-stored choice; plain empty cells there
        // never set useStoredKm.
        t.useStoredKm = stored && (stored->flags() & Qt::ItemIsUserCheckable) && stored->checkState() == Qt::Checked;
    }
}

void TrackImportWindow::refreshRow(int row)
{
    // Out-of-range rows and a missing proposal are ignored. itemChanged can arrive for any row.
    if (!m_import || row < 0 || row >= m_import->trips.size())
        return;
    // Every row is synced, not only this one, so the totals below reflect all the checkboxes.
    takeChoices();
    // setText emits itemChanged, which without the guard would call refreshRow again for the same
    // row.
    m_filling = true;
    if (QTableWidgetItem *status = preview->item(row, StatusColumn))
        status->setText(m_import->trips[row].statusText());
    m_filling = false;
    int taken = 0;
    qint64 km = 0;
    // Counts and sums only the taken trips. Two taken trips of 12 and 30 booked km give "2 ... (42
    // km)".
    for (const tracks::ProposedTrip &t : m_import->trips) {
        if (t.taken) {
            ++taken;
            km += t.bookedKm();
        }
    }
    QString text = QStringLiteral("%1 javasolt út, ebből %2 könyvelendő (%3 km).")
                       .arg(m_import->trips.size())
                       .arg(taken)
                       .arg(regional::formatInt(km));
    if (!m_import->notes.isEmpty())
        text += u' ' + m_import->notes.join(u' ');
    summary->setText(text);
    bookButton->setEnabled(taken > 0);
}

void TrackImportWindow::onBookClicked()
{
    // Booking needs an accepted proposal; the button is only enabled after one.
    if (!m_import || !m_import->ok)
        return;
    // Synced once more so that the booking uses exactly what the table shows.
    takeChoices();
    std::optional<qint64> startKm;
    // An empty field means no odometer reading is recorded, as its placeholder says.
    const QString typed = startKmEdit->text().trimmed();
    if (!typed.isEmpty()) {
        bool ok = false;
        const qint64 km = typed.toLongLong(&ok);
        // Only a plain integer from 0 to 999999 is accepted. "12 345" with a blank fails
        // toLongLong and is refused with the focus returned to the field.
        if (!ok || km < 0 || km > 999999) {
            prompt::error(this, QStringLiteral("A km-óra állása 0 és 999 999 közötti egész szám lehet. Kérem javítsa!"));
            startKmEdit->setFocus();
            return;
        }
        startKm = km;
    }
    tracks::BookResult result;
    {
        // The busy cursor covers only the booking call and goes when the block ends.
        BusyCursor busy;
        result = tracks::bookTrips(*m_import, {appState().settings.kmforint, startKm});
    }
    // On failure the window stays open with the proposal and choices intact, and m_outcome keeps
    // its earlier value.
    if (!result.ok) {
        prompt::error(this, result.error + QStringLiteral("\nSemmi sem került könyvelésre."));
        return;
    }
    // Stored before leaving so that outcome() holds the result for the caller once the dialog
    // closes.
    m_outcome = result;
    prompt::information(this, QStringLiteral("%1 út könyvelve (%2 sor), %3 új úticél, %4 km-óra állás rögzítve.")
                                  .arg(result.trips)
                                  .arg(result.rows)
                                  .arg(result.destinations)
                                  .arg(result.readings));
    leave(QDialog::Accepted);
}

} // namespace zirp
