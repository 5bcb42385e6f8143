/*
 * Serves fixed HTTP/1.0 answers from a QTcpServer that lives on its own thread, so it can answer
 * while the test thread blocks. The constructor waits until the server listens, so the port is
 * known before it returns. Each connection buffers input until the headers end, takes the path
 * from the request line and looks up its answer under the mutex, recording the path. After the
 * answer's delay it either sends the whole answer and disconnects, or sends the headers and body
 * and then streams chunks until the peer closes, counting those closes. The answers, requested
 * paths and close count are shared with the test thread, so every access to them locks m_mutex.
 */
#include "localhttpserver.h"

#include "waituntil.h"

#include <QHostAddress>
#include <QSemaphore>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>

namespace testsupport {

namespace {

// Reason phrase for the status line; any status not listed gets the generic "Status".
const char* reasonOf(int status)
{
    switch (status) {
    case 200: return "OK";
    case 404: return "Not Found";
    case 500: return "Internal Server Error";
    default: return "Status";
    }
}

void serve(LocalHttpServer* owner, QTcpSocket* socket)
{
    auto buffer = std::make_shared<QByteArray>();
    // The shared buffer collects input across readyRead calls until the blank line ends the
    // headers. The path is the second space-separated token: "GET /slow HTTP/1.1" gives "/slow".
    // Clearing the buffer makes later data start a new request.
    QObject::connect(socket, &QTcpSocket::readyRead, socket, [owner, socket, buffer] {
        buffer->append(socket->readAll());
        if (!buffer->contains("\r\n\r\n"))
            return;
        const QList<QByteArray> requestLine = buffer->left(buffer->indexOf("\r\n")).split(' ');
        const QString path = QString::fromLatin1(requestLine.value(1));
        buffer->clear();
        const LocalHttpServer::Answer answer = owner->answerFor(path);
        // Using the socket as context drops the delayed answer if the socket is deleted first.
        QTimer::singleShot(answer.delayMs, socket, [owner, socket, answer] {
            const bool streamed = !answer.streamChunk.isEmpty();
            QByteArray response = "HTTP/1.0 " + QByteArray::number(answer.status) + ' ' + reasonOf(answer.status)
                + "\r\nContent-Type: " + answer.contentType;
            // A fixed answer states its exact body length. A streamed one states announcedLength
            // only when it is at least 0; at -1 no length is sent, and the peer reads until the
            // connection closes.
            if (!streamed)
                response += "\r\nContent-Length: " + QByteArray::number(answer.body.size());
            else if (answer.announcedLength >= 0)
                response += "\r\nContent-Length: " + QByteArray::number(answer.announcedLength);
            response += "\r\nConnection: close\r\n\r\n" + answer.body;
            socket->write(response);
            if (!streamed) {
                socket->disconnectFromHost();
                return;
            }
            // Only streamed answers count toward closes by the peer; the server never disconnects
            // them itself.
            QObject::connect(socket, &QTcpSocket::disconnected, socket, [owner] { owner->noteStreamClosedByPeer(); });
            const QByteArray chunk = answer.streamChunk;
            if (answer.streamEveryMs > 0) {
                // The timer is parented to the socket and dies with it; it writes one chunk per
                // interval however slowly the peer reads.
                auto* drip = new QTimer(socket);
                QObject::connect(drip, &QTimer::timeout, socket, [socket, chunk] { socket->write(chunk); });
                drip->start(answer.streamEveryMs);
                return;
            }
            // As fast as the peer reads: keep a little queued, never more.
            const auto refill = [socket, chunk] {
                // Keeps fewer than four chunks queued. With 16 KiB chunks, that is under 64 KiB,
                // topped up on each bytesWritten, so the output follows the peer's reading.
                while (socket->state() == QAbstractSocket::ConnectedState && socket->bytesToWrite() < 4 * chunk.size())
                    socket->write(chunk);
            };
            QObject::connect(socket, &QTcpSocket::bytesWritten, socket, refill);
            refill();
        });
    });
    // Frees the socket, its timers and its connections once the peer is gone.
    QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
}

} // namespace

LocalHttpServer::LocalHttpServer()
{
    m_thread = new QThread;
    m_thread->start();
    QSemaphore listening;
    auto* server = new QTcpServer;
    server->moveToThread(m_thread);
    // The lambda's reference to the local semaphore is used only until release, and the
    // constructor does not return before acquire.
    QMetaObject::invokeMethod(server, [this, server, &listening] {
        server->listen(QHostAddress::LocalHost, 0);
        m_port = server->serverPort();
        QObject::connect(server, &QTcpServer::newConnection, server, [this, server] {
            while (QTcpSocket* socket = server->nextPendingConnection())
                serve(this, socket);
        });
        // The server is deleted on its own thread when the destructor's quit ends that thread.
        QObject::connect(m_thread, &QThread::finished, server, &QObject::deleteLater);
        listening.release();
    });
    listening.acquire();
}

LocalHttpServer::~LocalHttpServer()
{
    m_thread->quit();
    m_thread->wait();
    delete m_thread;
}

QUrl LocalHttpServer::url(const QString& path) const
{
    return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(m_port).arg(path));
}

void LocalHttpServer::setAnswer(const QString& path, const Answer& answer)
{
    QMutexLocker locker(&m_mutex);
    m_answers.insert(path, answer);
}

LocalHttpServer::Answer LocalHttpServer::Answer::dripping(const QByteArray& head, int everyMs)
{
    Answer answer {200, head, 0};
    // A one-byte chunk per interval keeps the connection active without ever finishing.
    answer.streamChunk = " ";
    answer.streamEveryMs = everyMs;
    return answer;
}

LocalHttpServer::Answer LocalHttpServer::Answer::endless(const QByteArray& head)
{
    Answer answer {200, head, 0};
    // streamEveryMs stays 0, so the refill path paces these 16 KiB chunks.
    answer.streamChunk = QByteArray(16 * 1024, ' ');
    return answer;
}

bool LocalHttpServer::waitForStreamsClosedByPeer(int count) const
{
    return waitUntil([&] { return streamsClosedByPeer() >= count; });
}

int LocalHttpServer::streamsClosedByPeer() const
{
    QMutexLocker locker(&m_mutex);
    return m_streamsClosed;
}

void LocalHttpServer::noteStreamClosedByPeer()
{
    QMutexLocker locker(&m_mutex);
    ++m_streamsClosed;
}

QStringList LocalHttpServer::requestedPaths() const
{
    QMutexLocker locker(&m_mutex);
    return m_requested;
}

LocalHttpServer::Answer LocalHttpServer::answerFor(const QString& path)
{
    QMutexLocker locker(&m_mutex);
    m_requested.append(path);
    // Any unknown path is still recorded and answers 404 with a JSON error body.
    return m_answers.value(path, Answer {404, "{\"error\":\"not found\"}", 0});
}

quint16 LocalHttpServer::refusedPort()
{
    QTcpServer probe;
    // Port 0 makes the system choose a free port; closing the probe leaves nothing listening on
    // it.
    probe.listen(QHostAddress::LocalHost, 0);
    const quint16 port = probe.serverPort();
    probe.close();
    return port;
}

} // namespace testsupport
