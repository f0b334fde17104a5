#pragma once
#include <QObject>
#include <QPointer>
#include <QUrl>

class QNetworkAccessManager;
class QNetworkReply;
class QTimer;

namespace zirp {

// Asks the maker's web server for "ver.txt" without blocking: `finished` brings the text for
// the label, the file's first line, or "Nem elérhető..." when anything goes wrong (no network,
// an error page, no answer within the timeout).
class VersionCheck : public QObject {
    Q_OBJECT
public:
    explicit VersionCheck(QObject *parent = nullptr);
    ~VersionCheck() override;

    void start(const QUrl &url = defaultUrl(), int timeoutMs = 5000);
    bool isRunning() const { return !m_reply.isNull(); }

    static QUrl defaultUrl();
    // A file beside "ver.txt" on the maker's web server ("uzemanyagarak.csv").
    static QUrl fileUrl(const QString &fileName);
    static QString unavailableText();
    // The label's text from the body of the version file.
    static QString versionFromBody(const QByteArray &body);

signals:
    // The file's body as it came (at most the bound), before `finished`; `ok` is false and the
    // body empty when the server did not give the file.
    void fetched(const QByteArray &body, bool ok);
    void finished(const QString &labelText, bool found);

private:
    void done(const QString &text, bool found);

    QNetworkAccessManager *m_manager;
    QPointer<QNetworkReply> m_reply;
    QTimer *m_deadline;
};

} // namespace zirp
