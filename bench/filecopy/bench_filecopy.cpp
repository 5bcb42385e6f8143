// Seconds to copy a tree of small files: SECFileSystem::CopyFile of the
// whole folder to a new name, and CopyFiles into an empty folder (which, as
// specified, copies each folder whole and then each of its files again).
// The tree is made once in a temporary folder (TMPDIR, else /tmp); each
// repetition copies it afresh and removes its copies afterwards, untimed.
// Prints median, min and max of each operation.
//
//   bench_filecopy [folders] [files-per-folder] [repetitions]   (default 100, 100, 5)
#include <kvplatformutilities/secfilesystem.h>

#include "spread.h"

#include <QTemporaryDir>

#include <fcntl.h>
#include <sys/stat.h>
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

template <typename Work>
double secondsFor(Work work)
{
    const auto start = Clock::now();
    work();
    return std::chrono::duration<double>(Clock::now() - start).count();
}

} // namespace

int main(int argc, char** argv)
{
    const int folders = argc > 1 ? std::max(1, std::atoi(argv[1])) : 100;
    const int files = argc > 2 ? std::max(1, std::atoi(argv[2])) : 100;
    const int repetitions = argc > 3 ? std::max(1, std::atoi(argv[3])) : 5;
    QTemporaryDir dir;
    const std::string root = dir.path().toStdString();
    const std::string tree = root + "/tree";
    if (!dir.isValid() || !makeTree(tree, folders, files)) {
        std::fprintf(stderr, "cannot make the tree in %s\n", root.c_str());
        return 1;
    }
    SECFileSystem fileSystem;
    std::vector<double> copyFile;
    std::vector<double> copyFiles;
    bool ok = true;
    for (int r = 0; r < repetitions; ++r) {
        const CString source = CString::FromFileSystem(tree);
        const CString copy = CString::FromFileSystem(root + "/copy");
        const CString into = CString::FromFileSystem(root + "/into");
        copyFile.push_back(secondsFor([&] { ok = fileSystem.CopyFile(source, copy, 0, nullptr) && ok; }));
        ::mkdir((root + "/into").c_str(), 0755);
        copyFiles.push_back(secondsFor([&] { ok = fileSystem.CopyFiles(source, into, 0, false) && ok; }));
        ok = fileSystem.DeleteDirectory(copy, true) && fileSystem.DeleteDirectory(into, true) && ok;
    }
    const Spread a = spread(copyFile);
    const Spread b = spread(copyFiles);
    std::printf("tree: %d folders x %d files of 200 bytes in %s, %d repetitions%s\n", folders, files, root.c_str(),
                repetitions, ok ? "" : " (a copy FAILED)");
    std::printf("CopyFile (whole folder)  median %.3f s  min %.3f  max %.3f\n", a.median, a.min, a.max);
    std::printf("CopyFiles (every item)   median %.3f s  min %.3f  max %.3f\n", b.median, b.min, b.max);
    return ok ? 0 : 1;
}
