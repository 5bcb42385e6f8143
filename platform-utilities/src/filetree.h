// Folders and whole trees by descriptor, names as bytes.
//
// Another process may change a tree while it is walked. Everything here
// reaches an item only through the descriptor of the folder it is in
// (openat, fstatat, unlinkat with AT_SYMLINK_NOFOLLOW or O_NOFOLLOW), as
// rm -r does: a link put in place of a folder is never followed, so the walk
// never leaves its tree. Names are the file system's bytes, never decoded.
// No state; any thread.
#pragma once

#include <sys/stat.h>

#include <functional>
#include <string>
#include <vector>

namespace kvplatformutilities {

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

struct TreeVisitor {
    // Every item below the root, a folder before its own items; folderFd is
    // the folder it is in, trail the names of the folders from the root down
    // to that folder. False counts as a failure; the walk goes on.
    std::function<bool(int folderFd, const std::string& name, const struct stat& st,
                       const std::vector<std::string>& trail)> item;
    // A folder whose items have all been visited, by its name in parentFd.
    std::function<bool(int parentFd, const std::string& name)> left;
    // Folders are entered with openFolder(..., makeAccessible).
    bool makeAccessible = false;
};

// Walks the tree below the folder open at rootFd (which stays open, the
// caller's), depth first, without recursion. A folder is entered only from
// its parent's descriptor and never through a link. At most a few dozen
// descriptors are open at once (fewer under a low descriptor limit), so any
// depth can be walked: a folder whose descriptor was closed is reopened
// through ".." of its child and must be the same folder (device and inode);
// when it is not (the tree was moved meanwhile) the walk stops. True when
// every item was read and visited without failure.
bool walkTree(int rootFd, const TreeVisitor& visitor);

// Removes what is at path: a file or link (the link itself), or a folder
// with everything in it (links inside removed as links, folders made
// accessible as needed). True when nothing is left at path.
bool removeTree(const std::string& path);

// Copies from (a file, link or folder tree) to the new path to, which must
// not exist: links as links, never entered; permissions and times kept.
// Anything else (a fifo, a device) fails the copy, as does a folder that
// cannot be read whole. On failure a part of the copy may stand at to.
bool copyTree(const std::string& from, const std::string& to);

} // namespace kvplatformutilities
