// Seconds to copy, side by side with cp in the same run:
//  - a tree of small files with SECFileSystem::CopyFile of the whole folder
//    to a new name, against `cp -a tree copy`;
//  - the same tree with CopyFiles into an empty folder, against
//    `cp -a tree/. into`;
//  - one large file with CopyFile, against `cp file copy`.
// Everything is made once in a temporary folder (TMPDIR, else /tmp: give one
// on the disk to measure); each repetition copies afresh and removes its
// copies afterwards, untimed, and the file system is synced (untimed) before
// each copy so that no copy pays for another's writing; the library and cp
// take turns going first. Prints median, min and max of each, and the ratio
// of the medians to cp's.
//
//   bench_filecopy [folders] [files-per-folder] [repetitions] [large-file-MiB]   (default 100, 100, 5, 1024)
#include <kvplatformutilities/secfilesystem.h>

#include "spread.h"

#include <QTemporaryDir>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

bool makeTree(const std::string& root, int folders, int files)
{
    if (::mkdir(root.c_str(), 0755) != 0)
        return false;
    const std::string content(200, 'x');
    for (int d = 0; d < folders; ++d) {
        const std::string folder = root + "/folder" + std::to_string(d);
        if (::mkdir(folder.c_str(), 0755) != 0)
            return false;
        for (int f = 0; f < files; ++f) {
            const std::string path = folder + "/file" + std::to_string(f) + ".txt";
            const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
            if (fd < 0 || ::write(fd, content.data(), content.size()) != ssize_t(content.size()) || ::close(fd) != 0)
                return false;
        }
    }
    return true;
}

// A file of mebibytes MiB of bytes that do not repeat in short strides.
bool makeLargeFile(const std::string& path, int mebibytes)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    std::vector<unsigned> block((1 << 20) / sizeof(unsigned));
    unsigned state = 2463534242u;
    bool ok = true;
    for (int m = 0; m < mebibytes && ok; ++m) {
        for (unsigned& word : block) {
            state ^= state << 13;
            state ^= state >> 17;
            state ^= state << 5;
            word = state;
        }
        ok = ::write(fd, block.data(), 1 << 20) == (1 << 20);
    }
    return ::close(fd) == 0 && ok;
}

// Runs the command (no shell); whether it ended with 0.
bool run(const std::vector<std::string>& arguments)
{
    std::vector<char*> argv;
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    const pid_t child = ::fork();
    if (child < 0)
        return false;
    if (child == 0) {
        ::execvp(argv[0], argv.data());
        ::_exit(127);
    }
    int status = 0;
    return ::waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void syncFolder(const std::string& folder)
{
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::syncfs(fd);
        ::close(fd);
    }
}

template <typename Work>
double secondsFor(const std::string& root, Work work)
{
    syncFolder(root);
    const auto start = Clock::now();
    work();
    return std::chrono::duration<double>(Clock::now() - start).count();
}

void report(const char* what, const std::vector<double>& values, const std::vector<double>& reference)
{
    const Spread s = spread(values);
    const Spread r = spread(reference);
    std::printf("%-34s median %8.3f s  min %8.3f  max %8.3f", what, s.median, s.min, s.max);
    if (&values != &reference && r.median > 0)
        std::printf("   %.2fx cp", s.median / r.median);
    std::printf("\n");
}

} // namespace

int main(int argc, char** argv)
{
    const int folders = argc > 1 ? std::max(1, std::atoi(argv[1])) : 100;
    const int files = argc > 2 ? std::max(1, std::atoi(argv[2])) : 100;
    const int repetitions = argc > 3 ? std::max(1, std::atoi(argv[3])) : 5;
    const int mebibytes = argc > 4 ? std::max(0, std::atoi(argv[4])) : 1024;
    QTemporaryDir dir;
    const std::string root = dir.path().toStdString();
    const std::string tree = root + "/tree";
    const std::string large = root + "/large";
    if (!dir.isValid() || !makeTree(tree, folders, files) || (mebibytes > 0 && !makeLargeFile(large, mebibytes))) {
        std::fprintf(stderr, "cannot make the tree or the large file in %s\n", root.c_str());
        return 1;
    }
    SECFileSystem fileSystem;
    std::vector<double> copyFile, cpTree, copyFiles, cpInto, copyLarge, cpLarge;
    bool ok = true;
    const CString source = CString::FromFileSystem(tree);
    const CString copy = CString::FromFileSystem(root + "/copy");
    const CString into = CString::FromFileSystem(root + "/into");
    const CString largeCopy = CString::FromFileSystem(root + "/large-copy");
    const auto remove = [&](const std::string& name) {
        const CString path = CString::FromFileSystem(root + "/" + name);
        ok = (fileSystem.DeleteDirectory(path, true) || fileSystem.DeleteFile(path)) && ok;
    };
    // Each pair runs the library first in even repetitions and cp first in
    // odd ones, so that neither gains from going second.
    const auto pair = [&](int r, const auto& library, const auto& command) {
        if (r % 2 == 0) {
            library();
            command();
        } else {
            command();
            library();
        }
    };
    for (int r = 0; r < repetitions; ++r) {
        pair(r, [&] {
            copyFile.push_back(secondsFor(root, [&] { ok = fileSystem.CopyFile(source, copy, 0, nullptr) && ok; }));
            remove("copy");
        }, [&] {
            cpTree.push_back(secondsFor(root, [&] { ok = run({"cp", "-a", tree, root + "/copy"}) && ok; }));
            remove("copy");
        });
        pair(r, [&] {
            ::mkdir((root + "/into").c_str(), 0755);
            copyFiles.push_back(secondsFor(root, [&] { ok = fileSystem.CopyFiles(source, into, 0, false) && ok; }));
            remove("into");
        }, [&] {
            ::mkdir((root + "/into").c_str(), 0755);
            cpInto.push_back(secondsFor(root, [&] { ok = run({"cp", "-a", tree + "/.", root + "/into"}) && ok; }));
            remove("into");
        });
        if (mebibytes > 0) {
            const CString largeSource = CString::FromFileSystem(large);
            pair(r, [&] {
                copyLarge.push_back(
                    secondsFor(root, [&] { ok = fileSystem.CopyFile(largeSource, largeCopy, 0, nullptr) && ok; }));
                remove("large-copy");
            }, [&] {
                cpLarge.push_back(secondsFor(root, [&] { ok = run({"cp", large, root + "/large-copy"}) && ok; }));
                remove("large-copy");
            });
        }
    }
    std::printf("tree: %d folders x %d files of 200 bytes; large file: %d MiB; in %s; %d repetitions%s\n", folders,
                files, mebibytes, root.c_str(), repetitions, ok ? "" : " (a copy FAILED)");
    report("cp -a tree copy", cpTree, cpTree);
    report("CopyFile (whole folder)", copyFile, cpTree);
    report("cp -a tree/. into", cpInto, cpInto);
    report("CopyFiles (every item)", copyFiles, cpInto);
    if (mebibytes > 0) {
        report("cp large large-copy", cpLarge, cpLarge);
        report("CopyFile (large file)", copyLarge, cpLarge);
    }
    return ok ? 0 : 1;
}
