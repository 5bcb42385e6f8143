/*
 * Implements the test helpers. They run a child process within a time bound, read and write whole
 * files, locate source files and fake a stale QLockFile, and SmallDisk provides a size-limited
 * tmpfs that can be filled. runProcess and deadPid block on QProcess waits, so they need no event
 * loop. SmallDisk mounts in its constructor and unmounts in its destructor only when the mount
 * succeeded.
 */
#include "testsupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSysInfo>

#include <sys/mount.h>

namespace testsupport {

ProcessResult runProcess(const QString& program, const QStringList& args,
                         const QProcessEnvironment& env, int timeoutMs, const QString& workingDir)
{
    ProcessResult result;
    QProcess process;
    process.setProcessEnvironment(env);
    if (!workingDir.isEmpty())
        process.setWorkingDirectory(workingDir);
    process.start(program, args);
    // If the child does not start, only started is set to false and every other field keeps its
    // default.
    result.started = process.waitForStarted(timeoutMs);
    if (!result.started)
        return result;
    // The total wait can exceed timeoutMs: with the default 30000 it is up to 30 s to start, 30 s
    // to finish and 5 s after the kill.
    if (!process.waitForFinished(timeoutMs)) {
        result.timedOut = true;
        process.kill();
        process.waitForFinished(5000);
    }
    // A killed child ends by a signal, so a timed-out run is usually reported as crashed too.
    result.crashed = process.exitStatus() == QProcess::CrashExit;
    result.exitCode = process.exitCode();
    result.out = process.readAllStandardOutput();
    result.err = process.readAllStandardError();
    return result;
}

QByteArray readFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

bool writeFile(const QString& path, const QByteArray& data)
{
    // The mkpath result is ignored; a folder that could not be made shows up as open failing.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    // A short write counts as failure.
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(data) == data.size();
}

QString sourcePath(const QString& relative)
{
    return QDir(QStringLiteral(QUILLMAP_SOURCE_DIR)).filePath(relative);
}

qint64 deadPid()
{
    QProcess process;
    // Waiting for true to finish ensures the returned pid belongs to an ended process.
    process.start(QStringLiteral("true"), {});
    process.waitForStarted();
    const qint64 pid = process.processId();
    process.waitForFinished();
    return pid;
}

// The host name must be this machine's, since QLockFile checks the pid only for locks from the
// same host.
bool writeStaleLock(const QString& path)
{
    // QLockFile's lines: pid, application name, host name.
    return writeFile(path, QByteArray::number(deadPid()) + "\ngone\n" + QSysInfo::machineHostName().toUtf8() + "\n");
}

SmallDisk::SmallDisk(int kibibytes)
{
    // With the default 64 this gives "size=64k".
    const QByteArray options = "size=" + QByteArray::number(kibibytes) + "k";
    m_mounted = m_dir.isValid()
        && ::mount("tmpfs", QFile::encodeName(m_dir.path()).constData(), "tmpfs", 0, options.constData()) == 0;
}

SmallDisk::~SmallDisk()
{
    // MNT_DETACH lets the unmount succeed even while files on the disk are still open.
    if (m_mounted)
        ::umount2(QFile::encodeName(m_dir.path()).constData(), MNT_DETACH);
}

void SmallDisk::fill() const
{
    QFile filler(QDir(path()).filePath(QStringLiteral("filler")));
    if (!filler.open(QIODevice::WriteOnly))
        return;
    const QByteArray block(4096, 'x');
    // Writing stops at the first short write or failed flush, which means the disk is full.
    while (filler.write(block) == block.size() && filler.flush()) {
    }
}

} // namespace testsupport
