#pragma once
#include <QObject>
#include <QPointer>
#include <QUrl>

#include "base/httpfetch.h"

namespace zirp {

// Asks the maker's web server for "ver.txt" without blocking: `finished` brings the text for
// the label, the file's first line, or "Nem elérhető..." when anything goes wrong (no network,
// an error page, no whole answer within the timeout, or more bytes than a version file has).
class VersionCheck : public QObject {
    Q_OBJECT
public:
    explicit VersionCheck(QObject *parent = nullptr);
    ~VersionCheck() override;

    void start(const QUrl &url = defaultUrl(), int timeoutMs = 5000);
    bool isRunning() const { return m_fetch->isRunning(); }
    // What the last request took from the network, headers included.
    qint64 received() const { return m_fetch->received(); }
    // At most this many bytes are taken for one answer, headers included.
    static constexpr qint64 maxAnswerBytes = 64 * 1024;

    static QUrl defaultUrl();
    // A file beside "ver.txt" on the maker's web server (the price update's second source).
    static QUrl fileUrl(const QString &fileName);
    static QString unavailableText();
    // The label's text from the body of the version file.
    static QString versionFromBody(const QByteArray &body);

signals:
    void finished(const QString &labelText, bool found);

private:
    CappedFetch *m_fetch;
};

} // namespace zirp
