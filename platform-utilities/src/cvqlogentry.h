// CvqLogEntry: the text of one XML log entry, made directly in UTF-8 (the
// bytes messages.xml stores), so an entry is formatted once and outside the
// writer's lock. No state but what each thread keeps for itself (its thread
// id, the time text of the current second); any thread may call it.
//
// Unpaired UTF-16 surrogates become "?", as the platform's UTF-8 conversion
// makes them.
#pragma once

#include "kvplatformutilities/cvqguid.h"
#include "kvplatformutilities/cvqlogwriter.h"

#include <tarnwick/cstring.h>

#include <QStringView>

#include <string>

class CvqLogEntry {
public:
    // "<l:LogEntry>" through "</l:Description>": timestamp (date and time of
    // the current second, ":" and the seconds since elapsedBase), thread id,
    // category and description escaped as XML text, severity, identifier.
    static void AppendHeader(std::string& out, const CString& category, CvqLogWriter::EvqLogLevel level,
                             const CString& description, const CFUUIDBytes& id, std::int32_t elapsedBase);
    // The body text: "&" escaped, a leading XML declaration dropped.
    static void AppendBody(std::string& out, QStringView text);
    // The whole entry, footer and line feed included.
    static void AppendEntry(std::string& out, const CString& category, CvqLogWriter::EvqLogLevel level,
                            const CString& description, const CFUUIDBytes& id, const CString& text,
                            std::int32_t elapsedBase);

    // Plain UTF-8 of text.
    static void AppendUtf8(std::string& out, QStringView text);

    // Seconds since 2001-01-01 UTC, truncated, for the elapsed part of a timestamp.
    static std::int32_t AbsoluteSecondsNow();
};
