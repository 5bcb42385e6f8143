/*
 * Renames without replacing what is at the target, trying renameat2 with RENAME_NOREPLACE first
 * and, only when that flag is refused (EINVAL, ENOSYS), looking for the target and then renaming
 * with plain renameat.
 */
#include "renamenoreplace.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>

namespace kvplatformutilities {

bool renameNoReplace(const std::string& from, const std::string& to, int& error)
{
    return renameNoReplaceAt(AT_FDCWD, from, AT_FDCWD, to, error);
}

bool renameNoReplaceAt(int fromFolder, const std::string& from, int toFolder, const std::string& to, int& error)
{
    if (::renameat2(fromFolder, from.c_str(), toFolder, to.c_str(), RENAME_NOREPLACE) == 0)
        return true;
    error = errno;
    if (error != EINVAL && error != ENOSYS)
        return false;
    struct stat st{};
    // A link at to counts as taken, even one whose target is missing, since it is not followed.
    if (::fstatat(toFolder, to.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
        error = EEXIST;
        return false;
    }
    if (::renameat(fromFolder, from.c_str(), toFolder, to.c_str()) == 0)
        return true;
    error = errno;
    return false;
}

} // namespace kvplatformutilities
