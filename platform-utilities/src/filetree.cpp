#include "filetree.h"

#include <cerrno>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>

namespace kvplatformutilities {

namespace {

constexpr mode_t kOwnerAll = S_IRWXU;

void closeFd(int fd)
{
    if (fd >= 0)
        ::close(fd);
}

bool sameItem(const struct stat& a, const struct stat& b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// The item at name in folderFd, not followed when it is a link.
bool statAt(int folderFd, const std::string& name, struct stat& st)
{
    return ::fstatat(folderFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0;
}

// The copy keeps the source's access and modification times, as a move must.
void keepTimes(int folderFd, const std::string& name, const struct stat& source)
{
    const struct timespec times[2] = {source.st_atim, source.st_mtim};
    ::utimensat(folderFd, name.c_str(), times, AT_SYMLINK_NOFOLLOW);
}

bool writeAll(int fd, const char* data, std::size_t size, off_t offset)
{
    while (size > 0) {
        const ssize_t written = ::pwrite(fd, data, size, offset);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        data += written;
        size -= std::size_t(written);
        offset += written;
    }
    return true;
}

// Whether copy_file_range refused the pair of files rather than failed to
// read or write them (other file systems on older kernels, file systems
// without it, files it will not take): then read and write do the copy.
bool kernelCopyRefused(int error)
{
    return error == EXDEV || error == EINVAL || error == EOPNOTSUPP || error == ENOSYS || error == EBADF
        || error == ETXTBSY || error == EPERM;
}

// The bytes from offset up to end, at the same offsets of out. The kernel
// moves them while it takes the pair (byKernel), else read and write do. A
// source that ends sooner (cut meanwhile, or a pseudo file that tells a
// larger size than it has) ends the range early: endedAt is then where.
// Where the kernel copies nothing, read tells whether the source ended, as
// some kernels copy nothing of pseudo files.
bool copyRange(int in, int out, off_t offset, off_t end, bool& byKernel, std::vector<char>& buffer, off_t& endedAt)
{
    while (offset < end && byKernel) {
        off_t from = offset;
        off_t to = offset;
        const ssize_t n = ::copy_file_range(in, &from, out, &to, std::size_t(std::min<off_t>(end - offset, 1 << 30)), 0);
        if (n > 0) {
            offset += n;
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && !kernelCopyRefused(errno))
            return false;
        byKernel = false;
    }
    if (offset < end && buffer.empty())
        buffer.resize(1 << 17);
    while (offset < end) {
        const ssize_t n = ::pread(in, buffer.data(), std::size_t(std::min<off_t>(end - offset, off_t(buffer.size()))), offset);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return false;
        if (n == 0) {
            endedAt = offset;
            return true;
        }
        if (!writeAll(out, buffer.data(), std::size_t(n), offset))
            return false;
        offset += n;
    }
    return true;
}

// The contents of in (whose status is st) into the new, empty file out.
// Holes stay holes: a file with fewer blocks than its size needs is copied
// one stretch of data at a time (SEEK_DATA, SEEK_HOLE), the rest left
// unwritten. Nothing is synced, as cp syncs nothing: a caller that removes
// the source afterwards syncs the copy once. The copy ends where reading
// the source ends, also before the size it told (the pseudo files of /sys
// tell a page and hold a line).
bool copyContents(int in, int out, const struct stat& st)
{
    bool byKernel = true;
    std::vector<char> buffer;
    const off_t size = st.st_size;
    off_t endedAt = -1;
    if (size == 0) {
        // Some files tell no size but have bytes (those of /proc): read to the end.
        buffer.resize(1 << 16);
        off_t offset = 0;
        for (;;) {
            const ssize_t n = ::read(in, buffer.data(), buffer.size());
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                return n == 0;
            if (!writeAll(out, buffer.data(), std::size_t(n), offset))
                return false;
            offset += n;
        }
    }
    if (off_t(st.st_blocks) * 512 >= size)
        return copyRange(in, out, 0, size, byKernel, buffer, endedAt);
    off_t offset = 0;
    while (offset < size) {
        const off_t data = ::lseek(in, offset, SEEK_DATA);
        if (data < 0 && errno == ENXIO)
            break;   // a hole up to the end
        if (data < 0) {
            return copyRange(in, out, offset, size, byKernel, buffer, endedAt)
                && ::ftruncate(out, endedAt >= 0 ? endedAt : size) == 0;
        }
        if (data >= size)
            break;
        off_t hole = ::lseek(in, data, SEEK_HOLE);
        if (hole < 0 || hole > size)
            hole = size;
        if (!copyRange(in, out, data, hole, byKernel, buffer, endedAt))
            return false;
        if (endedAt >= 0)
            return ::ftruncate(out, endedAt) == 0;
        offset = hole;
    }
    // The size, and with it a hole at the end.
    return ::ftruncate(out, size) == 0;
}

bool copyFileAt(int fromFolder, const std::string& fromName, int toFolder, const std::string& toName,
                const struct stat& st)
{
    // O_NONBLOCK: a fifo put in place of the file must not hang the copy.
    const int in = ::openat(fromFolder, fromName.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (in < 0)
        return false;
    struct stat opened{};
    if (::fstat(in, &opened) != 0 || !S_ISREG(opened.st_mode)) {
        ::close(in);
        return false;
    }
    ::fcntl(in, F_SETFL, ::fcntl(in, F_GETFL) & ~O_NONBLOCK);
    const int out = ::openat(toFolder, toName.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (out < 0) {
        ::close(in);
        return false;
    }
    bool ok = copyContents(in, out, opened);
    ::close(in);
    // The copy keeps the source's permissions (also when they are not writable),
    // but it belongs to whoever makes it: the set-user-ID and set-group-ID
    // bits of a file of another owner or group are not given to it (a program
    // of theirs would run with the copier's rights), as cp drops them.
    mode_t mode = st.st_mode & 07777;
    struct stat made{};
    if (::fstat(out, &made) != 0 || made.st_uid != opened.st_uid || made.st_gid != opened.st_gid)
        mode &= ~mode_t(S_ISUID | S_ISGID);
    ok = ok && ::fchmod(out, mode) == 0;
    const struct timespec times[2] = {st.st_atim, st.st_mtim};
    if (ok)
        ::futimens(out, times);
    ok = ::close(out) == 0 && ok;
    // A copy cut short is no copy: the name made here goes again.
    if (!ok)
        ::unlinkat(toFolder, toName.c_str(), 0);
    return ok;
}

// The path without its final slashes ("/" stays).
std::string withoutFinalSlashes(std::string path)
{
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

} // namespace

Descriptor::~Descriptor()
{
    closeFd(m_fd);
}

Descriptor& Descriptor::operator=(Descriptor&& other) noexcept
{
    if (this != &other) {
        closeFd(m_fd);
        m_fd = other.release();
    }
    return *this;
}

std::size_t openWindow()
{
    // So that deep trees and the rest of the process both have descriptors left.
    std::size_t window = 48;
    struct rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY)
        window = std::min<std::size_t>(window, std::size_t(limit.rlim_cur / 16));
    return std::max<std::size_t>(window, 2);
}

FolderChain::FolderChain(int rootFd, std::size_t window)
    : m_window(window)
{
    struct stat st{};
    if (::fstatat(rootFd, "", &st, AT_EMPTY_PATH) != 0)
        rootFd = -1;
    m_levels.push_back({rootFd, st.st_dev, st.st_ino});
}

FolderChain::~FolderChain()
{
    for (std::size_t i = 1; i < m_levels.size(); ++i)
        closeFd(m_levels[i].fd);
}

bool FolderChain::push(int fd)
{
    struct stat st{};
    if (fd < 0 || ::fstat(fd, &st) != 0) {
        closeFd(fd);
        return false;
    }
    m_levels.push_back({fd, st.st_dev, st.st_ino});
    if (m_levels.size() - m_lowestOpen > m_window) {
        closeFd(m_levels[m_lowestOpen].fd);
        m_levels[m_lowestOpen].fd = -1;
        ++m_lowestOpen;
    }
    return true;
}

bool FolderChain::pop()
{
    if (m_levels.size() < 2)
        return false;
    Level& top = m_levels.back();
    Level& parent = m_levels[m_levels.size() - 2];
    bool ok = true;
    if (parent.fd < 0) {
        const int fd = top.fd < 0 ? -1 : ::openat(top.fd, "..", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        struct stat st{};
        if (fd >= 0 && ::fstat(fd, &st) == 0 && st.st_dev == parent.dev && st.st_ino == parent.ino) {
            parent.fd = fd;
            m_lowestOpen = m_levels.size() - 2;
        } else {
            closeFd(fd);
            ok = false;
        }
    }
    closeFd(top.fd);
    m_levels.pop_back();
    return ok;
}

bool entryNames(int folderFd, std::vector<std::string>& names)
{
    // A stream on a copy of the descriptor, so the caller's stays open; the
    // copy shares its position, so the stream starts at the beginning.
    const int fd = ::fcntl(folderFd, F_DUPFD_CLOEXEC, 0);
    if (fd < 0)
        return false;
    DIR* dir = ::fdopendir(fd);
    if (!dir) {
        ::close(fd);
        return false;
    }
    ::rewinddir(dir);
    errno = 0;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..")
            names.push_back(name);
        errno = 0;
    }
    const bool ok = errno == 0;
    ::closedir(dir);
    return ok;
}

int openFolder(int parentFd, const std::string& name, bool makeAccessible)
{
    constexpr int kFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
    int fd = ::openat(parentFd, name.c_str(), kFlags);
    if (fd < 0 && errno == EACCES && makeAccessible) {
        // Not readable: the folder itself, pinned by an O_PATH descriptor, is
        // given u+rwx through /proc (no fchmod on O_PATH), then opened from it.
        const int pinned = ::openat(parentFd, name.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (pinned < 0)
            return -1;
        struct stat st{};
        char proc[64];
        std::snprintf(proc, sizeof proc, "/proc/self/fd/%d", pinned);
        if (::fstat(pinned, &st) == 0 && ::chmod(proc, (st.st_mode & 07777) | kOwnerAll) == 0)
            fd = ::openat(pinned, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        const int error = errno;
        ::close(pinned);
        errno = error;
        return fd;
    }
    if (fd >= 0 && makeAccessible) {
        // Its entries can be removed only when the owner may write and search it.
        struct stat st{};
        if (::fstat(fd, &st) == 0 && (st.st_mode & kOwnerAll) != kOwnerAll)
            ::fchmod(fd, (st.st_mode & 07777) | kOwnerAll);
    }
    return fd;
}

int openParent(const std::string& givenPath, std::string& name)
{
    const std::string path = withoutFinalSlashes(givenPath);
    if (path.empty())
        return -1;
    const std::size_t slash = path.rfind('/');
    std::string folder;
    if (slash == std::string::npos) {
        folder = ".";
        name = path;
    } else {
        folder = slash == 0 ? "/" : path.substr(0, slash);
        name = path.substr(slash + 1);
    }
    if (name.empty())
        name = ".";
    return ::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
}

bool folderIsAtOrBelow(int folderFd, const struct stat& ancestor)
{
    struct stat st{};
    if (::fstatat(folderFd, "", &st, AT_EMPTY_PATH) != 0)
        return true;
    Descriptor current;
    for (;;) {
        if (sameItem(st, ancestor))
            return true;
        Descriptor up(::openat(current.valid() ? current.get() : folderFd, "..", O_PATH | O_DIRECTORY | O_CLOEXEC));
        struct stat upStat{};
        if (!up.valid() || ::fstat(up.get(), &upStat) != 0)
            return true;
        if (sameItem(upStat, st))
            return false;   // the root, whose ".." is itself
        current = std::move(up);
        st = upStat;
    }
}

bool pathIsAtOrBelow(const std::string& path, const std::string& folder)
{
    struct stat folderStat{};
    if (folder.empty() || ::stat(folder.c_str(), &folderStat) != 0)
        return true;
    // The deepest folder of path that exists.
    std::string probe = withoutFinalSlashes(path);
    for (;;) {
        if (probe.empty())
            probe = ".";
        Descriptor fd(::open(probe.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
        if (fd.valid())
            return folderIsAtOrBelow(fd.get(), folderStat);
        if (errno != ENOENT || probe == "." || probe == "/")
            return errno != ENOTDIR;   // a file in the way: nothing can be made below it
        const std::size_t slash = probe.rfind('/');
        probe = slash == std::string::npos ? std::string(".") : slash == 0 ? std::string("/") : probe.substr(0, slash);
        probe = withoutFinalSlashes(probe);
    }
}

bool walkTree(int rootFd, const TreeVisitor& visitor)
{
    struct Level {
        std::string name;                  // in the parent folder; empty for the root
        std::vector<std::string> names;    // read whole on entry, so a reopened folder goes on where it was
        std::size_t next = 0;
    };
    FolderChain folders(rootFd, openWindow());
    std::vector<Level> levels(1);
    bool ok = folders.top() >= 0 && entryNames(rootFd, levels.back().names);
    std::vector<std::string> trail;

    while (ok || !visitor.stopAtFailure) {
        Level& top = levels.back();
        if (top.next < top.names.size()) {
            const std::string name = top.names[top.next++];
            struct stat st{};
            if (!statAt(folders.top(), name, st)) {
                ok = ok && errno == ENOENT;   // gone meanwhile: nothing to visit
                continue;
            }
            if (visitor.item && !visitor.item(folders.top(), name, st, trail))
                ok = false;
            if (!S_ISDIR(st.st_mode) || (!ok && visitor.stopAtFailure))
                continue;
            const int fd = openFolder(folders.top(), name, visitor.makeAccessible);
            struct stat opened{};
            if (fd < 0 || ::fstat(fd, &opened) != 0) {
                ok = ok && fd < 0 && errno == ENOENT;
                closeFd(fd);
                continue;
            }
            if (visitor.enter && !visitor.enter(fd, name, opened)) {
                ok = false;
                ::close(fd);
                continue;
            }
            std::vector<std::string> names;
            if (!entryNames(fd, names))
                ok = false;
            if (!folders.push(fd))
                return false;   // the entered folder would never be left
            trail.push_back(name);
            levels.push_back({name, std::move(names), 0});
            continue;
        }
        if (levels.size() == 1)
            break;
        // A folder moved while walked: going on would walk another tree.
        if (!folders.pop())
            return false;
        const std::string name = std::move(top.name);
        levels.pop_back();
        trail.pop_back();
        if (visitor.left && !visitor.left(folders.top(), name))
            ok = false;
    }
    return ok;
}

bool removeTreeAt(int folderFd, const std::string& givenName)
{
    const std::string name = withoutFinalSlashes(givenName);
    struct stat st{};
    if (name.empty() || !statAt(folderFd, name, st))
        return !name.empty() && errno == ENOENT;
    if (!S_ISDIR(st.st_mode))
        return ::unlinkat(folderFd, name.c_str(), 0) == 0 || errno == ENOENT;
    const Descriptor root(openFolder(folderFd, name, true));
    if (root.valid()) {
        TreeVisitor visitor;
        visitor.makeAccessible = true;
        visitor.item = [](int itemFolder, const std::string& itemName, const struct stat& item,
                          const std::vector<std::string>&) {
            return S_ISDIR(item.st_mode) || ::unlinkat(itemFolder, itemName.c_str(), 0) == 0 || errno == ENOENT;
        };
        visitor.left = [](int parentFd, const std::string& folderName) {
            return ::unlinkat(parentFd, folderName.c_str(), AT_REMOVEDIR) == 0 || errno == ENOENT;
        };
        walkTree(root.get(), visitor);
    }
    // What the walk could not remove keeps the folder.
    return ::unlinkat(folderFd, name.c_str(), AT_REMOVEDIR) == 0 || errno == ENOENT;
}

bool removeTree(const std::string& path)
{
    return removeTreeAt(AT_FDCWD, path);
}

bool copyLeafAt(int fromFolder, const std::string& fromName, int toFolder, const std::string& toName,
                const struct stat& st)
{
    if (S_ISREG(st.st_mode))
        return copyFileAt(fromFolder, fromName, toFolder, toName, st);
    if (!S_ISLNK(st.st_mode))
        return false;
    std::vector<char> target(std::size_t(st.st_size > 0 ? st.st_size : 4096) + 1);
    const ssize_t n = ::readlinkat(fromFolder, fromName.c_str(), target.data(), target.size() - 1);
    if (n < 0)
        return false;
    target[std::size_t(n)] = 0;
    if (::symlinkat(target.data(), toFolder, toName.c_str()) != 0)
        return false;
    keepTimes(toFolder, toName, st);
    return true;
}

void finishFolder(int fd, const struct stat& source)
{
    ::fchmod(fd, source.st_mode & 07777);
    const struct timespec times[2] = {source.st_atim, source.st_mtim};
    ::futimens(fd, times);
}

bool copyTreeAt(int fromFolder, const std::string& fromName, int toFolder, const std::string& toName)
{
    struct stat st{};
    if (!statAt(fromFolder, fromName, st))
        return false;
    if (!S_ISDIR(st.st_mode))
        return copyLeafAt(fromFolder, fromName, toFolder, toName, st);
    const Descriptor from(openFolder(fromFolder, fromName, false));
    struct stat fromStat{};
    if (!from.valid() || ::fstat(from.get(), &fromStat) != 0)
        return false;
    // A copy into the folder itself or below it would copy its own copy.
    if (folderIsAtOrBelow(toFolder, fromStat)) {
        errno = EINVAL;
        return false;
    }
    if (::mkdirat(toFolder, toName.c_str(), 0700) != 0)
        return false;
    const Descriptor to(openFolder(toFolder, toName, false));
    struct stat toStat{};
    if (!to.valid() || ::fstat(to.get(), &toStat) != 0)
        return false;

    // The target folders follow the walk of the source, each made and opened
    // from its parent's descriptor; they are bounded in the same way.
    FolderChain target(to.get(), openWindow());
    std::vector<struct stat> sources;   // of the folders being copied, for their mode and times
    TreeVisitor visitor;
    visitor.stopAtFailure = true;
    visitor.item = [&target](int folderFd, const std::string& name, const struct stat& item,
                             const std::vector<std::string>&) {
        if (S_ISDIR(item.st_mode))
            return ::mkdirat(target.top(), name.c_str(), 0700) == 0;
        return copyLeafAt(folderFd, name, target.top(), name, item);
    };
    visitor.enter = [&](int, const std::string& name, const struct stat& opened) {
        // The copy itself, should it have been moved into the source meanwhile.
        if (sameItem(opened, toStat))
            return false;
        if (!target.push(openFolder(target.top(), name, false)))
            return false;
        sources.push_back(opened);
        return true;
    };
    visitor.left = [&](int, const std::string&) {
        finishFolder(target.top(), sources.back());
        sources.pop_back();
        return target.pop();
    };
    if (!walkTree(from.get(), visitor))
        return false;
    finishFolder(to.get(), fromStat);
    return true;
}

} // namespace kvplatformutilities
