// Saves keys of the application's settings file (the default QSettings store,
// whose format the host and other code read) in one replacement of the file,
// as QSettings itself would write it: the old content with the new values,
// in the application's settings format, written beside the file and renamed
// over it (QSaveFile), so a kill at any instant leaves either the whole old
// file or the whole new one. A settings file that is a symbolic link is
// written through: the link's target is replaced and the link stays. A file
// this user may not write is left alone and the save fails.
//
// A save never waits without bound: it takes the lock file QSettings uses
// for the same file, trying for lockTimeout. A lock that cannot be had by
// then (held, left by a dead process on a full disk, left empty by a kill,
// a dangling link), or a file that cannot be written, fails the save with one
// warning line, and the file stays as it was.
//
// A save that depends on what the file holds (another process may have
// changed it since this one read it) is an update: the change is decided on
// the file's content as read under the lock, and only the keys it returns are
// written, so that no other process's save in between is lost.
//
// Thread: main thread; saves run one after another.
#pragma once

#include "ribbondeck_export.h"

#include <QList>
#include <QString>
#include <QVariant>

#include <chrono>
#include <functional>
#include <utility>

class QSettings;

namespace Quillmap {

class RIBBONDECK_EXPORT CvqSettingsStore {
public:
    // Key and value; an invalid value removes the key.
    using Values = QList<std::pair<QString, QVariant>>;

    static constexpr std::chrono::milliseconds lockTimeout{2000};

    // Decides the values to store from the file's current content.
    using Change = std::function<Values(const QSettings& current)>;

    // True when the file holds the values.
    static bool store(const Values& values);
    // Calls change once, with the file as it reads under its lock, and stores
    // what it returns (nothing when it returns no values); true when the file
    // holds them. Where the lock or the file cannot be had, change still
    // decides, on the application's settings as they read, and nothing is
    // stored.
    static bool update(const Change& change);
};

} // namespace Quillmap
