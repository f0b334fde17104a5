#pragma once
// A tiny HTTP server on 127.0.0.1 for the version check: it serves one file, answers 404, or
// takes the connection and never says a word.
#include <QByteArray>
#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrl>

namespace zirp::test {

class LocalHttpServer : public QTcpServer {
public:
    enum class Mode { Serve, NotFound, Silent };

    explicit LocalHttpServer(Mode mode, QByteArray body = {}, QByteArray file = "ver.txt")
        : m_mode(mode), m_body(std::move(body)), m_file(std::move(file))
    {
        listen(QHostAddress::LocalHost, 0);
        connect(this, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *s = nextPendingConnection()) {
                connect(s, &QTcpSocket::readyRead, s, [this, s] {
                    m_request += s->readAll();
                    if (!m_request.contains("\r\n\r\n") || m_mode == Mode::Silent)
                        return;
                    const bool found = m_mode == Mode::Serve && m_request.startsWith("GET /" + m_file + ' ');
                    const QByteArray body = found ? m_body : QByteArray("<html>Not Found</html>");
                    s->write((found ? "HTTP/1.1 200 OK\r\n" : "HTTP/1.1 404 Not Found\r\n")
                             + QByteArray("Content-Type: text/plain\r\nConnection: close\r\nContent-Length: ")
                             + QByteArray::number(body.size()) + "\r\n\r\n" + body);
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

private:
    Mode m_mode;
    QByteArray m_body;
    QByteArray m_file;
    QByteArray m_request;
};

} // namespace zirp::test
