/*
 * The settings dialog, with four tabs: version and downloads, customisation, database maintenance,
 * and upgrade from an older data file. onShown refills every field from the application state each
 * time the window appears. onSaveClicked checks the customisation fields through checkPreferences
 * before storing them, while km rate periods are written at once by their own buttons. The version
 * check and the price update run in the background and report through signals; compaction, wipes
 * and the upgrade run inline behind a busy cursor with the window or its buttons disabled.
 * m_progressLineOpen is shared by the upgrade's progress callback and setUpgradeProgressLine.
 */
#include "settings/ui/settingswindow.h"

#include "base/appstate.h"
#include "base/ui/busy.h"
#include "base/longjob.h"
#include "base/ui/help.h"
#include "base/ui/jobview.h"
#include "base/ui/keyfilters.h"
#include "base/ui/prompt.h"
#include "base/ui/urlopener.h"
#include "base/ui/widgetkit.h"
#include "data/backup.h"
#include "data/database.h"
#include "data/kmrates.h"
#include "base/regional.h"
#include "base/ui/datepicker.h"
#include <QDateEdit>
#include <QHeaderView>
#include <QTableWidget>
#include "data/valuerules.h"
#include "settings/distances.h"
#include "settings/maintenance.h"
#include "settings/preferences.h"
#include "settings/upgrade.h"
#include "settings/priceupdate.h"
#include "settings/versioncheck.h"
#include "registers/ui/priceimportwindow.h"
#include "tracks/tracksettings.h"

#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QEvent>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTextBlock>
#include <QTextCursor>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <tuple>

namespace zirp {

namespace {

// Plain text format stops captions that contain quotes or angle brackets from being read as
// markup.
QLabel *wrapped(const QString &text, QWidget *parent)
{
    auto *l = new QLabel(text, parent);
    l->setWordWrap(true);
    l->setTextFormat(Qt::PlainText);
    return l;
}

QLabel *bold(const QString &text, QWidget *parent, const char *name)
{
    auto *l = new QLabel(text, parent);
    l->setObjectName(QLatin1String(name));
    l->setTextFormat(Qt::PlainText);
    QFont f = l->font();
    f.setBold(true);
    l->setFont(f);
    return l;
}

// The address and the caption are HTML-escaped before going into the anchor. Automatic opening is
// off, so every click goes through openUrl instead.
QLabel *link(const QString &caption, const QUrl &target, QWidget *parent, const char *name)
{
    auto *l = new QLabel(parent);
    l->setObjectName(QLatin1String(name));
    l->setTextFormat(Qt::RichText);
    l->setText(QStringLiteral("<a href=\"%1\">%2</a>")
                   .arg(QString::fromLatin1(target.toEncoded()).toHtmlEscaped(), caption.toHtmlEscaped()));
    l->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    l->setOpenExternalLinks(false);
    l->setCursor(Qt::PointingHandCursor);
    QObject::connect(l, &QLabel::linkActivated, l, [](const QString &href) { openUrl(QUrl(href)); });
    return l;
}

QCheckBox *check(const QString &caption, QWidget *parent, const char *name)
{
    auto *c = new QCheckBox(caption, parent);
    c->setObjectName(QLatin1String(name));
    return c;
}


} // namespace

// Builds every widget up front; the values are filled in later by onShown, not here.
SettingsWindow::SettingsWindow(QWidget *parent)
    : CommandDialog(parent), m_versionCheck(new VersionCheck(this)), m_priceUpdate(new PriceUpdate(this)),
      m_versionUrl(VersionCheck::defaultUrl())
{
    setObjectName(QStringLiteral("Tbeallitasok"));
    setWindowTitle(QStringLiteral("Beállítások"));

    tabs = new QTabWidget(this);
    tabs->setObjectName(QStringLiteral("PageControl1"));

    // "Verzió"
    auto *tab1 = new QWidget(tabs);
    tab1->setObjectName(QStringLiteral("TabSheet1"));
    auto *g1 = new QGridLayout(tab1);
    // The download link and the news link both point to the maker's home address; only the mail
    // link differs.
    const QUrl home(makerWebAddress());
    ownVersion = bold(QString(), tab1, "ownVersion");
    // Shows "letöltés..." until the version check answers.
    latestVersion = bold(QStringLiteral("letöltés..."), tab1, "latestVersion");
    downloadLink = link(QStringLiteral("innen."), home, tab1, "downloadLink");
    newsLink = link(QStringLiteral("itt."), home, tab1, "newsLink");
    mailLink = link(QStringLiteral("itt."), QUrl(QStringLiteral("mailto:") + makerMailAddress()), tab1, "mailLink");
    sendDistancesButton = kit::quietButton(QStringLiteral("Küldés"), QStringLiteral("Button5"), tab1);
    updatePricesButton = kit::quietButton(QStringLiteral("Üzemanyagárak frissítése"), QStringLiteral("arfrissites"),
                                          tab1, QStringLiteral("A NAV havi üzemanyagárainak letöltése a NAV évi oldaláról (az idei évre és a "
                                                         "könyvelt utak éveire)"));
    helpButton = makeHelpImage(tab1);
    int r = 0;
    // Each caption goes in column 0 and its value in column 1 of the same row, and r advances
    // after each pair.
    const std::pair<const char *, QWidget *> lines[] = {
        {"A program ezen példányának verzió száma:", ownVersion},
        {"A program internetről elérhető legfrissebb verziója:", latestVersion},
        {"A program legfrissebb verziója letölthető:", downloadLink},
        {"A program egyes verzióinak újdonságai:", newsLink},
        {"Elektronikus levél a fejlesztőnek:", mailLink},
    };
    for (const auto &[caption, value] : lines) {
        g1->addWidget(wrapped(QString::fromUtf8(caption), tab1), r, 0);
        g1->addWidget(value, r++, 1, Qt::AlignLeft);
    }
    // The explanation spans both columns on a row of its own.
    g1->addWidget(wrapped(QStringLiteral("A felhasználók által kézzel megadott távolságadatok (ahol a program "
                                         "távolságtáblája nem ismerte a távolságot, vagy mást tartalmazott) "
                                         "elküldhetők a program fejlesztőjének, így a program következő verziójában "
                                         "már minden felhasználó számára rendelkezésre állnak."),
                          tab1),
                  r++, 0, 1, 2);
    g1->addWidget(wrapped(QStringLiteral("A kézzel megadott távolságadatok elküldése a program fejlesztőjének:"), tab1), r, 0);
    g1->addWidget(sendDistancesButton, r++, 1, Qt::AlignLeft);
    g1->addWidget(wrapped(QStringLiteral("A NAV havi üzemanyagárai a NAV évi oldaláról (előbb megmutatja, mi "
                                         "változna):"), tab1), r, 0);
    g1->addWidget(updatePricesButton, r++, 1, Qt::AlignLeft);
    g1->addWidget(helpButton, r++, 0, Qt::AlignLeft);
    // The empty row after the last widget takes all spare height, so the rows stay packed at the
    // top.
    g1->setRowStretch(r, 1);
    g1->setColumnMinimumWidth(0, 340);
    g1->setColumnStretch(1, 1);
    tabs->addTab(tab1, QStringLiteral("Verzió"));

    // "Testreszabás"
    auto *tab2 = new QWidget(tabs);
    tab2->setObjectName(QStringLiteral("TabSheet2"));
    auto *v2 = new QVBoxLayout(tab2);
    kmRateEdit = new QLineEdit(tab2);
    kmRateEdit->setObjectName(QStringLiteral("Edit1"));
    // Four characters match the four-digit bound checkPreferences puts on the rate, and the key
    // filter keeps non-digits out as they are typed.
    kmRateEdit->setMaxLength(4);
    installKeyFilter(kmRateEdit, KeyFilter::Numeric);
    currencyNameEdit = new QLineEdit(tab2);
    currencyNameEdit->setObjectName(QStringLiteral("Edit2"));
    currencyNameEdit->setMaxLength(kMaxMoneyLength);
    currencyShortEdit = new QLineEdit(tab2);
    currencyShortEdit->setObjectName(QStringLiteral("Edit3"));
    currencyShortEdit->setMaxLength(kMaxShortMoneyLength);
    const std::pair<const char *, QLineEdit *> edits[] = {
        {"Az útnyilvántartásnál km-ként hány forintos átalánydíjjal számoljon?", kmRateEdit},
        {"A program által használt fizetőeszköz neve (Pl: \"Forint\" vagy \"Euro\"):", currencyNameEdit},
        {"A program által használt fizetőeszköz rövidítése (Pl: \"Ft\" vagy \"e\"):", currencyShortEdit},
    };
    for (const auto &[caption, edit] : edits) {
        auto *row = new QHBoxLayout;
        row->addWidget(wrapped(QString::fromUtf8(caption), tab2), 1);
        edit->setFixedWidth(100);
        row->addWidget(edit);
        v2->addLayout(row);
    }
    {
        // Each trip is priced with the rate of its own day; the field above is today's.
        kmRatesTable = new QTableWidget(0, 2, tab2);
        kmRatesTable->setObjectName(QStringLiteral("kmdij"));
        kmRatesTable->setHorizontalHeaderLabels({QStringLiteral("Érvényes ettől"), QStringLiteral("Ft/km")});
        // The table is read-only: periods change only through the add and delete buttons, one row
        // selected at a time.
        kmRatesTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
        kmRatesTable->setSelectionBehavior(QAbstractItemView::SelectRows);
        kmRatesTable->setSelectionMode(QAbstractItemView::SingleSelection);
        kmRatesTable->verticalHeader()->hide();
        kmRatesTable->horizontalHeader()->setStretchLastSection(true);
        kmRatesTable->setFixedHeight(90);
        kmRateFromPicker = makeDatePicker(QStringLiteral("kmdijtol"), tab2);
        kmRateNewEdit = new QLineEdit(tab2);
        kmRateNewEdit->setObjectName(QStringLiteral("kmdijuj"));
        // The new rate has the same four-digit cap and digit filter as today's rate field.
        kmRateNewEdit->setMaxLength(4);
        kmRateNewEdit->setFixedWidth(60);
        installKeyFilter(kmRateNewEdit, KeyFilter::Numeric);
        addKmRateButton = kit::quietButton(QStringLiteral("Díj felvétele"), QStringLiteral("kmdijfelvetel"), tab2);
        deleteKmRateButton = kit::quietButton(QStringLiteral("Kijelölt díj törlése"), QStringLiteral("kmdijtorles"), tab2);
        // Both buttons write to the database at once, whether or not "Mentés" is pressed later.
        connect(addKmRateButton, &QPushButton::clicked, this, &SettingsWindow::onAddKmRateClicked);
        connect(deleteKmRateButton, &QPushButton::clicked, this, &SettingsWindow::onDeleteKmRateClicked);
        v2->addWidget(wrapped(QStringLiteral("A km-enkénti átalánydíj időszakonként (minden utazás a saját napján érvényes "
                                             "díjjal számol; a már könyvelt utazások költsége nem változik):"), tab2));
        auto *rates = new QHBoxLayout;
        rates->addWidget(kmRatesTable, 1);
        auto *entry = new QGridLayout;
        entry->addWidget(new QLabel(QStringLiteral("Ettől:"), tab2), 0, 0);
        entry->addWidget(kmRateFromPicker, 0, 1);
        entry->addWidget(new QLabel(QStringLiteral("Ft/km:"), tab2), 1, 0);
        entry->addWidget(kmRateNewEdit, 1, 1);
        entry->addWidget(addKmRateButton, 2, 0, 1, 2);
        entry->addWidget(deleteKmRateButton, 3, 0, 1, 2);
        rates->addLayout(entry);
        v2->addLayout(rates);
    }
    // In the order they stand in the window.
    const std::tuple<QCheckBox **, const char *, const char *> options[] = {
        {&printPartnerCheck, "Nyomtatáskor a partner nevének és pontos címének szerepeltetése", "CheckBox1"},
        {&printLitresCheck, "Nyomtatáskor a felhasznált üzemanyag mennyiségének szerepeltetése", "CheckBox2"},
        {&printDistanceCheck, "Nyomtatáskor az egyes utak távolságának szerepeltetése", "CheckBox3"},
        {&printCostCheck, "Nyomtatáskor az egyes utak költségének szerepeltetése", "CheckBox4"},
        {&printTripNotesCheck, "Nyomtatáskor az utakhoz tartozó megjegyzések megjelenítése", "CheckBox6"},
        {&printPartnerNotesCheck, "Nyomtatáskor a partnerekhez tartozó megjegyzések megjelenítése", "CheckBox7"},
        {&shortHeaderCheck, "Nyomtatáskor csökkentett tartalmú fejléc, lábléc", "CheckBox8"},
        {&sayingAtStartCheck, "A program indulásakor vicces idézet, aranyköpés megjelenítése", "CheckBox5"},
    };
    // Each pointer in the table is filled with its new check box, so every member is set once the
    // loop ends. Their object names keep the listed, non-sequential numbering.
    for (const auto &[box, caption, name] : options) {
        *box = check(QString::fromUtf8(caption), tab2, name);
        v2->addWidget(*box);
    }
    auto *gps = new QHBoxLayout;
    gpsStopMinutesEdit = kit::named(new QSpinBox(tab2), QStringLiteral("gpsmegallasperc"));
    // The ranges come from TrackSettings' bounds, so no value outside them can be entered, and a
    // stored value outside them is clamped when shown.
    gpsStopMinutesEdit->setRange(tracks::TrackSettings::kMinStopMinutes, tracks::TrackSettings::kMaxStopMinutes);
    gpsStopMinutesEdit->setSuffix(QStringLiteral(" perc"));
    gpsStopMetresEdit = kit::named(new QSpinBox(tab2), QStringLiteral("gpsmegallasmeter"));
    gpsStopMetresEdit->setRange(tracks::TrackSettings::kMinStopRadiusM, tracks::TrackSettings::kMaxStopRadiusM);
    gpsStopMetresEdit->setSuffix(QStringLiteral(" m"));
    gpsMatchKmEdit = kit::named(new QDoubleSpinBox(tab2), QStringLiteral("gpsuticelkm"));
    gpsMatchKmEdit->setRange(tracks::TrackSettings::kMinMatchKm, tracks::TrackSettings::kMaxMatchKm);
    gpsMatchKmEdit->setDecimals(1);
    gpsMatchKmEdit->setSuffix(QStringLiteral(" km"));
    gps->addWidget(wrapped(QStringLiteral("GPS nyomvonalak: megálló, ha a jármű legalább"), tab2));
    gps->addWidget(gpsStopMinutesEdit);
    gps->addWidget(wrapped(QStringLiteral("ennyin belül marad:"), tab2));
    gps->addWidget(gpsStopMetresEdit);
    gps->addWidget(wrapped(QStringLiteral("úticél, ha a települése legfeljebb"), tab2));
    gps->addWidget(gpsMatchKmEdit);
    v2->addLayout(gps);
    v2->addStretch(1);
    tabs->addTab(tab2, QStringLiteral("Testreszabás"));

    // "Karbantartás"
    auto *tab3 = new QWidget(tabs);
    tab3->setObjectName(QStringLiteral("TabSheet3"));
    auto *g3 = new QGridLayout(tab3);
    compactButton = kit::quietButton(QStringLiteral("Adatbázis tömörítése"), QStringLiteral("Button1"), tab3);
    deleteAllDataButton = kit::quietButton(QStringLiteral("Adatbázis törlése"), QStringLiteral("Button2"), tab3);
    deleteTripsButton = kit::quietButton(QStringLiteral("Könyvelések törlése"), QStringLiteral("Button4"), tab3);
    auto *listBroken = kit::quietButton(QStringLiteral("Hibás sorok listája"), QStringLiteral("listBrokenRows"), tab3);
    const std::pair<QPushButton *, const char *> maintenance[] = {
        {compactButton, "Az adatbázis tömörítése felszabadítja a törölt adatok helyét, így az adatbázis file kisebb és "
                  "gyorsabb lesz. A művelet nagy adatbázisnál 10-20 percig is eltarthat."},
        {deleteAllDataButton, "Törli az összes gépjárművet a hozzájuk tartozó tankolásokkal, szervizelésekkel, autópálya "
                  "matricákkal, úticélokkal, figyelmeztetésekkel és könyvelt utakkal együtt; csak az üzemanyagárak "
                  "maradnak meg. Utána az adatbázist tömöríti. A művelet 10-20 percig is eltarthat."},
        {deleteTripsButton, "Törli az összes gépjármű összes könyvelt útját, majd tömöríti az adatbázist. A művelet 10-20 "
                  "percig is eltarthat."},
        {listBroken, "Kilistázza azokat a sorokat, amelyeknek egy értéke kívül esik a program által rögzíthető "
                     "tartományon (például egy másik program módosította őket). Az ilyen sort érintő jelentés nem "
                     "készül el."},
    };
    // r is reused from the first tab and must start again at zero for this grid.
    r = 0;
    for (const auto &[b, text] : maintenance) {
        g3->addWidget(b, r, 0, Qt::AlignTop);
        g3->addWidget(wrapped(QString::fromUtf8(text), tab3), r++, 1);
    }
    g3->setRowStretch(r, 1);
    g3->setColumnStretch(1, 1);
    tabs->addTab(tab3, QStringLiteral("Karbantartás"));

    // "Program frissítése"
    auto *tab4 = new QWidget(tabs);
    tab4->setObjectName(QStringLiteral("TabSheet4"));
    auto *v4 = new QVBoxLayout(tab4);
    v4->addWidget(wrapped(QStringLiteral("Ha a program egy korábbi verzióját már használta, a régi adatait a "
                                         "következő lépésekkel veheti át az új verzióba:"),
                          tab4));
    // The steps are fixed text, one wrapped label each.
    for (const char *step : {
             "1. Lépjünk ki a programból.",
             "2. Szerezzük be a program újabb verzióját.",
             "3. A régi program rdb.zsd file-ját nevezzük át temp.zsd -re.",
             "4. Másoljuk be a program jegyzékébe az új verzió file-jait. Ha másolás közben szükséges, írjuk felül a "
             "file-okat.",
             "5. Indítsuk el az új programot, egyenlőre ebben még nincsennek benne a régi adatai.",
             "6. Az új programban válasszuk a \"Frissítést\", és adjuk meg a temp.zsd file-t.",
             "7. Miután a program befejezte az adatok átmásolását, törölhetjük a temp.zsd file-t."})
        v4->addWidget(wrapped(QString::fromUtf8(step), tab4));
    upgradeButton = kit::quietButton(QStringLiteral("Frissítés"), QStringLiteral("Button3"), tab4);
    v4->addWidget(upgradeButton, 0, Qt::AlignLeft);
    // The log collects the source's counts, each table's progress line and the final message of
    // every upgrade pass.
    upgradeLog = new QPlainTextEdit(tab4);
    upgradeLog->setObjectName(QStringLiteral("Memo1"));
    upgradeLog->setReadOnly(true);
    upgradeLog->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    v4->addWidget(upgradeLog, 1);
    tabs->addTab(tab4, QStringLiteral("Program frissítése"));

    cancelButton = kit::quietButton(QStringLiteral("Mégsem"), QStringLiteral("cancel"), this);
    saveButton = kit::quietButton(QStringLiteral("Mentés"), QStringLiteral("save"), this);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cancelButton);
    buttons->addWidget(saveButton);
    auto *main = new QVBoxLayout(this);
    main->addWidget(tabs, 1);
    main->addLayout(buttons);
    resize(780, 560);

    connect(saveButton, &QPushButton::clicked, this, &SettingsWindow::onSaveClicked);
    connect(cancelButton, &QPushButton::clicked, this, &SettingsWindow::onCancelClicked);
    connect(compactButton, &QPushButton::clicked, this, &SettingsWindow::onCompactClicked);
    connect(deleteAllDataButton, &QPushButton::clicked, this, &SettingsWindow::onDeleteAllDataClicked);
    connect(upgradeButton, &QPushButton::clicked, this, &SettingsWindow::onUpgradeClicked);
    connect(deleteTripsButton, &QPushButton::clicked, this, &SettingsWindow::onDeleteTripsClicked);
    // The listing is built from at most kOutOfRangeListLimit rows and shown in a message box.
    connect(listBroken, &QPushButton::clicked, this,
            [this] { prompt::information(this, outOfRangeListing(outOfRangeRowsEverywhere(kOutOfRangeListLimit))); });
    connect(sendDistancesButton, &QPushButton::clicked, this, &SettingsWindow::onSendDistancesClicked);
    connect(updatePricesButton, &QPushButton::clicked, this, &SettingsWindow::onUpdatePricesClicked);
    // The update's result is shown only when it ends; the button stays disabled until then.
    connect(m_priceUpdate, &PriceUpdate::finished, this, &SettingsWindow::showFetchedPrices);
    connect(helpButton, &QToolButton::clicked, this, [this] { showHelpTopic(this, TopicSettings); });
    // found records that an answer came, which stops onActivated from asking again.
    connect(m_versionCheck, &VersionCheck::finished, this, [this](const QString &text, bool found) {
        latestVersion->setText(text);
        m_versionFound = found;
    });
}

SettingsWindow::~SettingsWindow() = default;

// The address and timeout are used from the next start of the check onwards.
void SettingsWindow::setVersionUrl(const QUrl &url, int timeoutMs)
{
    m_versionUrl = url;
    m_versionTimeoutMs = timeoutMs;
}

bool SettingsWindow::versionCheckRunning() const
{
    return m_versionCheck->isRunning();
}

// Once set, these sources and this timeout replace the ones read from the settings file for every
// later update.
void SettingsWindow::setPriceSources(const PriceSources &sources, int timeoutMs)
{
    m_priceSources = sources;
    m_priceTimeoutMs = timeoutMs;
}

bool SettingsWindow::priceUpdateRunning() const
{
    return m_priceUpdate->isRunning();
}

// A second click while a fetch runs is ignored. The button is disabled here and enabled again in
// showFetchedPrices, however the update ends.
void SettingsWindow::onUpdatePricesClicked()
{
    if (m_priceUpdate->isRunning())
        return;
    updatePricesButton->setEnabled(false);
    // When no sources were set, the settings file is read on each click, so a changed "navarlap"
    // or "arfajl" applies from the next update.
    m_priceUpdate->start(bookedYears(), m_priceSources.value_or(PriceSources::fromSettings(appState().iniPath)),
                         m_priceTimeoutMs);
}

// On failure, the table's error text is shown. On success, the preview dialog opens modally with
// the fetched table; this method itself stores nothing.
void SettingsWindow::showFetchedPrices(bool read)
{
    updatePricesButton->setEnabled(true);
    if (!read) {
        prompt::error(this, m_priceUpdate->table().error);
        return;
    }
    PriceImportWindow preview(this);
    preview.showTable(m_priceUpdate->table());
    preview.exec();
}

// onShown runs on every showing, so the fields reflect the current settings rather than edits left
// over from a cancelled visit.
void SettingsWindow::showEvent(QShowEvent *e)
{
    CommandDialog::showEvent(e);
    onShown();
    // After the window is up: the check never holds the window back.
    QTimer::singleShot(0, this, &SettingsWindow::onActivated);
}

// Each return to the window retries the version check while no answer has come yet.
void SettingsWindow::changeEvent(QEvent *e)
{
    CommandDialog::changeEvent(e);
    if (e->type() == QEvent::ActivationChange && isActiveWindow())
        onActivated();
}

// Resets the tab to the first one and empties the upgrade log, so each opening starts clean.
void SettingsWindow::onShown()
{
    const Settings &s = appState().settings;
    // The rate of today, from the periods (which an older file gets from the setting).
    kmRateEdit->setText(QString::number(currentKmRates().on(QDate::currentDate())));
    showKmRates();
    kmRateFromPicker->setDate(QDate::currentDate());
    kmRateNewEdit->clear();
    currencyNameEdit->setText(s.money);
    currencyShortEdit->setText(s.shortmoney);
    printPartnerCheck->setChecked(s.printpartner);
    printLitresCheck->setChecked(s.printliter);
    printDistanceCheck->setChecked(s.printkm);
    printCostCheck->setChecked(s.printforint);
    printTripNotesCheck->setChecked(s.printcommentutazas);
    printPartnerNotesCheck->setChecked(s.printcommentpartner);
    shortHeaderCheck->setChecked(s.csokk_fejlec);
    sayingAtStartCheck->setChecked(s.idezet);
    // The GPS values are read from the settings file itself, not from the application state.
    const tracks::TrackSettings gps = tracks::TrackSettings::read(appState().iniPath);
    gpsStopMinutesEdit->setValue(gps.stopMinutes);
    gpsStopMetresEdit->setValue(gps.stopRadiusM);
    gpsMatchKmEdit->setValue(gps.matchRadiusKm);
    tabs->setCurrentIndex(0);
    ownVersion->setText(appState().version);
    upgradeLog->clear();
    m_progressLineOpen = false;
}

// Called from showEvent and from changeEvent.
void SettingsWindow::onActivated()
{
    // Asked again on each activation until an answer came, one request at a time.
    if (m_versionFound || m_versionCheck->isRunning())
        return;
    m_versionCheck->start(m_versionUrl, m_versionTimeoutMs);
}

// Only the customisation tab's line edits and check boxes go through checkPreferences; the GPS
// values skip it and depend on their spin box ranges.
void SettingsWindow::onSaveClicked()
{
    PreferencesInput in;
    in.kmforint = kmRateEdit->text();
    in.money = currencyNameEdit->text();
    in.shortmoney = currencyShortEdit->text();
    in.printpartner = printPartnerCheck->isChecked();
    in.printliter = printLitresCheck->isChecked();
    in.printkm = printDistanceCheck->isChecked();
    in.printforint = printCostCheck->isChecked();
    in.printcommentutazas = printTripNotesCheck->isChecked();
    in.printcommentpartner = printPartnerNotesCheck->isChecked();
    in.csokk_fejlec = shortHeaderCheck->isChecked();
    in.idezet = sayingAtStartCheck->isChecked();
    const PreferencesCheck c = checkPreferences(in);
    if (!c.ok()) {
        // The check names the refused field by object name ("Edit1", "Edit2" or "Edit3"); a name
        // that matches no line edit falls back to the rate field.
        QLineEdit *field = findChild<QLineEdit *>(c.check.field);
        if (!field)
            field = kmRateEdit;
        // Index 1 is the "Testreszabás" tab, where all three fields live.
        tabs->setCurrentIndex(1);
        prompt::error(this, c.check.message);
        field->setFocus();
        field->selectAll();
        return;
    }
    // Today's rate typed anew starts a period today; the days before keep theirs.
    if (c.settings.kmforint != currentKmRates().on(QDate::currentDate())) {
        QString error;
        // Example: today's rate is 15 and 18 is typed, so a period at 18 starts today. If
        // setKmRate refuses, nothing else is saved and the window stays open.
        if (!setKmRate(QDate::currentDate(), c.settings.kmforint, &error)) {
            prompt::error(this, error);
            return;
        }
    }
    // The new settings take effect in the application before they are written, so a failed write
    // only brings a warning and the window still closes as accepted.
    appState().settings = c.settings;
    tracks::TrackSettings gps;
    gps.stopMinutes = gpsStopMinutesEdit->value();
    gps.stopRadiusM = gpsStopMetresEdit->value();
    gps.matchRadiusKm = gpsMatchKmEdit->value();
    // Because of ||, the GPS values are not written when writing the main settings has already
    // failed.
    if (!c.settings.write(appState().iniPath) || !gps.write(appState().iniPath))
        prompt::warning(this, QStringLiteral("A beállításokat a program mostantól használja, de a %1 file-ba nem "
                                             "sikerült beírni őket; kilépéskor a program újra megpróbálja.")
                                  .arg(appState().iniPath));
    leave(QDialog::Accepted);
}

// Each row keeps its start date in the first cell's UserRole, which onDeleteKmRateClicked uses to
// pick the period.
void SettingsWindow::showKmRates()
{
    const QList<KmRate> periods = currentKmRates().periods();
    kmRatesTable->setRowCount(int(periods.size()));
    for (int i = 0; i < periods.size(); ++i) {
        auto *day = new QTableWidgetItem(regional::formatDate(periods[i].from));
        day->setData(Qt::UserRole, periods[i].from);
        kmRatesTable->setItem(i, 0, day);
        kmRatesTable->setItem(i, 1, new QTableWidgetItem(QString::number(periods[i].forint)));
    }
    // Adding or deleting a period can change today's rate, so the rate field is refreshed together
    // with the table.
    kmRateEdit->setText(QString::number(currentKmRates().on(QDate::currentDate())));
}

void SettingsWindow::onAddKmRateClicked()
{
    bool ok = false;
    // An empty or non-numeric entry fails toInt and is refused here; anything else setKmRate
    // refuses is reported with its own message.
    const int rate = kmRateNewEdit->text().trimmed().toInt(&ok);
    QString error;
    if (!ok) {
        prompt::error(this, QStringLiteral("Adja meg az új díjat egész forintban (például 15)!"));
        kmRateNewEdit->setFocus();
        return;
    }
    if (!setKmRate(kmRateFromPicker->date(), rate, &error)) {
        prompt::error(this, error);
        return;
    }
    // The entry is cleared only after a successful add, so a refused value stays in place to be
    // corrected.
    kmRateNewEdit->clear();
    showKmRates();
}

void SettingsWindow::onDeleteKmRateClicked()
{
    const int row = kmRatesTable->currentRow();
    // currentRow is -1 when nothing is selected, and an empty first cell is treated the same way.
    if (row < 0 || !kmRatesTable->item(row, 0)) {
        prompt::information(this, QStringLiteral("Kérem jelölje ki a listában a törlendő díjat!"));
        return;
    }
    QString error;
    if (!deleteKmRate(kmRatesTable->item(row, 0)->data(Qt::UserRole).toDate(), &error)) {
        prompt::error(this, error);
        return;
    }
    showKmRates();
}

void SettingsWindow::onCancelClicked()
{
    // While the upgrade runs, "Mégsem" stops it (the job view listens to it); nothing of it stays.
    if (m_upgrading)
        return;
    // Closes the dialog as rejected; nothing typed on the customisation tab is kept.
    leave(QDialog::Rejected);
}

// Shows its own success or error message, so callers have nothing left to report.
bool SettingsWindow::compact()
{
    QString error;
    if (!compactDatabase(&error)) {
        prompt::error(this, error);
        return false;
    }
    prompt::information(this, QStringLiteral("Tömörítés elvégezve"));
    return true;
}

void SettingsWindow::onCompactClicked()
{
    // m_busy and the disabled window cover the whole compaction, which can take long on a large
    // database.
    m_busy = true;
    setEnabled(false);
    {
        BusyCursor busy;
        compact();
    }
    setEnabled(true);
    m_busy = false;
}

// wipe is deleteAllUserData or deleteAllTrips. Compaction follows only if the wipe succeeded;
// otherwise its error is shown.
void SettingsWindow::wipeAndCompact(const QString &question, bool (*wipe)(QString *))
{
    // Both wipes take away what the user typed, with no way back: they ask first.
    if (!prompt::question(this, question))
        return;
    m_busy = true;
    setEnabled(false);
    {
        BusyCursor busy;
        QString error;
        if (wipe(&error))
            compact();
        else
            prompt::error(this, error);
    }
    setEnabled(true);
    m_busy = false;
}

void SettingsWindow::onDeleteAllDataClicked()
{
    wipeAndCompact(QStringLiteral("Az összes gépjármű törlődik a tankolásaival, szervizeléseivel, autópálya matricáival, "
                                  "úticéljaival, figyelmeztetéseivel és könyvelt útjaival együtt; csak az üzemanyagárak "
                                  "maradnak meg. A törlés nem vonható vissza. Biztosan törli az adatbázis adatait?"),
                   &deleteAllUserData);
}

void SettingsWindow::onDeleteTripsClicked()
{
    wipeAndCompact(QStringLiteral("Minden gépjármű összes könyvelt útja törlődik. A törlés nem vonható vissza. Biztosan "
                                  "törli a könyveléseket?"),
                   &deleteAllTrips);
}

// The first text opens a new line, and later texts replace that line's content. The cursor starts
// at the last block's beginning and KeepAnchor selects to its end, so insertText overwrites it:
// "10/100" becomes "20/100" on the same line.
void SettingsWindow::setUpgradeProgressLine(const QString &text)
{
    if (!m_progressLineOpen) {
        upgradeLog->appendPlainText(text);
        m_progressLineOpen = true;
        return;
    }
    QTextCursor c(upgradeLog->document()->lastBlock());
    c.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
    c.insertText(text);
}

// The guards come first: a refused file name, and the open database under any name, are turned
// away before anything is read.
void SettingsWindow::onUpgradeClicked()
{
    const QString file = prompt::openFileName(this, QStringLiteral("Frissítés"), appState().databaseFolder(),
                                              QStringLiteral("ZIRP adatfájl (*.zsd)"), QStringLiteral("zsd"));
    if (file.isEmpty())
        return;
    if (isRefusedUpgradeFileName(file)) {
        prompt::warning(this, refusedUpgradeFileMessage());
        return;
    }
    // A company file of another name can be the open one too: it would be emptied into itself.
    if (isSameFile(file, appState().databasePath)) {
        prompt::warning(this, openDatabaseUpgradeMessage(file));
        return;
    }
    upgradeLog->clear();
    m_progressLineOpen = false;
    // The source is opened under a busy cursor; an error goes both into the log and into a message
    // box.
    UpgradeSource source(file);
    QString error;
    {
        BusyCursor busy;
        if (!source.open(&error)) {
            upgradeLog->appendPlainText(error);
            prompt::error(this, error);
            return;
        }
    }
    // The source's counts are listed before the user is asked whether to replace existing data.
    for (const QString &line : source.countLines())
        upgradeLog->appendPlainText(line);
    if (databaseHasUserData()
        && !prompt::question(this, QStringLiteral("A program adatbázisában már vannak adatok; a frissítés ezeket a "
                                                  "régi file adataira cseréli (az üzemanyagárak maradnak). "
                                                  "Folytatja a frissítést?")))
        return;

    // One upgrade pass. The save, maintenance and send buttons are disabled, but the cancel button
    // stays usable because the job view uses it to stop the copy, and m_upgrading makes
    // onCancelClicked ignore that click for closing.
    auto copy = [&](const QString &refusedRowsFile) {
        m_upgrading = true;
        for (QWidget *w : std::initializer_list<QWidget *>{saveButton, compactButton, deleteAllDataButton, upgradeButton,
                                                           deleteTripsButton, sendDistancesButton})
            w->setEnabled(false);
        UpgradeResult result;
        {
            BusyCursor busy;
            LongJob job;
            JobView view(job);
            // A table's first report opens its line; the later ones replace it.
            view.showWith([this](const JobProgress &p) {
                if (p.done == 0)
                    m_progressLineOpen = false;
                setUpgradeProgressLine(p.text);
            }).stopWith(cancelButton);
            // refusedRowsFile is empty on the first pass; on the second pass it names the file
            // handed to copyInto for the refused rows.
            result = source.copyInto(&job, refusedRowsFile);
        }
        // After the pass every button, the cancel button included, is enabled again, and the
        // pass's message is added to the log.
        m_upgrading = false;
        for (QWidget *w : std::initializer_list<QWidget *>{saveButton, cancelButton, compactButton, deleteAllDataButton,
                                                           upgradeButton, deleteTripsButton, sendDistancesButton})
            w->setEnabled(true);
        m_progressLineOpen = false;
        upgradeLog->appendPlainText(result.message);
        return result;
    };
    UpgradeResult result = copy(QString());
    // A refused first pass offers a second one; if the user declines, the method ends here and
    // only the log shows what happened.
    if (result.status == UpgradeStatus::Refused) {
        // Every refused row is in the log above; the rest may come over without them.
        const QString refusedFile = refusedRowsFilePath(appState().databasePath);
        if (!prompt::question(this, carryOverQuestion(result, refusedFile)))
            return;
        result = copy(refusedFile);
    }
    // Any status other than Finished is shown as an error, whichever pass it came from.
    if (result.status == UpgradeStatus::Finished)
        prompt::information(this, result.message);
    else
        prompt::error(this, result.message);
}

// The typed distances are first offered as a mail link, and a file is the second way.
void SettingsWindow::onSendDistancesClicked()
{
    BusyCursor busy;
    const QString text = typedDistancesText();
    const QByteArray mail = distancesMailLink(makerMailAddress(), distancesMailSubject(appState().version), text);
    // The length check comes first, so an oversized link is never handed to openUrl.
    if (mail.size() <= kMaxMailLinkLength && openUrl(QUrl::fromEncoded(mail, QUrl::StrictMode)))
        return;
    // No mail program took the link, or the list is too long for one: it goes into a file.
    const QString path = distancesFilePath(QFileInfo(db().databaseName()).absolutePath());
    QString error;
    // The file goes beside the open database file, and the message names its path and the address
    // to send it to.
    if (writeDistancesFile(path, text, &error))
        prompt::information(this, distancesSavedMessage(path, makerMailAddress()));
    else
        prompt::error(this, error);
}

} // namespace zirp
