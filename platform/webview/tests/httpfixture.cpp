/*
 * Serves canned HTTP answers from a local TCP server for tests and records every request it reads.
 * Each accepted socket is parented to the server object and handed to serve on every readyRead.
 * serve collects bytes until the blank line ending the head, parses the request line and headers,
 * and records them. It then answers once, by path, and closes the connection.
 */
#include "httpfixture.h"

#include <QHostAddress>
#include <QTcpSocket>

namespace testsupport {

LocalHttpServer::LocalHttpServer()
{
    connect(&m_server, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket* socket = m_server.nextPendingConnection()) {
            socket->setParent(this);
            connect(socket, &QTcpSocket::readyRead, this, [this, socket] { serve(socket); });
            connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        }
    });
}

bool LocalHttpServer::listen()
{
    return m_server.listen(QHostAddress::LocalHost, 0);
}

QUrl LocalHttpServer::url(const QString& path) const
{
    return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(m_server.serverPort()).arg(path));
}

void LocalHttpServer::setAnswer(const QByteArray& path, Answer answer)
{
    m_answers.insert(path, std::move(answer));
}

void LocalHttpServer::serve(QTcpSocket* socket)
{
    // Wait for the whole head; bodies of requests are not needed here.
    QByteArray head = socket->property("head").toByteArray() + socket->readAll();
    // A head split across reads is kept in the socket's "head" property and completed on a later
    // readyRead.
    const qsizetype end = head.indexOf("\r\n\r\n");
    if (end < 0) {
        socket->setProperty("head", head);
        return;
    }
    const QList<QByteArray> lines = head.left(end).split('\n');
    const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
    Request request;
    request.method = requestLine.value(0);
    request.path = requestLine.value(1);
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const qsizetype colon = lines[i].indexOf(':');
        // Lines were split on \n alone, and trimming drops the \r; header names are lowercased, so
        // lookups must use lower case.
        if (colon > 0)
            request.headers.insert(lines[i].left(colon).trimmed().toLower(), lines[i].mid(colon + 1).trimmed());
    }
    m_requests.append(request);

    QByteArray path = request.path;
    const qsizetype query = path.indexOf('?');
    if (query >= 0)
        path.truncate(query);
    const auto it = m_answers.constFind(path);
    // The query is stripped before the lookup, so /page?x=1 gets the answer for /page; unknown
    // paths get a plain 404.
    const Answer answer = it != m_answers.constEnd() ? *it : Answer{404, "text/plain", "not found"};
    QByteArray response = "HTTP/1.0 " + QByteArray::number(answer.status) + " X\r\n";
    response += "Content-Type: " + answer.contentType + "\r\n";
    response += "Content-Length: " + QByteArray::number(answer.body.size()) + "\r\n";
    // no-store tells the client not to cache any answer, and after each answer the connection
    // closes, so every request comes on a new socket.
    response += "Cache-Control: no-store\r\nConnection: close\r\n\r\n";
    response += answer.body;
    socket->write(response);
    socket->disconnectFromHost();
}

} // namespace testsupport
