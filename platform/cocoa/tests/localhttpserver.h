// A small HTTP/1.0 server on 127.0.0.1 for tests, on a thread of its own so
// it answers while the test's main thread is blocked waiting for a fetch.
// Each route answers with a fixed status and body, after an optional delay,
// or streams an answer that never ends.
#pragma once

#include <QByteArray>
#include <QMap>
#include <QMutex>
#include <QString>
#include <QStringList>
#include <QUrl>

class QThread;

namespace testsupport {

class LocalHttpServer {
public:
    struct Answer {
        int status = 200;
        QByteArray body;
        int delayMs = 0;
        QByteArray contentType = "application/json";
        // A streamed answer: after the headers and the body, `streamChunk`
        // goes out every `streamEveryMs` (0: as fast as the peer reads) until
        // the peer closes the connection. Without `announcedLength` the
        // headers give no length.
        QByteArray streamChunk = {};
        int streamEveryMs = 0;
        qint64 announcedLength = -1;

        // `head`, then one blank every `everyMs`: never idle, never done.
        static Answer dripping(const QByteArray& head, int everyMs);
        // `head`, then blanks as fast as the peer reads them.
        static Answer endless(const QByteArray& head);
    };

    LocalHttpServer();   // listening when constructed
    ~LocalHttpServer();  // stops and joins its thread

    quint16 port() const { return m_port; }
    QUrl url(const QString& path) const;

    // Unknown paths answer 404.
    void setAnswer(const QString& path, const Answer& answer);
    QStringList requestedPaths() const;
    // Streamed answers whose peer has closed the connection so far.
    int streamsClosedByPeer() const;
    // Waits until that count reaches `count` (a minute at most: a hang).
    bool waitForStreamsClosedByPeer(int count) const;

    // A port on 127.0.0.1 where nothing listens (connections are refused).
    static quint16 refusedPort();

    // Used by the server thread.
    Answer answerFor(const QString& path);
    void noteStreamClosedByPeer();

private:
    mutable QMutex m_mutex;
    QMap<QString, Answer> m_answers;
    QStringList m_requested;
    int m_streamsClosed = 0;
    QThread* m_thread = nullptr;
    quint16 m_port = 0;
};

} // namespace testsupport
