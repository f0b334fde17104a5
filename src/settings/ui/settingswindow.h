#pragma once
#include "base/ui/commanddialog.h"

#include <QUrl>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QToolButton;

namespace zirp {

class PriceUpdate;
class VersionCheck;

// The settings and maintenance window: version, preferences, compaction and wipes, and the
// upgrade from an older copy's database file.
class SettingsWindow : public CommandDialog {
    Q_OBJECT
public:
    explicit SettingsWindow(QWidget *parent = nullptr);
    ~SettingsWindow() override;

    QTabWidget *PageControl1;
    // "Verzió"
    QLabel *ownVersion;
    QLabel *latestVersion;
    QLabel *downloadLink;
    QLabel *newsLink;
    QLabel *mailLink;
    QPushButton *Button5;  // "Küldés"
    QPushButton *arfrissites;  // "Üzemanyagárak frissítése": uzemanyagarak.csv from the web address
    QToolButton *Image1;
    // "Testreszabás"
    QLineEdit *Edit1;  // kmforint
    QLineEdit *Edit2;  // money
    QLineEdit *Edit3;  // shortmoney
    QCheckBox *CheckBox1, *CheckBox2, *CheckBox3, *CheckBox4, *CheckBox6, *CheckBox7, *CheckBox8, *CheckBox5;
    // "Karbantartás"
    QPushButton *Button1;  // "Adatbázis tömörítése"
    QPushButton *Button2;  // "Adatbázis törlése"
    QPushButton *Button4;  // "Könyvelések törlése"
    // "Program frissítése"
    QPushButton *Button3;  // "Frissítés"
    QPlainTextEdit *upgradeLog;
    QPushButton *cancel;
    QPushButton *save;

    // Where the version file is fetched from, and how long to wait (tests use a local server).
    void setVersionUrl(const QUrl &url, int timeoutMs = 5000);
    bool versionCheckRunning() const;
    // Where the price file is fetched from, and how long to wait (tests use a local server).
    void setPriceUrl(const QUrl &url, int timeoutMs = 5000);
    bool priceUpdateRunning() const;
    bool upgradeRunning() const { return m_upgrading; }

public slots:
    void FormShow();
    void FormActivate();
    void saveClick();
    void cancelClick();
    void Button1Click();
    void Button2Click();
    void Button3Click();
    void Button4Click();
    void Button5Click();
    // Fetches the price file; its table is then shown in the preview of "Beolvasás...".
    void arfrissitesClick();

protected:
    void showEvent(QShowEvent *e) override;
    void changeEvent(QEvent *e) override;
    bool mayClose() const override { return !m_upgrading && !m_busy; }

private:
    bool compact();
    void wipeAndCompact(const QString &question, bool (*wipe)(QString *));
    void setMemoProgressLine(const QString &text);

    void showFetchedPrices(bool read);

    VersionCheck *m_versionCheck;
    PriceUpdate *m_priceUpdate;
    QUrl m_priceUrl;
    int m_priceTimeoutMs = 5000;
    QUrl m_versionUrl;
    int m_versionTimeoutMs = 5000;
    bool m_versionFound = false;
    bool m_upgrading = false;
    bool m_busy = false;
    bool m_progressLineOpen = false;
};

} // namespace zirp
