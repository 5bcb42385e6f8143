// Folders and whole trees by descriptor, names as bytes.
//
// Another process may change a tree while it is walked. Everything here
// reaches an item only through the descriptor of the folder it is in
// (openat, fstatat, unlinkat with AT_SYMLINK_NOFOLLOW or O_NOFOLLOW), as
// rm -r and cp -R do: a link put in place of a folder is never followed, so
// a walk never leaves its tree. Names are the file system's bytes, never
// decoded. No recursion and a bounded number of open descriptors, so any
// depth works under a low descriptor limit. No state; any thread.
#pragma once

#include <sys/stat.h>

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace kvplatformutilities {

// An open descriptor, closed with its owner.
class Descriptor {
public:
    Descriptor() = default;
    explicit Descriptor(int fd) : m_fd(fd) {}
    ~Descriptor();
    Descriptor(Descriptor&& other) noexcept : m_fd(other.release()) {}
    Descriptor& operator=(Descriptor&& other) noexcept;
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return m_fd; }
    bool valid() const { return m_fd >= 0; }
    int release()
    {
        const int fd = m_fd;
        m_fd = -1;
        return fd;
    }

private:
    int m_fd = -1;
};

// How many folder descriptors one walk keeps open at once: a few dozen, and
// no more than a sixteenth of the process's limit.
std::size_t openWindow();

// The folders open from a root down to the deepest, one per level. Only the
// deepest `window` are kept open; a closed one is reopened through ".." of
// its child when the walk climbs back to it, and must be the same folder
// (device and inode), else the chain is broken.
class FolderChain {
public:
    // rootFd stays the caller's.
    FolderChain(int rootFd, std::size_t window);
    ~FolderChain();
    FolderChain(const FolderChain&) = delete;
    FolderChain& operator=(const FolderChain&) = delete;

    int top() const { return m_levels.back().fd; }
    // Adopts fd, a folder opened inside top(); false (fd closed) when it cannot be read.
    bool push(int fd);
    // Closes top() and goes back to its parent; false when the parent could
    // not be reopened as the same folder (it was moved meanwhile): top() is
    // then -1, on which every call fails.
    bool pop();

private:
    struct Level {
        int fd;   // -1 while closed to bound the open descriptors
        dev_t dev;
        ino_t ino;
    };
    std::vector<Level> m_levels;
    std::size_t m_window;
    std::size_t m_lowestOpen = 1;   // levels from 1 below it are closed; the root is the caller's
};

// The entry names of the folder open at folderFd, without "." and "..", in
// the order the file system gives them; false when the folder cannot be
// read whole. folderFd stays open, the caller's.
bool entryNames(int folderFd, std::vector<std::string>& names);

// The folder name inside the folder parentFd (AT_FDCWD: name is a path),
// opened for reading without following a link at name itself; -1 with errno
// when it is not a folder (ENOTDIR, ELOOP for a link) or cannot be opened.
// With makeAccessible a folder its owner may not read, search or write is
// given u+rwx first (through a descriptor of the folder, never by name).
int openFolder(int parentFd, const std::string& name, bool makeAccessible);

// The folder that holds what path names, opened as a place (O_PATH; links in
// path's folders followed as the system follows them), and the last name of
// path in it (final slashes ignored; "." for the root); -1 when that folder
// cannot be opened.
int openParent(const std::string& path, std::string& name);

// Whether the folder open at folderFd (AT_FDCWD: the working folder) is the
// folder `ancestor` (device and inode) or lies anywhere below it, climbing
// ".." as the system resolves it; true also when that cannot be told.
bool folderIsAtOrBelow(int folderFd, const struct stat& ancestor);

// Whether path, or when it does not exist its deepest existing folder, is the
// folder at `folder` or lies below it (links followed); true also when that
// cannot be told.
bool pathIsAtOrBelow(const std::string& path, const std::string& folder);

struct TreeVisitor {
    // Every item below the root, a folder before its own items; folderFd is
    // the folder it is in, trail the names of the folders from the root down
    // to that folder. False counts as a failure; the walk goes on.
    std::function<bool(int folderFd, const std::string& name, const struct stat& st,
                       const std::vector<std::string>& trail)> item;
    // A folder that is about to be walked, open at fd (after item was called
    // for it). False counts as a failure and skips its items; left is then
    // not called for it.
    std::function<bool(int fd, const std::string& name, const struct stat& st)> enter;
    // A folder whose items have all been visited, by its name in parentFd.
    std::function<bool(int parentFd, const std::string& name)> left;
    // Folders are entered with openFolder(..., makeAccessible).
    bool makeAccessible = false;
    // The first failure ends the walk.
    bool stopAtFailure = false;
};

// Walks the tree below the folder open at rootFd (which stays open, the
// caller's), depth first. A folder is entered only from its parent's
// descriptor and never through a link; the open folders are a FolderChain,
// and when a folder was moved while walked the walk stops. True when every
// item was read and visited without failure.
bool walkTree(int rootFd, const TreeVisitor& visitor);

// Removes what is at name in folderFd (AT_FDCWD: name is a path): a file or
// link (the link itself), or a folder with everything in it (links inside
// removed as links, folders made accessible as needed). True when nothing is
// left there.
bool removeTreeAt(int folderFd, const std::string& name);
bool removeTree(const std::string& path);

// Copies fromName in fromFolder (a file, link or folder tree) to the new name
// toName in toFolder, which must not exist: links as links, never entered;
// permissions, times and the holes of sparse files kept. The kernel moves the
// bytes where it can, and nothing is synced, as with cp. Anything else (a fifo, a device) fails the
// copy, as does a folder that cannot be read whole. A folder is refused at
// once (EINVAL, nothing made) when toFolder is that folder or lies below it:
// the copy would copy itself. On failure a part of the copy may stand at
// toName.
bool copyTreeAt(int fromFolder, const std::string& fromName, int toFolder, const std::string& toName);

// Copies the file or link fromName in fromFolder, whose status (the link
// itself, not followed) is st, to the new name toName in toFolder: a link as
// a link, a file with its permissions and times and with its holes kept
// (set-user-ID and set-group-ID bits only when the copy has the source's
// owner and group), its bytes up to where reading it ends. Anything else
// fails. A file copy that fails leaves nothing at toName.
bool copyLeafAt(int fromFolder, const std::string& fromName, int toFolder, const std::string& toName,
                const struct stat& st);

// Gives the copy of a folder, open at fd, the mode and times of its source
// (source): done once its entries are in, as making them touched it and the
// mode may forbid making them.
void finishFolder(int fd, const struct stat& source);

} // namespace kvplatformutilities
