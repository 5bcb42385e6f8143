#include "cocoa/preferences.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QRandomGenerator>
#include <QStandardPaths>

#include <cerrno>
#include <climits>
#include <functional>
#include <chrono>
#include <mutex>
#include <thread>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace cocoa {

namespace {

// Guards the settings below, held only while a file path is made: never
// while a file is read or written, and never while waiting for the file lock
// of another process, so a read never waits behind a writer. Writers are
// serialised by that file lock alone, which holds between threads of one
// process too (each change opens the lock file anew).
std::mutex& lock()
{
    static std::mutex m;
    return m;
}

QString& applicationIdSetting()
{
    static QString id;
    return id;
}

QString& folderSetting()
{
    static QString folder;
    return folder;
}

QJsonObject tagged(const char* type, const QJsonValue& value)
{
    return QJsonObject {{QStringLiteral("type"), QLatin1String(type)}, {QStringLiteral("value"), value}};
}

// Each value is written as {"type": ..., "value": ...} so that the type comes
// back as it went in (JSON alone cannot tell 1 from 1.0 or a date from text).
QJsonValue encode(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::Bool:
        return tagged("bool", value.toBool());
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Short:
    case QMetaType::UShort:
        return tagged("int", value.toInt());
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::ULong:
        // As text: a JSON number is a double and would lose digits.
        return tagged("integer", QString::number(value.toLongLong()));
    case QMetaType::Double:
    case QMetaType::Float:
        return tagged("double", value.toDouble());
    case QMetaType::QDateTime:
        return tagged("date", value.toDateTime().toUTC().toString(Qt::ISODateWithMs));
    case QMetaType::QByteArray:
        return tagged("data", QString::fromLatin1(value.toByteArray().toBase64()));
    case QMetaType::QVariantList:
    case QMetaType::QStringList: {
        QJsonArray items;
        for (const QVariant& item : value.toList())
            items.append(encode(item));
        return tagged("array", items);
    }
    case QMetaType::QVariantMap: {
        QJsonObject items;
        const QVariantMap map = value.toMap();
        for (auto it = map.begin(); it != map.end(); ++it)
            items[it.key()] = encode(it.value());
        return tagged("dictionary", items);
    }
    default:
        return tagged("string", value.toString());
    }
}

QVariant decode(const QJsonValue& stored)
{
    const QJsonObject object = stored.toObject();
    const QString type = object.value(QStringLiteral("type")).toString();
    const QJsonValue value = object.value(QStringLiteral("value"));
    if (type == QLatin1String("bool"))
        return value.toBool();
    if (type == QLatin1String("int"))
        return value.toInt();
    if (type == QLatin1String("integer"))
        return value.toString().toLongLong();
    if (type == QLatin1String("double"))
        return value.toDouble();
    if (type == QLatin1String("date"))
        return QDateTime::fromString(value.toString(), Qt::ISODateWithMs).toUTC();
    if (type == QLatin1String("data"))
        return QByteArray::fromBase64(value.toString().toLatin1());
    if (type == QLatin1String("array")) {
        QVariantList items;
        for (const QJsonValue& item : value.toArray())
            items.append(decode(item));
        return items;
    }
    if (type == QLatin1String("dictionary")) {
        QVariantMap items;
        const QJsonObject map = value.toObject();
        for (auto it = map.begin(); it != map.end(); ++it)
            items.insert(it.key(), decode(it.value()));
        return items;
    }
    if (type == QLatin1String("string"))
        return value.toString();
    return {};
}

// Caller holds lock().
QString baseFolder()
{
    const QString& chosen = folderSetting();
    return chosen.isEmpty() ? QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) : chosen;
}

// Caller holds lock().
QString filePathFor(const QString& applicationId)
{
    // The id names one file in the folder, never a path elsewhere.
    QString name = applicationId;
    name.replace(QLatin1Char('/'), QLatin1Char('_'));
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        name = QStringLiteral("quillmap");
    return QDir(baseFolder()).filePath(name + QStringLiteral(".preferences.json"));
}

// The store's files may lie in a folder that other users can write to (a
// shared one, sticky or not). There a link is followed only when it is this
// process's user's own, or, in a sticky folder, the folder owner's (as the
// kernel's protected_symlinks rule does); the link is read once, from the
// link that was checked, and its target is opened by the same rules. In a
// folder only the user may write, any link there is followed, so the user's
// own links work as before; still one link at a time, as one of them may
// lead into a folder others may write. Whatever the folder, a file is used
// only when it is this process's user's own.

struct Folder {
    QByteArray path;
    bool othersMayWrite = true;   // also when it cannot be looked at
    bool sticky = false;
    uid_t owner = 0;
};

Folder folderOf(const QByteArray& path)
{
    Folder folder;
    const int slash = path.lastIndexOf('/');
    folder.path = slash < 0 ? QByteArray(".") : slash == 0 ? QByteArray("/") : path.left(slash);
    struct stat st {};
    if (::stat(folder.path.constData(), &st) == 0) {
        // Its owner may always write it, whatever its mode says.
        folder.othersMayWrite = (st.st_mode & (S_IWGRP | S_IWOTH)) != 0 || st.st_uid != ::geteuid();
        folder.sticky = (st.st_mode & S_ISVTX) != 0;
        folder.owner = st.st_uid;
    }
    return folder;
}

QByteArray fileNameOf(const QByteArray& path)
{
    const int slash = path.lastIndexOf('/');
    return slash < 0 ? path : path.mid(slash + 1);
}

bool isTrustedLink(const struct stat& link, const Folder& folder)
{
    return !folder.othersMayWrite || link.st_uid == ::geteuid() || (folder.sticky && link.st_uid == folder.owner);
}

constexpr int kMostLinksFollowed = 8;

// The link at path when there is one: its target as a path (relative ones
// made absolute from the link's folder). Read from the link that was checked,
// so another user cannot swap the link between the check and the read.
// Returns 1 with target set when path is a link this user may follow, 0 when
// path is no link, -1 (refused set) when it is a link that must not be used.
int followableLink(const QByteArray& path, const Folder& folder, QByteArray& target, QString& refused)
{
    const int link = ::open(path.constData(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
    if (link < 0)
        return 0;
    struct stat st {};
    if (::fstat(link, &st) != 0 || !S_ISLNK(st.st_mode)) {
        ::close(link);
        return 0;
    }
    if (!isTrustedLink(st, folder)) {
        ::close(link);
        refused = QStringLiteral("a link another user put in a folder others may write");
        return -1;
    }
    char buffer[PATH_MAX];
    const ssize_t length = ::readlinkat(link, "", buffer, sizeof buffer);
    ::close(link);
    if (length <= 0 || length >= ssize_t(sizeof buffer)) {
        refused = QStringLiteral("a link that cannot be read");
        return -1;
    }
    target = QByteArray(buffer, int(length));
    if (!target.startsWith('/'))
        target = folder.path + '/' + target;
    return 1;
}

// ::open(path, flags | O_CLOEXEC, mode) by the rules above, or -1 with errno
// EACCES and the reason in `refused`.
int openStoreFile(const QByteArray& path, int flags, mode_t mode, QString& refused, int depth = 0)
{
    int fd = ::open(path.constData(), flags | O_NOFOLLOW | O_CLOEXEC, mode);
    // A link fails with ELOOP, or with EACCES when O_CREAT meets one in a
    // sticky folder.
    if (fd < 0 && (errno == ELOOP || errno == EACCES)) {
        // One link at a time: a link in the user's own folder may lead into
        // one others may write, where the next is checked again.
        const int error = errno;
        QByteArray target;
        const int link = followableLink(path, folderOf(path), target, refused);
        if (link <= 0) {
            errno = link < 0 ? EACCES : error;
            return -1;
        }
        if (depth >= kMostLinksFollowed) {
            errno = ELOOP;
            return -1;
        }
        return openStoreFile(target, flags, mode, refused, depth + 1);
    }
    if (fd < 0)
        return -1;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || st.st_uid != ::geteuid()) {
        ::close(fd);
        refused = QStringLiteral("the file belongs to another user");
        errno = EACCES;
        return -1;
    }
    return fd;
}

enum class FileState { Missing, Read, Unreadable, Damaged };

struct Loaded {
    FileState state = FileState::Missing;
    QVariantMap values;
    QString why;
};

Loaded load(const QString& path)
{
    Loaded loaded;
    QString refused;
    // O_NONBLOCK: a pipe put at the path never stalls a read.
    const int fd = openStoreFile(QFile::encodeName(path), O_RDONLY | O_NONBLOCK, 0, refused);
    if (fd < 0) {
        const int error = errno;
        if (error == ENOENT)
            return loaded;
        loaded.state = FileState::Unreadable;
        loaded.why = refused.isEmpty() ? qt_error_string(error) : refused;
        if (!refused.isEmpty())
            qWarning("Preferences: %s not used: %s", qPrintable(path), qPrintable(refused));
        return loaded;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        loaded.state = FileState::Unreadable;
        loaded.why = QStringLiteral("not a file");
        return loaded;
    }
    QFile file;
    QByteArray bytes;
    if (file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle))
        bytes = file.readAll();
    else
        ::close(fd);
    if (!file.isOpen() || file.error() != QFileDevice::NoError) {
        loaded.state = FileState::Unreadable;
        loaded.why = file.errorString();
        return loaded;
    }
    // An empty file holds no values (a save makes it just before it writes).
    if (bytes.isEmpty())
        return loaded;
    QJsonParseError error {};
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (!document.isObject()) {
        loaded.state = FileState::Damaged;
        loaded.why = error.error != QJsonParseError::NoError ? error.errorString() : QStringLiteral("not an object");
        return loaded;
    }
    loaded.state = FileState::Read;
    const QJsonObject object = document.object();
    for (auto it = object.begin(); it != object.end(); ++it) {
        const QVariant value = decode(it.value());
        if (value.isValid())
            loaded.values.insert(it.key(), value);
    }
    return loaded;
}

// Moves a damaged store aside under the first free backup name: an earlier
// backup is never replaced (QFile::rename refuses an existing target).
bool keepAside(const QString& path, const QString& why)
{
    const QString base = path + QStringLiteral(".unreadable");
    for (int n = 0; n < 1000; ++n) {
        const QString aside = n == 0 ? base : base + QLatin1Char('.') + QString::number(n);
        if (QFile::exists(aside))
            continue;
        if (QFile::rename(path, aside)) {
            qWarning("Preferences: %s cannot be read (%s); moved aside to %s", qPrintable(path), qPrintable(why),
                     qPrintable(aside));
            return true;
        }
    }
    qWarning("Preferences: %s cannot be read (%s) nor moved aside; left as it is", qPrintable(path), qPrintable(why));
    return false;
}

// An exclusive flock on "<file>.lock", shared with every process that writes
// the store; released when this goes out of scope.
class FileLock {
public:
    explicit FileLock(const QString& path)
    {
        using Clock = std::chrono::steady_clock;
        constexpr auto patience = std::chrono::seconds(10);
        const QByteArray name = QFile::encodeName(path + QStringLiteral(".lock"));
        QString refused;
        m_fd = openStoreFile(name, O_RDWR | O_CREAT, 0644, refused);
        if (m_fd < 0) {
            if (!refused.isEmpty())
                qWarning("Preferences: lock file %s not used: %s; nothing written", name.constData(), qPrintable(refused));
            else
                qWarning("Preferences: cannot open the lock file %s", name.constData());
            return;
        }
        const auto deadline = Clock::now() + patience;
        while (::flock(m_fd, LOCK_EX | LOCK_NB) != 0) {
            if ((errno != EWOULDBLOCK && errno != EINTR) || Clock::now() >= deadline) {
                qWarning("Preferences: %s stayed locked; nothing written", name.constData());
                ::close(m_fd);
                m_fd = -1;
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }
    ~FileLock()
    {
        if (m_fd >= 0)
            ::close(m_fd); // closing drops the lock
    }
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

    bool held() const { return m_fd >= 0; }

private:
    int m_fd = -1;
};

QJsonObject encodeAll(const QVariantMap& values)
{
    QJsonObject object;
    for (auto it = values.begin(); it != values.end(); ++it)
        object[it.key()] = encode(it.value());
    return object;
}

bool writeAll(int fd, const QByteArray& bytes)
{
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += n;
    }
    return true;
}

// Replaces the file at path, in a folder others may write, without following
// anything: the bytes go to a new file of this user's, made in the folder
// and given a fresh name beside the store only by O_EXCL or linkat (neither
// follows a link), which is then renamed over the name (a rename replaces a link; it
// never writes where one leads). The file in place must be the user's own
// and writable, as QSaveFile asks, and keeps its mode.
bool replaceInSharedFolder(const QByteArray& path, const Folder& folder, const QByteArray& bytes)
{
    // O_PATH: a folder others may write need not be readable by the user.
    const int dir = ::open(folder.path.constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0)
        return false;
    const QByteArray name = fileNameOf(path);
    struct stat existing {};
    const bool exists = ::fstatat(dir, name.constData(), &existing, AT_SYMLINK_NOFOLLOW) == 0;
    if (exists && (!S_ISREG(existing.st_mode) || existing.st_uid != ::geteuid())) {
        qWarning("Preferences: %s not used: %s; nothing written", path.constData(),
                 S_ISLNK(existing.st_mode) ? "a link put there meanwhile" : "not the user's own file");
        ::close(dir);
        return false;
    }
    if (exists && ::faccessat(dir, name.constData(), W_OK, AT_EACCESS) != 0) {
        ::close(dir);
        return false;
    }
    const mode_t mode = exists ? 0600 : 0666;
    QByteArray temporary;
    // Tries fresh names until one is free; `make` returns 0, or -1 and errno.
    const auto nameIt = [&](const std::function<int(const QByteArray&)>& make) {
        for (int attempt = 0; attempt < 100; ++attempt) {
            temporary = name + '.' + QByteArray::number(quint64(::getpid()), 36) + '.'
                + QByteArray::number(QRandomGenerator::global()->generate(), 36);
            if (make(temporary) == 0)
                return true;
            if (errno != EEXIST)
                return false;
        }
        return false;
    };
    // Made without a name (O_TMPFILE), and named only once whole and synced,
    // just before the rename: a writer killed while it writes leaves nothing
    // behind. Where the file system has no O_TMPFILE, or such a file cannot
    // be named (no /proc, and a kernel that asks privileges of linkat's
    // AT_EMPTY_PATH), it is named from the start.
    bool ok = false;
    bool named = false;
    for (const bool unnamed : {true, false}) {
        int fd = -1;
        if (unnamed) {
            fd = ::openat(dir, ".", O_WRONLY | O_TMPFILE | O_CLOEXEC, mode);
        } else {
            named = nameIt([&](const QByteArray& candidate) {
                fd = ::openat(dir, candidate.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
                return fd < 0 ? -1 : 0;
            });
        }
        if (fd < 0)
            continue;
        ok = writeAll(fd, bytes) && (!exists || ::fchmod(fd, existing.st_mode & 07777) == 0) && ::fsync(fd) == 0;
        const bool written = ok;
        if (ok && unnamed) {
            const QByteArray self = "/proc/self/fd/" + QByteArray::number(fd);
            named = nameIt([&](const QByteArray& candidate) {
                if (::linkat(AT_FDCWD, self.constData(), dir, candidate.constData(), AT_SYMLINK_FOLLOW) == 0)
                    return 0;
                return errno == EEXIST ? -1 : ::linkat(fd, "", dir, candidate.constData(), AT_EMPTY_PATH);
            });
            ok = named;
        }
        ok = ::close(fd) == 0 && ok;
        // Made again, named from the start, only when it could not be named.
        if (ok || !unnamed || !written || named)
            break;
    }
    if (ok)
        ok = ::renameat(dir, temporary.constData(), dir, name.constData()) == 0;
    if (!ok && named)
        ::unlinkat(dir, temporary.constData(), 0);
    ::close(dir);
    return ok;
}

// Caller holds the file lock.
bool save(const QString& path, const QJsonObject& object, int depth = 0)
{
    const QByteArray native = QFile::encodeName(path);
    const Folder folder = folderOf(native);
    // QSaveFile follows a chain of links by name, and would write where it
    // leads even if another user put a link in it (where the user's own link
    // leads into a folder others may write). Links are followed here one at
    // a time instead, each by the rules of its folder.
    QByteArray target;
    QString refused;
    const int link = followableLink(native, folder, target, refused);
    if (link < 0) {
        qWarning("Preferences: %s not used: %s; nothing written", qPrintable(path), qPrintable(refused));
        return false;
    }
    if (link > 0)
        return depth < kMostLinksFollowed && save(QFile::decodeName(target), object, depth + 1);
    if (folder.othersMayWrite)
        return replaceInSharedFolder(native, folder, QJsonDocument(object).toJson(QJsonDocument::Indented));
    // In a folder only this user may write, and at a name that is no link: a
    // store that is missing is made here first, as this user's own file (an
    // empty one holds no values).
    const int fd = openStoreFile(native, O_WRONLY | O_CREAT | O_NONBLOCK, 0666, refused);
    if (fd < 0) {
        if (!refused.isEmpty())
            qWarning("Preferences: %s not used: %s; nothing written", qPrintable(path), qPrintable(refused));
        return false;
    }
    ::close(fd);
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(QJsonDocument(object).toJson(QJsonDocument::Indented));
    // QSaveFile writes through an unnamed temporary (O_TMPFILE) that gets
    // a name ("<file>." and six letters or digits) only for the rename. What
    // a writer killed at that instant leaves is not swept: a name of that
    // form may as well be a copy the user keeps beside the file.
    return file.commit();
}

} // namespace

Preferences::Preferences(const QString& applicationId)
    : m_applicationId(applicationId)
{
}

QString Preferences::currentApplicationId()
{
    {
        std::lock_guard guard(lock());
        if (!applicationIdSetting().isEmpty())
            return applicationIdSetting();
    }
    if (QCoreApplication::instance() && !QCoreApplication::applicationName().isEmpty())
        return QCoreApplication::applicationName();
    return QStringLiteral("quillmap");
}

void Preferences::setCurrentApplicationId(const QString& applicationId)
{
    std::lock_guard guard(lock());
    applicationIdSetting() = applicationId;
}

void Preferences::setFolder(const QString& folder)
{
    std::lock_guard guard(lock());
    folderSetting() = folder;
}

QString Preferences::folder()
{
    std::lock_guard guard(lock());
    return baseFolder();
}

QString Preferences::filePath() const
{
    std::lock_guard guard(lock());
    return filePathFor(m_applicationId);
}

QVariantMap Preferences::dictionaryRepresentation() const
{
    // The file is only ever replaced whole: read without the file lock.
    return load(filePath()).values;
}

bool Preferences::contains(const QString& key) const
{
    return dictionaryRepresentation().contains(key);
}

QVariant Preferences::value(const QString& key, const QVariant& fallback) const
{
    return dictionaryRepresentation().value(key, fallback);
}

bool Preferences::boolValue(const QString& key) const
{
    return value(key).toBool();
}

qlonglong Preferences::integerValue(const QString& key) const
{
    return value(key).toLongLong();
}

QString Preferences::stringValue(const QString& key) const
{
    const QVariant stored = value(key);
    return stored.isValid() ? stored.toString() : QString();
}

QStringList Preferences::keys() const
{
    return dictionaryRepresentation().keys();
}

bool Preferences::setValue(const QString& key, const QVariant& value)
{
    if (!value.isValid())
        return remove(key);
    return update([&](QVariantMap& values) { values.insert(key, value); });
}

bool Preferences::remove(const QString& key)
{
    return update([&](QVariantMap& values) { values.remove(key); });
}

bool Preferences::update(const std::function<void(QVariantMap& values)>& change)
{
    const QString path = filePath();
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return false;
    const FileLock fileLock(path);
    if (!fileLock.held())
        return false;
    const Loaded loaded = load(path);
    if (loaded.state == FileState::Unreadable) {
        qWarning("Preferences: %s exists but cannot be read (%s); nothing written", qPrintable(path),
                 qPrintable(loaded.why));
        return false;
    }
    QVariantMap values = loaded.values;
    change(values);
    // Compared as stored, so a change of type alone (1 to 1.0) is written too.
    const QJsonObject stored = encodeAll(values);
    if (loaded.state != FileState::Damaged && stored == encodeAll(loaded.values))
        return true;
    if (loaded.state == FileState::Damaged && !keepAside(path, loaded.why))
        return false;
    return save(path, stored);
}

} // namespace cocoa
