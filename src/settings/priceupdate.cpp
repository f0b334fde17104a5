#include "settings/priceupdate.h"
#include "settings/versioncheck.h"

#include <QBuffer>
#include <QEventLoop>

namespace zirp {

PriceUpdate::PriceUpdate(QObject *parent) : QObject(parent), m_fetch(new VersionCheck(this))
{
    connect(m_fetch, &VersionCheck::fetched, this, [this](const QByteArray &body, bool ok) {
        m_table = fuelprices::PriceTable();
        if (!ok) {
            m_table.error = QStringLiteral("Az üzemanyagárak nem tölthetők le (%1): a szerver nem válaszolt, vagy "
                                           "nincs rajta a fájl. Kérem, próbálja később, vagy olvassa be a NAV "
                                           "táblázatát az „Üzemanyagárak” ablakban!")
                                .arg(m_url.toString());
        } else {
            QByteArray bytes = body;
            QBuffer buffer(&bytes);
            buffer.open(QIODevice::ReadOnly);
            m_table = fuelprices::readPriceTable(buffer, QStringLiteral("letöltött %1").arg(fileName()));
        }
        emit finished(m_table.ok());
    });
}

QUrl PriceUpdate::defaultUrl()
{
    return VersionCheck::fileUrl(fileName());
}

void PriceUpdate::start(const QUrl &url, int timeoutMs)
{
    if (isRunning())
        return;
    m_url = url;
    m_fetch->start(url, timeoutMs);
}

bool PriceUpdate::isRunning() const
{
    return m_fetch->isRunning();
}

fuelprices::PriceTable PriceUpdate::fetchAndWait(const QUrl &url, int timeoutMs)
{
    PriceUpdate update;
    QEventLoop loop;
    connect(&update, &PriceUpdate::finished, &loop, &QEventLoop::quit);
    update.start(url, timeoutMs);
    if (update.isRunning())
        loop.exec();
    return update.table();
}

} // namespace zirp
