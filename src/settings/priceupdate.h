#pragma once
#include "registers/pricetable.h"

#include <QObject>
#include <QUrl>

namespace zirp {

class VersionCheck;

// Fetches "uzemanyagarak.csv" from the maker's web server the way the version check fetches
// "ver.txt" (the same address, deadline and bound) and reads it with the price table reader.
class PriceUpdate : public QObject {
    Q_OBJECT
public:
    explicit PriceUpdate(QObject *parent = nullptr);

    static QString fileName() { return QStringLiteral("uzemanyagarak.csv"); }
    static QUrl defaultUrl();

    void start(const QUrl &url = defaultUrl(), int timeoutMs = 5000);
    bool isRunning() const;
    // What the last fetch brought: the table, or why there is none (its `error`).
    const fuelprices::PriceTable &table() const { return m_table; }

    // Waits for the file without a window (the command line); the table as `table()` gives it.
    static fuelprices::PriceTable fetchAndWait(const QUrl &url = defaultUrl(), int timeoutMs = 5000);

signals:
    void finished(bool read);

private:
    VersionCheck *m_fetch;
    QUrl m_url;
    fuelprices::PriceTable m_table;
};

} // namespace zirp
