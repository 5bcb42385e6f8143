#include "Logger.h"

#include <cocoa/dispatch.h>

#include <QStandardPaths>
#include <QString>

#include <md5.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <mutex>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace merxa {

namespace {

const char kMerxaLogFile[] = "MERXA-LOG.log";

std::atomic<Logger*> logger{nullptr};
std::mutex mutex;

// Created when the library is loaded and never destroyed, so a line logged
// from another library's exit handler still finds its queue.
cocoa::SerialQueue* const logQueue = new cocoa::SerialQueue(QStringLiteral("MXSLOG_QUEUE_SERIAL"));

// Set once the process is exiting: from then on a caller waits for its line.
std::atomic<bool> exiting{false};

// Writes what is queued before the process ends (normal exit, return from main).
struct DrainAtExit {
    ~DrainAtExit()
    {
        exiting.store(true, std::memory_order_release);
        logQueue->drain();
    }
} drainAtExit;

// One entry, one line: CR and LF become the two characters \r and \n.
void appendEscaped(std::string& out, const char* text)
{
    for (const char* p = text; *p; ++p) {
        if (*p == '\n')
            out += "\\n";
        else if (*p == '\r')
            out += "\\r";
        else
            out += *p;
    }
}

const char* orEmpty(const char* text)
{
    return text ? text : "";
}

} // namespace

Logger* Logger::GetLogger()
{
    return logger.load(std::memory_order_acquire);
}

void Logger::InitSingleton(const char* unused)
{
    if (GetLogger())
        return;
    std::lock_guard lock(mutex);
    if (logger.load(std::memory_order_relaxed))
        return;
    auto* created = new Logger;
    created->Initialize(unused);
    logger.store(created, std::memory_order_release);
}

void Logger::Initialize(const char* /*unused*/)
{
    GenerateLogUniqueId();

    // Documents: the XDG user folder when one is set, else ~/Documents.
    std::string folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation).toStdString();
    if (!folder.empty()) {
        if (folder.back() != '/')
            folder += '/';
        const std::string path = folder + kMerxaLogFile;
        if (path.size() < sizeof m_logPath)
            std::memcpy(m_logPath, path.c_str(), path.size() + 1);
    }

    if (m_logPath[0]) {
        // Only a file or a link is ours to replace; a folder or device there is left alone
        // and the check below then turns logging off.
        struct stat st {};
        if (::lstat(m_logPath, &st) == 0 && (S_ISREG(st.st_mode) || S_ISLNK(st.st_mode)))
            ::unlink(m_logPath);
        const int fd = ::open(m_logPath, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0)
            ::close(fd);
    }
    UpdateFileStatus();
}

bool Logger::UpdateFileStatus()
{
    bool readable = false;
    if (m_logPath[0]) {
        const int fd = ::open(m_logPath, O_RDONLY | O_CLOEXEC);
        if (fd >= 0) {
            struct stat st {};
            readable = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
            ::close(fd);
        }
    }
    if (!readable)
        m_enabled.store(false, std::memory_order_release);
    return m_enabled.load(std::memory_order_acquire);
}

bool Logger::CanDoLog() const
{
    return m_enabled.load(std::memory_order_acquire);
}

bool Logger::LogExtension(const char* file, int line, const char* function, const char* format, va_list args)
{
    std::string message;
    if (format) {
        va_list measure;
        va_copy(measure, args);
        const int length = std::vsnprintf(nullptr, 0, format, measure);
        va_end(measure);
        if (length > 0) {
            std::vector<char> buffer(static_cast<size_t>(length) + 1);
            std::vsnprintf(buffer.data(), buffer.size(), format, args);
            message.assign(buffer.data(), static_cast<size_t>(length));
        }
    }
    std::string tag = "[";
    tag += orEmpty(file);
    tag += ':';
    tag += std::to_string(line);
    tag += ' ';
    tag += orEmpty(function);
    tag += ']';
    return Log(tag.c_str(), message.c_str());
}

bool Logger::Log(const char* tag, const char* text)
{
    std::string line;
    line.reserve(96 + (tag ? std::strlen(tag) : 0) + (text ? std::strlen(text) : 0));
    line += m_logId;
    line += ' ';
    line += std::to_string(GetProcessId());
    line += ':';
    line += std::to_string(GetThreadId());
    line += " [";
    line += GetTime();
    line += "] ";
    appendEscaped(line, orEmpty(tag));
    line += ' ';
    appendEscaped(line, orEmpty(text));
    return WriteLogToFile(std::move(line));
}

bool Logger::WriteLogToFile(std::string line)
{
    logQueue->async([this, line = std::move(line)] {
        if (UpdateFileStatus())
            AppendLine(line);
    });
    if (exiting.load(std::memory_order_acquire))
        logQueue->drain();
    return true;
}

void Logger::AppendLine(const std::string& line)
{
    // No O_CREAT: a log file removed since the check stays removed.
    const int fd = ::open(m_logPath, O_WRONLY | O_APPEND | O_CLOEXEC);
    if (fd < 0)
        return;
    std::string out = line;
    out += '\n';
    const char* p = out.data();
    size_t left = out.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, left);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break; // write errors are not reported
        p += n;
        left -= static_cast<size_t>(n);
    }
    ::close(fd);
}

void Logger::GenerateLogUniqueId()
{
    const std::string seed = std::to_string(GetProcessId()) + GetTime();
    MD5_CTX context;
    MD5Init(&context);
    MD5Update(&context, reinterpret_cast<const uint8_t*>(seed.data()), seed.size());
    unsigned char digest[MD5_DIGEST_LENGTH];
    MD5Final(digest, &context);
    const std::string hex = Bits2Hex(digest, MD5_DIGEST_LENGTH);
    std::memcpy(m_logId, hex.c_str(), hex.size() + 1);
}

std::string Logger::Bits2Hex(const unsigned char* bytes, int count)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string hex;
    hex.reserve(static_cast<size_t>(count) * 2);
    for (int i = 0; i < count; ++i) {
        hex += digits[bytes[i] >> 4];
        hex += digits[bytes[i] & 0x0F];
    }
    return hex;
}

std::string Logger::GetTime()
{
    const std::time_t now = std::time(nullptr);
    std::tm local {};
    localtime_r(&now, &local);
    char text[64];
    const size_t length = std::strftime(text, sizeof text, "%F %T", &local);
    return std::string(text, length);
}

unsigned long Logger::GetProcessId()
{
    return static_cast<unsigned long>(::getpid());
}

unsigned long long Logger::GetThreadId()
{
    return static_cast<unsigned long long>(::gettid());
}

} // namespace merxa
