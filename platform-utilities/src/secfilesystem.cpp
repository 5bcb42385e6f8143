#include "kvplatformutilities/secfilesystem.h"

#include "kvplatformutilities/cvqpathutilities.h"
#include "filetree.h"
#include "renamenoreplace.h"

#include <QCollator>
#include <QDir>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

// The path as the file system holds it: names that are not UTF-8 keep their bytes.
std::string native(const CString& path)
{
    return path.ToFileSystem();
}

bool lstatOf(const CString& path, struct stat& st)
{
    const std::string p = native(path);
    return !p.empty() && ::lstat(p.c_str(), &st) == 0;
}

// Gives the item at path its owner's write permission; never what a link
// there points to, also when the link is put there meanwhile (fchmodat does
// not follow it).
bool makeWritableNoFollow(const CString& path)
{
    std::string name;
    const kvplatformutilities::Descriptor folder(kvplatformutilities::openParent(native(path), name));
    struct stat st{};
    return folder.valid() && ::fstatat(folder.get(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0
        && !S_ISLNK(st.st_mode)
        && ::fchmodat(folder.get(), name.c_str(), (st.st_mode & 07777) | S_IWUSR, AT_SYMLINK_NOFOLLOW) == 0;
}

// Entry names of a folder (without "." and ".."), as the file system has
// them, sorted by name ignoring case in the user's locale; false when it
// cannot be listed.
bool listFolder(const CString& folder, std::vector<CString>& names)
{
    const std::string path = native(folder);
    const int fd = path.empty() ? -1 : ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    std::vector<std::string> bytes;
    const bool ok = kvplatformutilities::entryNames(fd, bytes);
    ::close(fd);
    if (!ok)
        return false;
    names.clear();
    for (const std::string& name : bytes)
        names.push_back(CString::FromFileSystem(name));
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::stable_sort(names.begin(), names.end(), [&collator](const CString& a, const CString& b) {
        return collator.compare(a.ToQString(), b.ToQString()) < 0;
    });
    return true;
}

CString joinPath(const CString& folder, const CString& name)
{
    CString joined = folder;
    if (!joined.IsEmpty() && joined.Right(1) != CString(u"/"))
        joined += u'/';
    return joined + name;
}

bool renameNoReplace(const std::string& from, const std::string& to)
{
    int error = 0;
    return kvplatformutilities::renameNoReplace(from, to, error);
}

// A free name in folderFd beside name (so the same file system) for the copy
// in progress; hidden, and marked with the process and a counter.
std::string temporaryBeside(int folderFd, const std::string& name)
{
    static std::atomic<unsigned> counter{0};
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string candidate = "." + name + ".copy-" + std::to_string(::getpid()) + "-"
            + std::to_string(counter.fetch_add(1));
        struct stat st{};
        if (::fstatat(folderFd, candidate.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 && errno == ENOENT)
            return candidate;
    }
    return {};
}

// Copies fromName whole under a temporary name beside toName in toFolder
// (so that a rename can put it in place); the temporary name, or empty when
// the copy failed, which leaves nothing behind.
std::string copyBeside(int fromFolder, const std::string& fromName, int toFolder, const std::string& toName)
{
    const std::string temporary = temporaryBeside(toFolder, toName);
    if (temporary.empty())
        return {};
    if (!kvplatformutilities::copyTreeAt(fromFolder, fromName, toFolder, temporary)) {
        kvplatformutilities::removeTreeAt(toFolder, temporary);
        return {};
    }
    return temporary;
}

// Copies fromName in fromFolder to toName in toFolder, replacing a file or
// link there (never following it); a folder is replaced by nothing. The copy
// is made under a temporary name and renamed into place, so a failed copy
// leaves the old target as it was.
bool replaceWithCopy(int fromFolder, const std::string& fromName, int toFolder, const std::string& toName)
{
    struct stat st{};
    if (::fstatat(fromFolder, fromName.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || toName.empty())
        return false;
    // Nothing replaces a folder: refused before anything is copied, as
    // CopyFiles meets every folder it has just copied whole once more.
    struct stat existing{};
    if (::fstatat(toFolder, toName.c_str(), &existing, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(existing.st_mode))
        return false;
    const std::string temporary = copyBeside(fromFolder, fromName, toFolder, toName);
    if (temporary.empty())
        return false;
    struct stat targetStat{};
    const bool targetExists = ::fstatat(toFolder, toName.c_str(), &targetStat, AT_SYMLINK_NOFOLLOW) == 0;
    const bool targetIsFolder = targetExists && S_ISDIR(targetStat.st_mode);
    // A folder replaces a file (or link) once its copy stands; a file replaces
    // a file at once; nothing replaces a folder.
    if (S_ISDIR(st.st_mode) && targetExists && !targetIsFolder && ::unlinkat(toFolder, toName.c_str(), 0) != 0) {
        kvplatformutilities::removeTreeAt(toFolder, temporary);
        return false;
    }
    int error = 0;
    const bool moved = S_ISDIR(st.st_mode) || targetIsFolder
        ? kvplatformutilities::renameNoReplaceAt(toFolder, temporary, toFolder, toName, error)
        : ::renameat(toFolder, temporary.c_str(), toFolder, toName.c_str()) == 0;
    if (!moved)
        kvplatformutilities::removeTreeAt(toFolder, temporary);
    return moved;
}

// CopyFile's steps for one item of a tree walked by descriptor, every name
// taken in the folders the walk holds on both sides: a link in either tree
// is judged and replaced as a link, never followed.
void copyTreeItem(int fromFolder, const std::string& name, int toFolder, unsigned int flags)
{
    struct stat existing{};
    const bool exists = ::fstatat(toFolder, name.c_str(), &existing, AT_SYMLINK_NOFOLLOW) == 0;
    const bool readOnly = exists && !S_ISLNK(existing.st_mode) && !(existing.st_mode & S_IWUSR);
    if (readOnly) {
        if (!(flags & (SECFileSystem::ReplaceReadOnlyTarget | SECFileSystem::ReplaceReadOnlyQuietly)))
            return;
        if (::fchmodat(toFolder, name.c_str(), (existing.st_mode & 07777) | S_IWUSR, AT_SYMLINK_NOFOLLOW) != 0)
            return;
    } else if ((flags & SECFileSystem::KeepExistingTarget) && exists && !S_ISDIR(existing.st_mode)) {
        return;
    }
    if (!replaceWithCopy(fromFolder, name, toFolder, name) || !(flags & SECFileSystem::MakeCopyWritable))
        return;
    struct stat copied{};
    if (::fstatat(toFolder, name.c_str(), &copied, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(copied.st_mode)
        && !(copied.st_mode & S_IWUSR))
        ::fchmodat(toFolder, name.c_str(), (copied.st_mode & 07777) | S_IWUSR, AT_SYMLINK_NOFOLLOW);
}

// Writes to disk what is pending on the file system of the folder at
// folderFd (an O_PATH descriptor, which syncfs does not take).
bool syncFileSystemOf(int folderFd)
{
    const kvplatformutilities::Descriptor folder(::openat(folderFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!folder.valid()) {
        ::sync();   // a folder that cannot be read: every file system
        return true;
    }
    return ::syncfs(folder.get()) == 0;
}

// Moves from to the new path to on another file system: a copy beside to,
// renamed into place, then the source removed. The source is touched only
// once the whole copy stands; a failed copy leaves nothing at to.
bool moveAcrossFileSystems(const CString& from, const CString& to)
{
    struct stat st{};
    if (lstatOf(to, st))
        return false;   // nothing is replaced
    SECFileSystem fileSystem;
    // A copy into the source itself (a mount inside it) would never end.
    const QString fromText = fileSystem.GetFullPathName(from).ToQString();
    if (fileSystem.GetFullPathName(to).ToQString().startsWith(fromText + u'/'))
        return false;
    // The source must be removable afterwards, as for a rename; otherwise the
    // move would end with two copies.
    CString parent = fileSystem.GetPath(from, true);
    if (parent.IsEmpty())
        parent = CString(u".");
    if (::faccessat(AT_FDCWD, native(parent).c_str(), W_OK | X_OK, AT_EACCESS) != 0)
        return false;
    std::string fromName;
    std::string toName;
    const kvplatformutilities::Descriptor fromFolder(kvplatformutilities::openParent(native(from), fromName));
    const kvplatformutilities::Descriptor toFolder(kvplatformutilities::openParent(native(to), toName));
    if (!fromFolder.valid() || !toFolder.valid())
        return false;
    const std::string temporary = copyBeside(fromFolder.get(), fromName, toFolder.get(), toName);
    if (temporary.empty())
        return false;
    int error = 0;
    if (!kvplatformutilities::renameNoReplaceAt(toFolder.get(), temporary, toFolder.get(), toName, error)) {
        kvplatformutilities::removeTreeAt(toFolder.get(), temporary);
        return false;
    }
    // The copy, and its name, on disk before the source goes: one sync of
    // the target's file system for the whole tree, none per file.
    if (!syncFileSystemOf(toFolder.get())) {
        kvplatformutilities::removeTreeAt(toFolder.get(), toName);
        return false;
    }
    kvplatformutilities::removeTreeAt(fromFolder.get(), fromName);
    // What could not be removed stays beside the complete copy: reported,
    // never undone.
    return ::fstatat(fromFolder.get(), fromName.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0;
}

// One field of the status; out is written only on success.
template <typename T>
bool statusField(SECFileSystem& fileSystem, const CString& path, T CFileStatus::*field, T& out)
{
    CFileStatus status;
    if (!fileSystem.GetFileStatus(path, status))
        return false;
    out = status.*field;
    return true;
}

} // namespace

SECFileSystem::~SECFileSystem() = default;

const CRuntimeClass* SECFileSystem::GetRuntimeClass() const
{
    static const CRuntimeClass runtimeClass{"SECFileSystem"};
    return &runtimeClass;
}

bool SECFileSystem::GetFileStatus(const CString& path, CFileStatus& status)
{
    try {
        return CFile::GetStatus(path, status);
    } catch (CException* e) {
        e->Delete();
        return false;
    }
}

bool SECFileSystem::GetFileCreateTime(const CString& path, CTime& time)
{
    return statusField(*this, path, &CFileStatus::m_ctime, time);
}

bool SECFileSystem::GetFileModifyTime(const CString& path, CTime& time)
{
    return statusField(*this, path, &CFileStatus::m_mtime, time);
}

bool SECFileSystem::GetFileAccessTime(const CString& path, CTime& time)
{
    return statusField(*this, path, &CFileStatus::m_atime, time);
}

bool SECFileSystem::GetFileSize(const CString& path, unsigned long long& size)
{
    std::uint64_t value = 0;
    if (!statusField(*this, path, &CFileStatus::m_size, value))
        return false;
    size = value;
    return true;
}

bool SECFileSystem::GetFileAttribute(const CString& path, unsigned char& attribute)
{
    return statusField(*this, path, &CFileStatus::m_attribute, attribute);
}

bool SECFileSystem::FileExists(const CString& path)
{
    CFileStatus status;
    return GetFileStatus(path, status);
}

bool SECFileSystem::DirectoryExists(const CString& path)
{
    CFileStatus status;
    return GetFileStatus(path, status) && (status.m_attribute & CFileStatus::directory);
}

bool SECFileSystem::IsFileHidden(const CString& path)
{
    unsigned char attribute = 0;
    return GetFileAttribute(path, attribute) && (attribute & CFileStatus::hidden);
}

bool SECFileSystem::MakeDirectory(const CString& path)
{
    CString trimmed = path;
    while (trimmed.GetLength() > 1 && trimmed.Right(1) == CString(u"/"))
        trimmed = trimmed.Left(trimmed.GetLength() - 1);
    if (trimmed.IsEmpty() || FileExists(trimmed) || GetFileName(trimmed).GetLength() > 255)
        return false;
    const CString parent = GetPath(trimmed, true);
    if (!parent.IsEmpty() && !DirectoryExists(parent))
        return false;
    return ::mkdir(native(trimmed).c_str(), 0777) == 0;
}

bool SECFileSystem::MakePath(const CString& path)
{
    if (path.IsEmpty())
        return false;
    if (!DirectoryExists(path)) {
        // Each missing folder from the top down; one made meanwhile by
        // another process is as good.
        const std::string bytes = native(path);
        for (std::size_t end = bytes.find('/', 1);; end = bytes.find('/', end + 1)) {
            const std::string folder = bytes.substr(0, end);
            if (!folder.empty() && folder.back() != '/' && ::mkdir(folder.c_str(), 0777) != 0 && errno != EEXIST)
                break;
            if (end == std::string::npos)
                break;
        }
    }
    return DirectoryExists(path);
}

bool SECFileSystem::RenameDirectory(const CString& oldPath, const CString& newPath)
{
    if (!FileExists(oldPath) || newPath.IsEmpty())
        return false;
    int error = 0;
    if (kvplatformutilities::renameNoReplace(native(oldPath), native(newPath), error))
        return true;
    return error == EXDEV && moveAcrossFileSystems(oldPath, newPath);
}

bool SECFileSystem::IsDirectoryEmpty(const CString& path)
{
    std::vector<CString> names;
    return listFolder(path, names) && names.empty();
}

bool SECFileSystem::DeleteDirectory(const CString& path, bool evenIfNotEmpty)
{
    if (!evenIfNotEmpty && !IsDirectoryEmpty(path))
        return false;
    struct stat st{};
    if (!lstatOf(path, st))
        return false;
    if (S_ISLNK(st.st_mode))
        return ::unlink(native(path).c_str()) == 0;   // the link, not what it points to
    if (!S_ISDIR(st.st_mode))
        return false;
    // By descriptor: a folder swapped for a link meanwhile is removed as the
    // link, never followed out of the tree.
    return kvplatformutilities::removeTree(native(path));
}

bool SECFileSystem::RenameFile(const CString& oldPath, const CString& newPath)
{
    if (oldPath == newPath)
        return true;
    struct stat oldStat{};
    if (!lstatOf(oldPath, oldStat) || newPath.IsEmpty())
        return false;
    struct stat newStat{};
    if (lstatOf(newPath, newStat)) {
        // Only a change of case of one and the same file may find the new name taken.
        const bool sameFile = oldStat.st_dev == newStat.st_dev && oldStat.st_ino == newStat.st_ino;
        if (oldPath.CompareNoCase(newPath) != 0 || !sameFile)
            return false;
        return ::rename(native(oldPath).c_str(), native(newPath).c_str()) == 0;
    }
    return renameNoReplace(native(oldPath), native(newPath));
}

bool SECFileSystem::DeleteFile(const CString& path)
{
    try {
        CFile::Remove(path);
        return true;
    } catch (CException* e) {
        e->Delete();
        return false;
    }
}

bool SECFileSystem::CloseFile(CFile* file) const
{
    if (!file)
        return false;
    try {
        file->Close();
        return true;
    } catch (CException* e) {
        e->Delete();
        return false;
    }
}

bool SECFileSystem::CompareFiles(const CString& a, const CString& b, unsigned long chunkSize)
{
    CFile fileA;
    CFile fileB;
    if (!fileA.Open(a, CFile::modeRead))
        return false;
    if (!fileB.Open(b, CFile::modeRead))
        return false;
    try {
        std::uint64_t remaining = fileA.GetLength();
        if (remaining != fileB.GetLength())
            return false;
        // A read of no bytes while bytes remain ends the comparison unequal:
        // so does a chunk size of 0 for files that are not empty.
        if (remaining > 0 && chunkSize == 0)
            return false;
        std::vector<char> bufferA(chunkSize);
        std::vector<char> bufferB(chunkSize);
        while (remaining > 0) {
            const unsigned want = unsigned(std::min<std::uint64_t>(remaining, chunkSize));
            const unsigned gotA = fileA.Read(bufferA.data(), want);
            const unsigned gotB = fileB.Read(bufferB.data(), want);
            if (gotA == 0 || gotA != gotB || std::memcmp(bufferA.data(), bufferB.data(), gotA) != 0)
                return false;
            remaining -= gotA;
        }
        return true;
    } catch (CException* e) {
        e->Delete();
        return false;
    }
}

bool SECFileSystem::copyItem(const CString& source, const CString& target)
{
    std::string fromName;
    std::string toName;
    const kvplatformutilities::Descriptor fromFolder(kvplatformutilities::openParent(native(source), fromName));
    const kvplatformutilities::Descriptor toFolder(kvplatformutilities::openParent(native(target), toName));
    return fromFolder.valid() && toFolder.valid()
        && replaceWithCopy(fromFolder.get(), fromName, toFolder.get(), toName);
}

bool SECFileSystem::CopyFile(const CString& source, const CString& target, unsigned int flags,
                             const unsigned short* prompt)
{
    (void)prompt;
    // A link at the target is the target: it is replaced, and what it points
    // to, read-only or not, is never made writable (nor is it after the copy,
    // nor when a link takes the target's place meanwhile).
    struct stat own{};
    if (lstatOf(target, own) && !S_ISLNK(own.st_mode) && !(own.st_mode & S_IWUSR)) {
        if (!(flags & (ReplaceReadOnlyTarget | ReplaceReadOnlyQuietly)))
            return true;
        if (!makeWritableNoFollow(target))
            return false;
    } else if ((flags & KeepExistingTarget) && CvqPathUtilities::FileNotDirectoryExists(target)) {
        return true;
    }
    if (!copyItem(source, target))
        return false;
    if (!(flags & MakeCopyWritable))
        return true;
    if (!CvqPathUtilities::FileNotDirectoryExists(target))
        return false;
    if (!lstatOf(target, own) || S_ISLNK(own.st_mode) || (own.st_mode & S_IWUSR))
        return true;   // a copied link: what it points to is not the copy
    return makeWritableNoFollow(target);
}

bool SECFileSystem::CopyFiles(const CString& source, const CString& target, unsigned int flags, bool unused)
{
    (void)unused;
    // Both trees are walked together by descriptor, a folder before its
    // contents: each item is read from the source folder the walk holds open
    // and written into the matching target folder, opened from its parent
    // without following a link, so that a folder swapped for a link on either
    // side meanwhile never leads outside the trees.
    //
    // Every item is copied once. A folder with nothing at its target name is
    // made afresh and filled item by item, which gives what copying it whole
    // and then each of its items again onto that copy would give: the copies
    // themselves, of which a read-only one is made writable only when the
    // flags both replace read-only targets and make copies writable. What
    // cannot be copied (a fifo, an unreadable file) is left out alone. Into
    // a folder that already stands, each item gets CopyFile's steps.
    using kvplatformutilities::Descriptor;
    const std::string from = native(source);
    const std::string to = native(target);
    const Descriptor fromRoot(from.empty() ? -1 : ::open(from.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    const Descriptor toRoot(to.empty() ? -1 : ::open(to.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    struct stat fromStat{};
    struct stat toStat{};
    if (!fromRoot.valid() || !toRoot.valid() || ::fstat(fromRoot.get(), &fromStat) != 0
        || ::fstat(toRoot.get(), &toStat) != 0)
        return true;
    // A copy into the source itself or below it would meet its own copy:
    // refused before anything is made, as CopyFile refuses it.
    if (kvplatformutilities::folderIsAtOrBelow(toRoot.get(), fromStat))
        return false;

    const bool freshCopiesWritable = (flags & MakeCopyWritable) && (flags & (ReplaceReadOnlyTarget | ReplaceReadOnlyQuietly));
    struct Level {
        bool fresh;           // made by this copy: its items are new
        struct stat source;   // of the source folder, given to a fresh one when it is left
    };
    kvplatformutilities::FolderChain targets(toRoot.get(), kvplatformutilities::openWindow());
    std::vector<Level> levels{{false, fromStat}};
    bool lost = false;          // the target side could no longer follow the walk
    int entering = 0;           // of the folder just visited: 0 not to be entered, 1 into what stands, 2 made afresh
    std::string made;           // that folder's name, and its source's status
    struct stat madeFrom{};
    // A folder made afresh that the walk could not enter (it cannot be read)
    // still gets its source's mode and times.
    const auto settle = [&] {
        if (entering == 2 && !lost) {
            const Descriptor unentered(kvplatformutilities::openFolder(targets.top(), made, false));
            if (unentered.valid())
                kvplatformutilities::finishFolder(unentered.get(), madeFrom);
        }
        entering = 0;
    };
    kvplatformutilities::TreeVisitor visitor;
    visitor.item = [&](int folderFd, const std::string& name, const struct stat& st, const std::vector<std::string>&) {
        settle();
        if (lost)
            return true;
        const int into = targets.top();
        if (!levels.back().fresh) {
            struct stat existing{};
            const bool exists = ::fstatat(into, name.c_str(), &existing, AT_SYMLINK_NOFOLLOW) == 0;
            if (!S_ISDIR(st.st_mode) || (exists && S_ISDIR(existing.st_mode))) {
                copyTreeItem(folderFd, name, into, flags);
                entering = S_ISDIR(st.st_mode) ? 1 : 0;
                return true;
            }
            // A folder onto a file or link: that goes first, as CopyFile would
            // delete it; kept as CopyFile keeps it.
            if (exists) {
                const bool readOnly = !S_ISLNK(existing.st_mode) && !(existing.st_mode & S_IWUSR);
                if (readOnly ? !(flags & (ReplaceReadOnlyTarget | ReplaceReadOnlyQuietly)) : (flags & KeepExistingTarget))
                    return true;
                if (::unlinkat(into, name.c_str(), 0) != 0)
                    return true;
            }
        }
        if (S_ISDIR(st.st_mode)) {
            entering = ::mkdirat(into, name.c_str(), 0700) == 0 ? 2 : 0;
            made = name;
            madeFrom = st;
            return true;
        }
        if (kvplatformutilities::copyLeafAt(folderFd, name, into, name, st) && freshCopiesWritable
            && S_ISREG(st.st_mode) && !(st.st_mode & S_IWUSR))
            ::fchmodat(into, name.c_str(), (st.st_mode & 07777) | S_IWUSR, AT_SYMLINK_NOFOLLOW);
        return true;
    };
    visitor.enter = [&](int, const std::string& name, const struct stat& opened) {
        // A target inside the source is not copied into itself.
        if (lost || entering == 0 || (opened.st_dev == toStat.st_dev && opened.st_ino == toStat.st_ino))
            return false;
        if (!targets.push(kvplatformutilities::openFolder(targets.top(), name, false)))
            return false;
        levels.push_back({entering == 2, opened});
        entering = 0;
        return true;
    };
    visitor.left = [&](int, const std::string&) {
        settle();
        if (levels.back().fresh)
            kvplatformutilities::finishFolder(targets.top(), levels.back().source);
        levels.pop_back();
        lost = lost || !targets.pop();
        return true;
    };
    kvplatformutilities::walkTree(fromRoot.get(), visitor);
    settle();
    return true;
}

CString SECFileSystem::GetFullPathName(const CString& path)
{
    QString text = path.ToQString();
    if (text == u"~" || text.startsWith(u"~/"))
        text = QDir::homePath() + text.mid(1);
    if (!text.startsWith(u'/'))
        text = QDir::currentPath() + u'/' + text;
    text = QDir::cleanPath(text);
    // cleanPath keeps the ".." that would climb above the root; the parent of
    // the root is the root.
    while (text.startsWith(u"/..") && (text.size() == 3 || text.at(3) == u'/'))
        text.remove(0, 3);
    return CString(text.isEmpty() ? QStringLiteral("/") : text);
}

CString SECFileSystem::GetFileName(const CString& path)
{
    const int slash = std::max(path.ReverseFind(u'/'), path.ReverseFind(u'\\'));
    return slash < 0 ? path : path.Mid(slash + 1);
}

CString SECFileSystem::GetPath(const CString& path, bool keepDrive)
{
    const int slash = std::max(path.ReverseFind(u'/'), path.ReverseFind(u'\\'));
    if (slash < 0)
        return {};
    CString folder = path.Left(slash + 1);
    if (!keepDrive) {
        const int colon = folder.Find(u':');
        if (colon >= 0)
            folder = folder.Mid(colon + 1);
    }
    return folder;
}

CString SECFileSystem::GetExtension(const CString& path)
{
    const CString name = GetFileName(path);
    const int dot = name.ReverseFind(u'.');
    return dot < 0 ? CString() : name.Mid(dot + 1);
}

CString SECFileSystem::GetBaseFileName(const CString& path)
{
    const CString name = GetFileName(path);
    const int dot = name.ReverseFind(u'.');
    return dot < 0 ? name : name.Left(dot);
}

CStringList* SECFileSystem::GetFileList(const CString& pattern, unsigned long attributeMask)
{
    auto* list = new CStringList;
    const CString folder = GetPath(pattern, true);
    const CString base = GetBaseFileName(pattern);
    const CString extension = GetExtension(pattern);
    std::vector<CString> names;
    if (!listFolder(folder.IsEmpty() ? CString(u"./") : folder, names))
        return list;
    for (const CString& entry : names) {
        if (!(base == CString(u"*") || base == GetBaseFileName(entry)))
            continue;
        if (!(extension == CString(u"*") || extension == GetExtension(entry)))
            continue;
        unsigned char attribute = 0;
        if (!GetFileAttribute(folder + entry, attribute))
            attribute = 0;
        if (attribute & attributeMask)
            list->AddTail(folder + entry);
    }
    return list;
}

CStringList* SECFileSystem::GetSubdirList(const CString& path, bool unused)
{
    (void)unused;
    auto* list = new CStringList;
    std::vector<CString> names;
    if (!listFolder(path, names))
        return list;
    for (const CString& name : names) {
        const CString joined = joinPath(path, name);
        if (DirectoryExists(joined))
            list->AddTail(joined);
    }
    return list;
}
