#include "OwnFile.h"

#include <atomic>
#include <cerrno>
#include <climits>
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
    ReportRefusal(path, why);
    errno = EACCES;
    return -1;
}

std::string folderOf(const char* path)
{
    const char* slash = std::strrchr(path, '/');
    return !slash ? std::string(".") : slash == path ? std::string("/") : std::string(path, slash);
}

// Who may put a link at `path`: in a sticky folder that everyone may write
// to, the kernel's protected_symlinks rule (the follower or the folder's
// owner); in any other folder others may write to, the user alone, since
// anyone there can rename the user's file away and put a link in its place.
bool linkMayBeFollowed(const char* path, const struct stat& link)
{
    struct stat st {};
    if (::stat(folderOf(path).c_str(), &st) != 0)
        return false;
    if (!(st.st_mode & (S_IWGRP | S_IWOTH)))
        return true;
    if ((st.st_mode & S_ISVTX) && (st.st_mode & S_IWOTH))
        return link.st_uid == ::geteuid() || link.st_uid == st.st_uid;
    return link.st_uid == ::geteuid();
}

// Opens what the link `path` pointed to when it was checked: a link cannot be
// changed, only replaced, so the target read between two looks at the same
// link is that link's, whatever another user puts at the path meanwhile.
int openCheckedLink(const char* path, const struct stat& link, int flags)
{
    char target[PATH_MAX];
    const ssize_t length = ::readlink(path, target, sizeof target - 1);
    struct stat again {};
    if (length <= 0 || ::lstat(path, &again) != 0 || again.st_ino != link.st_ino || again.st_dev != link.st_dev) {
        errno = ENOENT;
        return -1;
    }
    target[length] = '\0';
    if (target[0] == '/')
        return ::open(target, flags | O_CLOEXEC);
    const std::string relative = folderOf(path) + '/' + target;
    return ::open(relative.c_str(), flags | O_CLOEXEC);
}

} // namespace

void ReportRefusal(const char* path, const char* why)
{
    if (!refusalReported.exchange(true))
        std::fprintf(stderr, "MERXA-LOG: %s not used: %s\n", path, why);
}

bool FolderSharedWithOthers(const char* path)
{
    struct stat st {};
    return ::stat(folderOf(path).c_str(), &st) == 0 && (st.st_mode & (S_IWGRP | S_IWOTH));
}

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
        fd = openCheckedLink(path, link, flags);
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
