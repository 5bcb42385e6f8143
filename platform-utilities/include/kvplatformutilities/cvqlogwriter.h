// CvqLogWriter: the host's XML log. Static only; the host calls Init once
// with its settings file and log folder, then Log from any thread. Each
// entry that passes the settings' filters is appended as one
// "<l:LogEntry>...</l:LogEntry>" line to messages.xml in the log folder;
// above m_maxFileLength bytes the file is moved aside under a name made of
// the current date and time (never replacing an earlier one).
//
// Threads: m_mutex serialises the opening, writing and rotation of entries
// within the process. Init and Uninitialize must not run while another
// thread logs. An entry is formatted (in UTF-8, the bytes stored) and echoed
// to standard error before the lock is taken, so an echo that cannot be
// written holds no lock. fork() waits for an entry being written (the mutex
// is held across it), so a child may log at once.
//
// Processes: several may share one log folder. The file stays open between
// entries (until Uninitialize) and each entry is appended in one write under
// an flock of the file, after checking that messages.xml still names the open
// file (else the file it names now is opened; a move by something other than
// a writer is seen within a second). When the file does not end
// with a line feed, which under that lock means a writer died in the middle
// of an entry, the entry starts a line of its own. Only the file this process
// has just written to is moved aside, so never one another process started.
// Writers waiting for the lock line up: a busy process lets the first of
// them in after its current batch of entries, instead of taking the lock
// again at once.
//
// Texts are data, never formats. Category and description are escaped as
// XML text (&, <, >, line breaks); the body escapes only "&" so it may carry
// XML elements, and loses a leading XML declaration.
#pragma once

#include "kvplatformutilities_export.h"
#include "kvplatformutilities/cvqguid.h"
#include "kvplatformutilities/cvqlogexception.h"

#include <tarnwick/cobject.h>
#include <tarnwick/cstring.h>

#include <cstdint>
#include <mutex>

class CvqLogSettings;

// Date and time styles of the platform's date formatter.
enum CFDateFormatterStyle {
    kCFDateFormatterNoStyle = 0,
    kCFDateFormatterShortStyle = 1,
    kCFDateFormatterMediumStyle = 2,
    kCFDateFormatterLongStyle = 3,
    kCFDateFormatterFullStyle = 4,
};

class KVPLATFORMUTILITIES_EXPORT CvqLogWriter : public CObject {
public:
    // A smaller number is more severe.
    enum EvqLogLevel : std::int32_t {
        LogEmergency = 0,
        LogCritical = 1,
        LogError = 2,
        LogWarning = 3,
        LogNotice = 4,
        LogInfo = 5,
        LogDebug = 6,
    };

    ~CvqLogWriter() override;
    virtual CString GetClassName() const;

    // logFolder should end with "/" (one is added when missing); a leading
    // "~/" stands for the user's home folder. Throws nothing.
    static void Init(const CString& settingsFile, const CString& logFolder);
    static void Uninitialize();
    static bool CanLog(EvqLogLevel level);

    // Every Log overload may throw CvqLogException when the log folder is
    // missing and cannot be made; the entry is then lost.
    static void Log(EvqLogLevel level, const CString& text);
    static void Log(EvqLogLevel level, const CString& text, CFUUIDBytes id);
    static void Log(EvqLogLevel level, const CString& text, const CString& category);
    static void Log(EvqLogLevel level, const CString& text, const CString& category, CFUUIDBytes id);
    static void Log(EvqLogLevel level, const CString& text, const CString& category, const CString& description);
    static void Log(EvqLogLevel level, const CString& text, const CString& category, const CString& description,
                    CFUUIDBytes id);
    static void LogInternal(EvqLogLevel level, const CString& text, const CString& category,
                            const CString& description, CFUUIDBytes id);

    // The pieces of an entry.
    static CString EntryHeader(const CString& category, EvqLogLevel level, const CString& description,
                               CFUUIDBytes id);
    static CString PrepareXml(const CString& text);
    static CString EntryFooter();
    static void EscapeXmlCharacters(CString& text);   // "&" only
    static CString CurrentTimeString(CFDateFormatterStyle style);
    static CString Severity(EvqLogLevel level);
    // Moves the active file aside, when it is still the file this process
    // last wrote an entry to (or no entry was written yet); the caller holds
    // m_mutex.
    static void Bak();

    static EvqLogLevel m_logLevel;          // for the host; the filters use the settings
    static std::int64_t m_maxFileLength;    // rotate when the file is longer than this
    static std::mutex m_mutex;
    static CString m_path;                  // the log folder, ending with "/"
    static CString m_activeFileName;
    static CvqLogSettings* m_pLogSettings;  // owned; replaced by Init, deleted by Uninitialize
    static bool m_isInitialized;
    static std::int32_t m_seconds;          // seconds since 2001-01-01 UTC when loaded

private:
    CvqLogWriter() = default;
    static void writeEntry(EvqLogLevel level, const CString& text, const CString& category,
                           const CString& description, CFUUIDBytes id, bool firstAttempt);
};
