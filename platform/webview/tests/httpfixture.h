// A tiny HTTP/1.0 server on 127.0.0.1 for tests that load real pages: fixed
// answers per path, every request recorded.
#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QTcpServer>
#include <QUrl>

namespace testsupport {

class LocalHttpServer : public QObject {
public:
    struct Answer {
        int status = 200;
        QByteArray contentType = "text/html; charset=utf-8";
        QByteArray body;
    };
    struct Request {
        QByteArray method;
        QByteArray path;
        QHash<QByteArray, QByteArray> headers;  // names in lower case
    };

    LocalHttpServer();
    bool listen();                      // on 127.0.0.1, any free port
    QUrl url(const QString& path) const;  // http://127.0.0.1:port + path
    void setAnswer(const QByteArray& path, Answer answer);
    void setPage(const QByteArray& path, const QByteArray& html) { setAnswer(path, {200, "text/html; charset=utf-8", html}); }
    const QList<Request>& requests() const { return m_requests; }

private:
    void serve(QTcpSocket* socket);

    QTcpServer m_server;
    QHash<QByteArray, Answer> m_answers;
    QList<Request> m_requests;
};

} // namespace testsupport
