/*
 * Implements the two helpers declared in hostfeature.h. whyUnreadable probes a path by actually
 * opening it read-only and turns the failure into a short reason. featureFactories holds the
 * registry that every QUILLMAP_HOST_FEATURE registration appends to before main runs.
 */
#include "hostfeature.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace host {

QString whyUnreadable(const QString& path)
{
    if (path.isEmpty())
        return QStringLiteral("no file named");
    // O_NONBLOCK keeps the open from waiting on a FIFO that has no writer. A failed open returns
    // the errno text, for example "No such file or directory".
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return QString::fromLocal8Bit(std::strerror(errno));
    struct stat status {};
    const bool folder = ::fstat(fd, &status) == 0 && S_ISDIR(status.st_mode);
    ::close(fd);
    return folder ? QStringLiteral("it is a folder") : QString();
}

std::vector<HostFeatureFactory>& featureFactories()
{
    // A function-local static is built on first call. Registration objects in other files can
    // therefore append to it during static initialisation, whatever order those files initialise
    // in.
    static std::vector<HostFeatureFactory> factories;
    return factories;
}

} // namespace host
