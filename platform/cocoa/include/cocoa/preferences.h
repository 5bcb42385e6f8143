// The application's preferences: one typed store per application id, kept in
// one file under the user's configuration folder ($XDG_CONFIG_HOME, else
// ~/.config), named "<application id>.preferences.json".
//
// Values keep their type: bool, int, qlonglong, double, QString, QByteArray,
// QDateTime (stored in UTC), and lists and maps of these. Every change is
// written at once and atomically (the file is replaced whole), so another
// process or the next run sees it and a crash never leaves half a file. Every
// read goes to the file, so two stores of one id never disagree.
//
// Every change is a read-change-write under a lock shared with other
// processes (flock on "<file>.lock" beside the file, waited for at most a
// few seconds): what is on disk is re-read under the lock and only the
// changed keys are laid over it, so concurrent writers lose nothing.
// A file that exists but cannot be read is never written over: changes fail
// and report false. A file that is read but is not a store is moved aside
// once, to "<file>.unreadable" (or ".unreadable.1", ...: an earlier copy is
// never replaced), by the next change. No other file beside the store is
// ever touched.
//
// The folder may be one that other users can write to (group or world
// writable, sticky or not, or another user's): the store and its lock are
// used only when they are this process's user's own; a link in their place
// is followed only when it is the user's own (or, in a sticky folder, the
// folder owner's, as the kernel's protected_symlinks rule allows); and the
// store is replaced by a rename that follows nothing. In a folder only the
// user may write, the user's links are followed as before, one at a time:
// where one leads into a folder others may write, the rules above hold
// there. Anything else is refused with a warning: reads find no values,
// changes report false.
//
// Thread: any thread. Changes are serialised by the file lock alone (between
// threads too); reads take no lock a writer holds, so a read never waits for
// another process's change.
#pragma once

#include "quillmapcocoa_export.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>

namespace cocoa {

class QUILLMAPCOCOA_EXPORT Preferences {
public:
    // The store of applicationId; by default the current application's.
    explicit Preferences(const QString& applicationId = currentApplicationId());

    // The id set below, else the Qt application's name, else "quillmap".
    static QString currentApplicationId();
    static void setCurrentApplicationId(const QString& applicationId);

    // The folder of every store: set one (tests use a temporary folder), or
    // pass an empty text to go back to the user's configuration folder.
    static void setFolder(const QString& folder);
    static QString folder();

    QString applicationId() const { return m_applicationId; }
    QString filePath() const;

    bool contains(const QString& key) const;
    // The stored value, or fallback when there is none.
    QVariant value(const QString& key, const QVariant& fallback = {}) const;
    bool boolValue(const QString& key) const;          // false when absent
    qlonglong integerValue(const QString& key) const;  // 0 when absent or not a number
    QString stringValue(const QString& key) const;     // null when absent
    QStringList keys() const;
    QVariantMap dictionaryRepresentation() const;

    // Store or remove one value; false when the file could not be read or
    // written (the earlier file then stays as it was). An invalid QVariant removes.
    bool setValue(const QString& key, const QVariant& value);
    bool remove(const QString& key);

    // One atomic read-change-write: change edits the values on disk as they
    // are now, under the lock; the file is written only when they changed.
    // change is not called, and false returned, when the file cannot be read
    // or the lock is not had in time; false too when the write fails.
    bool update(const std::function<void(QVariantMap& values)>& change);

private:
    QString m_applicationId;
};

} // namespace cocoa
