#include <gtest/gtest.h>

#include <kvplatformutilities/cvqpathutilities.h>
#include <kvplatformutilities/secfilesystem.h>

#include "testsupport.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <dirent.h>
#include <fcntl.h>
#include <linux/capability.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

class FileSystemTest : public ::testing::Test {
protected:
    CString at(const QString& relative) const { return CString(m_dir.filePath(relative)); }
    void file(const QString& relative, const QByteArray& data = "data")
    {
        ASSERT_TRUE(testsupport::writeFile(m_dir.filePath(relative), data));
    }
    void folder(const QString& relative) { ASSERT_TRUE(QDir(m_dir.path()).mkpath(relative)); }
    QByteArray read(const QString& relative) const { return testsupport::readFile(m_dir.filePath(relative)); }
    static QStringList names(CStringList* list)
    {
        std::unique_ptr<CStringList> owned(list);
        QStringList result;
        for (const CString& entry : *owned)
            result << QFileInfo(entry.ToQString()).fileName();
        return result;
    }

    QTemporaryDir m_dir;
    SECFileSystem m_fs;
};

// The tree below folder, one sorted line per item: "name -> text" for
// links, "name/" for folders, "name = content" for files and "name (special)"
// for anything else.
std::string describeTree(const QString& folder)
{
    QStringList lines;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QFileInfo info(path);
        const QString relative = QDir(folder).relativeFilePath(path);
        if (info.isSymLink()) {
            char target[4096];
            const ssize_t n = ::readlink(path.toUtf8().constData(), target, sizeof target);
            lines << relative + " -> " + QString::fromUtf8(target, n > 0 ? n : 0);
        } else if (info.isDir()) {
            lines << relative + "/";
        } else if (info.isFile()) {
            lines << relative + " = " + QString::fromUtf8(testsupport::readFile(path));
        } else {
            lines << relative + " (special)";   // never opened: a fifo would block
        }
    }
    lines.sort();
    return lines.join(u'\n').toStdString();
}

// For its lifetime the calling thread obeys file permissions even when it
// runs as root: the effective DAC override capabilities are dropped.
class PermissionsObeyed {
public:
    PermissionsObeyed()
    {
        if (::syscall(SYS_capget, &m_header, m_saved) != 0)
            return;
        __user_cap_data_struct lowered[2] = {m_saved[0], m_saved[1]};
        lowered[0].effective &= ~(CAP_TO_MASK(CAP_DAC_OVERRIDE) | CAP_TO_MASK(CAP_DAC_READ_SEARCH));
        m_lowered = ::syscall(SYS_capset, &m_header, lowered) == 0;
    }
    ~PermissionsObeyed()
    {
        if (m_lowered)
            ::syscall(SYS_capset, &m_header, m_saved);
    }
    PermissionsObeyed(const PermissionsObeyed&) = delete;
    PermissionsObeyed& operator=(const PermissionsObeyed&) = delete;

private:
    __user_cap_header_struct m_header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct m_saved[2]{};
    bool m_lowered = false;
};

// A second folder on another file system than the fixture's (tmpfs in
// /dev/shm), for moves that cannot be a rename.
class CrossFileSystemTest : public FileSystemTest {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        if (!m_other.isValid())
            GTEST_SKIP() << "no second file system: /dev/shm is not available for a temporary folder";
        struct stat here{};
        struct stat there{};
        ASSERT_EQ(::stat(m_dir.path().toUtf8().constData(), &here), 0);
        ASSERT_EQ(::stat(m_other.path().toUtf8().constData(), &there), 0);
        if (here.st_dev == there.st_dev)
            GTEST_SKIP() << "no second file system: " << m_dir.path().toStdString() << " and "
                         << m_other.path().toStdString() << " are on the same one";
    }
    CString there(const QString& relative) const { return CString(m_other.filePath(relative)); }
    QStringList otherEntries() const
    {
        return QDir(m_other.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    }

    QTemporaryDir m_other{QStringLiteral("/dev/shm/secfilesystem_test-XXXXXX")};
};

// Files by their bytes, for names that are not UTF-8 and for paths longer
// than the system takes whole.
bool makeFileAt(int folderFd, const std::string& name, const std::string& data, mode_t mode = 0644)
{
    const int fd = ::openat(folderFd, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (fd < 0)
        return false;
    const bool ok = ::write(fd, data.data(), data.size()) == ssize_t(data.size());
    return ::close(fd) == 0 && ok;
}

std::string readBytes(const std::string& path)
{
    std::string data;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return "(unreadable)";
    char buffer[4096];
    for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;)
        data.append(buffer, std::size_t(n));
    ::close(fd);
    return data;
}

// The entries of a folder as the file system has them, sorted.
std::vector<std::string> entriesOf(const std::string& folder)
{
    std::vector<std::string> names;
    if (DIR* dir = ::opendir(folder.c_str())) {
        while (const dirent* entry = ::readdir(dir)) {
            if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
                names.push_back(entry->d_name);
        }
        ::closedir(dir);
    }
    std::sort(names.begin(), names.end());
    return names;
}

// Everything that must not change in a folder outside the tree: the mode of
// the folder, and the name, mode and content of each file.
std::string snapshotOf(const std::string& folder)
{
    struct stat st{};
    std::string text = ::lstat(folder.c_str(), &st) == 0 ? std::to_string(st.st_mode) : "(missing)";
    for (const std::string& name : entriesOf(folder)) {
        const std::string path = folder + "/" + name;
        text += "\n" + name + " " + (::lstat(path.c_str(), &st) == 0 ? std::to_string(st.st_mode) : "?") + " "
            + readBytes(path);
    }
    return text;
}

bool existsNoFollow(const std::string& path)
{
    struct stat st{};
    return ::lstat(path.c_str(), &st) == 0;
}

// Removes what a test left in folder under names that Qt cannot name (and
// so QTemporaryDir cannot remove).
void removeEntriesOf(const std::string& folder)
{
    SECFileSystem fileSystem;
    for (const std::string& name : entriesOf(folder)) {
        const CString path = CString::FromFileSystem(folder + "/" + name);
        EXPECT_TRUE(fileSystem.DeleteDirectory(path, true) || fileSystem.DeleteFile(path)) << name;
    }
}

// The descriptors this process has open.
int openDescriptors()
{
    return int(entriesOf("/proc/self/fd").size()) - 1;   // less the one that lists them
}


// Runs body in a forked child whose descriptor limit is lowered to fdLimit;
// its exit code (body's result), or -1 when it crashed or did not end
// within bound (it is killed then).
int inChildProcess(rlim_t fdLimit, std::chrono::seconds bound, const std::function<int()>& body)
{
    const pid_t child = ::fork();
    if (child < 0)
        return -1;
    if (child == 0) {
        struct rlimit limit{};
        ::getrlimit(RLIMIT_NOFILE, &limit);
        limit.rlim_cur = std::min(limit.rlim_cur, fdLimit);
        ::_exit(::setrlimit(RLIMIT_NOFILE, &limit) == 0 ? body() : 100);
    }
    const auto deadline = std::chrono::steady_clock::now() + bound;
    int status = 0;
    while (::waitpid(child, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            ::kill(child, SIGKILL);
            ::waitpid(child, &status, 0);
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A chain of depth folders "d" below the new folder top, a file "f<level>"
// every 250 levels; far longer than any path the system takes whole.
bool makeDeepTree(const std::string& top, int depth)
{
    if (::mkdir(top.c_str(), 0755) != 0)
        return false;
    int fd = ::open(top.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    for (int level = 0; fd >= 0 && level < depth; ++level) {
        const std::string number = std::to_string(level);
        if (level % 250 == 0 && !makeFileAt(fd, std::string("f").append(number), number)) {
            ::close(fd);
            return false;
        }
        const int next = ::mkdirat(fd, "d", 0755) == 0 ? ::openat(fd, "d", O_RDONLY | O_DIRECTORY | O_CLOEXEC) : -1;
        ::close(fd);
        fd = next;
    }
    return fd >= 0 && ::close(fd) == 0;
}

// What a deep tree holds, read level by level by descriptor: the number of
// levels and every other entry with its content.
std::string deepTreeShape(const std::string& top)
{
    std::string shape;
    int fd = ::open(top.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    int levels = 0;
    while (fd >= 0) {
        ++levels;
        const std::vector<std::string> names = entriesOf("/proc/self/fd/" + std::to_string(fd));
        for (const std::string& name : names) {
            if (name != "d")
                shape += name + "=" + readBytes("/proc/self/fd/" + std::to_string(fd) + "/" + name) + " ";
        }
        const int next = ::openat(fd, "d", O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        ::close(fd);
        fd = next;
    }
    return std::to_string(levels) + " levels: " + shape;
}

} // namespace

TEST(SECFileSystemText, SplitsNamesAtTheLastSeparator)
{
    struct Row { const char* path; const char* name; const char* folder; const char* folderNoDrive; const char* ext; const char* base; };
    const Row rows[] = {
        {"/a/b/c.txt", "c.txt", "/a/b/", "/a/b/", "txt", "c"},
        {"C:\\dir\\x.tar.gz", "x.tar.gz", "C:\\dir\\", "\\dir\\", "gz", "x.tar"},
        {"/a\\b/c", "c", "/a\\b/", "/a\\b/", "", "c"},
        {"name.", "name.", "", "", "", "name"},
        {".profile", ".profile", "", "", "profile", ""},
        {"/dir.d/file", "file", "/dir.d/", "/dir.d/", "", "file"},
        {"/trailing/", "", "/trailing/", "/trailing/", "", ""},
        {"bare", "bare", "", "", "", "bare"},
        {"", "", "", "", "", ""},
    };
    SECFileSystem fs;
    for (const Row& row : rows) {
        const CString path(row.path);
        EXPECT_EQ(fs.GetFileName(path), CString(row.name)) << row.path;
        EXPECT_EQ(fs.GetPath(path, true), CString(row.folder)) << row.path;
        EXPECT_EQ(fs.GetPath(path, false), CString(row.folderNoDrive)) << row.path;
        EXPECT_EQ(fs.GetExtension(path), CString(row.ext)) << row.path;
        EXPECT_EQ(fs.GetBaseFileName(path), CString(row.base)) << row.path;
    }
}

TEST(SECFileSystemText, FullPathNameIsAbsoluteAndStandardised)
{
    SECFileSystem fs;
    const QString cwd = QDir::currentPath();
    struct Row { QString path; QString full; };
    const Row rows[] = {
        {"/a/./b/../c//d/", "/a/c/d"},
        {"/", "/"},
        {"x/y", cwd + "/x/y"},
        {"", cwd},
        {"~", QDir::homePath()},
        {"~/Zoë Maps/", QDir::homePath() + "/Zoë Maps"},
        {"~other", cwd + "/~other"},
        {"/a b/ü/..", "/a b"},
    };
    for (const Row& row : rows)
        EXPECT_EQ(fs.GetFullPathName(CString(row.path)), CString(row.full)) << row.path.toStdString();
}

TEST_F(FileSystemTest, StatusSizeAndExistenceNeverThrow)
{
    file("f.txt", "12345");
    file(".hidden");
    folder("sub");
    unsigned long long size = 0;
    EXPECT_TRUE(m_fs.GetFileSize(at("f.txt"), size));
    EXPECT_EQ(size, 5u);
    unsigned char attribute = 0xFF;
    EXPECT_FALSE(m_fs.GetFileAttribute(at("none"), attribute));
    EXPECT_EQ(attribute, 0xFF);   // untouched on failure
    EXPECT_TRUE(m_fs.IsFileHidden(at(".hidden")));
    EXPECT_FALSE(m_fs.IsFileHidden(at("f.txt")));
    for (const CString& nothing : {CString(), at("none"), at("f.txt/below"), CString("\n\t")}) {
        EXPECT_FALSE(m_fs.FileExists(nothing));
        EXPECT_FALSE(m_fs.DirectoryExists(nothing));
    }
    EXPECT_TRUE(m_fs.DirectoryExists(at("sub")));
    EXPECT_FALSE(m_fs.DirectoryExists(at("f.txt")));
    CTime modified;
    EXPECT_TRUE(m_fs.GetFileModifyTime(at("f.txt"), modified));
    EXPECT_LE(std::abs((CTime::GetCurrentTime() - modified).GetTotalSeconds()), 60);

    // Sizes beyond 32 bits (a sparse file takes no room).
    const QString big = m_dir.filePath("big.bin");
    file("big.bin", "");
    ASSERT_EQ(::truncate(big.toUtf8().constData(), 5'000'000'000LL), 0);
    EXPECT_TRUE(m_fs.GetFileSize(CString(big), size));
    EXPECT_EQ(size, 5'000'000'000ULL);
}

TEST_F(FileSystemTest, MakeDirectoryAndMakePathAreTrueOnlyForAFolder)
{
    file("plain");
    folder("exists");
    EXPECT_TRUE(m_fs.MakeDirectory(at("new")));
    EXPECT_FALSE(m_fs.MakeDirectory(at("exists")));
    EXPECT_FALSE(m_fs.MakeDirectory(at("missing/child")));
    EXPECT_FALSE(m_fs.MakeDirectory(at(QString(256, u'n'))));
    EXPECT_TRUE(m_fs.MakeDirectory(at(QString(255, u'n'))));

    EXPECT_TRUE(m_fs.MakePath(at("a/b/c")));
    EXPECT_TRUE(m_fs.DirectoryExists(at("a/b/c")));
    EXPECT_TRUE(m_fs.MakePath(at("exists")));
    EXPECT_FALSE(m_fs.MakePath(at("plain")));          // a file is not a folder
    EXPECT_FALSE(m_fs.MakePath(at("plain/below")));    // nor can a folder be made below one
    EXPECT_FALSE(CvqPathUtilities::AssurePathExists(at("plain/below/")));
    EXPECT_TRUE(CvqPathUtilities::AssurePathExists(at("x\\y/")));   // "\" read as a separator
    EXPECT_TRUE(QFileInfo(m_dir.filePath("x/y")).isDir());
}

TEST_F(FileSystemTest, RenameFileNeverReplacesAnotherFile)
{
    file("a.txt", "A");
    file("b.txt", "B");
    EXPECT_TRUE(m_fs.RenameFile(at("a.txt"), at("a.txt")));
    EXPECT_FALSE(m_fs.RenameFile(at("none"), at("c.txt")));
    EXPECT_FALSE(m_fs.RenameFile(at("a.txt"), at("b.txt")));
    EXPECT_EQ(read("a.txt"), "A");
    EXPECT_EQ(read("b.txt"), "B");

    // A change of case: allowed; refused when the other name is another file.
    EXPECT_TRUE(m_fs.RenameFile(at("a.txt"), at("A.txt")));
    EXPECT_EQ(read("A.txt"), "A");
    file("B.TXT", "other");
    EXPECT_FALSE(m_fs.RenameFile(at("b.txt"), at("B.TXT")));
    EXPECT_EQ(read("b.txt"), "B");
    EXPECT_EQ(read("B.TXT"), "other");
    EXPECT_TRUE(m_fs.RenameFile(at("b.txt"), at("c.txt")));
    EXPECT_FALSE(QFile::exists(m_dir.filePath("b.txt")));

    folder("d1");
    folder("d2");
    EXPECT_FALSE(m_fs.RenameDirectory(at("d1"), at("d2")));
    EXPECT_TRUE(m_fs.RenameDirectory(at("d1"), at("d3")));
}

TEST_F(FileSystemTest, EmptyTestAndDeletionOfFolders)
{
    folder("empty");
    folder("full");
    file("full/.hidden");
    folder("keep");
    file("keep/precious", "P");
    ASSERT_TRUE(QFile::link(m_dir.filePath("keep"), m_dir.filePath("full/link")));
    EXPECT_TRUE(m_fs.IsDirectoryEmpty(at("empty")));
    EXPECT_FALSE(m_fs.IsDirectoryEmpty(at("full")));
    EXPECT_FALSE(m_fs.IsDirectoryEmpty(at("none")));
    EXPECT_FALSE(m_fs.DeleteDirectory(at("full"), false));
    EXPECT_TRUE(QFile::exists(m_dir.filePath("full/.hidden")));
    EXPECT_TRUE(m_fs.DeleteDirectory(at("full"), true));
    EXPECT_FALSE(QFileInfo::exists(m_dir.filePath("full")));
    EXPECT_EQ(read("keep/precious"), "P");   // the link inside was not followed
    EXPECT_TRUE(m_fs.DeleteDirectory(at("empty"), false));
    EXPECT_TRUE(m_fs.DeleteFile(at("keep/precious")));
    EXPECT_FALSE(m_fs.DeleteFile(at("keep/precious")));
    EXPECT_FALSE(m_fs.DeleteFile(at("keep")));   // a folder is not a file
}

TEST_F(FileSystemTest, CompareFilesByBytes)
{
    file("e1", "");
    file("e2", "");
    file("x1", "abcdefgh");
    file("x2", "abcdefgh");
    file("x3", "abcdefgX");
    file("short", "abc");
    struct Row { const char* a; const char* b; unsigned long chunk; bool same; };
    const Row rows[] = {
        {"e1", "e2", 4, true}, {"x1", "x2", 3, true}, {"x1", "x3", 3, false},
        // A chunk size of 0 reads nothing: only two empty files compare equal.
        {"x1", "x2", 0, false}, {"e1", "e2", 0, true},
        {"x1", "short", 3, false}, {"x1", "none", 3, false}, {"none", "x1", 3, false},
    };
    for (const Row& row : rows)
        EXPECT_EQ(m_fs.CompareFiles(at(row.a), at(row.b), row.chunk), row.same) << row.a << ' ' << row.b;
}

TEST_F(FileSystemTest, CopyFileFlagsAndNothingLostOnFailure)
{
    struct Row {
        const char* name;
        bool targetReadOnly;
        bool sourceReadOnly;
        unsigned flags;
        bool result;
        const char* content;   // of the target afterwards
        bool writable;         // the target afterwards
    };
    const Row rows[] = {
        {"replaces a writable target", false, false, 0, true, "new", true},
        {"0x01 keeps a writable target", false, false, 0x01, true, "old", true},
        {"read-only target kept without 0x02/0x04", true, false, 0, true, "old", false},
        {"0x02 replaces a read-only target", true, false, 0x02, true, "new", true},
        {"0x04 replaces a read-only target", true, false, 0x04 | 0x01, true, "new", true},
        {"0x08 makes a read-only copy writable", false, true, 0x08, true, "new", true},
        {"0x08 with a writable copy is true", false, false, 0x08, true, "new", true},
        {"copy keeps a read-only source's mode", false, true, 0, true, "new", false},
    };
    int i = 0;
    for (const Row& row : rows) {
        const QString source = QStringLiteral("src%1").arg(i);
        const QString target = QStringLiteral("dst%1").arg(i++);
        file(source, "new");
        file(target, "old");
        if (row.sourceReadOnly) {
            ASSERT_TRUE(CvqPathUtilities::MakeFileReadOnly(at(source)));
        }
        if (row.targetReadOnly) {
            ASSERT_TRUE(CvqPathUtilities::MakeFileReadOnly(at(target)));
        }
        EXPECT_EQ(m_fs.CopyFile(at(source), at(target), row.flags, nullptr), row.result) << row.name;
        EXPECT_EQ(read(target), QByteArray(row.content)) << row.name;
        EXPECT_EQ(!CvqPathUtilities::IsFileReadOnly(at(target)), row.writable) << row.name;
    }
    // Failures leave the old target as it was, and no temporary file behind.
    file("target", "old");
    folder("afolder");
    file("afolder/inside", "kept");
    const QStringList before = QDir(m_dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    EXPECT_FALSE(m_fs.CopyFile(at("missing"), at("target"), 0, nullptr));
    EXPECT_FALSE(m_fs.CopyFile(at("src0"), at("afolder"), 0, nullptr));
    EXPECT_FALSE(m_fs.CopyFile(at("src0"), at("nofolder/target"), 0, nullptr));
    EXPECT_TRUE(m_fs.CopyFile(at("src0"), at("target"), 0x08, nullptr));   // leaves no temporary either
    EXPECT_EQ(read("afolder/inside"), "kept");
    EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), before);
    ASSERT_EQ(::mkfifo(m_dir.filePath("fifo").toUtf8().constData(), 0600), 0);
    file("target", "old");
    EXPECT_FALSE(m_fs.CopyFile(at("fifo"), at("target"), 0, nullptr));   // not copyable
    EXPECT_EQ(read("target"), "old");

    // A folder is copied whole, with its links as links.
    folder("tree/sub");
    file("tree/sub/f", "F");
    ASSERT_TRUE(QFile::link("sub/f", m_dir.filePath("tree/flink")));
    EXPECT_TRUE(m_fs.CopyFile(at("tree"), at("copy"), 0, nullptr));
    EXPECT_EQ(read("copy/sub/f"), "F");
    EXPECT_TRUE(QFileInfo(m_dir.filePath("copy/flink")).isSymLink());
    EXPECT_FALSE(m_fs.CopyFile(at("tree"), at("copy"), 0, nullptr));   // never merged into a folder
}

TEST_F(FileSystemTest, ListsOfEntriesAndSubfolders)
{
    for (const char* name : {"b.txt", "A.txt", "c.TXT", "noext", ".hidden.txt", "z.md"})
        file(name);
    folder("Sub.d");
    folder(".hiddendir");
    ASSERT_TRUE(QFile::link(m_dir.filePath("Sub.d"), m_dir.filePath("link.d")));
    const QString root = m_dir.path() + "/";
    struct Row { const char* pattern; unsigned long mask; QStringList expected; };
    const Row rows[] = {
        {"*.*", 0x20, {".hidden.txt", "A.txt", "b.txt", "c.TXT", "noext", "z.md"}},
        {"*.txt", 0x20, {".hidden.txt", "A.txt", "b.txt"}},
        {"b.*", 0x30, {"b.txt"}},
        {"*", 0x20, {"noext"}},
        {"*.*", 0x10, {".hiddendir", "link.d", "Sub.d"}},
        {"*.*", 0x40, {"link.d"}},
        {"*.*", 0, {}},
    };
    for (const Row& row : rows)
        EXPECT_EQ(names(m_fs.GetFileList(CString(root + row.pattern), row.mask)), row.expected) << row.pattern;
    EXPECT_TRUE(names(m_fs.GetFileList(at("none/*.*"), 0xFF)).isEmpty());
    EXPECT_EQ(names(m_fs.GetSubdirList(CString(m_dir.path()), false)), (QStringList{".hiddendir", "link.d", "Sub.d"}));
    EXPECT_TRUE(names(m_fs.GetSubdirList(at("none"), false)).isEmpty());
}

TEST_F(FileSystemTest, CopyFilesCopiesEveryItem)
{
    folder("src/a/b");
    file("src/top", "T");
    file("src/a/b/deep", "D");
    folder("dst");
    EXPECT_TRUE(m_fs.CopyFiles(at("src"), at("dst"), 0, false));
    EXPECT_EQ(read("dst/top"), "T");
    EXPECT_EQ(read("dst/a/b/deep"), "D");
}

TEST_F(FileSystemTest, CopyFileOfAFolderOntoAFile)
{
    folder("tree/sub");
    file("tree/sub/f", "F");
    file("tree/.hidden", "H");
    const std::string tree = describeTree(m_dir.filePath("tree"));

    // A file at the target is replaced by the folder; a link there too, not what it points to.
    file("plain", "old");
    EXPECT_TRUE(m_fs.CopyFile(at("tree"), at("plain"), 0, nullptr));
    EXPECT_EQ(describeTree(m_dir.filePath("plain")), tree);
    file("pointee", "P");
    ASSERT_TRUE(QFile::link(m_dir.filePath("pointee"), m_dir.filePath("link")));
    EXPECT_TRUE(m_fs.CopyFile(at("tree"), at("link"), 0, nullptr));
    EXPECT_EQ(describeTree(m_dir.filePath("link")), tree);
    EXPECT_EQ(read("pointee"), "P");

    // 0x01 keeps the file; a read-only file is kept without 0x02/0x04 and replaced with them.
    file("kept", "old");
    EXPECT_TRUE(m_fs.CopyFile(at("tree"), at("kept"), 0x01, nullptr));
    EXPECT_EQ(read("kept"), "old");
    file("readonly", "old");
    ASSERT_TRUE(CvqPathUtilities::MakeFileReadOnly(at("readonly")));
    EXPECT_TRUE(m_fs.CopyFile(at("tree"), at("readonly"), 0, nullptr));
    EXPECT_EQ(read("readonly"), "old");
    EXPECT_TRUE(m_fs.CopyFile(at("tree"), at("readonly"), 0x02, nullptr));
    EXPECT_EQ(describeTree(m_dir.filePath("readonly")), tree);

    // A folder that cannot be copied whole leaves the file as it was.
    ASSERT_EQ(::mkfifo(m_dir.filePath("tree/zfifo").toUtf8().constData(), 0600), 0);
    file("victim", "old");
    const QStringList before = QDir(m_dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    EXPECT_FALSE(m_fs.CopyFile(at("tree"), at("victim"), 0, nullptr));
    EXPECT_EQ(read("victim"), "old");
    EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), before);
}

TEST_F(CrossFileSystemTest, RenameDirectoryMovesAcrossFileSystems)
{
    folder("src/sub/deeper");
    folder("src/empty");
    file("src/top", "T");
    file("src/.hidden", "H");
    file("src/sub/deeper/f", "F");
    file("src/readonly", "R");
    ASSERT_TRUE(QFile::link("sub/deeper/f", m_dir.filePath("src/link")));
    ASSERT_EQ(::chmod(m_dir.filePath("src/readonly").toUtf8().constData(), 0444), 0);
    // An old modification time, which the move keeps.
    const struct timespec old[2] = {{1'000'000'000, 0}, {1'000'000'000, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, m_dir.filePath("src/top").toUtf8().constData(), old, 0), 0);
    ASSERT_EQ(::utimensat(AT_FDCWD, m_dir.filePath("src/sub").toUtf8().constData(), old, 0), 0);
    const std::string tree = describeTree(m_dir.filePath("src"));

    EXPECT_TRUE(m_fs.RenameDirectory(at("src"), there("moved")));
    EXPECT_FALSE(QFileInfo::exists(m_dir.filePath("src")));
    EXPECT_EQ(describeTree(m_other.filePath("moved")), tree);
    EXPECT_TRUE(QFileInfo(m_other.filePath("moved/link")).isSymLink());
    EXPECT_EQ(QFileInfo(m_other.filePath("moved/readonly")).permissions() & QFile::WriteOwner, 0);
    EXPECT_EQ(QFileInfo(m_other.filePath("moved/top")).lastModified().toSecsSinceEpoch(), 1'000'000'000);
    EXPECT_EQ(QFileInfo(m_other.filePath("moved/sub")).lastModified().toSecsSinceEpoch(), 1'000'000'000);
    EXPECT_EQ(otherEntries(), QStringList{"moved"});   // no temporary left

    // Back again, and a single file.
    EXPECT_TRUE(m_fs.RenameDirectory(there("moved"), at("back")));
    EXPECT_EQ(describeTree(m_dir.filePath("back")), tree);
    EXPECT_TRUE(otherEntries().isEmpty());
    EXPECT_TRUE(m_fs.RenameDirectory(at("back/top"), there("top")));
    EXPECT_EQ(testsupport::readFile(m_other.filePath("top")), "T");
    EXPECT_FALSE(QFileInfo::exists(m_dir.filePath("back/top")));

    // Nothing is replaced, and a missing parent fails; the source stays in both cases.
    file("again/x", "X");
    folder("taken");
    for (const CString& target : {there("top"), there("missing/again")}) {
        EXPECT_FALSE(m_fs.RenameDirectory(at("again"), target));
        EXPECT_EQ(read("again/x"), "X");
    }
    EXPECT_EQ(testsupport::readFile(m_other.filePath("top")), "T");
    EXPECT_EQ(otherEntries(), QStringList{"top"});
}

TEST_F(CrossFileSystemTest, FailedMoveAcrossFileSystemsKeepsTheSource)
{
    const auto chmodTo = [](const QString& path, mode_t mode) {
        ASSERT_EQ(::chmod(path.toUtf8().constData(), mode), 0);
    };
    const auto cannotOpen = [](const QString& path) {
        const int fd = ::open(path.toUtf8().constData(), O_RDONLY);
        if (fd >= 0)
            ::close(fd);
        return fd < 0;
    };
    struct Row {
        const char* name;
        std::function<void(const QString& src)> spoil;
        std::function<bool(const QString& src)> holds;   // the cause is in force (permissions obeyed); null: always
    };
    const Row rows[] = {
        {"unreadable file", [&](const QString& src) { chmodTo(src + "/b", 0); },
         [&](const QString& src) { return cannotOpen(src + "/b"); }},
        {"unreadable folder", [&](const QString& src) { chmodTo(src + "/sub", 0); },
         [&](const QString& src) { return cannotOpen(src + "/sub/z"); }},
        {"fifo", [](const QString& src) { ASSERT_EQ(::mkfifo((src + "/bfifo").toUtf8().constData(), 0600), 0); },
         nullptr},
        // The source could not be removed after the copy: nothing is copied.
        {"source folder not writable", [&](const QString& src) { chmodTo(src + "/..", 0555); },
         [](const QString& src) { return ::faccessat(AT_FDCWD, (src + "/..").toUtf8().constData(), W_OK, AT_EACCESS) != 0; }},
    };
    int skipped = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Each case in its own folder; copied in name order: "a" before the
        // failure, "c" and "sub/z" after it.
        const QString item = QString::fromUtf8(row.name).replace(' ', '_') + "/item";
        const QString src = m_dir.filePath(item);
        file(item + "/a", "A");
        file(item + "/b", "B");
        file(item + "/c", "C");
        file(item + "/sub/z", "Z");
        row.spoil(src);
        {
            PermissionsObeyed obeyed;
            if (row.holds && !row.holds(src)) {
                ++skipped;
            } else {
                EXPECT_FALSE(m_fs.RenameDirectory(CString(src), there("item")));
                EXPECT_TRUE(otherEntries().isEmpty()) << otherEntries().join(", ").toStdString();
            }
        }
        chmodTo(src + "/..", 0755);
        chmodTo(src + "/b", 0644);
        chmodTo(src + "/sub", 0755);
        EXPECT_EQ(describeTree(src), "a = A\nb = B\n" + std::string(row.holds ? "" : "bfifo (special)\n")
                                         + "c = C\nsub/\nsub/z = Z");
    }
    if (skipped > 0)
        GTEST_SKIP() << skipped << " case(s) not run: this process ignores file permissions";
}

// While a recursive delete runs, a second process keeps exchanging folders of
// the tree with links to a folder outside it. The delete may fail, but it
// never removes or changes anything outside (the old walk, which tested a
// path and then used it again, deleted outside files and opened their
// folder's mode to u+rwx).
TEST_F(FileSystemTest, RecursiveDeleteNeverLeavesItsTreeWhileItIsChanged)
{
    const std::string root = m_dir.path().toStdString();
    const std::string outside = root + "/outside";
    ASSERT_EQ(::mkdir(outside.c_str(), 0755), 0);
    {
        const int fd = ::open(outside.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        ASSERT_GE(fd, 0);
        for (int i = 0; i < 100; ++i)
            ASSERT_TRUE(makeFileAt(fd, "o" + std::to_string(i), "outside", 0640));
        ::close(fd);
    }
    ASSERT_EQ(::chmod(outside.c_str(), 0555), 0);   // so that a u+rwx shows
    const std::string before = snapshotOf(outside);
    const int swapped[] = {0, 3, 6, 9};

    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(4);
    for (int rounds = 0; rounds < 30 && std::chrono::steady_clock::now() < deadline; ++rounds) {
        SCOPED_TRACE("round " + std::to_string(rounds));
        // 10 folders of 100 files; beside 4 of them a link to the outside folder.
        const std::string tree = root + "/tree" + std::to_string(rounds);
        ASSERT_EQ(::mkdir(tree.c_str(), 0755), 0);
        for (int d = 0; d < 10; ++d) {
            const std::string folder = tree + "/d" + std::to_string(d);
            ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0);
            const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            ASSERT_GE(fd, 0);
            for (int i = 0; i < 100; ++i)
                ASSERT_TRUE(makeFileAt(fd, "o" + std::to_string(i), "inside"));
            ::close(fd);
        }
        std::vector<std::pair<std::string, std::string>> pairs;   // folder, link
        for (const int d : swapped) {
            pairs.emplace_back(tree + "/d" + std::to_string(d), tree + "/l" + std::to_string(d));
            ASSERT_EQ(::symlink(outside.c_str(), pairs.back().second.c_str()), 0);
        }

        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // Only system calls here (no allocation after a fork): exchange
            // each folder with its link, and put a link back where the delete
            // removed one.
            ::alarm(20);
            for (;;) {
                for (const auto& [folder, link] : pairs) {
                    if (::renameat2(AT_FDCWD, folder.c_str(), AT_FDCWD, link.c_str(), RENAME_EXCHANGE) != 0) {
                        ::symlink(outside.c_str(), folder.c_str());
                        ::symlink(outside.c_str(), link.c_str());
                    }
                }
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        const bool deleted = m_fs.DeleteDirectory(CString::FromFileSystem(tree), true);
        ::kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);

        EXPECT_EQ(snapshotOf(outside), before);
        if (deleted) {
            EXPECT_FALSE(existsNoFollow(tree));
        }
        // Undisturbed, the rest goes, and still nothing outside.
        EXPECT_TRUE(!existsNoFollow(tree) || m_fs.DeleteDirectory(CString::FromFileSystem(tree), true));
        EXPECT_EQ(snapshotOf(outside), before);
        if (HasFailure())
            break;
    }
    ::chmod(outside.c_str(), 0755);
}

// A tree 10,000 folders deep (far past the longest path the system takes)
// goes whole, with links, a fifo and unreadable entries on the way, while
// only a few descriptors may be open; what the links point to stays.
TEST_F(FileSystemTest, RecursiveDeleteOfATreeTenThousandLevelsDeep)
{
    constexpr int kDepth = 10'000;
    // On tmpfs where there is one: the depth is the point, not the disk.
    QTemporaryDir memory(QStringLiteral("/dev/shm/secfilesystem_test-XXXXXX"));
    const std::string root = (memory.isValid() ? memory.path() : m_dir.path()).toStdString();
    const std::string outside = root + "/outside";
    ASSERT_EQ(::mkdir(outside.c_str(), 0755), 0);
    ASSERT_TRUE(makeFileAt(AT_FDCWD, outside + "/precious", "P"));
    const std::string before = snapshotOf(outside);

    const std::string deep = root + "/deep";
    ASSERT_EQ(::mkdir(deep.c_str(), 0755), 0);
    int fd = ::open(deep.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    for (int level = 0; level < kDepth; ++level) {
        if (level % 1000 == 500) {
            ASSERT_TRUE(makeFileAt(fd, "file", "F"));
            ASSERT_TRUE(makeFileAt(fd, "unreadable", "U", 0));
            ASSERT_EQ(::symlinkat(outside.c_str(), fd, "link"), 0);
            ASSERT_EQ(::symlinkat((outside + "/precious").c_str(), fd, "filelink"), 0);
            ASSERT_EQ(::mkfifoat(fd, "fifo", 0600), 0);
            ASSERT_EQ(::mkdirat(fd, "closed", 0755), 0);
            const int closed = ::openat(fd, "closed", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            ASSERT_GE(closed, 0);
            ASSERT_TRUE(makeFileAt(closed, "inside", "I"));
            ::close(closed);
            ASSERT_EQ(::fchmodat(fd, "closed", 0, 0), 0);   // neither readable nor searchable
        }
        ASSERT_EQ(::mkdirat(fd, "d", 0755), 0);
        const int next = ::openat(fd, "d", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        ::close(fd);
        fd = next;
        ASSERT_GE(fd, 0) << "level " << level;
    }
    ::close(fd);

    struct rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &saved), 0);
    struct rlimit low = saved;
    low.rlim_cur = std::min<rlim_t>(saved.rlim_cur, rlim_t(openDescriptors() + 32));
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &low), 0);
    bool deleted = false;
    {
        PermissionsObeyed obeyed;
        deleted = m_fs.DeleteDirectory(CString::FromFileSystem(deep), true);
    }
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &saved), 0);
    EXPECT_TRUE(deleted);
    EXPECT_FALSE(existsNoFollow(deep));
    EXPECT_EQ(snapshotOf(outside), before);
}

// Names that are not UTF-8 keep their bytes through every operation: listed,
// and then found, copied, moved and removed under the names listed.
TEST_F(FileSystemTest, NamesThatAreNotUtf8KeepTheirBytes)
{
    const std::string odd[] = {"bad\xff\xfename", "caf\xe9", "\x80", "\xed\xb2\x80", "cut\xe2\x82", "ok-\xc3\xbc"};
    const std::string root = m_dir.path().toStdString();
    const std::string src = root + "/src";
    ASSERT_EQ(::mkdir(src.c_str(), 0755), 0);
    for (const std::string& name : odd) {
        ASSERT_TRUE(makeFileAt(AT_FDCWD, src + "/" + name, "file " + name));
        ASSERT_EQ(::mkdir((src + "/dir-" + name).c_str(), 0755), 0);
        ASSERT_TRUE(makeFileAt(AT_FDCWD, src + "/dir-" + name + "/" + name, "deep " + name));
    }
    const std::vector<std::string> tree = entriesOf(src);
    const auto bytesOf = [](CStringList* list) {
        std::unique_ptr<CStringList> owned(list);
        std::vector<std::string> names;
        for (const CString& entry : *owned) {
            const std::string path = entry.ToFileSystem();
            names.push_back(path.substr(path.rfind('/') + 1));
        }
        std::sort(names.begin(), names.end());
        return names;
    };
    const CString source = CString::FromFileSystem(src);

    // Lists: every name, and each one names its entry.
    std::vector<std::string> files(std::begin(odd), std::end(odd));
    std::sort(files.begin(), files.end());
    std::vector<std::string> folders;
    for (const std::string& name : odd)
        folders.push_back("dir-" + name);
    std::sort(folders.begin(), folders.end());
    EXPECT_EQ(bytesOf(m_fs.GetFileList(source + CString("/*.*"), 0x30)), tree);
    EXPECT_EQ(bytesOf(m_fs.GetFileList(source + CString("/*.*"), 0x20)), files);
    EXPECT_EQ(bytesOf(m_fs.GetSubdirList(source, false)), folders);
    std::unique_ptr<CStringList> listed(m_fs.GetFileList(source + CString("/*.*"), 0x20));
    for (const CString& entry : *listed) {
        SCOPED_TRACE(entry.ToFileSystem());
        EXPECT_TRUE(m_fs.FileExists(entry));
        unsigned long long size = 0;
        EXPECT_TRUE(m_fs.GetFileSize(entry, size));
        EXPECT_EQ(size, readBytes(entry.ToFileSystem()).size());
        EXPECT_TRUE(m_fs.CompareFiles(entry, entry, 4));
    }
    const CString oddFolder = CString::FromFileSystem(src + "/dir-" + odd[0]);
    EXPECT_FALSE(m_fs.IsDirectoryEmpty(oddFolder));
    EXPECT_TRUE(m_fs.DirectoryExists(oddFolder));

    // Copies: the whole tree, one file, one folder.
    const std::string dst = root + "/dst";
    ASSERT_EQ(::mkdir(dst.c_str(), 0755), 0);
    EXPECT_TRUE(m_fs.CopyFiles(source, CString::FromFileSystem(dst), 0, false));
    EXPECT_EQ(entriesOf(dst), tree);
    for (const std::string& name : odd) {
        EXPECT_EQ(readBytes(dst + "/" + name), "file " + name);
        EXPECT_EQ(readBytes(dst + "/dir-" + name + "/" + name), "deep " + name);
    }
    EXPECT_TRUE(m_fs.CopyFile(oddFolder, CString::FromFileSystem(root + "/copy\xff"), 0, nullptr));
    EXPECT_EQ(readBytes(root + "/copy\xff/" + odd[0]), "deep " + odd[0]);
    EXPECT_TRUE(m_fs.CopyFile(CString::FromFileSystem(src + "/" + odd[1]), CString::FromFileSystem(root + "/one\xfe"),
                              0, nullptr));
    EXPECT_EQ(readBytes(root + "/one\xfe"), "file " + odd[1]);

    // Folders and files made, renamed and deleted under such names.
    EXPECT_TRUE(m_fs.MakeDirectory(CString::FromFileSystem(root + "/made\xff")));
    EXPECT_TRUE(m_fs.MakePath(CString::FromFileSystem(root + "/path\xff/sub\xfe")));
    EXPECT_TRUE(existsNoFollow(root + "/path\xff/sub\xfe"));
    EXPECT_TRUE(m_fs.RenameFile(CString::FromFileSystem(root + "/one\xfe"), CString::FromFileSystem(root + "/two\xfe")));
    EXPECT_EQ(readBytes(root + "/two\xfe"), "file " + odd[1]);
    EXPECT_TRUE(m_fs.DeleteFile(CString::FromFileSystem(root + "/two\xfe")));
    EXPECT_FALSE(existsNoFollow(root + "/two\xfe"));
    EXPECT_TRUE(m_fs.RenameDirectory(CString::FromFileSystem(dst), CString::FromFileSystem(root + "/moved\xff")));
    EXPECT_EQ(entriesOf(root + "/moved\xff"), tree);
    EXPECT_TRUE(m_fs.DeleteDirectory(CString::FromFileSystem(root + "/moved\xff"), true));
    EXPECT_FALSE(existsNoFollow(root + "/moved\xff"));
    EXPECT_TRUE(m_fs.DeleteDirectory(source, true));
    EXPECT_FALSE(existsNoFollow(src));
    removeEntriesOf(root);
}

// A move to another file system copies and removes names of any bytes.
TEST_F(CrossFileSystemTest, RenameDirectoryAcrossFileSystemsKeepsNamesThatAreNotUtf8)
{
    const std::string src = m_dir.path().toStdString() + "/src\xfe";
    ASSERT_EQ(::mkdir(src.c_str(), 0755), 0);
    ASSERT_TRUE(makeFileAt(AT_FDCWD, src + "/bad\xff\xfename", "B"));
    ASSERT_EQ(::mkdir((src + "/caf\xe9").c_str(), 0755), 0);
    ASSERT_TRUE(makeFileAt(AT_FDCWD, src + "/caf\xe9/\x80", "C"));
    const std::string to = m_other.path().toStdString() + "/moved\xff";
    EXPECT_TRUE(m_fs.RenameDirectory(CString::FromFileSystem(src), CString::FromFileSystem(to)));
    EXPECT_FALSE(existsNoFollow(src));
    EXPECT_EQ(readBytes(to + "/bad\xff\xfename"), "B");
    EXPECT_EQ(readBytes(to + "/caf\xe9/\x80"), "C");
    EXPECT_EQ(entriesOf(m_other.path().toStdString()), std::vector<std::string>{"moved\xff"});
    removeEntriesOf(m_other.path().toStdString());
}

// A tree 2,000 folders deep is copied whole, and moved to another file
// system, by a process that may open only 256 descriptors (the copy once
// held two per level and failed past about a hundred levels here).
TEST_F(FileSystemTest, CopyFileOfATreeDeeperThanTheDescriptorLimit)
{
    constexpr int kDepth = 2'000;
    QTemporaryDir memory(QStringLiteral("/dev/shm/secfilesystem_test-XXXXXX"));
    const std::string root = (memory.isValid() ? memory.path() : m_dir.path()).toStdString();
    const std::string deep = root + "/deep";
    ASSERT_TRUE(makeDeepTree(deep, kDepth));
    const std::string shape = deepTreeShape(deep);
    ASSERT_EQ(shape.substr(0, shape.find(' ')), std::to_string(kDepth + 1));

    const int result = inChildProcess(256, std::chrono::seconds(120), [&] {
        return SECFileSystem().CopyFile(CString::FromFileSystem(deep), CString::FromFileSystem(root + "/copy"), 0,
                                        nullptr) ? 0 : 1;
    });
    EXPECT_EQ(result, 0);
    EXPECT_EQ(deepTreeShape(root + "/copy"), shape);
    EXPECT_EQ(deepTreeShape(deep), shape);
    EXPECT_EQ(entriesOf(root), (std::vector<std::string>{"copy", "deep"}));   // no temporary left

    // CopyFiles follows the walk with its own chain of target folders.
    ASSERT_EQ(::mkdir((root + "/into").c_str(), 0755), 0);
    EXPECT_EQ(inChildProcess(256, std::chrono::seconds(120), [&] {
        return SECFileSystem().CopyFiles(CString::FromFileSystem(deep), CString::FromFileSystem(root + "/into"), 0,
                                         false) ? 0 : 1;
    }), 0);
    EXPECT_EQ(deepTreeShape(root + "/into"), shape);
    removeEntriesOf(root);
}

TEST_F(CrossFileSystemTest, RenameDirectoryOfATreeDeeperThanTheDescriptorLimit)
{
    constexpr int kDepth = 2'000;
    const std::string deep = m_dir.path().toStdString() + "/deep";
    const std::string moved = m_other.path().toStdString() + "/moved";
    ASSERT_TRUE(makeDeepTree(deep, kDepth));
    const std::string shape = deepTreeShape(deep);

    const int result = inChildProcess(256, std::chrono::seconds(120), [&] {
        return SECFileSystem().RenameDirectory(CString::FromFileSystem(deep), CString::FromFileSystem(moved)) ? 0 : 1;
    });
    EXPECT_EQ(result, 0);
    EXPECT_EQ(deepTreeShape(moved), shape);
    EXPECT_FALSE(existsNoFollow(deep));
    EXPECT_EQ(entriesOf(m_other.path().toStdString()), std::vector<std::string>{"moved"});
    removeEntriesOf(m_other.path().toStdString());
    removeEntriesOf(m_dir.path().toStdString());
}

// A copy of a folder into itself or below it is refused before anything is
// made, also when the target is reached through a link or "..": the folder
// is not touched at all (the copy once ran into its own copy until the
// descriptors or the path ran out). So is CopyFiles into its source or a
// folder below it (which once made only the files beside the target's own
// folders and reported success).
TEST_F(FileSystemTest, CopyIntoItselfIsRefusedAtOnce)
{
    folder("a/sub");
    file("a/f", "F");
    file("a/sub/g", "G");
    ASSERT_TRUE(QFile::link(m_dir.filePath("a"), m_dir.filePath("alias")));
    const struct timespec old[2] = {{1'000'000'000, 0}, {1'000'000'000, 0}};
    const auto age = [&](const QString& relative) {
        ASSERT_EQ(::utimensat(AT_FDCWD, m_dir.filePath(relative).toUtf8().constData(), old, 0), 0);
    };
    const auto modified = [&](const QString& relative) {
        struct stat st{};
        return ::stat(m_dir.filePath(relative).toUtf8().constData(), &st) == 0 ? st.st_mtime : -1;
    };
    age("a");
    age("a/sub");
    const std::string before = describeTree(m_dir.filePath("a"));
    const QString targets[] = {"a/new", "a/sub", "a/sub/new", "alias/new", "alias/sub/new", "a/sub/../new"};

    // A process with an ordinary limit: the old copy ended when its
    // descriptors ran out, after making and removing its partial copy.
    const int result = inChildProcess(1024, std::chrono::seconds(120), [&] {
        SECFileSystem fileSystem;
        int copied = 0;
        for (const QString& target : targets)
            copied = copied * 2 + (fileSystem.CopyFile(at("a"), at(target), 0, nullptr) ? 1 : 0);
        return copied;
    });
    EXPECT_EQ(result, 0) << "-1: a copy did not end; else a bit for each copy that claimed success";
    EXPECT_EQ(modified("a"), 1'000'000'000) << "something was made in the source";
    EXPECT_EQ(modified("a/sub"), 1'000'000'000) << "something was made in the source";
    EXPECT_EQ(describeTree(m_dir.filePath("a")), before);

    folder("a/dst");
    folder("a/sub/b");
    file("a/sub/x", "X");
    age("a");
    age("a/sub");
    age("a/sub/b");
    const std::string withTargets = describeTree(m_dir.filePath("a"));
    for (const QString& target : {QString("a"), QString("alias"), QString("a/dst"), QString("a/sub/b"),
                                  QString("alias/sub/b"), QString("a/sub/../dst")}) {
        SCOPED_TRACE(target.toStdString());
        EXPECT_EQ(inChildProcess(1024, std::chrono::seconds(120), [&] {
            return SECFileSystem().CopyFiles(at("a"), at(target), 0, false) ? 1 : 0;
        }), 0);
        EXPECT_EQ(describeTree(m_dir.filePath("a")), withTargets);
        EXPECT_EQ(modified("a"), 1'000'000'000) << "something was made in the source";
        EXPECT_EQ(modified("a/sub/b"), 1'000'000'000) << "something was made in the target";
    }
}

// While CopyFiles runs, a second process keeps exchanging folders of the
// source, or of the target once they are copied, with links to a folder
// outside both trees. Nothing outside is read into the target or written
// (the copy by path read 299 of 300 files from outside, and wrote into it).
TEST_F(FileSystemTest, CopyFilesNeverFollowsAFolderSwappedForALink)
{
    constexpr int kFolders = 10;
    constexpr int kFiles = 30;
    const std::string root = m_dir.path().toStdString();
    const std::string outside = root + "/outside";
    ASSERT_EQ(::mkdir(outside.c_str(), 0755), 0);
    for (int i = 0; i < kFiles; ++i)
        ASSERT_TRUE(makeFileAt(AT_FDCWD, outside + "/f" + std::to_string(i), "outside"));
    const std::string untouched = snapshotOf(outside);

    // Shared with the swapping child: [0] it has started, [1] swaps made.
    auto* shared = static_cast<int*>(
        ::mmap(nullptr, 2 * sizeof(int), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0));
    ASSERT_NE(shared, MAP_FAILED);
    for (const bool targetSide : {false, true}) {
        SCOPED_TRACE(targetSide ? "target side" : "source side");
        int landed = 0;   // rounds in which a swap happened while the copy ran
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        for (int round = 0; round < 20 && landed < 3 && std::chrono::steady_clock::now() < deadline; ++round) {
            SCOPED_TRACE("round " + std::to_string(round));
            const std::string prefix = root + (targetSide ? "/t" : "/s") + std::to_string(round);
            const std::string src = prefix + "-src";
            const std::string dst = prefix + "-dst";
            const std::string links = prefix + "-links";
            for (const std::string& made : {src, dst, links})
                ASSERT_EQ(::mkdir(made.c_str(), 0755), 0);
            std::vector<std::pair<std::string, std::string>> pairs;   // folder, link
            for (int d = 0; d < kFolders; ++d) {
                const std::string name = "/d" + std::to_string(d);
                ASSERT_EQ(::mkdir((src + name).c_str(), 0755), 0);
                for (int i = 0; i < kFiles; ++i)
                    ASSERT_TRUE(makeFileAt(AT_FDCWD, src + name + "/f" + std::to_string(i), "inside"));
                if (d % 2 == 1) {
                    ASSERT_EQ(::symlink(outside.c_str(), (links + name).c_str()), 0);
                    pairs.emplace_back((targetSide ? dst : src) + name, links + name);
                }
            }
            shared[0] = shared[1] = 0;
            const pid_t child = ::fork();
            ASSERT_GE(child, 0);
            if (child == 0) {
                // Only system calls here (no allocation after a fork).
                ::alarm(60);
                __atomic_store_n(&shared[0], 1, __ATOMIC_SEQ_CST);
                for (;;) {
                    for (const auto& [folder, link] : pairs) {
                        if (::renameat2(AT_FDCWD, folder.c_str(), AT_FDCWD, link.c_str(), RENAME_EXCHANGE) == 0)
                            __atomic_add_fetch(&shared[1], 1, __ATOMIC_SEQ_CST);
                    }
                }
            }
            const auto started = std::chrono::steady_clock::now() + std::chrono::seconds(30);
            while (__atomic_load_n(&shared[0], __ATOMIC_SEQ_CST) == 0 && std::chrono::steady_clock::now() < started)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            const int swapsBefore = __atomic_load_n(&shared[1], __ATOMIC_SEQ_CST);
            EXPECT_TRUE(m_fs.CopyFiles(CString::FromFileSystem(src), CString::FromFileSystem(dst), 0, false));
            const int swapsDuring = __atomic_load_n(&shared[1], __ATOMIC_SEQ_CST) - swapsBefore;
            ::kill(child, SIGKILL);
            int status = 0;
            ASSERT_EQ(::waitpid(child, &status, 0), child);
            if (swapsDuring > 0)
                ++landed;

            EXPECT_EQ(snapshotOf(outside), untouched);
            const std::string copied = describeTree(QString::fromStdString(dst));
            EXPECT_EQ(copied.find("= outside"), std::string::npos) << copied;
            if (HasFailure())
                break;
        }
        EXPECT_GE(landed, 3) << "the swaps did not happen while the copy ran";
    }
    ::munmap(shared, 2 * sizeof(int));
}

// CopyFiles gives every item CopyFile's flags: a writable file kept with
// 0x01, a read-only one kept without 0x02/0x04 and replaced with them, a
// read-only copy made writable with 0x08. A link in the target tree counts
// as a link: kept with 0x01, else replaced; what it points to is never made
// writable or written.
TEST_F(FileSystemTest, CopyFilesGivesEveryItemTheFlags)
{
    file("outside/precious", "P");
    ASSERT_TRUE(CvqPathUtilities::MakeFileReadOnly(at("outside/precious")));
    const std::string untouched = snapshotOf(m_dir.filePath("outside").toStdString());
    struct Row {
        unsigned flags;
        const char* writable;   // the target files afterwards
        const char* readOnly;
        const char* link;       // "link": still the link
        bool copyWritable;      // the copy of a read-only source
    };
    const Row rows[] = {
        {0, "new", "old", "new", false},
        {0x01, "old", "old", "link", false},
        {0x02, "new", "new", "new", false},
        {0x04 | 0x01, "old", "new", "link", false},
        {0x08, "new", "old", "new", true},
    };
    int i = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE("flags " + std::to_string(row.flags));
        const QString src = QStringLiteral("src%1/sub/").arg(i);
        const QString dst = QStringLiteral("dst%1/sub/").arg(i++);
        for (const char* name : {"w", "r", "lnk", "ro"})
            file(src + name, "new");
        ASSERT_TRUE(CvqPathUtilities::MakeFileReadOnly(at(src + "ro")));
        file(dst + "w", "old");
        file(dst + "r", "old");
        ASSERT_TRUE(CvqPathUtilities::MakeFileReadOnly(at(dst + "r")));
        ASSERT_TRUE(QFile::link(m_dir.filePath("outside/precious"), m_dir.filePath(dst + "lnk")));

        EXPECT_TRUE(m_fs.CopyFiles(at(src.section('/', 0, 0)), at(dst.section('/', 0, 0)), row.flags, false));
        EXPECT_EQ(read(dst + "w"), row.writable);
        EXPECT_EQ(read(dst + "r"), row.readOnly);
        if (std::string(row.link) == "link") {
            EXPECT_TRUE(QFileInfo(m_dir.filePath(dst + "lnk")).isSymLink());
        } else {
            EXPECT_FALSE(QFileInfo(m_dir.filePath(dst + "lnk")).isSymLink());
            EXPECT_EQ(read(dst + "lnk"), row.link);
        }
        EXPECT_EQ(read(dst + "ro"), "new");
        EXPECT_EQ(!CvqPathUtilities::IsFileReadOnly(at(dst + "ro")), row.copyWritable);
        EXPECT_EQ(snapshotOf(m_dir.filePath("outside").toStdString()), untouched);
    }
}
// Bytes this process has written so far (all its threads).
long long bytesWritten()
{
    std::ifstream io("/proc/self/io");
    std::string key;
    long long value = 0;
    while (io >> key >> value) {
        if (key == "wchar:")
            return value;
    }
    return -1;
}

// Nothing replaces a folder, so a copy onto one is refused before anything is
// copied: CopyFiles, which meets every folder of the source again below the
// one it copied whole, copies each file at most twice, however deep it lies.
TEST_F(FileSystemTest, CopiesOntoAFolderCopyNothing)
{
    QString chain = "src";
    for (int level = 0; level < 30; ++level)
        chain += "/d";
    file(chain + "/big", QByteArray(1 << 20, 'b'));
    file("src/small", "s");
    folder("dst");
    folder("existing/keep");
    ASSERT_GE(bytesWritten(), 0) << "no /proc/self/io";

    long long before = bytesWritten();
    EXPECT_FALSE(m_fs.CopyFile(at("src"), at("existing"), 0, nullptr));
    EXPECT_FALSE(m_fs.CopyFile(at(chain + "/big"), at("existing"), 0, nullptr));
    EXPECT_LT(bytesWritten() - before, 64 << 10);
    EXPECT_EQ(entriesOf(m_dir.path().toStdString()), (std::vector<std::string>{"dst", "existing", "src"}));
    EXPECT_EQ(entriesOf(m_dir.filePath("existing").toStdString()), std::vector<std::string>{"keep"});

    before = bytesWritten();
    EXPECT_TRUE(m_fs.CopyFiles(at("src"), at("dst"), 0, false));
    EXPECT_LT(bytesWritten() - before, (2 << 20) + (256 << 10));
    EXPECT_EQ(read("dst" + chain.mid(3) + "/big"), QByteArray(1 << 20, 'b'));
    EXPECT_EQ(read("dst/small"), "s");
}

namespace {

// The blocks a file takes on disk (512 bytes each), or -1.
long long blocksOf(const std::string& path)
{
    struct stat st{};
    return ::lstat(path.c_str(), &st) == 0 ? static_cast<long long>(st.st_blocks) : -1;
}

std::string modeOf(const std::string& path)
{
    struct stat st{};
    char text[16];
    std::snprintf(text, sizeof text, "%04o", ::lstat(path.c_str(), &st) == 0 ? unsigned(st.st_mode & 07777) : 0u);
    return text;
}

} // namespace

// Holes stay holes, with CopyFile and CopyFiles alike and across file
// systems: a 64 MiB file with a few bytes in it once took 64 MiB on disk in
// its copy. The bytes of files with and without holes come over exactly.
TEST_F(FileSystemTest, CopiesKeepTheHolesOfSparseFiles)
{
    const std::string root = m_dir.path().toStdString();
    ASSERT_EQ(::mkdir((root + "/tree").c_str(), 0755), 0);
    ASSERT_EQ(::mkdir((root + "/tree/sub").c_str(), 0755), 0);
    const std::string sparse = root + "/tree/sub/sparse";
    {
        const int fd = ::open(sparse.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        ASSERT_GE(fd, 0);
        // Data, a hole, data, and a hole up to the end.
        ASSERT_EQ(::pwrite(fd, "head", 4, 0), 4);
        ASSERT_EQ(::pwrite(fd, "middle", 6, 32 << 20), 6);
        ASSERT_EQ(::ftruncate(fd, 64 << 20), 0);
        ASSERT_EQ(::close(fd), 0);
    }
    // A dense file of several chunks, whose bytes all differ in place.
    std::string dense(3 << 20, '\0');
    for (std::size_t i = 0; i < dense.size(); ++i)
        dense[i] = char((i * 2654435761u) >> 13);
    ASSERT_TRUE(makeFileAt(AT_FDCWD, root + "/tree/dense", dense));
    const long long sourceBlocks = blocksOf(sparse);
    if (sourceBlocks * 512 >= (64 << 20))
        GTEST_SKIP() << "the file system of " << root << " keeps no holes";

    QTemporaryDir memory(QStringLiteral("/dev/shm/secfilesystem_test-XXXXXX"));
    std::vector<std::string> copies = {root + "/copy", root + "/into"};
    if (memory.isValid())
        copies.push_back(memory.path().toStdString() + "/copy");   // another file system
    ASSERT_EQ(::mkdir((root + "/into").c_str(), 0755), 0);
    for (const std::string& copy : copies) {
        SCOPED_TRACE(copy);
        if (copy == root + "/into") {
            EXPECT_TRUE(m_fs.CopyFiles(CString::FromFileSystem(root + "/tree"), CString::FromFileSystem(copy), 0, false));
        } else {
            EXPECT_TRUE(m_fs.CopyFile(CString::FromFileSystem(root + "/tree"), CString::FromFileSystem(copy), 0, nullptr));
        }
        const std::string copied = copy + "/sub/sparse";
        EXPECT_LE(blocksOf(copied), sourceBlocks + 64) << "source " << sourceBlocks << " blocks";
        EXPECT_TRUE(m_fs.CompareFiles(CString::FromFileSystem(sparse), CString::FromFileSystem(copied), 1 << 20));
        EXPECT_TRUE(readBytes(copy + "/dense") == dense);
    }
}

// CopyFiles copies each item once, with what copying each folder whole and
// then each of its items again onto that copy gives: copies equal to their
// sources (modes, times, links), a read-only copy inside a new folder made
// writable only when the flags both replace read-only targets and make copies
// writable (the second copy of it is made only then). A read-only folder is
// filled before it gets its mode, also where permissions are obeyed.
TEST_F(FileSystemTest, CopyFilesCopiesEachItemOnceWithTheResultsOfTheDoubleCopy)
{
    file("src/top", "T");
    file("src/sub/w", "W");
    file("src/sub/ro", "R");
    file("src/sub/deeper/d", "D");
    file("src/locked/inside", "I");
    file("src/locked/deeper/in", "N");
    ASSERT_TRUE(QFile::link("deeper/d", m_dir.filePath("src/sub/link")));
    ASSERT_TRUE(CvqPathUtilities::MakeFileReadOnly(at("src/sub/ro")));
    const struct timespec old[2] = {{1'000'000'000, 0}, {1'000'000'000, 0}};
    for (const char* aged : {"src/sub/w", "src/sub", "src/locked/deeper", "src/locked"})
        ASSERT_EQ(::utimensat(AT_FDCWD, m_dir.filePath(aged).toUtf8().constData(), old, 0), 0);
    ASSERT_EQ(::chmod(m_dir.filePath("src/locked/deeper").toUtf8().constData(), 0555), 0);
    ASSERT_EQ(::chmod(m_dir.filePath("src/locked").toUtf8().constData(), 0555), 0);
    const std::string tree = describeTree(m_dir.filePath("src"));
    const auto mtimeOf = [&](const QString& relative) {
        struct stat st{};
        return ::lstat(m_dir.filePath(relative).toUtf8().constData(), &st) == 0 ? st.st_mtime : -1;
    };

    struct Row {
        unsigned flags;
        bool roWritable;   // the copy of the read-only file inside the new folder
    };
    const Row rows[] = {{0, false}, {0x01, false}, {0x02, false}, {0x08, false}, {0x08 | 0x02, true}, {0x08 | 0x04, true}};
    int i = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE("flags " + std::to_string(row.flags));
        const QString dst = QStringLiteral("dst%1").arg(i++);
        folder(dst);
        {
            PermissionsObeyed obeyed;
            EXPECT_TRUE(m_fs.CopyFiles(at("src"), at(dst), row.flags, false));
        }
        EXPECT_EQ(describeTree(m_dir.filePath(dst)), tree);
        EXPECT_EQ(!CvqPathUtilities::IsFileReadOnly(at(dst + "/sub/ro")), row.roWritable);
        EXPECT_EQ(modeOf(m_dir.filePath(dst + "/locked").toStdString()), "0555");
        EXPECT_EQ(modeOf(m_dir.filePath(dst + "/locked/deeper").toStdString()), "0555");
        for (const QString& aged : {QString("/sub/w"), QString("/sub"), QString("/locked"), QString("/locked/deeper")})
            EXPECT_EQ(mtimeOf(dst + aged), 1'000'000'000) << aged.toStdString();
        EXPECT_TRUE(QFileInfo(m_dir.filePath(dst + "/sub/link")).isSymLink());
        ASSERT_EQ(::chmod(m_dir.filePath(dst + "/locked/deeper").toUtf8().constData(), 0755), 0);
        ASSERT_EQ(::chmod(m_dir.filePath(dst + "/locked").toUtf8().constData(), 0755), 0);
    }
    {
        PermissionsObeyed obeyed;
        EXPECT_TRUE(m_fs.CopyFile(at("src"), at("whole"), 0, nullptr));
    }
    EXPECT_EQ(describeTree(m_dir.filePath("whole")), tree);
    EXPECT_EQ(modeOf(m_dir.filePath("whole/locked/deeper").toStdString()), "0555");
    ASSERT_EQ(::chmod(m_dir.filePath("whole/locked/deeper").toUtf8().constData(), 0755), 0);
    ASSERT_EQ(::chmod(m_dir.filePath("whole/locked").toUtf8().constData(), 0755), 0);
    ASSERT_EQ(::chmod(m_dir.filePath("src/locked/deeper").toUtf8().constData(), 0755), 0);
    ASSERT_EQ(::chmod(m_dir.filePath("src/locked").toUtf8().constData(), 0755), 0);

    // Once: a file deep in a new folder is written once, not twice.
    file("big/a/b/c/file", QByteArray(4 << 20, 'b'));
    folder("bigcopy");
    ASSERT_GE(bytesWritten(), 0) << "no /proc/self/io";
    const long long before = bytesWritten();
    EXPECT_TRUE(m_fs.CopyFiles(at("big"), at("bigcopy"), 0, false));
    EXPECT_LT(bytesWritten() - before, (4 << 20) + (1 << 20));
    EXPECT_EQ(read("bigcopy/a/b/c/file"), QByteArray(4 << 20, 'b'));
}

// What cannot be copied (a fifo, a file that cannot be read) is left out
// alone: the rest of its folder is copied (the folder once went whole or not
// at all, and then was not entered).
TEST_F(FileSystemTest, CopyFilesLeavesOutOnlyWhatCannotBeCopied)
{
    file("src/top", "T");
    file("src/a/x", "X");
    file("src/a/b/y", "Y");
    file("src/a/secret", "S");
    ASSERT_EQ(::mkfifo(m_dir.filePath("src/a/fifo").toUtf8().constData(), 0600), 0);
    file("src/a/closed/in", "I");
    ASSERT_EQ(::chmod(m_dir.filePath("src/a/secret").toUtf8().constData(), 0), 0);
    ASSERT_EQ(::chmod(m_dir.filePath("src/a/closed").toUtf8().constData(), 0311), 0);
    folder("dst");
    bool obeyed = false;
    {
        PermissionsObeyed permissions;
        const int fd = ::open(m_dir.filePath("src/a/secret").toUtf8().constData(), O_RDONLY | O_CLOEXEC);
        obeyed = fd < 0;
        if (fd >= 0)
            ::close(fd);
        EXPECT_TRUE(m_fs.CopyFiles(at("src"), at("dst"), 0, false));
    }
    // The folder that cannot be read is made, with its mode, and left empty.
    EXPECT_EQ(modeOf(m_dir.filePath("dst/a/closed").toStdString()), "0311");
    ASSERT_EQ(::chmod(m_dir.filePath("dst/a/closed").toUtf8().constData(), 0755), 0);
    EXPECT_EQ(describeTree(m_dir.filePath("dst")),
              std::string("a/\na/b/\na/b/y = Y\na/closed/\n") + (obeyed ? "" : "a/closed/in = I\na/secret = S\n")
                  + "a/x = X\ntop = T");
    ASSERT_EQ(::chmod(m_dir.filePath("src/a/secret").toUtf8().constData(), 0644), 0);
    ASSERT_EQ(::chmod(m_dir.filePath("src/a/closed").toUtf8().constData(), 0755), 0);
}

// A link at the target is the target: CopyFile replaces it and never makes
// what it points to writable (a read-only file outside once became 0644 with
// 0x02 or 0x04); nor does 0x08 after copying a link.
TEST_F(FileSystemTest, CopyFileOntoALinkLeavesWhatItPointsToAlone)
{
    file("outside/precious", "P");
    ASSERT_TRUE(CvqPathUtilities::MakeFileReadOnly(at("outside/precious")));
    const std::string untouched = snapshotOf(m_dir.filePath("outside").toStdString());
    file("src", "new");
    ASSERT_TRUE(QFile::link(m_dir.filePath("outside/precious"), m_dir.filePath("srclink")));
    struct Row {
        const char* source;
        unsigned flags;
        bool result;
        const char* after;   // "link": the target is still the link; else the content of the file there
    };
    const Row rows[] = {
        {"src", 0, true, "new"},
        {"src", 0x01, true, "link"},
        {"src", 0x02, true, "new"},
        {"src", 0x04, true, "new"},
        {"src", 0x02 | 0x08, true, "new"},
        {"srclink", 0x08, true, "link"},
        {"srclink", 0x02 | 0x08, true, "link"},
    };
    int i = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.source) + " flags " + std::to_string(row.flags));
        const QString target = QStringLiteral("t%1/L").arg(i++);
        folder(target.section('/', 0, 0));
        ASSERT_TRUE(QFile::link(m_dir.filePath("outside/precious"), m_dir.filePath(target)));
        EXPECT_EQ(m_fs.CopyFile(at(row.source), at(target), row.flags, nullptr), row.result);
        if (std::string(row.after) == "link") {
            EXPECT_TRUE(QFileInfo(m_dir.filePath(target)).isSymLink());
        } else {
            EXPECT_FALSE(QFileInfo(m_dir.filePath(target)).isSymLink());
            EXPECT_EQ(read(target), row.after);
        }
        EXPECT_EQ(snapshotOf(m_dir.filePath("outside").toStdString()), untouched);
    }

    // A file at the target with a second name is replaced, never written
    // through: the other name keeps its bytes.
    file("hard/t", "old");
    ASSERT_EQ(::link(m_dir.filePath("hard/t").toUtf8().constData(), m_dir.filePath("other").toUtf8().constData()), 0);
    EXPECT_TRUE(m_fs.CopyFile(at("src"), at("hard/t"), 0, nullptr));
    EXPECT_EQ(read("hard/t"), "new");
    EXPECT_EQ(read("other"), "old");
    ASSERT_EQ(::unlink(m_dir.filePath("other").toUtf8().constData()), 0);
    ASSERT_EQ(::link(m_dir.filePath("hard/t").toUtf8().constData(), m_dir.filePath("other").toUtf8().constData()), 0);
    file("hardsrc/t", "newer");
    EXPECT_TRUE(m_fs.CopyFiles(at("hardsrc"), at("hard"), 0, false));
    EXPECT_EQ(read("hard/t"), "newer");
    EXPECT_EQ(read("other"), "new");
}

// The kernel's pseudo files tell a size that is not their content's: 0 in
// /proc, a page in /sys. A copy holds what reading them gives, no more.
TEST_F(FileSystemTest, CopiesOfPseudoFilesHoldWhatReadingThemGives)
{
    const char* const candidates[] = {"/proc/version", "/proc/self/cmdline", "/sys/kernel/mm/transparent_hugepage/enabled",
                                      "/sys/kernel/profiling", "/sys/kernel/mm/transparent_hugepage/defrag", "/sys/power/state"};
    int pageSized = 0;
    int i = 0;
    for (const char* path : candidates) {
        struct stat st{};
        const std::string content = readBytes(path);
        if (::stat(path, &st) != 0 || content == "(unreadable)")
            continue;
        SCOPED_TRACE(path);
        if (st.st_size > 0 && std::size_t(st.st_size) != content.size())
            ++pageSized;
        const QString copy = QStringLiteral("copy%1").arg(i++);
        EXPECT_TRUE(m_fs.CopyFile(CString(path), at(copy), 0, nullptr));
        const std::string copied = readBytes(m_dir.filePath(copy).toStdString());
        EXPECT_TRUE(copied == content) << copied.size() << " bytes copied of " << content.size() << ": \""
                                       << copied.substr(0, 64) << "\"";
    }
    if (pageSized == 0)
        GTEST_SKIP() << "no readable file in /sys tells a size other than its content's";
}

// A read-only target that is swapped for a link while CopyFile runs (by
// another process, as fast as it can) never makes what the link points to
// writable: neither when the target is made writable to be replaced, nor
// when the copy is made writable afterwards.
TEST_F(FileSystemTest, CopyFileNeverMakesWritableWhatALinkSwappedInPointsTo)
{
    file("outside/precious", "P");
    ASSERT_TRUE(CvqPathUtilities::MakeFileReadOnly(at("outside/precious")));
    const std::string untouched = snapshotOf(m_dir.filePath("outside").toStdString());
    file("src", "new");
    ASSERT_TRUE(CvqPathUtilities::MakeFileReadOnly(at("src")));   // so every copy is read-only too
    folder("t");
    const std::string target = m_dir.filePath("t/L").toStdString();
    const std::string spareLink = m_dir.filePath("t/spare-link").toStdString();
    const std::string spareFile = m_dir.filePath("t/spare-file").toStdString();
    const std::string precious = m_dir.filePath("outside/precious").toStdString();

    auto* started = static_cast<int*>(::mmap(nullptr, sizeof(int), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0));
    ASSERT_NE(started, MAP_FAILED);
    *started = 0;
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Only system calls here (no allocation after a fork): the target
        // becomes a link to the outside file, then a read-only file, again
        // and again.
        ::alarm(60);
        __atomic_store_n(started, 1, __ATOMIC_SEQ_CST);
        for (;;) {
            ::unlink(spareLink.c_str());
            if (::symlink(precious.c_str(), spareLink.c_str()) == 0)
                ::rename(spareLink.c_str(), target.c_str());
            const int fd = ::open(spareFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0444);
            if (fd >= 0) {
                ::close(fd);
                ::rename(spareFile.c_str(), target.c_str());
            }
        }
    }
    const auto startDeadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (__atomic_load_n(started, __ATOMIC_SEQ_CST) == 0 && std::chrono::steady_clock::now() < startDeadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    for (int round = 0; round < 1000 && std::chrono::steady_clock::now() < deadline; ++round) {
        m_fs.CopyFile(at("src"), at("t/L"), round % 2 ? 0x02 | 0x08 : 0x04 | 0x08, nullptr);
        if (snapshotOf(m_dir.filePath("outside").toStdString()) != untouched) {
            ADD_FAILURE() << "the outside file changed in round " << round;
            break;
        }
    }
    ::kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ::munmap(started, sizeof(int));
    EXPECT_EQ(snapshotOf(m_dir.filePath("outside").toStdString()), untouched);
}

// A copy belongs to whoever makes it: the set-user-ID and set-group-ID bits
// of another user's file are not given to a copy of it that this process
// owns (a program of theirs that would run with our rights). A copy of our
// own file keeps them.
TEST_F(FileSystemTest, CopiesOfAnotherUsersFileLoseSetIdBits)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root can give a file to another user here";
    file("tree/theirs", "#!/bin/sh\n");
    file("tree/group", "#!/bin/sh\n");
    file("tree/ours", "#!/bin/sh\n");
    const std::string tree = m_dir.filePath("tree").toStdString();
    ASSERT_EQ(::chown((tree + "/theirs").c_str(), 65534, 65534), 0);
    ASSERT_EQ(::chown((tree + "/group").c_str(), 0, 65534), 0);
    ASSERT_EQ(::chmod((tree + "/theirs").c_str(), 06755), 0);
    ASSERT_EQ(::chmod((tree + "/group").c_str(), 02755), 0);
    ASSERT_EQ(::chmod((tree + "/ours").c_str(), 06755), 0);
    folder("into");
    const auto modeOf = [](const std::string& path) {
        struct stat st{};
        return ::lstat(path.c_str(), &st) == 0 ? int(st.st_mode & 07777) : -1;
    };
    for (const char* how : {"CopyFile", "CopyFiles"}) {
        SCOPED_TRACE(how);
        const std::string copy = std::string(how) == "CopyFile" ? m_dir.filePath("copy").toStdString()
                                                                : m_dir.filePath("into").toStdString();
        if (std::string(how) == "CopyFile")
            EXPECT_TRUE(m_fs.CopyFile(CString::FromFileSystem(tree), CString::FromFileSystem(copy), 0, nullptr));
        else
            EXPECT_TRUE(m_fs.CopyFiles(CString::FromFileSystem(tree), CString::FromFileSystem(copy), 0, false));
        EXPECT_EQ(modeOf(copy + "/theirs"), 0755);
        EXPECT_EQ(modeOf(copy + "/group"), 0755);
        EXPECT_EQ(modeOf(copy + "/ours"), 06755);
    }
    // Nothing of this kind stays behind for the next test.
    for (const char* name : {"theirs", "group"})
        ASSERT_EQ(::chown((tree + "/" + name).c_str(), 0, 0), 0);
}
