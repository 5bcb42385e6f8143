// The one logger of the process behind the exported C functions.
//
// Owns the log id, the log path and the enabled flag. A line is built on the
// caller's thread in one allocation, with no system call but the clock (the
// process and thread ids are kept per thread, the time text per second), and
// pushed onto a lock-free list of pending lines. The serial queue
// "MXSLOG_QUEUE_SERIAL" is woken only when its writer is idle; the writer
// takes every pending line at once and appends each in caller order with one
// open, write and close, so a removed file is noticed before the next write.
// The queued lines hold at most a bounded amount of memory: a line logged
// while the queue is full is dropped before it is made, and the writer
// counts such lines in one line of its own. The process's exit lets the
// writer write what was logged before it, for a bounded time, then closes
// the log between two lines and counts what it leaves. A forked child keeps
// the instance with a fresh queue state of its own, leaving the parent's
// lines untouched. The instance is created once and never destroyed.
#pragma once

#include <atomic>
#include <cstdarg>
#include <cstddef>
#include <ctime>
#include <string>

namespace merxa {

struct PendingLine;
struct LinePrefix;

class Logger {
public:
    static Logger* GetLogger();
    static void InitSingleton(const char* unused);

    bool LogExtension(const char* file, int line, const char* function, const char* format, va_list args);
    bool Log(const char* tag, const char* text);
    bool CanDoLog() const;
    // At the process's normal exit: waits a bounded time for the writer to
    // write what was logged before, then closes the log for good, writing
    // one line on what it dropped.
    void CloseAtExit();

private:
    Logger() = default;

    void Initialize(const char* unused);
    bool UpdateFileStatus();
    PendingLine* MakeLine(const char* tag, const char* text) const;
    bool WriteLogToFile(PendingLine* line);
    void WritePending();
    // False when the exit closed the log before the line was written.
    bool AppendLine(const PendingLine& line, bool firstOfBatch);
    // The logger's own lines, written by the writer or the exit directly.
    void AppendNote(int sourceLine, const char* function, const char* text);
    void ReportDroppedWhenFull();
    void GenerateLogUniqueId();
    const LinePrefix& CurrentPrefix() const;

    static std::string Bits2Hex(const unsigned char* bytes, int count);
    static std::string GetTime();
    static std::size_t FormatTime(std::time_t when, char* out, std::size_t room);
    static unsigned long GetProcessId();
    static unsigned long long GetThreadId();

    std::atomic<bool> m_enabled{true};
    char m_logId[33] = {};
    char m_logPath[2048] = {};
};

} // namespace merxa
