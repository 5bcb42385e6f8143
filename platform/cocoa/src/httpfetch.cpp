#include "cocoa/httpfetch.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QMutex>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <utility>

namespace cocoa {

namespace {

// What Qt may buffer of an answer before the loader takes it over: the
// transfer slows down to the loader's pace instead of piling up in Qt.
constexpr qint64 kReadChunk = 64 * 1024;

std::atomic<qint64> bytesHeld{0};
std::atomic<qint64> peakBytesHeld{0};

void holdBytes(qint64 n)
{
    const qint64 now = bytesHeld.fetch_add(n) + n;
    qint64 peak = peakBytesHeld.load();
    while (now > peak && !peakBytesHeld.compare_exchange_weak(peak, now)) {
    }
}

// The loader thread and the object that lives there; the network manager is
// its child, created on first use on that thread. `stopping` is set while the
// application's end waits for the thread: the mutex is not held then, since a
// completion running on the loader may fetch or cancel, and a request asked
// for meanwhile is dropped.
struct Loader {
    QMutex mutex;
    QThread* thread = nullptr;
    QObject* context = nullptr;
    QNetworkAccessManager* manager = nullptr;
    bool stopping = false;
};

Loader& loader()
{
    static Loader instance;
    return instance;
}

// Runs when the application object goes: the thread must end before Qt does.
// Replies still running go with the manager, which closes their connections.
void stopLoader()
{
    Loader& l = loader();
    QThread* thread = nullptr;
    {
        QMutexLocker locker(&l.mutex);
        if (!l.thread || l.stopping)
            return;
        l.stopping = true;
        thread = l.thread;
        l.context->deleteLater(); // runs as the thread's loop ends
        thread->quit();
    }
    thread->wait();
    delete thread;
    QMutexLocker locker(&l.mutex);
    l.thread = nullptr;
    l.context = nullptr;
    l.manager = nullptr;
    l.stopping = false;
}

// Caller holds the mutex. Null while the loader stops.
QObject* startedContext()
{
    Loader& l = loader();
    if (l.stopping)
        return nullptr;
    if (!l.thread) {
        l.thread = new QThread;
        l.thread->setObjectName(QStringLiteral("cocoa.http-loader"));
        l.context = new QObject;
        l.context->moveToThread(l.thread);
        l.thread->start();
        qAddPostRoutine(stopLoader);
    }
    return l.context;
}

// Errors that carry the server's HTTP status: the answer came whole.
bool isStatusError(QNetworkReply::NetworkError error)
{
    return (error >= QNetworkReply::ContentAccessDenied && error <= QNetworkReply::UnknownContentError)
        || error == QNetworkReply::ProtocolInvalidOperationError
        || (error >= QNetworkReply::InternalServerError && error <= QNetworkReply::UnknownServerError);
}

} // namespace

// One request. Written on the loader thread only, except `cancelled`.
struct HttpFetchState {
    QUrl url;
    QDeadlineTimer deadline;
    int timeoutMs = 0;
    qint64 maxBytes = 0;
    HttpCompletion completion;
    std::atomic<bool> cancelled {false};

    QPointer<QNetworkReply> reply;
    QByteArray body;      // counted in bytesHeld while it is here
    QString failure;      // why the loader ended the transfer itself
    bool done = false;

    ~HttpFetchState() { bytesHeld.fetch_sub(body.size()); }

    QByteArray takeBody()
    {
        bytesHeld.fetch_sub(body.size());
        return std::exchange(body, {});
    }
};

namespace {

using State = std::shared_ptr<HttpFetchState>;

void complete(const State& state, const HttpResponse& response)
{
    state->done = true;
    const HttpCompletion completion = std::exchange(state->completion, {});
    completion(response);
}

// Ends the transfer at once: abort() closes the connection and finishes the
// reply, which reports `why`.
void failTransfer(const State& state, const QString& why)
{
    if (state->done || !state->reply || !state->failure.isEmpty())
        return;
    state->failure = why;
    state->reply->abort();
}

QString tooLarge(const State& state)
{
    return QStringLiteral("answer larger than %1 bytes; refused").arg(state->maxBytes);
}

// Takes over what Qt holds of the answer, unless that would pass the cap.
void drain(const State& state)
{
    QNetworkReply* reply = state->reply;
    if (!reply || !state->failure.isEmpty())
        return;
    const qint64 available = reply->bytesAvailable();
    if (available <= 0)
        return;
    if (state->body.size() + available > state->maxBytes) {
        failTransfer(state, tooLarge(state));
        return;
    }
    const QByteArray chunk = reply->read(available);
    state->body.append(chunk);
    holdBytes(chunk.size());
}

void finish(const State& state)
{
    QNetworkReply* reply = state->reply;
    if (state->done || !reply)
        return;
    drain(state);
    if (state->done) // the last bytes passed the cap: abort() has finished it
        return;
    HttpResponse response;
    const QNetworkReply::NetworkError error = reply->error();
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!state->failure.isEmpty()) {
        response.errorText = state->failure;
    } else if (status.isValid() && (error == QNetworkReply::NoError || isStatusError(error))) {
        response.statusCode = status.toInt();
        if (error != QNetworkReply::NoError)
            response.errorText = reply->errorString();
        response.body = state->takeBody();
    } else {
        response.errorText = error != QNetworkReply::NoError ? reply->errorString() : QStringLiteral("no answer");
    }
    state->takeBody();
    state->reply = nullptr;
    reply->deleteLater();
    complete(state, response);
}

void startOnLoader(const State& state)
{
    if (state->cancelled.load()) {
        complete(state, {0, {}, QStringLiteral("cancelled before it started")});
        return;
    }
    if (state->deadline.hasExpired()) {
        complete(state, {0, {}, QStringLiteral("no whole answer within %1 ms").arg(state->timeoutMs)});
        return;
    }
    Loader& l = loader();
    if (!l.manager)
        l.manager = new QNetworkAccessManager(l.context);
    QNetworkRequest request(state->url);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    // A compressed answer is capped by what it unpacks to; Qt's own check
    // stops a bomb before it unpacks much further than that.
    request.setDecompressedSafetyCheckThreshold(state->maxBytes);
    QNetworkReply* reply = l.manager->get(request);
    reply->setReadBufferSize(kReadChunk);
    state->reply = reply;
    QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, [state] {
        if (!state->reply)
            return;
        const QVariant length = state->reply->header(QNetworkRequest::ContentLengthHeader);
        if (length.isValid() && length.toLongLong() > state->maxBytes)
            failTransfer(state, tooLarge(state));
    });
    QObject::connect(reply, &QNetworkReply::readyRead, reply, [state] { drain(state); });
    QObject::connect(reply, &QNetworkReply::finished, reply, [state] { finish(state); });
    auto* deadline = new QTimer(reply);
    deadline->setSingleShot(true);
    deadline->setTimerType(Qt::PreciseTimer);
    QObject::connect(deadline, &QTimer::timeout, reply, [state] {
        failTransfer(state, QStringLiteral("no whole answer within %1 ms").arg(state->timeoutMs));
    });
    deadline->start(std::max<qint64>(0, state->deadline.remainingTime()));
}

} // namespace

HttpFetch::HttpFetch(std::shared_ptr<HttpFetchState> state)
    : m_state(std::move(state))
{
}

void HttpFetch::cancel() const
{
    if (!m_state || m_state->cancelled.exchange(true))
        return;
    Loader& l = loader();
    QMutexLocker locker(&l.mutex);
    if (!l.context || l.stopping)
        return; // a transfer still running ends with the loader
    QMetaObject::invokeMethod(
        l.context, [state = m_state] { failTransfer(state, QStringLiteral("cancelled: the caller stopped waiting")); },
        Qt::QueuedConnection);
}

HttpFetch fetchUrl(const QUrl& url, int timeoutMs, HttpCompletion completion, qint64 maxBytes)
{
    if (!completion)
        return {};
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || url.host().isEmpty() || (scheme != QLatin1String("http") && scheme != QLatin1String("https"))) {
        completion({0, {}, QStringLiteral("Not an http or https address: %1").arg(url.toString())});
        return {};
    }
    if (!QCoreApplication::instance()) {
        completion({0, {}, QStringLiteral("No application object to run the request")});
        return {};
    }
    auto state = std::make_shared<HttpFetchState>();
    state->url = url;
    state->timeoutMs = std::max(timeoutMs, 1);
    state->deadline = QDeadlineTimer(state->timeoutMs, Qt::PreciseTimer);
    state->maxBytes = std::max<qint64>(maxBytes, 0);
    state->completion = std::move(completion);
    QMutexLocker locker(&loader().mutex);
    // While the application ends the request is dropped, its completion not
    // run: run here it could ask again at once, and again.
    if (QObject* context = startedContext())
        QMetaObject::invokeMethod(context, [state] { startOnLoader(state); }, Qt::QueuedConnection);
    return HttpFetch(state);
}

HttpLoaderBytes httpLoaderBytes()
{
    return {bytesHeld.load(), peakBytesHeld.load()};
}

void resetHttpLoaderPeak()
{
    peakBytesHeld.store(bytesHeld.load());
}

} // namespace cocoa
