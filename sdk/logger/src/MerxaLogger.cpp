/*
 * Exposes the one Logger through C functions: each fetches it, answers false when there is none or
 * logging is off, and otherwise forwards the call.
 */
#include "MerxaLogger.h"

#include "Logger.h"

#include <cstdarg>

using merxa::Logger;

extern "C" {

void InitializeLogger(const char* unused)
{
    Logger::InitSingleton(unused);
}

bool LogExtension(const char* file, int line, const char* function, const char* format, ...)
{
    Logger* logger = Logger::GetLogger();
    // Checked before the variadic arguments are packed, so a refused call returns at once.
    if (!logger || !logger->CanDoLog())
        return false;
    va_list args;
    va_start(args, format);
    const bool queued = logger->LogExtension(file, line, function, format, args);
    va_end(args);
    return queued;
}

bool Log(const char* tag, const char* text)
{
    Logger* logger = Logger::GetLogger();
    if (!logger || !logger->CanDoLog())
        return false;
    return logger->Log(tag, text);
}

bool CanDoLog(void)
{
    Logger* logger = Logger::GetLogger();
    return logger && logger->CanDoLog();
}

} // extern "C"
