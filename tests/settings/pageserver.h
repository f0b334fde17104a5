#pragma once
// A small web server on 127.0.0.1 serving pages by path (404 for any other) and keeping the
// paths asked for. A page can be sent cut short: a 200 answer without a length whose connection
// closes after the first bytes of the body, as a broken download ends.
#include <QByteArray>
#include <QHash>
#include <QHostAddress>
#include <QStringList>
#include <QTcpServer>
#include <QTcpSocket>
#include <memory>

namespace zirp::test {

class PageServer : public QTcpServer {
public:
    PageServer()
    {
        listen(QHostAddress::LocalHost, 0);
        connect(this, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *s = nextPendingConnection()) {
                auto request = std::make_shared<QByteArray>();
                connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
                connect(s, &QTcpSocket::readyRead, s, [this, s, request] {
                    *request += s->readAll();
                    if (!request->contains("\r\n\r\n"))
                        return;
                    answer(s, request->split(' ').value(1));
                });
            }
        });
    }

    // `cutAt`: the body ends after this many bytes, without a length in the answer.
    void page(const QByteArray &path, const QByteArray &body, qsizetype cutAt = -1)
    {
        m_pages.insert(path, {body, cutAt});
    }
    QString base() const { return QStringLiteral("http://127.0.0.1:%1").arg(serverPort()); }
    QStringList requested() const { return m_requested; }

private:
    struct Page {
        QByteArray body;
        qsizetype cutAt = -1;
    };

    void answer(QTcpSocket *s, const QByteArray &path)
    {
        m_requested << QString::fromUtf8(path);
        const auto it = m_pages.constFind(path);
        if (it == m_pages.constEnd()) {
            const QByteArray body = "<html>Not Found</html>";
            s->write("HTTP/1.1 404 Not Found\r\nContent-Type: text/html\r\nConnection: close\r\nContent-Length: "
                     + QByteArray::number(body.size()) + "\r\n\r\n" + body);
        } else if (it->cutAt >= 0) {
            s->write("HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nConnection: close\r\n\r\n" + it->body.left(it->cutAt));
        } else {
            s->write("HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=utf-8\r\nConnection: close\r\nContent-Length: "
                     + QByteArray::number(it->body.size()) + "\r\n\r\n" + it->body);
        }
        s->disconnectFromHost();
    }

    QHash<QByteArray, Page> m_pages;
    QStringList m_requested;
};

} // namespace zirp::test
