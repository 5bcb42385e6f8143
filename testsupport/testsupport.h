// Helpers for tests that work with real files and real child processes.
// Everything they start is bounded in time and cleaned up by its owner.
#pragma once

#include <QByteArray>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace testsupport {

// Result of a finished child process.
struct ProcessResult {
    bool started = false;
    bool timedOut = false;
    int exitCode = -1;       // valid when the child exited normally
    bool crashed = false;    // ended by a signal
    QByteArray out;
    QByteArray err;
};

// Runs program with args and waits at most timeoutMs; a child that is still
// running then is killed and reported as timedOut.
ProcessResult runProcess(const QString& program, const QStringList& args,
                         const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment(),
                         int timeoutMs = 30000, const QString& workingDir = {});

// Reads a whole file; an empty array when it cannot be read.
QByteArray readFile(const QString& path);

// Writes a whole file, creating its folders; false on failure.
bool writeFile(const QString& path, const QByteArray& data);

// Absolute path of a file below the source tree.
QString sourcePath(const QString& relative);

// The pid of a process that has ended.
qint64 deadPid();
// Writes a QLockFile lock at path as a process that has ended left it (stale).
bool writeStaleLock(const QString& path);

// A small tmpfs, a disk that can be filled, mounted on a temporary folder
// while it lives. Not mounted where mounting is not permitted (not root, no
// CAP_SYS_ADMIN): a test then skips what needs it.
class SmallDisk {
public:
    explicit SmallDisk(int kibibytes = 64);
    ~SmallDisk();
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    bool mounted() const { return m_mounted; }
    QString path() const { return m_dir.path(); }
    // Writes a file on it until there is no room left.
    void fill() const;

private:
    QTemporaryDir m_dir;
    bool m_mounted = false;
};

} // namespace testsupport
