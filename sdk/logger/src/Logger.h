// The one logger of the process behind the exported C functions.
//
// Owns the log id, the log path and the enabled flag. Lines are built on the
// caller's thread and written on the serial queue "MXSLOG_QUEUE_SERIAL";
// the file is opened and closed for every line, so a removed file is noticed
// before the next write. The instance is created once and never destroyed.
#pragma once

#include <atomic>
#include <cstdarg>
#include <string>

namespace merxa {

class Logger {
public:
    static Logger* GetLogger();
    static void InitSingleton(const char* unused);

    bool LogExtension(const char* file, int line, const char* function, const char* format, va_list args);
    bool Log(const char* tag, const char* text);
    bool CanDoLog() const;

private:
    Logger() = default;

    void Initialize(const char* unused);
    bool UpdateFileStatus();
    bool WriteLogToFile(std::string line);
    void AppendLine(const std::string& line);
    void GenerateLogUniqueId();

    static std::string Bits2Hex(const unsigned char* bytes, int count);
    static std::string GetTime();
    static unsigned long GetProcessId();
    static unsigned long long GetThreadId();

    std::atomic<bool> m_enabled{true};
    char m_logId[33] = {};
    char m_logPath[2048] = {};
};

} // namespace merxa
