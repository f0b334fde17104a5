/*
 * Fetches NAV's monthly fuel price pages year by year through one CappedFetch and builds them into
 * a single fuelprices::PriceTable. start resets all state and calls fetchNext, which requests the
 * current year's next address. onFetched sends each answer down one of four paths: takePage, the
 * page with the other suffix, a missing year, or a refusal. Every path that goes on calls
 * fetchNext again until the years run out. After that, one request to the fallback file may fill
 * the missing years, and end or fail emits finished; fetchAndWait runs the same chain inside a
 * local event loop.
 */
#include "settings/priceupdate.h"

#include "base/httpfetch.h"
#include "base/configkeys.h"
#include "data/database.h"
#include "settings/versioncheck.h"

#include <QBuffer>
#include <QEventLoop>
#include <algorithm>

namespace zirp {

namespace {

// The answer's headers beside the largest table the reader takes.
constexpr qint64 kMaxAnswerBytes = fuelprices::kMaxPriceTableBytes + 64 * 1024;

// QBuffer needs a non-const byte array, so the body is copied into a local one that lives as long
// as the read.
fuelprices::PriceTable readBody(const QByteArray &body, const QString &source)
{
    QByteArray bytes = body;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    return fuelprices::readPriceTable(buffer, source);
}

// Turns a failed fetch into the reason shown to the user: 404 and 410 both mean the page does not
// exist, and any other status is named by its number, so 503 gives "a szerver 503 hibát adott".
QString unreachableText(const FetchResult &r)
{
    switch (r.outcome) {
    case FetchResult::Outcome::HttpError:
        return r.status == 404 || r.status == 410 ? QStringLiteral("nincs ilyen oldal")
                                                  : QStringLiteral("a szerver %1 hibát adott").arg(r.status);
    case FetchResult::Outcome::TimedOut:
        return QStringLiteral("a szerver nem válaszolt időben");
    case FetchResult::Outcome::TooLarge:
        return QStringLiteral("a válasz nagyobb, mint amekkora egy ártáblázat lehet");
    // A network error, and a success should one get here, fall through to the generic "unreachable
    // or incomplete answer" text below.
    case FetchResult::Outcome::NetworkError:
    case FetchResult::Outcome::Ok:
        break;
    }
    return QStringLiteral("a szerver nem érhető el, vagy nem adott teljes választ");
}

} // namespace

QString PriceSources::defaultPagePattern()
{
    return QStringLiteral("https://nav.gov.hu/ugyfeliranytu/uzemanyag/{ev}-{ben}-alkalmazhato-uzemanyagarak");
}

QUrl PriceSources::defaultFallback()
{
    return VersionCheck::fileUrl(QStringLiteral("uzemanyagarak.csv"));
}

// Starts from the defaults and overrides a key only where the file has it. An empty "navarlap"
// keeps the default pattern. An empty "arfajl" becomes an empty QUrl, which fetchNext treats as no
// second source.
PriceSources PriceSources::fromSettings(const QString &iniPath)
{
    PriceSources s;
    if (const auto pattern = readSettingsKey(iniPath, QStringLiteral("navarlap")); pattern && !pattern->isEmpty())
        s.pagePattern = *pattern;
    if (const auto fallback = readSettingsKey(iniPath, QStringLiteral("arfajl")))
        s.fallback = QUrl(*fallback);
    return s;
}

// Traced: 2025 takes ones[5], "ben"; 2026 takes ones[6], "ban"; 2030 has no ones digit, so tens[3]
// gives "ban". 2000 has no ones or tens digit and a zero hundreds digit, so it falls to "ben";
// 1900 has hundreds digit 9 and gets "ban". Index 0 of both tables is never read, because a zero
// digit moves on to the next test.
QString yearSuffix(int year)
{
    // The last word spoken decides: "huszonöt" takes -ben, "huszonhat" -ban, "harminc" -ban.
    static const char *const ones[] = {nullptr, "ben", "ben", "ban", "ben", "ben", "ban", "ben", "ban", "ben"};
    static const char *const tens[] = {nullptr, "ben", "ban", "ban", "ben", "ben", "ban", "ben", "ban", "ben"};
    if (year % 10)
        return QLatin1String(ones[year % 10]);
    if (year / 10 % 10)
        return QLatin1String(tens[year / 10 % 10]);
    return year / 100 % 10 ? QStringLiteral("ban") : QStringLiteral("ben");  // "száz", "ezer"
}

// The second address uses the other suffix, so a page published under either form is still
// reached. If the pattern has no {ben}, both replacements give the same URL and the contains check
// keeps a single entry.
QList<QUrl> pageUrls(const QString &pattern, int year)
{
    const QString spoken = yearSuffix(year);
    QList<QUrl> urls;
    for (const QString &suffix : {spoken, spoken == u"ben" ? QStringLiteral("ban") : QStringLiteral("ben")}) {
        const QUrl url(QString(pattern)
                           .replace(QStringLiteral("{ev}"), QString::number(year))
                           .replace(QStringLiteral("{ben}"), suffix));
        if (!urls.contains(url))
            urls << url;
    }
    return urls;
}

// The current year is listed even with no trips. The first four characters of each trip date are
// read as a year; anything that does not parse or lies before 1900 is skipped. The result is
// sorted ascending and holds no duplicates.
QList<int> bookedYears(const QDate &today)
{
    QList<int> years{today.year()};
    for (const QString &y : stringColumn(QStringLiteral("SELECT DISTINCT substr(datum, 1, 4) FROM utazas "
                                                        "WHERE datum IS NOT NULL"))) {
        bool ok = false;
        const int year = y.toInt(&ok);
        if (ok && year >= 1900 && !years.contains(year))
            years << year;
    }
    std::sort(years.begin(), years.end());
    return years;
}

// The fetch is owned through its parent, and every answer it gives comes back through onFetched.
PriceUpdate::PriceUpdate(QObject *parent) : QObject(parent), m_fetch(new CappedFetch(this))
{
    connect(m_fetch, &CappedFetch::finished, this, &PriceUpdate::onFetched);
}

PriceUpdate::~PriceUpdate() = default;

// A call while an update runs is ignored rather than restarting it. All per-update state is reset,
// so nothing from a previous run leaks into the new table, notes or read list.
void PriceUpdate::start(const QList<int> &years, const PriceSources &sources, int timeoutMs)
{
    if (m_running)
        return;
    m_running = true;
    m_sources = sources;
    m_timeoutMs = timeoutMs;
    m_years = years;
    m_yearIndex = 0;
    m_urls.clear();
    m_urlIndex = 0;
    m_fallbackStage = false;
    m_missing.clear();
    m_fallbackMissed.clear();
    m_read.clear();
    m_table = fuelprices::PriceTable();
    // Without {ev} every year would request the same address, so the update is refused before any
    // request. In that case finished(false) is emitted from inside start itself, which
    // fetchAndWait has to allow for.
    if (!sources.pagePattern.contains(QStringLiteral("{ev}"))) {
        fail(QStringLiteral("A NAV oldalának címmintája (%1) nem tartalmazza az év helyét ({ev}). Kérem, javítsa a "
                            "beállítások fájljában a navarlap kulcsot!")
                 .arg(sources.pagePattern));
        return;
    }
    fetchNext();
}

// Does not end the update itself; the update ends when the fetch reports back and onFetched sees
// the detail "aborted".
void PriceUpdate::abort()
{
    if (!m_running)
        return;
    m_fetch->abort();
}

// m_urls is emptied whenever a year is done, so an empty list marks the first address of a new
// year. The fallback is tried at most once, only when some year is missing and its address is
// valid and non-empty; otherwise the update ends.
void PriceUpdate::fetchNext()
{
    if (m_yearIndex < m_years.size()) {
        if (m_urls.isEmpty()) {
            m_urls = pageUrls(m_sources.pagePattern, m_years[m_yearIndex]);
            m_urlIndex = 0;
        }
        m_fetch->start(m_urls[m_urlIndex], m_timeoutMs, kMaxAnswerBytes);
        return;
    }
    if (!m_fallbackStage && !m_missing.isEmpty() && m_sources.fallback.isValid() && !m_sources.fallback.isEmpty()) {
        m_fallbackStage = true;
        m_fetch->start(m_sources.fallback, m_timeoutMs, kMaxAnswerBytes);
        return;
    }
    end();
}

// Results that arrive after the update has ended are dropped.
void PriceUpdate::onFetched(const FetchResult &r)
{
    if (!m_running)
        return;
    if (r.detail == QLatin1String("aborted")) {
        fail(QStringLiteral("Az üzemanyagárak letöltése megszakadt; egyetlen ár sem került tárolásra."));
        return;
    }
    // In the fallback stage a failed fetch is not a refusal: the prices already read from NAV
    // stay, and the reason joins the notes on the missing years.
    if (m_fallbackStage) {
        if (r.ok()) {
            takeFallback(r.body);
        } else {
            m_fallbackMissed = QStringLiteral("a program webcíméről (%1) sem: %2")
                                   .arg(m_sources.fallback.toString(), unreachableText(r));
            end();
        }
        return;
    }
    if (r.ok()) {
        takePage(r.body);
        return;
    }
    // An oversized page refuses the whole update instead of counting the year as missing.
    if (r.outcome == FetchResult::Outcome::TooLarge) {
        fail(QStringLiteral("A NAV %1. évi oldala (%2) nagyobb, mint amekkora egy ártáblázat lehet; egyetlen ár sem "
                            "került tárolásra.")
                 .arg(m_years[m_yearIndex])
                 .arg(m_urls[m_urlIndex].toString()));
        return;
    }
    // The other suffix's page is asked for only when this one does not exist.
    const bool notFound = r.outcome == FetchResult::Outcome::HttpError && (r.status == 404 || r.status == 410);
    // Example: for 2026 the "-ban" address answers 404, so the "-ben" one is tried next. If that
    // also answers 404, the year is recorded as missing and both addresses are listed.
    if (notFound && m_urlIndex + 1 < m_urls.size()) {
        ++m_urlIndex;
        fetchNext();
        return;
    }
    // Timeouts, network errors and other HTTP statuses reach this point at once, so only the
    // addresses actually requested up to the current index are named.
    QStringList tried;
    for (qsizetype i = 0; i <= m_urlIndex; ++i)
        tried << m_urls[i].toString();
    m_missing.insert(m_years[m_yearIndex], QStringLiteral("%1: a NAV oldala (%2): %3")
                                               .arg(m_years[m_yearIndex])
                                               .arg(tried.join(QStringLiteral(", ")), unreachableText(r)));
    ++m_yearIndex;
    m_urls.clear();
    fetchNext();
}

// A page is accepted only if it reads, closes with </html> and holds prices of the requested year
// alone. A single refusal discards everything read so far, through fail.
void PriceUpdate::takePage(const QByteArray &body)
{
    const int year = m_years[m_yearIndex];
    const QString url = m_urls[m_urlIndex].toString();
    const fuelprices::PriceTable page = readBody(body, QStringLiteral("letöltött lap"));
    if (!page.ok()) {
        fail(QStringLiteral("A NAV %1. évi oldala (%2) nem olvasható, egyetlen ár sem került tárolásra: %3")
                 .arg(year)
                 .arg(url, page.error));
        return;
    }
    if (!page.sealed) {
        fail(QStringLiteral("A NAV %1. évi oldala (%2) nem ér véget weblapként (hiányzik a </html>): talán megszakadt "
                            "a letöltése. Egyetlen ár sem került tárolásra; kérem, próbálja újra!")
                 .arg(year)
                 .arg(url));
        return;
    }
    for (const fuelprices::TablePrice &p : page.prices) {
        if (p.month.year() != year) {
            fail(QStringLiteral("A NAV %1. évi oldala (%2) %3. évi árakat ad (a(z) %4. sorban); egyetlen ár sem "
                                "került tárolásra. Kérem, ellenőrizze a navarlap beállítást!")
                     .arg(year)
                     .arg(url)
                     .arg(p.month.year())
                     .arg(p.line));
            return;
        }
    }
    // Prices and months are appended as they come. Left-out headings are merged without
    // duplicates, and each note gets its year in front.
    m_table.prices += page.prices;
    m_table.months += page.months;
    for (const QString &h : page.leftOut) {
        if (!m_table.leftOut.contains(h))
            m_table.leftOut << h;
    }
    for (const QString &n : page.notes)
        m_table.notes << QStringLiteral("%1. évi oldal, %2").arg(year).arg(n);
    m_read << url;
    ++m_yearIndex;
    m_urls.clear();
    fetchNext();
}

// Gets the same checks as a page, except that the file must end with its closing row line and may
// hold any years.
void PriceUpdate::takeFallback(const QByteArray &body)
{
    const QString url = m_sources.fallback.toString();
    const fuelprices::PriceTable file = readBody(body, QStringLiteral("letöltött fájl"));
    if (!file.ok()) {
        fail(QStringLiteral("A program webcíméről letöltött fájl (%1) nem olvasható, egyetlen ár sem került "
                            "tárolásra: %2")
                 .arg(url, file.error));
        return;
    }
    if (!file.sealed) {
        fail(QStringLiteral("A program webcíméről letöltött fájl (%1) nem ér véget a zárósorával (rows;N): talán "
                            "megszakadt a letöltése. Egyetlen ár sem került tárolásra; kérem, próbálja újra!")
                 .arg(url));
        return;
    }
    // Only the years NAV's pages did not give are taken from here.
    QList<int> found;
    // Prices of years NAV already gave are ignored, so the fallback never overrides a page.
    for (const fuelprices::TablePrice &p : file.prices) {
        if (m_missing.contains(p.month.year())) {
            m_table.prices << p;
            if (!found.contains(p.month.year()))
                found << p.month.year();
        }
    }
    for (const QDate &m : file.months) {
        if (m_missing.contains(m.year()))
            m_table.months << m;
    }
    // The file's address counts as read only if it gave at least one price.
    if (!found.isEmpty())
        m_read << url;
    for (const int year : std::as_const(found))
        m_missing.remove(year);
    if (!m_missing.isEmpty())
        m_fallbackMissed = QStringLiteral("a program webcíméről (%1) sem: nincs benne ár erre az évre").arg(url);
    end();
}

// Any partial table is thrown away, so a refusal never leaves prices behind.
void PriceUpdate::fail(const QString &message)
{
    m_table = fuelprices::PriceTable();
    m_table.error = message;
    m_running = false;
    emit finished(false);
}

// QMap values come in year order, so the reasons list the missing years in ascending order. The
// fallback's reason is added only while some year is still missing.
void PriceUpdate::end()
{
    m_running = false;
    QStringList reasons = m_missing.values();
    if (!m_missing.isEmpty() && !m_fallbackMissed.isEmpty())
        reasons << m_fallbackMissed;
    // Having no prices at all is a failure even without any refusal; the message gathers every
    // reason, joined by semicolons.
    if (m_table.prices.isEmpty()) {
        m_table = fuelprices::PriceTable();
        m_table.error = QStringLiteral("Az üzemanyagárak nem tölthetők le (%1). Kérem, próbálja később, vagy olvassa "
                                       "be a NAV táblázatát az „Üzemanyagárak” ablakban!")
                            .arg(reasons.join(QStringLiteral("; ")));
        emit finished(false);
        return;
    }
    // When there are prices, each reason becomes a note on the table instead.
    for (const QString &reason : std::as_const(reasons))
        m_table.notes << QStringLiteral("nincs ár ebből az évből: %1").arg(reason);
    emit finished(true);
}

// The update and the loop live on the stack, so the call returns only after finished has been
// emitted.
fuelprices::PriceTable PriceUpdate::fetchAndWait(const QList<int> &years, const PriceSources &sources, int timeoutMs,
                                                 QStringList *read)
{
    PriceUpdate update;
    QEventLoop loop;
    connect(&update, &PriceUpdate::finished, &loop, &QEventLoop::quit);
    update.start(years, sources, timeoutMs);
    // start may already have failed and emitted finished before the loop runs; entering the loop
    // then would wait forever, hence the check.
    if (update.isRunning())
        loop.exec();
    if (read)
        *read = update.read();
    return update.table();
}

} // namespace zirp
