// A notification centre: named notifications about an object, delivered
// synchronously to every observer registered for that name. Observers are
// forgotten when they are destroyed.
//
// The host window posts the window notifications below; the application's
// aboutToQuit posts ApplicationWillTerminate once a centre exists.
// Thread: main thread.
#pragma once

#include "quillmapcocoa_export.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>

namespace cocoa {

QUILLMAPCOCOA_EXPORT extern const QString NSApplicationWillTerminateNotification;
QUILLMAPCOCOA_EXPORT extern const QString NSWindowDidDeminiaturizeNotification;
QUILLMAPCOCOA_EXPORT extern const QString NSWindowDidMiniaturizeNotification;
QUILLMAPCOCOA_EXPORT extern const QString NSWindowDidEnterFullScreenNotification;
QUILLMAPCOCOA_EXPORT extern const QString NSWindowDidExitFullScreenNotification;
QUILLMAPCOCOA_EXPORT extern const QString NSWindowDidBecomeKeyNotification;

struct Notification {
    QString name;
    QObject* object = nullptr; // the window or application it is about
};

class QUILLMAPCOCOA_EXPORT NotificationCenter {
public:
    static NotificationCenter* defaultCenter();

    // handler runs for every notification called name, whatever its object.
    void addObserver(QObject* observer, const QString& name, std::function<void(const Notification&)> handler);
    void removeObserver(QObject* observer);
    void postNotification(const QString& name, QObject* object);

private:
    NotificationCenter();
    ~NotificationCenter();
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace cocoa
