#pragma once
#include "registers/pricetable.h"

#include <QDate>
#include <QList>
#include <QMap>
#include <QObject>
#include <QUrl>

namespace zirp {

class CappedFetch;
struct FetchResult;

// Where the update looks for prices: NAV's page of each year, and the program's own price file
// as the second source for a year NAV's page does not give.
struct PriceSources {
    // The page's address: {ev} stands for the year, {ben} for its suffix ("ben" or "ban").
    QString pagePattern = defaultPagePattern();
    QUrl fallback = defaultFallback();  // none when empty

    static QString defaultPagePattern();
    static QUrl defaultFallback();
    // The company's settings file may set both: "navarlap" (the pattern) and "arfajl" (the
    // second source's address; empty for none). A missing key keeps the default.
    static PriceSources fromSettings(const QString &iniPath);
};

// The suffix a year takes as it is spoken: 2025-ben, 2026-ban, 2030-ban.
QString yearSuffix(int year);
// The addresses of a year's page: the spoken suffix first, then the other one.
QList<QUrl> pageUrls(const QString &pattern, int year);
// The years an update fetches unasked: the current one and every year with booked trips.
QList<int> bookedYears(const QDate &today = QDate::currentDate());

// Fetches NAV's page of each year without blocking and reads it with the price table reader
// (the same bound, the same refusals): a page must be whole (closed with </html>) and give the
// year it was asked for. A year whose page was not found or did not answer is taken from the
// second source when one is set (a CSV file that must end with its "rows;N" line), else named
// in the table's notes. Any page or file that is refused refuses the whole update.
class PriceUpdate : public QObject {
    Q_OBJECT
public:
    explicit PriceUpdate(QObject *parent = nullptr);
    ~PriceUpdate() override;

    void start(const QList<int> &years, const PriceSources &sources, int timeoutMs = 15000);
    void abort();
    bool isRunning() const { return m_running; }
    // What the last update brought: the table of every year, or why there is none (its `error`).
    const fuelprices::PriceTable &table() const { return m_table; }
    // The addresses whose prices were read.
    const QStringList &read() const { return m_read; }

    // Waits for the update without a window (the command line).
    static fuelprices::PriceTable fetchAndWait(const QList<int> &years, const PriceSources &sources,
                                               int timeoutMs = 15000, QStringList *read = nullptr);

signals:
    void finished(bool read);

private:
    void fetchNext();
    void onFetched(const FetchResult &result);
    void takePage(const QByteArray &body);
    void takeFallback(const QByteArray &body);
    void fail(const QString &message);
    void end();

    CappedFetch *m_fetch;
    bool m_running = false;
    PriceSources m_sources;
    int m_timeoutMs = 15000;
    QList<int> m_years;
    qsizetype m_yearIndex = 0;
    QList<QUrl> m_urls;       // of the year under way
    qsizetype m_urlIndex = 0;
    bool m_fallbackStage = false;
    QMap<int, QString> m_missing;  // the years no page gave, and why
    QString m_fallbackMissed;      // why the second source did not give them either
    QStringList m_read;
    fuelprices::PriceTable m_table;
};

} // namespace zirp
