/*
 * Keeps one process-wide list that maps notification names to observer handlers.
 * postNotification() calls each matching handler at once, in the order it was added. Observers are
 * held weakly, so a destroyed observer is skipped and later purged. defaultCenter() also posts the
 * terminate notification when the application object is about to quit.
 */
#include "cocoa/notifications.h"

#include <QCoreApplication>
#include <QPointer>

#include <algorithm>
#include <vector>

namespace cocoa {

const QString NSApplicationWillTerminateNotification = QStringLiteral("NSApplicationWillTerminateNotification");
const QString NSWindowDidDeminiaturizeNotification = QStringLiteral("NSWindowDidDeminiaturizeNotification");
const QString NSWindowDidMiniaturizeNotification = QStringLiteral("NSWindowDidMiniaturizeNotification");
const QString NSWindowDidEnterFullScreenNotification = QStringLiteral("NSWindowDidEnterFullScreenNotification");
const QString NSWindowDidExitFullScreenNotification = QStringLiteral("NSWindowDidExitFullScreenNotification");
const QString NSWindowDidBecomeKeyNotification = QStringLiteral("NSWindowDidBecomeKeyNotification");

struct NotificationCenter::Private {
    struct Entry {
        QPointer<QObject> observer;
        QString name;
        std::function<void(const Notification&)> handler;
        quint64 id = 0;
    };
    std::vector<Entry> entries;
    quint64 nextId = 1;
    QPointer<QCoreApplication> watchedApp;
};

NotificationCenter::NotificationCenter()
    : d(std::make_unique<Private>())
{
}

NotificationCenter::~NotificationCenter() = default;

NotificationCenter* NotificationCenter::defaultCenter()
{
    // Never deleted, so it outlives application objects and static destruction.
    static NotificationCenter* center = new NotificationCenter; // process-wide
    QCoreApplication* app = QCoreApplication::instance();
    // Connects once per application object. The QPointer goes null when an app is destroyed, so a
    // later instance gets its own connection.
    if (app && center->d->watchedApp != app) {
        center->d->watchedApp = app;
        QObject::connect(app, &QCoreApplication::aboutToQuit, app,
                         [app] { defaultCenter()->postNotification(NSApplicationWillTerminateNotification, app); });
    }
    return center;
}

void NotificationCenter::addObserver(QObject* observer, const QString& name,
                                     std::function<void(const Notification&)> handler)
{
    if (!observer || !handler)
        return;
    // No duplicate check: adding the same observer and name twice makes both handlers run. Ids
    // only grow and are never reused.
    d->entries.push_back({observer, name, std::move(handler), d->nextId++});
}

void NotificationCenter::removeObserver(QObject* observer)
{
    // Also drops entries whose observer is gone, so passing null only purges those.
    std::erase_if(d->entries, [observer](const Private::Entry& e) { return !e.observer || e.observer == observer; });
}

void NotificationCenter::postNotification(const QString& name, QObject* object)
{
    // Handlers may add or remove observers: walk a snapshot of the ids.
    std::vector<quint64> ids;
    for (const Private::Entry& entry : d->entries)
        if (entry.name == name && entry.observer)
            ids.push_back(entry.id);
    const Notification notification{name, object};
    for (quint64 id : ids) {
        // Looking each entry up by id skips entries that an earlier handler removed. Entries added
        // during this post are not in the snapshot and are not called.
        auto it = std::find_if(d->entries.begin(), d->entries.end(), [id](const Private::Entry& e) { return e.id == id; });
        if (it == d->entries.end() || !it->observer)
            continue;
        // The handler may remove its own entry, which would destroy the stored function while it
        // runs.
        auto handler = it->handler; // a copy survives the entry's removal
        handler(notification);
    }
}

} // namespace cocoa
