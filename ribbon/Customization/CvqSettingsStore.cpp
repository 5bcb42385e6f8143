#include "CvqSettingsStore.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QSettings>
#include <QTemporaryFile>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace Quillmap {

namespace {

// Our scratch files beside the settings file are named "<file>.store-XXXXXX"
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
    const QString path = QSettings().fileName();
    const auto fail = [&path](const QString& why) {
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

    // The new file is the old one with the values set by QSettings, so it
    // reads as every other reader of the file expects.
    QTemporaryFile scratch(dir.filePath(prefix + QStringLiteral("XXXXXX")));
    if (!scratch.open() || scratch.write(old) != old.size() || !scratch.flush())
        return fail(QStringLiteral("no room for the new file: ") + scratch.errorString());
    const QString scratchName = scratch.fileName();
    QFile::remove(scratchName + QStringLiteral(".lock")); // ours alone: the name was just made
    {
        QSettings edit(scratchName, QSettings::IniFormat);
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
            return fail(QStringLiteral("the new file cannot be written"));
    }

    QFile made(scratchName);
    if (existed)
        made.setPermissions(QFile::permissions(path));
    // A reader in this process knows the old file by size and modification
    // time to the millisecond: the new one must not look like it.
    const QDateTime oldTime = target.lastModified();
    if (existed && QFileInfo(scratchName).lastModified() <= oldTime && made.open(QIODevice::ReadOnly))
        made.setFileTime(oldTime.addMSecs(1), QFileDevice::FileModificationTime);
    made.close();

    if (std::rename(QFile::encodeName(scratchName).constData(), QFile::encodeName(path).constData()) != 0)
        return fail(QStringLiteral("the new file cannot replace it: ") + QString::fromLocal8Bit(std::strerror(errno)));
    scratch.setAutoRemove(false);
    return true;
}

} // namespace Quillmap
