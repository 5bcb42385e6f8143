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

// How many folder descriptors a walk keeps open at once: a few dozen, and no
// more than a sixteenth of the process's limit, so that deep trees and the
// rest of the process both have descriptors left.
std::size_t openWindow()
{
    std::size_t window = 48;
    struct rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY)
        window = std::min<std::size_t>(window, std::size_t(limit.rlim_cur / 16));
    return std::max<std::size_t>(window, 2);
}

void closeFd(int fd)
{
    if (fd >= 0)
        ::close(fd);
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

bool writeAll(int fd, const char* data, std::size_t size)
{
    while (size > 0) {
        const ssize_t written = ::write(fd, data, size);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        data += written;
        size -= std::size_t(written);
    }
    return true;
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
    std::vector<char> buffer(1 << 16);
    bool ok = true;
    for (;;) {
        const ssize_t n = ::read(in, buffer.data(), buffer.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            ok = n == 0;
            break;
        }
        if (!writeAll(out, buffer.data(), std::size_t(n))) {
            ok = false;
            break;
        }
    }
    ::close(in);
    ok = ::fsync(out) == 0 && ok;
    // The copy keeps the source's permissions (also when they are not writable).
    ok = ::fchmod(out, st.st_mode & 07777) == 0 && ok;
    ok = ::close(out) == 0 && ok;
    if (ok)
        keepTimes(toFolder, toName, st);
    return ok;
}

bool copyAt(int fromFolder, const std::string& fromName, int toFolder, const std::string& toName)
{
    struct stat st{};
    if (!statAt(fromFolder, fromName, st))
        return false;
    if (S_ISREG(st.st_mode))
        return copyFileAt(fromFolder, fromName, toFolder, toName, st);
    if (S_ISLNK(st.st_mode)) {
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
    if (!S_ISDIR(st.st_mode))
        return false;
    const int from = openFolder(fromFolder, fromName, false);
    if (from < 0)
        return false;
    if (::mkdirat(toFolder, toName.c_str(), 0700) != 0) {
        ::close(from);
        return false;
    }
    const int to = openFolder(toFolder, toName, false);
    std::vector<std::string> names;
    // A folder that cannot be listed fails the copy rather than come out empty.
    bool ok = to >= 0 && entryNames(from, names);
    for (const std::string& name : names) {
        if (!ok || !copyAt(from, name, to, name)) {
            ok = false;
            break;
        }
    }
    ::close(from);
    if (to >= 0) {
        ::fchmod(to, st.st_mode & 07777);
        ::close(to);
    }
    if (ok)
        keepTimes(toFolder, toName, st);   // after the entries, whose creation touched the folder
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

bool walkTree(int rootFd, const TreeVisitor& visitor)
{
    struct Frame {
        int fd;   // -1 while closed to bound the open descriptors
        dev_t dev;
        ino_t ino;
        std::string name;                  // in the parent folder; empty for the root
        std::vector<std::string> names;    // read whole on entry, so a reopened folder goes on where it was
        std::size_t next;
    };
    struct stat rootStat{};
    if (::fstat(rootFd, &rootStat) != 0)
        return false;
    std::vector<Frame> stack;
    stack.push_back({rootFd, rootStat.st_dev, rootStat.st_ino, {}, {}, 0});
    bool ok = entryNames(rootFd, stack.back().names);
    std::vector<std::string> trail;
    const std::size_t window = openWindow();
    std::size_t lowestOpen = 1;   // frames from 1 below it are closed; the root is the caller's
    const auto closeAll = [&] {
        for (std::size_t i = 1; i < stack.size(); ++i)
            closeFd(stack[i].fd);
    };

    while (true) {
        Frame& top = stack.back();
        if (top.next < top.names.size()) {
            const std::string name = top.names[top.next++];
            struct stat st{};
            if (!statAt(top.fd, name, st)) {
                ok = ok && errno == ENOENT;   // gone meanwhile: nothing to visit
                continue;
            }
            if (visitor.item && !visitor.item(top.fd, name, st, trail))
                ok = false;
            if (!S_ISDIR(st.st_mode))
                continue;
            const int fd = openFolder(top.fd, name, visitor.makeAccessible);
            struct stat opened{};
            if (fd < 0 || ::fstat(fd, &opened) != 0) {
                ok = ok && fd < 0 && errno == ENOENT;
                closeFd(fd);
                continue;
            }
            std::vector<std::string> names;
            if (!entryNames(fd, names))
                ok = false;
            trail.push_back(name);
            stack.push_back({fd, opened.st_dev, opened.st_ino, name, std::move(names), 0});
            if (stack.size() - lowestOpen > window) {
                closeFd(stack[lowestOpen].fd);
                stack[lowestOpen].fd = -1;
                ++lowestOpen;
            }
            continue;
        }
        if (stack.size() == 1)
            break;
        Frame& parent = stack[stack.size() - 2];
        if (parent.fd < 0) {
            const int fd = ::openat(top.fd, "..", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            struct stat st{};
            if (fd < 0 || ::fstat(fd, &st) != 0 || st.st_dev != parent.dev || st.st_ino != parent.ino) {
                // The folder was moved while walked: going on would walk another tree.
                closeFd(fd);
                closeAll();
                return false;
            }
            parent.fd = fd;
            lowestOpen = stack.size() - 2;
        }
        closeFd(top.fd);
        const std::string name = std::move(top.name);
        stack.pop_back();
        trail.pop_back();
        if (visitor.left && !visitor.left(stack.back().fd, name))
            ok = false;
    }
    return ok;
}

bool removeTree(const std::string& givenPath)
{
    const std::string path = withoutFinalSlashes(givenPath);
    struct stat st{};
    if (path.empty() || !statAt(AT_FDCWD, path, st))
        return !path.empty() && errno == ENOENT;
    if (!S_ISDIR(st.st_mode))
        return ::unlinkat(AT_FDCWD, path.c_str(), 0) == 0 || errno == ENOENT;
    const int root = openFolder(AT_FDCWD, path, true);
    if (root >= 0) {
        TreeVisitor visitor;
        visitor.makeAccessible = true;
        visitor.item = [](int folderFd, const std::string& name, const struct stat& item,
                          const std::vector<std::string>&) {
            return S_ISDIR(item.st_mode) || ::unlinkat(folderFd, name.c_str(), 0) == 0 || errno == ENOENT;
        };
        visitor.left = [](int parentFd, const std::string& name) {
            return ::unlinkat(parentFd, name.c_str(), AT_REMOVEDIR) == 0 || errno == ENOENT;
        };
        walkTree(root, visitor);
        ::close(root);
    }
    // What the walk could not remove keeps the folder.
    return ::unlinkat(AT_FDCWD, path.c_str(), AT_REMOVEDIR) == 0 || errno == ENOENT;
}

bool copyTree(const std::string& from, const std::string& to)
{
    return copyAt(AT_FDCWD, withoutFinalSlashes(from), AT_FDCWD, withoutFinalSlashes(to));
}

} // namespace kvplatformutilities
