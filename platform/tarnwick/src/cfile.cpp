/*
 * Wraps a POSIX file descriptor in an MFC-style CFile and turns errno values into CFileException
 * causes. Open reports failure through a false return and its optional CFileException argument.
 * Close, Read, Write, Flush, Seek, GetPosition, GetLength and the static path helpers instead
 * throw a heap-allocated CFileException built by throwFor. m_fd is -1 whenever no file is open,
 * and Abort closes it without reporting errors; both the destructor and Open call Abort. Every
 * path is handed to the system in the byte form that CString::ToFileSystem gives.
 */
#include "tarnwick/cfile.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Throws a pointer to a new exception rather than an object, so whoever catches it owns it and has
// to free it.
[[noreturn]] void throwFor(int error, const CString& path)
{
    throw new CFileException(CFileException::OsErrorToCause(error), error, path);
}

// A path with no slash lies in the working folder, which counts as existing. For "/tmp/a/b.txt"
// this checks "/tmp/a", and for "/b.txt" it checks "/".
bool folderOfPathExists(const std::string& path)
{
    const auto slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return true;
    const std::string folder = slash == 0 ? std::string("/") : path.substr(0, slash);
    struct stat st{};
    return ::stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

} // namespace

// This is a function-local static, so every call returns the same address and class records can be
// compared by pointer.
const CRuntimeClass* CFileException::GetRuntimeClass() const
{
    static const CRuntimeClass runtimeClass{"CFileException"};
    return &runtimeClass;
}

// EISDIR and EEXIST count as access denied, and ESPIPE and EINVAL count as a bad seek. Any errno
// not listed becomes genericException.
int CFileException::OsErrorToCause(int error)
{
    switch (error) {
    case 0: return none;
    case ENOENT: return fileNotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP: return badPath;
    case EMFILE:
    case ENFILE: return tooManyOpenFiles;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
    case EEXIST: return accessDenied;
    case EBADF: return invalidFile;
    case EBUSY: return sharingViolation;
    case ENOSPC:
    case EDQUOT: return diskFull;
    case EIO: return hardIO;
    case ESPIPE:
    case EINVAL: return badSeek;
    default: return genericException;
    }
}

CFile::~CFile()
{
    // The destructor calls Abort rather than Close so that destruction never throws; an error from
    // closing is lost here.
    Abort();
}

const CRuntimeClass* CFile::GetRuntimeClass() const
{
    static const CRuntimeClass runtimeClass{"CFile"};
    return &runtimeClass;
}

bool CFile::Open(const CString& path, unsigned flags, CFileException* error)
{
    // A file still open is first closed silently, so a failed Open leaves the object with no file.
    Abort();
    // O_CLOEXEC keeps the descriptor out of programs started through exec.
    int oflags = O_CLOEXEC;
    // The low two bits pick the access mode. A value that matches neither modeWrite nor
    // modeReadWrite opens the file read-only.
    switch (flags & 0x3) {
    case modeWrite: oflags |= O_WRONLY; break;
    case modeReadWrite: oflags |= O_RDWR; break;
    default: oflags |= O_RDONLY; break;
    }
    // modeCreate truncates an existing file unless modeNoTruncate is also set.
    if (flags & modeCreate) {
        oflags |= O_CREAT;
        if (!(flags & modeNoTruncate))
            oflags |= O_TRUNC;
    }
    if (flags & modeAppend)
        oflags |= O_APPEND;
    const std::string native = path.ToFileSystem();
    // An empty byte path never reaches open and is reported as ENOENT.
    const int fd = native.empty() ? -1 : ::open(native.c_str(), oflags, 0666);
    if (fd < 0) {
        const int err = native.empty() ? ENOENT : errno;
        if (error) {
            // A missing folder is a bad path; a missing file in an existing folder is not.
            const int cause = err == ENOENT && !folderOfPathExists(native)
                ? CFileException::badPath
                : CFileException::OsErrorToCause(err);
            *error = CFileException(cause, err, path);
        }
        return false;
    }
    m_fd = fd;
    m_path = path;
    // On success a default exception clears any error left in the caller's object.
    if (error)
        *error = CFileException();
    return true;
}

void CFile::Close()
{
    if (m_fd < 0)
        return;
    // m_fd is cleared before close, so even after a throw the object counts as closed and the
    // descriptor is not closed a second time.
    const int fd = m_fd;
    m_fd = -1;
    if (::close(fd) != 0 && errno != EINTR)
        throwFor(errno, m_path);
}

void CFile::Abort()
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
}

void CFile::throwError(int error) const
{
    throwFor(error, m_path);
}

// Loops over short reads and retries after EINTR. It returns fewer than count bytes only when end
// of file is reached, and 0 when already there.
unsigned CFile::Read(void* buffer, unsigned count)
{
    unsigned done = 0;
    auto* bytes = static_cast<char*>(buffer);
    while (done < count) {
        const ssize_t n = ::read(m_fd, bytes + done, count - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            throwError(errno);
        }
        if (n == 0)
            break;
        done += unsigned(n);
    }
    return done;
}

// Loops until all count bytes are written, retrying after EINTR and throwing on any other error.
void CFile::Write(const void* buffer, unsigned count)
{
    unsigned done = 0;
    const auto* bytes = static_cast<const char*>(buffer);
    while (done < count) {
        const ssize_t n = ::write(m_fd, bytes + done, count - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            throwError(errno);
        }
        done += unsigned(n);
    }
}

void CFile::WriteString(const CString& text)
{
    const std::string utf8 = text.ToUtf8();
    // The count is the UTF-8 byte length, not the number of UTF-16 units, and no terminator is
    // written.
    Write(utf8.data(), unsigned(utf8.size()));
}

void CFile::Flush()
{
    // Does nothing when no file is open. EINVAL and EROFS, which fsync gives for descriptors that
    // cannot be synced, are ignored so that such files flush without throwing.
    if (m_fd >= 0 && ::fsync(m_fd) != 0 && errno != EINVAL && errno != EROFS)
        throwError(errno);
}

std::uint64_t CFile::Seek(std::int64_t offset, SeekPosition from)
{
    // Any position other than begin or current means "from the end".
    const int whence = from == begin ? SEEK_SET : (from == current ? SEEK_CUR : SEEK_END);
    const off_t pos = ::lseek(m_fd, offset, whence);
    if (pos < 0)
        throwError(errno);
    return std::uint64_t(pos);
}

std::uint64_t CFile::GetPosition() const
{
    // Seeking by zero from the current position reads the offset without moving it.
    const off_t pos = ::lseek(m_fd, 0, SEEK_CUR);
    if (pos < 0)
        throwError(errno);
    return std::uint64_t(pos);
}

std::uint64_t CFile::GetLength() const
{
    struct stat st{};
    // fstat gives the size without touching the file position.
    if (::fstat(m_fd, &st) != 0)
        throwError(errno);
    return std::uint64_t(st.st_size);
}

void CFile::Rename(const CString& oldPath, const CString& newPath)
{
    // Errors are reported against the old path.
    if (::rename(oldPath.ToFileSystem().c_str(), newPath.ToFileSystem().c_str()) != 0)
        throwFor(errno, oldPath);
}

void CFile::Remove(const CString& path)
{
    const std::string native = path.ToFileSystem();
    struct stat st{};
    // Folders are not files: removing one is refused as MFC does.
    if (::lstat(native.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
        throwFor(EISDIR, path);
    // The lstat above does not follow links, so a symbolic link to a folder is not refused; it is
    // removed here as a link.
    if (::unlink(native.c_str()) != 0)
        throwFor(errno, path);
}

// Returns false, without throwing, for an empty path or one that has no entry.
bool CFile::GetStatus(const CString& path, CFileStatus& status)
{
    const std::string native = path.ToFileSystem();
    if (native.empty())
        return false;
    struct stat linkStat{};
    if (::lstat(native.c_str(), &linkStat) != 0)
        return false;
    // A link whose target exists reports the target's mode, times and size plus the link
    // attribute. A dangling link gets only the link attribute and keeps the link's own times and
    // size.
    const bool isLink = S_ISLNK(linkStat.st_mode);
    struct stat st{};
    const bool targetFound = !isLink || ::stat(native.c_str(), &st) == 0;
    if (!isLink)
        st = linkStat;

    unsigned char attribute = 0;
    if (isLink)
        attribute |= CFileStatus::link;
    // readOnly depends only on the owner's write bit.
    if (targetFound) {
        attribute |= S_ISDIR(st.st_mode) ? CFileStatus::directory : CFileStatus::archive;
        if (!(st.st_mode & S_IWUSR))
            attribute |= CFileStatus::readOnly;
    } else {
        st = linkStat;
    }
    const auto slash = native.find_last_of('/');
    const std::string name = slash == std::string::npos ? native : native.substr(slash + 1);
    // Names starting with a dot are hidden, so ".profile" is hidden. "." is too short to qualify
    // and ".." is excluded.
    if (name.size() > 1 && name[0] == '.' && name != "..")
        attribute |= CFileStatus::hidden;

    status.m_ctime = CTime(std::int64_t(st.st_ctime));
    status.m_mtime = CTime(std::int64_t(st.st_mtime));
    status.m_atime = CTime(std::int64_t(st.st_atime));
    // Folders report a size of 0.
    status.m_size = S_ISDIR(st.st_mode) ? 0 : std::uint64_t(st.st_size);
    status.m_attribute = attribute;
    // realpath allocates the absolute path with links resolved. When it cannot resolve the path,
    // as with a dangling link, the path as given is kept.
    if (char* full = ::realpath(native.c_str(), nullptr)) {
        status.m_szFullName = CString::FromFileSystem(full);
        ::free(full);
    } else {
        status.m_szFullName = path;
    }
    return true;
}

void CFile::SetStatus(const CString& path, const CFileStatus& status)
{
    const std::string native = path.ToFileSystem();
    struct stat st{};
    if (::stat(native.c_str(), &st) != 0)
        throwFor(errno, path);
    // stat follows links, so a link's target is changed; only the permission bits are kept.
    mode_t mode = st.st_mode & 07777;
    // Read-only removes the write bit for owner, group and others, while clearing read-only
    // restores only the owner's.
    if (status.m_attribute & CFileStatus::readOnly)
        mode &= ~mode_t(S_IWUSR | S_IWGRP | S_IWOTH);
    else
        mode |= S_IWUSR;
    // chmod is skipped when the mode would not change.
    if (mode != (st.st_mode & 07777) && ::chmod(native.c_str(), mode) != 0)
        throwFor(errno, path);
    // A zero time means "leave unchanged": UTIME_OMIT skips it, and when both times are zero
    // utimensat is not called. With m_atime 0 and m_mtime 1000, only the modification time is set.
    // m_ctime, m_size and the full name are not used.
    if (status.m_mtime.GetTime() != 0 || status.m_atime.GetTime() != 0) {
        struct timespec times[2];
        times[0].tv_sec = status.m_atime.GetTime();
        times[0].tv_nsec = status.m_atime.GetTime() != 0 ? 0 : UTIME_OMIT;
        times[1].tv_sec = status.m_mtime.GetTime();
        times[1].tv_nsec = status.m_mtime.GetTime() != 0 ? 0 : UTIME_OMIT;
        if (::utimensat(AT_FDCWD, native.c_str(), times, 0) != 0)
            throwFor(errno, path);
    }
}
