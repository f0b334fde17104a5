#pragma once
#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QUrl>

class QAbstractSocket;
class QTimer;

namespace zirp {

// What came of one capped fetch.
struct [[nodiscard]] FetchResult {
    enum class Outcome { Ok, HttpError, TooLarge, TimedOut, NetworkError };
    Outcome outcome = Outcome::NetworkError;
    int status = 0;          // the HTTP status of the last answer, 0 when none came
    QByteArray body;         // only when Ok
    QString detail;          // the socket's own (English) text, for a log
    bool ok() const { return outcome == Outcome::Ok; }
};

// Fetches one small file over HTTP or HTTPS without blocking and without trusting the other
// end: the whole request ends at its deadline however slowly the bytes drip in, and it is cut
// off as soon as more than `maxBytes` arrived, headers included (an endless header line cannot
// grow without bound). Up to three redirects are followed, never from HTTPS down to HTTP.
// One request per connection ("Connection: close"); a chunked body is put together.
class CappedFetch : public QObject {
    Q_OBJECT
public:
    explicit CappedFetch(QObject *parent = nullptr);
    ~CappedFetch() override;

    void start(const QUrl &url, int deadlineMs, qint64 maxBytes);
    void abort();
    bool isRunning() const { return !m_socket.isNull(); }
    // Bytes taken from the network by the request under way (or the last one).
    qint64 received() const { return m_received; }

signals:
    void finished(const zirp::FetchResult &result);

private:
    void connectTo(const QUrl &url);
    void onReadyRead();
    void onDisconnected();
    void finish(FetchResult result);
    bool answerComplete() const;

    QPointer<QAbstractSocket> m_socket;
    QTimer *m_deadline;
    QUrl m_url;
    QByteArray m_buffer;
    qint64 m_maxBytes = 0;
    qint64 m_received = 0;
    int m_redirects = 0;
};

// The same, waited for: runs a local event loop until the fetch ends (for batch work).
FetchResult fetchCapped(const QUrl &url, int deadlineMs, qint64 maxBytes);

} // namespace zirp
