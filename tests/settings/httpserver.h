/*
 * Listens on a loopback port that the system picks when the server is built, and url() joins that
 * port with the served file name. Bytes from every connection are appended to one request buffer
 * until a blank line ends the headers. The mode then decides what happens: answer once and close,
 * keep reading in silence, or pass the socket to misbehave(), which feeds it from a timer.
 * request(), sent() and peerClosed() let a test see what the client asked, how much it was made to
 * take, and whether it hung up.
 */
#pragma once
// A tiny HTTP server on 127.0.0.1 for the version check: it serves one file, answers 404, or
// takes the connection and never says a word, or misbehaves: an endless header line, or an
// answer dripping one byte at a time.
#include <QByteArray>
#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QUrl>

namespace zirp::test {

class LocalHttpServer : public QTcpServer {
public:
    enum class Mode { Serve, NotFound, Silent, EndlessHeader, Drip };

    explicit LocalHttpServer(Mode mode, QByteArray body = {}, QByteArray file = "ver.txt")
        : m_mode(mode), m_body(std::move(body)), m_file(std::move(file))
    {
        // Port 0 asks the system for any free port, and serverPort() reports the chosen one
        // afterwards.
        listen(QHostAddress::LocalHost, 0);
        connect(this, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *s = nextPendingConnection()) {
                connect(s, &QTcpSocket::readyRead, s, [this, s] {
                    m_request += s->readAll();
                    // Nothing is answered until the headers are complete. In Silent mode the
                    // server keeps reading forever, so the client waits until it gives up by
                    // itself.
                    if (!m_request.contains("\r\n\r\n") || m_mode == Mode::Silent)
                        return;
                    if (m_mode == Mode::EndlessHeader || m_mode == Mode::Drip) {
                        misbehave(s);
                        return;
                    }
                    const bool found = m_mode == Mode::Serve && m_request.startsWith("GET /" + m_file + ' ');
                    const QByteArray reply = found ? m_body : QByteArray("<html>Not Found</html>");
                    // Content-Length is the size of whichever reply was chosen, so the 404 also
                    // carries its short body.
                    s->write((found ? "HTTP/1.1 200 OK\r\n" : "HTTP/1.1 404 Not Found\r\n")
                             + QByteArray("Content-Type: text/plain\r\nConnection: close\r\nContent-Length: ")
                             + QByteArray::number(reply.size()) + "\r\n\r\n" + reply);
                    s->disconnectFromHost();
                });
            }
        });
    }
    QUrl url() const
    {
        return QUrl(QStringLiteral("http://127.0.0.1:%1/%2").arg(serverPort()).arg(QString::fromLatin1(m_file)));
    }
    QByteArray request() const { return m_request; }
    qint64 sent() const { return m_sent; }
    bool peerClosed() const { return m_peerClosed; }

private:
    void misbehave(QTcpSocket *s)
    {
        // Removes the reading handler so that more client bytes cannot start a second reply on the
        // same socket.
        disconnect(s, &QTcpSocket::readyRead, s, nullptr);
        // Records that the client closed the connection.
        connect(s, &QTcpSocket::disconnected, this, [this] { m_peerClosed = true; });
        const bool endless = m_mode == Mode::EndlessHeader;
        const QByteArray start = endless ? QByteArray("HTTP/1.1 200 OK\r\nX-Endless: ")
                                         : QByteArray("HTTP/1.1 200 OK\r\nContent-Length: 1000000\r\n\r\n");
        m_sent += s->write(start);
        // The timer is a child of the socket, so Qt deletes it together with the socket.
        auto *timer = new QTimer(s);
        timer->start(endless ? 1 : 20);
        connect(timer, &QTimer::timeout, s, [this, s, timer, endless] {
            // Once the socket is no longer connected, the timer stops for good.
            if (s->state() != QAbstractSocket::ConnectedState) {
                timer->stop();
                return;
            }
            // Only as much as the other end takes: what is sent is what it received.
            if (s->bytesToWrite() > 0)
                return;
            m_sent += s->write(endless ? QByteArray(16 * 1024, 'a') : QByteArray("1"));
        });
    }

    Mode m_mode;
    QByteArray m_body;
    QByteArray m_file;
    QByteArray m_request;
    // Counts every byte given to write() across all misbehaving sockets, including the opening
    // chunk.
    qint64 m_sent = 0;
    bool m_peerClosed = false;
};

} // namespace zirp::test
