#include "OwnFile.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace merxa {

namespace {

std::atomic<bool> refusalReported{false};

int refuse(const char* path, const char* why)
{
    if (!refusalReported.exchange(true))
        std::fprintf(stderr, "MERXA-LOG: %s not used: %s\n", path, why);
    errno = EACCES;
    return -1;
}

// The kernel's protected_symlinks rule: in a sticky folder that everyone may
// write to, a link is followed only when its owner is the follower or the
// folder's owner.
bool linkMayBeFollowed(const char* path, const struct stat& link)
{
    const char* slash = std::strrchr(path, '/');
    const std::string folder = !slash ? std::string(".") : slash == path ? std::string("/") : std::string(path, slash);
    struct stat st {};
    if (::stat(folder.c_str(), &st) != 0)
        return false;
    if (!(st.st_mode & S_ISVTX) || !(st.st_mode & S_IWOTH))
        return true;
    return link.st_uid == ::geteuid() || link.st_uid == st.st_uid;
}

} // namespace

int OpenOwnFile(const char* path, int flags, bool checkOwner)
{
    int fd = ::open(path, flags | O_NOFOLLOW | O_CLOEXEC);
    // A link fails with ELOOP (or EACCES, as O_CREAT meets one in a sticky
    // folder).
    if (fd < 0 && (errno == ELOOP || errno == EACCES)) {
        const int error = errno;
        struct stat link {};
        if (::lstat(path, &link) != 0 || !S_ISLNK(link.st_mode)) {
            errno = error;
            return -1;
        }
        if (!linkMayBeFollowed(path, link))
            return refuse(path, "a link another user put in a shared folder");
        fd = ::open(path, flags | O_CLOEXEC);
    }
    if (fd < 0 || !checkOwner)
        return fd;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || st.st_uid != ::geteuid()) {
        ::close(fd);
        return refuse(path, "the file belongs to another user");
    }
    return fd;
}

} // namespace merxa
