#include "cvqlogfile.h"

#include "renamenoreplace.h"

#include <cerrno>
#include <cstdlib>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Where the last entry this process appended ended, and in which file: a
// file that still ends there ends with that entry's line feed, so the check
// for a cut-off last line reads nothing. Guarded by the writer's mutex.
std::string lastPath;
off_t lastEnd = -1;

bool isBadPath(const std::string& path, int error)
{
    if (error == ENOTDIR || error == ENAMETOOLONG || error == ELOOP)
        return true;
    if (error != ENOENT)
        return false;
    const auto slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return false;
    const std::string folder = slash == 0 ? std::string("/") : path.substr(0, slash);
    struct stat st {};
    return ::stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode);
}

bool writeAll(int fd, const char* data, std::size_t size)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

} // namespace

// Per entry: open, seek to the end, write, close. Opened for reading too,
// to look at the last byte when the file did not end where our last entry
// did; a file that may only be written is appended to without that look.
CvqLogFile::Result CvqLogFile::Append(const std::string& path, std::string_view entry, std::uint64_t& length)
{
    bool readable = true;
    int fd = path.empty() ? -1 : ::open(path.c_str(), O_RDWR | O_CREAT | O_APPEND | O_CLOEXEC, 0666);
    if (fd < 0 && errno == EACCES) {
        readable = false;
        fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0666);
    }
    if (fd < 0)
        return isBadPath(path, path.empty() ? ENOENT : errno) ? Result::BadPath : Result::Failed;

    const off_t end = ::lseek(fd, 0, SEEK_END);
    bool ok = end >= 0;
    bool cutShort = false;
    if (ok && end > 0 && readable && (end != lastEnd || path != lastPath)) {
        char last = '\n';
        cutShort = ::pread(fd, &last, 1, end - 1) == 1 && last != '\n';
    }
    if (ok && cutShort)
        ok = writeAll(fd, "\n", 1);
    ok = ok && writeAll(fd, entry.data(), entry.size());
    if (::close(fd) != 0 && errno != EINTR)
        ok = false;
    if (!ok) {
        lastEnd = -1;
        return Result::Failed;
    }
    // Another process appending between the seek and the write makes this
    // short by its entry; the next entry then looks at the last byte again.
    lastEnd = end + (cutShort ? 1 : 0) + static_cast<off_t>(entry.size());
    if (lastPath != path)
        lastPath = path;
    length = static_cast<std::uint64_t>(lastEnd);
    return Result::Written;
}

CString CvqLogFile::MoveAside(const CString& path, const CString& folder, const CString& stem)
{
    const std::string from = path.ToUtf8();
    for (int n = 1; n < 10000; ++n) {
        CString target = folder + stem;
        if (n > 1)
            target.AppendFormat(CString(u" (%d)"), n);
        target += CString(u".xml");
        int error = 0;
        if (kvplatformutilities::renameNoReplace(from, target.ToUtf8(), error)) {
            lastEnd = -1;   // the next entry starts a new file
            return target;
        }
        if (error != EEXIST)
            return {};
    }
    return {};
}

CString CvqLogFile::ExpandHome(const CString& path)
{
    if (path.GetAt(0) != u'~' || (path.GetLength() > 1 && path.GetAt(1) != u'/'))
        return path;
    const char* home = std::getenv("HOME");
    if (!home || !*home)
        return path;
    return CString::FromUtf8(home) + path.Mid(1);
}
