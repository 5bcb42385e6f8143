#include "cvqlogfile.h"

#include "renamenoreplace.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <thread>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

// How long an entry waits for another process's lock on the file before it
// is appended without it.
constexpr auto kLockPatience = std::chrono::seconds(3);

// Entries of this process written one after another under one taking of the
// lock, at most: then other processes get their turn.
constexpr int kEntriesPerHold = 64;

// Taking the lock again, a writer looks whether others wait for it after
// this many entries at most (see lockCurrent).
constexpr int kEntriesBetweenLooks = 32;

// The file kept open between entries, and where the last entry this process
// appended to it ended: a file that still ends there ends with that entry's
// line feed, so the check for a cut-off last line reads nothing. Guarded by
// the writer's mutex.
struct OpenFile {
    int fd = -1;
    bool readable = false;
    dev_t device = 0;
    ino_t inode = 0;
    off_t lastEnd = -1;
    int held = 0;   // entries written since the lock was taken, while it is kept
    int sinceLineLook = kEntriesBetweenLooks;   // entries written since the line was looked at
    std::time_t pathChecked = -1;   // the second the path was last seen naming the file
    std::string path;
};
// Never destroyed: threads may write entries while the process ends.
OpenFile& current = *new OpenFile;

// Set when the lock was not had in time: later entries try it once and do
// not wait, until it is had again.
bool lockStuck = false;

// Until then the line of writers waiting for the lock is not looked at: its
// first did not move (stopped, say) and was passed by.
Clock::time_point lineIgnoredUntil {};

// Closing drops a kept lock too.
void closeCurrent()
{
    if (current.fd >= 0)
        ::close(current.fd);
    current.fd = -1;
    current.lastEnd = -1;
    current.held = 0;
    current.sinceLineLook = kEntriesBetweenLooks;
    current.pathChecked = -1;
}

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

// Opened for reading too, to look at the last byte; a file that may only be
// written is appended to without that look.
bool openCurrent(const std::string& path, bool create, int& error)
{
    closeCurrent();
    if (path.empty()) {
        error = ENOENT;
        return false;
    }
    const int flags = O_APPEND | O_CLOEXEC | (create ? O_CREAT : 0);
    current.readable = true;
    int fd = ::open(path.c_str(), O_RDWR | flags, 0666);
    if (fd < 0 && errno == EACCES) {
        current.readable = false;
        fd = ::open(path.c_str(), O_WRONLY | flags, 0666);
    }
    struct stat st {};
    if (fd < 0 || ::fstat(fd, &st) != 0) {
        error = errno;
        if (fd >= 0)
            ::close(fd);
        return false;
    }
    current.fd = fd;
    current.device = st.st_dev;
    current.inode = st.st_ino;
    if (current.path != path)
        current.path = path;
    return true;
}

// Writers waiting for the file's lock line up at a second lock, a lock of the
// open file on one byte far beyond any end the file will have (locks of that
// kind and flock's do not meet): the one that holds that byte is next. A
// writer that finds someone there does not take the file's lock before it,
// even when the lock is free, so a busy process cannot take the lock again
// and again while others poll for it; it waits in line instead.
constexpr off_t kWaitingByte = off_t(1) << 62;

// How long a writer waits for its place in line before it passes the line
// by, and how long a line that did not move is then not looked at.
constexpr auto kLinePatience = std::chrono::seconds(1);
constexpr auto kLineIgnored = std::chrono::seconds(10);

// What lockCurrent knows of the line for the open file.
enum class Line { Free, Taken, Unusable };

Line lineAt(int command, short type)
{
    struct flock range {};
    range.l_type = type;
    range.l_whence = SEEK_SET;
    range.l_start = kWaitingByte;
    range.l_len = 1;
    if (::fcntl(current.fd, command, &range) != 0)
        return errno == EAGAIN || errno == EACCES ? Line::Taken : Line::Unusable;
    return command == F_OFD_GETLK && range.l_type != F_UNLCK ? Line::Taken : Line::Free;
}

// An exclusive lock on the open file, waited for at most kLockPatience; false
// when it was not had (then nothing is held). The line is looked at after
// every few entries (a batch is more): one who waits there gets the lock
// after at most that many more of this process.
bool lockCurrent()
{
    const bool look = !lockStuck && current.sinceLineLook >= kEntriesBetweenLooks && Clock::now() >= lineIgnoredUntil;
    if (look)
        current.sinceLineLook = 0;
    const bool othersWaiting = look && lineAt(F_OFD_GETLK, F_WRLCK) == Line::Taken;
    if (!othersWaiting) {
        if (::flock(current.fd, LOCK_EX | LOCK_NB) == 0) {
            lockStuck = false;
            return true;
        }
        if ((errno != EWOULDBLOCK && errno != EINTR) || lockStuck)
            return false;
    }
    // Another process writes an entry (that takes microseconds) or a batch of
    // them, or waits for the lock. Polled, as flock has no time-out: first
    // for the place in line, then, first in line, for the lock. A line that
    // does not move for a while (its first stopped) is passed by.
    const auto start = Clock::now();
    const auto deadline = start + kLockPatience;
    const auto lineBound = start + kLinePatience;
    bool first = false;
    // A line passed by a while ago is left alone: the lock is polled.
    bool lineUsable = start >= lineIgnoredUntil;
    auto pause = std::chrono::microseconds(20);
    for (int tries = 0;; ++tries) {
        if (!first && lineUsable) {
            const Line line = lineAt(F_OFD_SETLK, F_WRLCK);
            first = line == Line::Free;
            lineUsable = line != Line::Unusable;
        }
        const auto now = tries == 0 ? start : Clock::now();
        if (first || !lineUsable || now >= lineBound) {
            if (::flock(current.fd, LOCK_EX | LOCK_NB) == 0) {
                if (first)
                    lineAt(F_OFD_SETLK, F_UNLCK);
                else if (lineUsable)
                    lineIgnoredUntil = now + kLineIgnored;
                lockStuck = false;
                return true;
            }
            if (errno != EWOULDBLOCK && errno != EINTR)
                break;
        }
        if (now >= deadline)
            break;
        // Joining a line, no faster than those in it; first in it, the
        // lock is let go within a batch of entries.
        if (tries < 16 && !othersWaiting && !first)
            std::this_thread::yield();
        else {
            std::this_thread::sleep_for(pause);
            pause = std::min(pause * 2, std::chrono::microseconds(first ? 100 : 250));
        }
    }
    if (first)
        lineAt(F_OFD_SETLK, F_UNLCK);
    lockStuck = true;
    return false;
}

void unlockCurrent()
{
    ::flock(current.fd, LOCK_UN);
    current.held = 0;
}

// Takes the lock of the open file (see lockCurrent; locked tells whether it
// was had) and tells whether path still names that file, with what stat
// gives for the file in st. When it does not, nothing is held.
//
// quick: the file still linked and ending where this process's last entry
// ended means no other writer has written to it since, and so none has moved
// it aside (that follows an entry); looking the path up is then left to the
// next second, for files moved or replaced by something else. Deleted, grown
// by another or found so in an earlier second: the path is looked up.
bool lockIfStillNamed(const std::string& path, bool& locked, struct stat& st, bool quick = false)
{
    locked = lockCurrent();
    if (quick) {
        const std::time_t now = std::time(nullptr);
        if (now == current.pathChecked && ::fstat(current.fd, &st) == 0 && st.st_nlink > 0
            && st.st_size == current.lastEnd)
            return true;
        current.pathChecked = now;
    }
    if (::stat(path.c_str(), &st) == 0 && st.st_dev == current.device && st.st_ino == current.inode)
        return true;
    if (locked)
        unlockCurrent();
    locked = false;
    return false;
}

// Writes all parts in order, in one call unless the system takes less.
bool writeAll(int fd, iovec* parts, int count)
{
    while (count > 0) {
        const ssize_t n = ::writev(fd, parts, count);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        auto done = static_cast<std::size_t>(n);
        while (count > 0 && done >= parts->iov_len) {
            done -= parts->iov_len;
            ++parts;
            --count;
        }
        if (count > 0) {
            parts->iov_base = static_cast<char*>(parts->iov_base) + done;
            parts->iov_len -= done;
        }
    }
    return true;
}

} // namespace

// Per entry: lock the open file, make sure the path still names it, look at
// its last byte when it did not end where our last entry did, write, unlock.
// An entry that finds the lock kept for it writes at once: since the entry
// before, no other writer can have written, moved or checked the file.
CvqLogFile::Result CvqLogFile::Append(const std::string& path, std::string_view entry, std::uint64_t& length,
                                      bool moreToCome)
{
    if (current.held > 0 && current.path != path)
        unlockCurrent();
    if (current.held > 0)
        return appendHeld(entry, length, moreToCome);

    struct stat st {};
    bool locked = false;
    // Each further turn finds the path naming another file than the one open:
    // moved aside or removed by another process meanwhile. Should that go on
    // for long, the entry goes to the file the path names then, unlocked.
    Clock::time_point deadline {};
    for (int turn = 0;; ++turn) {
        int error = 0;
        if ((current.fd < 0 || current.path != path) && !openCurrent(path, true, error))
            return isBadPath(path, error) ? Result::BadPath : Result::Failed;
        if (lockIfStillNamed(path, locked, st, turn == 0))
            break;
        closeCurrent();
        if (turn == 0)
            deadline = Clock::now() + kLockPatience;
        else if (Clock::now() >= deadline) {
            if (!openCurrent(path, true, error) || ::fstat(current.fd, &st) != 0)
                return isBadPath(path, error) ? Result::BadPath : Result::Failed;
            break;
        }
    }

    // Under the lock no other writer is in the middle of an entry: a last
    // byte that is no line feed is what a writer that died left.
    const off_t end = st.st_size;
    bool cutShort = false;
    if (locked && end > 0 && current.readable && end != current.lastEnd) {
        char last = '\n';
        cutShort = ::pread(current.fd, &last, 1, end - 1) == 1 && last != '\n';
    }
    char lineFeed = '\n';
    iovec parts[2] = {{&lineFeed, 1}, {const_cast<char*>(entry.data()), entry.size()}};
    const bool ok = cutShort ? writeAll(current.fd, parts, 2) : writeAll(current.fd, parts + 1, 1);
    if (!ok) {
        if (locked)
            unlockCurrent();
        current.lastEnd = -1;
        return Result::Failed;
    }
    const off_t after = end + (cutShort ? 1 : 0) + static_cast<off_t>(entry.size());
    // Without the lock another process may have written meanwhile: the next
    // entry looks at the last byte again.
    current.lastEnd = locked ? after : -1;
    length = static_cast<std::uint64_t>(after);
    ++current.sinceLineLook;
    if (locked) {
        if (moreToCome)
            current.held = 1;
        else
            unlockCurrent();
    }
    return Result::Written;
}

CvqLogFile::Result CvqLogFile::appendHeld(std::string_view entry, std::uint64_t& length, bool moreToCome)
{
    iovec part = {const_cast<char*>(entry.data()), entry.size()};
    if (!writeAll(current.fd, &part, 1)) {
        unlockCurrent();
        current.lastEnd = -1;
        return Result::Failed;
    }
    current.lastEnd += static_cast<off_t>(entry.size());
    length = static_cast<std::uint64_t>(current.lastEnd);
    ++current.sinceLineLook;
    if (moreToCome && current.held < kEntriesPerHold)
        ++current.held;
    else
        unlockCurrent();
    return Result::Written;
}

CString CvqLogFile::MoveAside(const CString& path, const CString& folder, const CString& stem)
{
    const std::string from = path.ToUtf8();
    int error = 0;
    if ((current.fd < 0 || current.path != from) && !openCurrent(from, false, error))
        return {};
    struct stat st {};
    bool locked = false;
    if (current.held > 0)
        unlockCurrent();   // taken again below, with the check
    if (!lockIfStillNamed(from, locked, st))
        return {};   // moved aside or removed by another process already
    if (!locked)
        return {};   // not without the lock: tried again after the next entry
    for (int n = 1; n < 10000; ++n) {
        CString target = folder + stem;
        if (n > 1)
            target.AppendFormat(CString(u" (%d)"), n);
        target += CString(u".xml");
        if (kvplatformutilities::renameNoReplace(from, target.ToUtf8(), error)) {
            closeCurrent();   // drops the lock; the next entry starts a new file
            return target;
        }
        if (error != EEXIST)
            break;
    }
    unlockCurrent();
    return {};
}

void CvqLogFile::Close()
{
    closeCurrent();
    lockStuck = false;
    lineIgnoredUntil = {};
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
