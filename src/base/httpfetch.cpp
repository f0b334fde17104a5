/*
 * Runs one HTTP/1.1 GET over a plain TCP or TLS socket and parses the answer by hand from a single
 * buffer. start arms one deadline timer and opens the connection. Each read is checked against the
 * byte cap and, once header and body are whole, judged as if the peer had closed. Judging either
 * follows a redirect on a fresh socket or reports an outcome. Each ending goes through finish,
 * which stops the timer, drops the socket and emits finished; m_socket being set is what marks a
 * request as running.
 */
#include "base/httpfetch.h"

#include <QEventLoop>
#include <QSslSocket>
#include <QTcpSocket>
#include <QTimer>

namespace zirp {

namespace {
// Counted per start(): once three redirects have been followed, a further redirect answer is
// reported as an HttpError with its 3xx status.
constexpr int kMaxRedirects = 3;

// The parts of an answer's header this code acts on; an incomplete header leaves every field at
// its default.
struct Head {
    int status = 0;
    qsizetype bodyStart = -1;  // -1 while the header is not complete
    qint64 contentLength = -1;
    bool chunked = false;
    QByteArray location;
};

// The body of a chunked answer put together; false when it is not whole.
bool unchunk(const QByteArray &raw, QByteArray *body)
{
    body->clear();
    qsizetype at = 0;
    // Each round reads a hex size line, dropping any ';' extension, then that many bytes and a
    // CRLF; size 0 ends the body and trailers are not read. For example "5\r\nhello\r\n0\r\n\r\n"
    // gives "hello".
    while (true) {
        const qsizetype lineEnd = raw.indexOf("\r\n", at);
        if (lineEnd < 0)
            return false;
        bool ok = false;
        const qint64 size = raw.mid(at, lineEnd - at).split(';').first().trimmed().toLongLong(&ok, 16);
        if (!ok || size < 0)
            return false;
        if (size == 0)
            return true;
        at = lineEnd + 2;
        // The data and its closing CRLF must both be present before appending; the CRLF itself is
        // skipped, not checked.
        if (raw.size() < at + size + 2)
            return false;
        body->append(raw.mid(at, size));
        at += size + 2;
    }
}

Head parseHead(const QByteArray &buffer)
{
    Head head;
    const qsizetype end = buffer.indexOf("\r\n\r\n");
    if (end < 0)
        return head;
    head.bodyStart = end + 4;
    // Splitting on LF and trimming each line also removes the CR of a CRLF line ending.
    const QList<QByteArray> lines = buffer.left(end).split('\n');
    const QList<QByteArray> statusLine = lines.value(0).trimmed().split(' ');
    // A status line not starting with "HTTP/" leaves status 0, which onDisconnected treats as no
    // answer.
    if (statusLine.size() >= 2 && statusLine[0].startsWith("HTTP/"))
        head.status = statusLine[1].toInt();
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines[i].trimmed();
        const qsizetype colon = line.indexOf(':');
        if (colon <= 0)
            continue;
        const QByteArray name = line.left(colon).trimmed().toLower();
        const QByteArray value = line.mid(colon + 1).trimmed();
        if (name == "content-length") {
            bool ok = false;
            const qint64 n = value.toLongLong(&ok);
            // A missing, unreadable or negative length stays -1, and the body then runs to the
            // close.
            head.contentLength = ok && n >= 0 ? n : -1;
        } else if (name == "transfer-encoding") {
            head.chunked = value.toLower().contains("chunked");
        } else if (name == "location") {
            head.location = value;
        }
    }
    return head;
}
} // namespace

// The one single-shot timer bounds the whole request, redirects included, because connectTo never
// restarts it.
CappedFetch::CappedFetch(QObject *parent) : QObject(parent), m_deadline(new QTimer(this))
{
    m_deadline->setSingleShot(true);
    connect(m_deadline, &QTimer::timeout, this, [this] {
        FetchResult r;
        r.outcome = FetchResult::Outcome::TimedOut;
        finish(r);
    });
}

CappedFetch::~CappedFetch()
{
    // Disconnecting first keeps the aborted socket's signals from reaching this object while it is
    // destroyed; no finished is emitted.
    if (m_socket) {
        m_socket->disconnect(this);
        m_socket->abort();
        delete m_socket.data();
    }
}

void CappedFetch::start(const QUrl &url, int deadlineMs, qint64 maxBytes)
{
    // A second start while one runs is ignored; the running request keeps its URL, deadline and
    // cap.
    if (m_socket)
        return;
    m_maxBytes = maxBytes;
    m_received = 0;
    m_redirects = 0;
    m_deadline->start(deadlineMs);
    connectTo(url);
}

void CappedFetch::abort()
{
    if (!m_socket)
        return;
    FetchResult r;
    r.outcome = FetchResult::Outcome::NetworkError;
    r.detail = QStringLiteral("aborted");
    finish(r);
}

void CappedFetch::connectTo(const QUrl &url)
{
    // Each hop starts with an empty buffer, so the cap applies to one answer at a time, while
    // received() keeps counting across hops.
    m_url = url;
    m_buffer.clear();
    const bool secure = url.scheme() == QLatin1String("https");
    if (!(secure || url.scheme() == QLatin1String("http")) || url.host().isEmpty()) {
        FetchResult r;
        r.detail = QStringLiteral("unsupported address");
        // Said asynchronously like every other ending, so a caller can connect after start().
        QTimer::singleShot(0, this, [this, r] { finish(r); });
        m_socket = new QTcpSocket(this);  // marks the request as running until then
        return;
    }
    QAbstractSocket *socket = secure ? static_cast<QAbstractSocket *>(new QSslSocket(this)) : new QTcpSocket(this);
    // The socket keeps at most what we have not read yet; we read everything at once.
    socket->setReadBufferSize(64 * 1024);
    m_socket = socket;
    const QByteArray path = url.path(QUrl::FullyEncoded).isEmpty() ? QByteArray("/")
                                                                    : url.path(QUrl::FullyEncoded).toLatin1();
    const QByteArray target = path + (url.hasQuery() ? "?" + url.query(QUrl::FullyEncoded).toLatin1() : QByteArray());
    const QByteArray host = url.host(QUrl::FullyEncoded).toLatin1()
        + (url.port() > 0 ? ":" + QByteArray::number(url.port()) : QByteArray());
    const QByteArray request = "GET " + target + " HTTP/1.1\r\nHost: " + host
        + "\r\nUser-Agent: Zirpenda\r\nAccept: */*\r\nConnection: close\r\n\r\n";
    connect(socket, &QAbstractSocket::readyRead, this, &CappedFetch::onReadyRead);
    connect(socket, &QAbstractSocket::disconnected, this, &CappedFetch::onDisconnected);
    connect(socket, &QAbstractSocket::errorOccurred, this, [this, socket](QAbstractSocket::SocketError e) {
        // The other end closing after the answer is the normal end of an HTTP/1.0 reply.
        if (e == QAbstractSocket::RemoteHostClosedError) {
            onDisconnected();
            return;
        }
        // Any other socket error, a failed TLS handshake included, ends as the default
        // NetworkError with the socket's text.
        FetchResult r;
        r.detail = socket->errorString();
        finish(r);
    });
    if (secure) {
        auto *ssl = static_cast<QSslSocket *>(socket);
        // The request is written only once the TLS handshake is done, or for plain HTTP once
        // connected.
        connect(ssl, &QSslSocket::encrypted, this, [ssl, request] { ssl->write(request); });
        ssl->connectToHostEncrypted(url.host(), quint16(url.port(443)));
    } else {
        connect(socket, &QAbstractSocket::connected, this, [socket, request] { socket->write(request); });
        socket->connectToHost(url.host(), quint16(url.port(80)));
    }
}

bool CappedFetch::answerComplete() const
{
    // Lets the fetch end without waiting for the server to close. A chunked body is whole when the
    // buffer ends with the zero chunk, and a sized body when content-length bytes follow the
    // header. Otherwise the close decides.
    const Head head = parseHead(m_buffer);
    if (head.bodyStart < 0)
        return false;
    if (head.chunked)
        return m_buffer.endsWith("\r\n0\r\n\r\n") || m_buffer.mid(head.bodyStart) == "0\r\n\r\n";
    return head.contentLength >= 0 && m_buffer.size() - head.bodyStart >= head.contentLength;
}

void CappedFetch::onReadyRead()
{
    if (!m_socket)
        return;
    // m_received counts these bytes even when they then go over the cap.
    const QByteArray chunk = m_socket->readAll();
    m_received += chunk.size();
    // For example, with maxBytes 1000 and 900 buffered, a 200-byte read ends as TooLarge. The
    // status is whatever the buffered header shows, or 0 if it is incomplete.
    if (m_buffer.size() + chunk.size() > m_maxBytes) {
        FetchResult r;
        r.outcome = FetchResult::Outcome::TooLarge;
        r.status = parseHead(m_buffer).status;
        finish(r);
        return;
    }
    m_buffer += chunk;
    if (answerComplete())
        onDisconnected();
}

void CappedFetch::onDisconnected()
{
    if (!m_socket)
        return;
    // Reading queued bytes first can itself end the request through the cap or completion, hence
    // the second check.
    if (m_socket->bytesAvailable() > 0) {
        onReadyRead();
        if (!m_socket)
            return;
    }
    const Head head = parseHead(m_buffer);
    FetchResult r;
    r.status = head.status;
    // No blank line after the header or no readable status line; the result then carries status 0.
    if (head.bodyStart < 0 || head.status == 0) {
        r.outcome = FetchResult::Outcome::NetworkError;
        r.detail = QStringLiteral("no complete answer");
        finish(r);
        return;
    }
    if (QList<int>{301, 302, 303, 307, 308}.contains(head.status) && !head.location.isEmpty()
        && m_redirects < kMaxRedirects) {
        // Resolving against the current URL makes a relative Location work.
        const QUrl next = m_url.resolved(QUrl::fromEncoded(head.location));
        // Allowed: any move to HTTPS, and HTTP to HTTP; an HTTPS page sending to HTTP falls
        // through and is reported by its 3xx status.
        if (next.scheme() == QLatin1String("https") || m_url.scheme() == QLatin1String("http")) {
            ++m_redirects;
            QAbstractSocket *old = m_socket;
            // Detached and aborted before connectTo, so the old socket's late signals cannot be
            // taken for the new connection's.
            old->disconnect(this);
            old->abort();
            old->deleteLater();
            m_socket = nullptr;
            connectTo(next);
            return;
        }
    }
    // Any other status, 204 and 206 included, is an HttpError with an empty body.
    if (head.status != 200) {
        r.outcome = FetchResult::Outcome::HttpError;
        finish(r);
        return;
    }
    // With neither chunking nor a length, the body is everything received before the close.
    QByteArray body = m_buffer.mid(head.bodyStart);
    if (head.chunked) {
        QByteArray whole;
        if (!unchunk(body, &whole)) {
            r.outcome = FetchResult::Outcome::NetworkError;
            r.detail = QStringLiteral("answer cut short");
            finish(r);
            return;
        }
        body = whole;
    } else if (head.contentLength >= 0) {
        if (body.size() < head.contentLength) {
            r.outcome = FetchResult::Outcome::NetworkError;
            r.detail = QStringLiteral("answer cut short");
            finish(r);
            return;
        }
        // Bytes past content-length are dropped.
        body.truncate(head.contentLength);
    }
    r.outcome = FetchResult::Outcome::Ok;
    r.body = body;
    finish(r);
}

void CappedFetch::finish(FetchResult result)
{
    m_deadline->stop();
    // m_socket is cleared before the abort so that the abort's own signals find no request
    // running. deleteLater is used because finish can run inside that socket's own signal handler.
    if (QAbstractSocket *socket = m_socket) {
        m_socket = nullptr;
        socket->disconnect(this);
        socket->abort();
        socket->deleteLater();
    }
    m_buffer.clear();
    // Emitted last, after all state is reset, so a slot may call start again.
    emit finished(result);
}

FetchResult fetchCapped(const QUrl &url, int deadlineMs, qint64 maxBytes)
{
    CappedFetch fetch;
    FetchResult result;
    QEventLoop loop;
    QObject::connect(&fetch, &CappedFetch::finished, &loop, [&](const FetchResult &r) {
        result = r;
        loop.quit();
    });
    // Every ending is emitted later from the event loop, the unsupported-address one included, so
    // the nested loop is already running when finished arrives and quits it.
    fetch.start(url, deadlineMs, maxBytes);
    if (fetch.isRunning())
        loop.exec();
    return result;
}

} // namespace zirp
