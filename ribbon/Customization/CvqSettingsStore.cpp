#include "CvqSettingsStore.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QSaveFile>
#include <QSettings>
#include <QTemporaryFile>

#include <utility>


namespace Quillmap {

namespace {

// Our scratch copies beside the settings file are named "<file>.store-XXXXXX"
// (QSettings adds ".lock" and its own temporary suffix to them); one this old
// was left by a store that was killed.
const QString scratchInfix = QStringLiteral(".store-");
constexpr qint64 staleScratchSeconds = 600;

void warn(const QString& path, const QString& why)
{
    qWarning().noquote() << QStringLiteral("Ribbon layout not stored in \"%1\": %2; the file is unchanged").arg(path, why);
}

QString lockFailure(const QLockFile& lock)
{
    switch (lock.error()) {
    case QLockFile::LockFailedError:
        return QStringLiteral("its lock file is held, or left behind and cannot be cleared, after %1 ms")
            .arg(CvqSettingsStore::lockTimeout.count());
    case QLockFile::PermissionError:
        return QStringLiteral("its lock file cannot be created here");
    default:
        return QStringLiteral("its lock file cannot be written (is the disk full?)");
    }
}

void removeStaleScratch(const QDir& dir, const QString& prefix)
{
    const QDateTime limit = QDateTime::currentDateTimeUtc().addSecs(-staleScratchSeconds);
    const QFileInfoList entries =
        dir.entryInfoList({prefix + QLatin1Char('*')}, QDir::Files | QDir::Hidden | QDir::System | QDir::NoSymLinks);
    for (const QFileInfo& entry : entries)
        if (entry.lastModified().toUTC() < limit)
            QFile::remove(entry.filePath());
}

} // namespace

bool CvqSettingsStore::store(const Values& values)
{
    return update([&values](const QSettings&) { return values; });
}

bool CvqSettingsStore::update(const Change& change)
{
    const QSettings application;
    const QString path = application.fileName();
    const QSettings::Format format = application.format();
    // Until the file has been read under the lock, a failure still lets the
    // change decide, on what the application reads.
    bool decided = false;
    const auto fail = [&](const QString& why) {
        if (!std::exchange(decided, true))
            change(application);
        warn(path, why);
        return false;
    };
    const QFileInfo target(path);
    const QDir dir = target.dir();
    if (!dir.mkpath(QStringLiteral(".")))
        return fail(QStringLiteral("its folder cannot be made"));

    // The lock QSettings takes for this file; Qt's own wait for it has no end
    // when a stale lock cannot be cleared.
    QLockFile lock(path + QStringLiteral(".lock"));
    if (!lock.tryLock(lockTimeout))
        return fail(lockFailure(lock));

    const QString prefix = target.fileName() + scratchInfix;
    removeStaleScratch(dir, prefix);

    // The file is replaced as QSettings replaces it: the file a link points
    // to (the link stays), never a file this user may not write, in one
    // rename beside that file.
    QSaveFile replacement(path);
    replacement.setDirectWriteFallback(false);
    if (!replacement.open(QIODevice::WriteOnly))
        return fail(QStringLiteral("it cannot be written: ") + replacement.errorString());

    QByteArray old;
    const bool existed = target.exists();
    if (existed) {
        QFile current(path);
        if (!current.open(QIODevice::ReadOnly))
            return fail(QStringLiteral("it cannot be read: ") + current.errorString());
        old = current.readAll();
        if (current.error() != QFileDevice::NoError)
            return fail(QStringLiteral("it cannot be read: ") + current.errorString());
    }

    // The new content is the old one with the values set by QSettings, in
    // the application's settings format, so it reads as every other reader
    // of the file expects. QSettings works on a copy: on the file itself it
    // would wait for the lock held here.
    QTemporaryFile scratch(dir.filePath(prefix + QStringLiteral("XXXXXX")));
    if (!scratch.open() || scratch.write(old) != old.size() || !scratch.flush())
        return fail(QStringLiteral("no room for the new content: ") + scratch.errorString());
    const QString scratchName = scratch.fileName();
    QFile::remove(scratchName + QStringLiteral(".lock")); // ours alone: the name was just made
    {
        QSettings edit(scratchName, format);
        decided = true;
        const Values values = change(edit);
        if (values.isEmpty())
            return true;
        for (const auto& [key, value] : values) {
            if (value.isValid())
                edit.setValue(key, value);
            else
                edit.remove(key);
        }
        edit.sync();
        // A line QSettings cannot parse does not stop it writing, as with
        // the application's own saves; only a write that failed does.
        if (edit.status() == QSettings::AccessError)
            return fail(QStringLiteral("the new content cannot be written"));
    }
    QFile made(scratchName);
    if (!made.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("the new content cannot be read back: ") + made.errorString());
    const QByteArray content = made.readAll();
    made.close();

    if (replacement.write(content) != content.size() || !replacement.flush())
        return fail(QStringLiteral("no room for the new file: ") + replacement.errorString());
    // A reader in this process knows the old file by size and modification
    // time to the millisecond: the new one must not look like it.
    const QDateTime oldTime = target.lastModified();
    if (existed && replacement.fileTime(QFileDevice::FileModificationTime) <= oldTime)
        replacement.setFileTime(oldTime.addMSecs(1), QFileDevice::FileModificationTime);
    if (!replacement.commit())
        return fail(QStringLiteral("the new file cannot replace it: ") + replacement.errorString());
    return true;
}

} // namespace Quillmap
