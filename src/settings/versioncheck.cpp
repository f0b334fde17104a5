/*
 * Wraps a CappedFetch for the version label. `start` passes the URL, timeout and byte cap on, and
 * the fetch's `finished` result becomes the label text: the body's first line, or the unavailable
 * text when the fetch fails.
 */
#include "settings/versioncheck.h"
#include "base/appstate.h"


namespace zirp {

VersionCheck::VersionCheck(QObject *parent) : QObject(parent), m_fetch(new CappedFetch(this))
{
    connect(m_fetch, &CappedFetch::finished, this, [this](const FetchResult &r) {
        const QString text = r.ok() ? versionFromBody(r.body) : unavailableText();
        // `found` compares against the unavailable text, so an empty first line also counts as not
        // found.
        emit finished(text, text != unavailableText());
    });
}

VersionCheck::~VersionCheck() = default;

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
    // Takes the bytes before the first newline, or the whole body when there is none, and drops a
    // trailing carriage return, so "2.4\r\nnotes" gives "2.4".
    QString first = QString::fromUtf8(body.left(body.indexOf('\n') < 0 ? body.size() : body.indexOf('\n')));
    if (first.endsWith(u'\r'))
        first.chop(1);
    return first.isEmpty() ? unavailableText() : first;
}

void VersionCheck::start(const QUrl &url, int timeoutMs)
{
    m_fetch->start(url, timeoutMs, maxAnswerBytes);
}

} // namespace zirp
