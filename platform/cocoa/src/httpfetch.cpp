#include "cocoa/httpfetch.h"

#include <QCoreApplication>
#include <QMutex>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QThread>

namespace cocoa {

namespace {

// The loader thread and the object that lives there; the network manager is
// its child, created on first use on that thread.
struct Loader {
    QMutex mutex;
    QThread* thread = nullptr;
    QObject* context = nullptr;
    QNetworkAccessManager* manager = nullptr;
};

Loader& loader()
{
    static Loader instance;
    return instance;
}

// Runs when the application object goes: the thread must end before Qt does.
void stopLoader()
{
    Loader& l = loader();
    QMutexLocker locker(&l.mutex);
    if (!l.thread)
        return;
    l.context->deleteLater(); // runs as the thread's loop ends
    l.thread->quit();
    l.thread->wait();
    delete l.thread;
    l.thread = nullptr;
    l.context = nullptr;
    l.manager = nullptr;
}

// Caller holds the mutex.
QObject* startedContext()
{
    Loader& l = loader();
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

void startOnLoader(const QUrl& url, int timeoutMs, const HttpCompletion& completion)
{
    Loader& l = loader();
    if (!l.manager)
        l.manager = new QNetworkAccessManager(l.context);
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setTransferTimeout(timeoutMs > 0 ? timeoutMs : 1);
    QNetworkReply* reply = l.manager->get(request);
    QObject::connect(reply, &QNetworkReply::finished, reply, [reply, completion] {
        HttpResponse response;
        const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        response.statusCode = status.isValid() ? status.toInt() : 0;
        if (reply->error() != QNetworkReply::NoError)
            response.errorText = reply->errorString();
        if (response.answered())
            response.body = reply->readAll();
        reply->deleteLater();
        completion(response);
    });
}

} // namespace

void fetchUrl(const QUrl& url, int timeoutMs, HttpCompletion completion)
{
    if (!completion)
        return;
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || url.host().isEmpty() || (scheme != QLatin1String("http") && scheme != QLatin1String("https"))) {
        completion({0, {}, QStringLiteral("Not an http or https address: %1").arg(url.toString())});
        return;
    }
    if (!QCoreApplication::instance()) {
        completion({0, {}, QStringLiteral("No application object to run the request")});
        return;
    }
    QMutexLocker locker(&loader().mutex);
    QObject* context = startedContext();
    QMetaObject::invokeMethod(context, [url, timeoutMs, completion] { startOnLoader(url, timeoutMs, completion); },
                              Qt::QueuedConnection);
}

} // namespace cocoa
