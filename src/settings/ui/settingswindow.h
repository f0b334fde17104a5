#pragma once
#include "base/ui/commanddialog.h"
#include "settings/priceupdate.h"

#include <QUrl>
#include <optional>

class QCheckBox;
class QLabel;
class QDoubleSpinBox;
class QLineEdit;
class QSpinBox;
class QPlainTextEdit;
class QPushButton;
class QTableWidget;
class QDateEdit;
class QTabWidget;
class QToolButton;

namespace zirp {

class VersionCheck;

// The settings and maintenance window: version, preferences, compaction and wipes, and the
// upgrade from an older copy's database file.
class SettingsWindow : public CommandDialog {
    Q_OBJECT
public:
    explicit SettingsWindow(QWidget *parent = nullptr);
    ~SettingsWindow() override;

    QTabWidget *tabs;
    // "Verzió"
    QLabel *ownVersion;
    QLabel *latestVersion;
    QLabel *downloadLink;
    QLabel *newsLink;
    QLabel *mailLink;
    QPushButton *sendDistancesButton;
    // Fetches NAV's yearly price pages.
    QPushButton *updatePricesButton;
    QToolButton *helpButton;
    // "Testreszabás"
    QLineEdit *kmRateEdit;
    // The per-km rate by period: the periods, and a new one's first day and rate.
    QTableWidget *kmRatesTable;
    QDateEdit *kmRateFromPicker;
    QLineEdit *kmRateNewEdit;
    QPushButton *addKmRateButton;
    QPushButton *deleteKmRateButton;
    QLineEdit *currencyNameEdit;
    QLineEdit *currencyShortEdit;
    QCheckBox *printPartnerCheck, *printLitresCheck, *printDistanceCheck, *printCostCheck, *printTripNotesCheck,
        *printPartnerNotesCheck, *shortHeaderCheck, *sayingAtStartCheck;
    // Reading GPS tracks: a stop's minutes and metres, and how near a destination's town a stop is.
    QSpinBox *gpsStopMinutesEdit;
    QSpinBox *gpsStopMetresEdit;
    QDoubleSpinBox *gpsMatchKmEdit;
    // "Karbantartás"
    QPushButton *compactButton;
    QPushButton *deleteAllDataButton;
    QPushButton *deleteTripsButton;
    // "Program frissítése"
    QPushButton *upgradeButton;
    QPlainTextEdit *upgradeLog;
    QPushButton *cancelButton;
    QPushButton *saveButton;

    // Where the version file is fetched from, and how long to wait (tests use a local server).
    void setVersionUrl(const QUrl &url, int timeoutMs = 5000);
    bool versionCheckRunning() const;
    // Where prices are fetched from, and how long to wait for each page (tests use a local
    // server); without it the company's settings file says.
    void setPriceSources(const PriceSources &sources, int timeoutMs = 15000);
    bool priceUpdateRunning() const;
    bool upgradeRunning() const { return m_upgrading; }

public slots:
    void onShown();
    void onActivated();
    void onSaveClicked();
    void onCancelClicked();
    void onAddKmRateClicked();
    void onDeleteKmRateClicked();
    void onCompactClicked();
    void onDeleteAllDataClicked();
    void onUpgradeClicked();
    void onDeleteTripsClicked();
    void onSendDistancesClicked();
    // Fetches NAV's page of this year and of every year with trips; the table is then shown in
    // the preview of "Beolvasás...".
    void onUpdatePricesClicked();

protected:
    void showEvent(QShowEvent *e) override;
    void changeEvent(QEvent *e) override;
    bool mayClose() const override { return !m_upgrading && !m_busy; }

private:
    void showKmRates();
    bool compact();
    void wipeAndCompact(const QString &question, bool (*wipe)(QString *));
    void setUpgradeProgressLine(const QString &text);

    void showFetchedPrices(bool read);

    VersionCheck *m_versionCheck;
    PriceUpdate *m_priceUpdate;
    std::optional<PriceSources> m_priceSources;
    int m_priceTimeoutMs = 15000;
    QUrl m_versionUrl;
    int m_versionTimeoutMs = 5000;
    bool m_versionFound = false;
    bool m_upgrading = false;
    bool m_busy = false;
    bool m_progressLineOpen = false;
};

} // namespace zirp
