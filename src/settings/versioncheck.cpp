#include "settings/versioncheck.h"
#include "base/appstate.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

namespace zirp {

namespace {
// A version file is one short line; anything much longer is not ours.
constexpr qint64 kMaxBody = 64 * 1024;
} // namespace

VersionCheck::VersionCheck(QObject *parent)
    : QObject(parent), m_manager(new QNetworkAccessManager(this)), m_deadline(new QTimer(this))
{
    m_deadline->setSingleShot(true);
    connect(m_deadline, &QTimer::timeout, this, [this] {
        if (m_reply)
            m_reply->abort();
    });
}

VersionCheck::~VersionCheck()
{
    if (m_reply) {
        m_reply->disconnect(this);
        m_reply->abort();
    }
}

QUrl VersionCheck::defaultUrl()
{
    return fileUrl(QStringLiteral("ver.txt"));
}

QUrl VersionCheck::fileUrl(const QString &fileName)
{
    QString base = makerWebAddress();
    if (!base.endsWith(u'/'))
        base += u'/';
    return QUrl(base + fileName);
}

QString VersionCheck::unavailableText()
{
    return QStringLiteral("Nem elérhető...");
}

QString VersionCheck::versionFromBody(const QByteArray &body)
{
    QString first = QString::fromUtf8(body.left(body.indexOf('\n') < 0 ? body.size() : body.indexOf('\n')));
    if (first.endsWith(u'\r'))
        first.chop(1);
    return first.isEmpty() ? unavailableText() : first;
}

void VersionCheck::start(const QUrl &url, int timeoutMs)
{
    if (m_reply)
        return;
    QNetworkRequest request(url);
    request.setTransferTimeout(timeoutMs);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    QNetworkReply *reply = m_manager->get(request);
    m_reply = reply;
    m_deadline->start(timeoutMs);
    connect(reply, &QNetworkReply::downloadProgress, this, [reply](qint64 received, qint64) {
        if (received > kMaxBody)
            reply->abort();
    });
    connect(reply, &QNetworkReply::finished, this, [this, reply] {
        m_deadline->stop();
        reply->deleteLater();
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        if (reply->error() != QNetworkReply::NoError || (status != 0 && status != 200)) {
            emit fetched({}, false);
            done(unavailableText(), false);
            return;
        }
        const QByteArray body = reply->read(kMaxBody);
        emit fetched(body, true);
        const QString text = versionFromBody(body);
        done(text, text != unavailableText());
    });
}

void VersionCheck::done(const QString &text, bool found)
{
    m_reply = nullptr;
    emit finished(text, found);
}

} // namespace zirp
