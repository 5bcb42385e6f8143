#include "kvplatformutilities/cvqlogwriter.h"

#include "cvqlogentry.h"
#include "cvqlogfile.h"
#include "kvplatformutilities/cvqlogsettings.h"
#include "kvplatformutilities/cvqpathutilities.h"

#include <QDateTime>
#include <QLocale>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <mutex>
#include <string>

#include <pthread.h>

namespace {

// An entry buffer grown past this is given back after the entry.
constexpr std::size_t kKeptEntryCapacity = 64 * 1024;

// Threads about to take the writer's mutex to write an entry: while there are
// some, the file's lock is kept for the next entry.
std::atomic<int> entriesWaiting {0};

// Taken around making the time text of an entry (once a second per thread).
std::mutex timeTextMutex;

// A child made by fork has only the thread that forked. The writer's locks
// are held across the fork, so the child never finds one taken by a thread
// that is not there (nor a lock of Qt or the C library that a thread of the
// writer took while making a time text), nor the open file's state half
// changed; the child then opens the file for itself, and no thread of its
// own waits for an entry.
[[maybe_unused]] const int logWriterForkHandlers = ::pthread_atfork(
    [] {
        CvqLogWriter::m_mutex.lock();   // first: a rotation makes a time text under it
        timeTextMutex.lock();
    },
    [] {
        timeTextMutex.unlock();
        CvqLogWriter::m_mutex.unlock();
    },
    [] {
        entriesWaiting.store(0, std::memory_order_relaxed);
        CvqLogFile::Close();
        timeTextMutex.unlock();
        CvqLogWriter::m_mutex.unlock();
    });

const CString& generalCategory()
{
    static const CString general(u"General");
    return general;
}

// The native path of the active file, kept per thread while the folder, the
// file name (and for a "~/" folder the home folder) stay the same.
const std::string& activePath()
{
    struct Cached {
        CString folder;
        CString name;
        std::string home;
        std::string native;
    };
    thread_local Cached cached;
    const CString& folder = CvqLogWriter::m_path;
    const CString& name = CvqLogWriter::m_activeFileName;
    const char* home = folder.GetAt(0) == u'~' ? std::getenv("HOME") : nullptr;
    if (cached.native.empty() || cached.folder != folder || cached.name != name
        || (home && cached.home != home)) {
        cached.folder = folder;
        cached.name = name;
        cached.home = home ? home : "";
        cached.native = (CvqLogFile::ExpandHome(folder) + name).ToUtf8();
    }
    return cached.native;
}

} // namespace

CvqLogWriter::EvqLogLevel CvqLogWriter::m_logLevel = CvqLogWriter::LogDebug;
std::int64_t CvqLogWriter::m_maxFileLength = 20000000;
std::mutex CvqLogWriter::m_mutex;
CString CvqLogWriter::m_path(u"~/Tarnwick.Log/");
CString CvqLogWriter::m_activeFileName(u"messages.xml");
CvqLogSettings* CvqLogWriter::m_pLogSettings = nullptr;
bool CvqLogWriter::m_isInitialized = false;
std::int32_t CvqLogWriter::m_seconds = CvqLogEntry::AbsoluteSecondsNow();

CvqLogWriter::~CvqLogWriter() = default;

CString CvqLogWriter::GetClassName() const
{
    return CString(u"CvqLogWriter");
}

void CvqLogWriter::Init(const CString& settingsFile, const CString& logFolder)
{
    m_path = logFolder;
    if (!m_path.IsEmpty() && m_path.Right(1) != CString(u"/"))
        m_path += u'/';
    delete m_pLogSettings;
    m_pLogSettings = new CvqLogSettings(settingsFile);
    m_isInitialized = true;
    if (m_pLogSettings->IsEnabled())
        CvqPathUtilities::AssurePathExists(CvqLogFile::ExpandHome(m_path));
}

void CvqLogWriter::Uninitialize()
{
    m_isInitialized = false;
    delete m_pLogSettings;
    m_pLogSettings = nullptr;
    std::lock_guard lock(m_mutex);
    CvqLogFile::Close();
}

bool CvqLogWriter::CanLog(EvqLogLevel level)
{
    return m_isInitialized && m_pLogSettings && m_pLogSettings->IsEnabled() && level <= m_pLogSettings->GetLevel();
}

void CvqLogWriter::Log(EvqLogLevel level, const CString& text)
{
    LogInternal(level, text, generalCategory(), CString(), CvqGuid::c_nullGuid);
}

void CvqLogWriter::Log(EvqLogLevel level, const CString& text, CFUUIDBytes id)
{
    LogInternal(level, text, generalCategory(), CString(), id);
}

void CvqLogWriter::Log(EvqLogLevel level, const CString& text, const CString& category)
{
    LogInternal(level, text, category.IsEmpty() ? generalCategory() : category, CString(), CvqGuid::c_nullGuid);
}

void CvqLogWriter::Log(EvqLogLevel level, const CString& text, const CString& category, CFUUIDBytes id)
{
    LogInternal(level, text, category.IsEmpty() ? generalCategory() : category, CString(), id);
}

void CvqLogWriter::Log(EvqLogLevel level, const CString& text, const CString& category, const CString& description)
{
    LogInternal(level, text, category.IsEmpty() ? generalCategory() : category, description, CvqGuid::c_nullGuid);
}

void CvqLogWriter::Log(EvqLogLevel level, const CString& text, const CString& category, const CString& description,
                       CFUUIDBytes id)
{
    LogInternal(level, text, category.IsEmpty() ? generalCategory() : category, description, id);
}

void CvqLogWriter::LogInternal(EvqLogLevel level, const CString& text, const CString& category,
                               const CString& description, CFUUIDBytes id)
{
    writeEntry(level, text, category, description, id, true);
}

void CvqLogWriter::writeEntry(EvqLogLevel level, const CString& text, const CString& category,
                              const CString& description, CFUUIDBytes id, bool firstAttempt)
{
    const CvqLogSettings* settings = m_pLogSettings;
    if (!m_isInitialized || !settings || !settings->IsEnabled() || level > settings->GetLevel())
        return;
    if (settings->IsCategoryExcluded(category))
        return;
    if (!settings->IncludesAllCategories() && !settings->IsCategoryIncluded(category))
        return;

    // The entry is made, in the bytes the file stores, before the lock is
    // taken: only the file operations run under it. The buffers stay with
    // the thread, so an entry allocates nothing once the thread has logged
    // one as long.
    thread_local std::string entry;
    thread_local std::string echo;
    entry.clear();
    CvqLogEntry::AppendEntry(entry, category, level, description, id, text, m_seconds);
    // Echoed once per entry, also when the write is retried below.
    const bool echoed = firstAttempt && settings->IsStdOut();
    if (echoed) {
        echo.clear();
        CvqLogEntry::AppendUtf8(echo, text.ToQString());
    }
    const std::string& path = activePath();
    // Run after the lock is released: not the memory of one huge entry for
    // the thread's life.
    struct ReleaseLarge {
        ~ReleaseLarge()
        {
            for (std::string* buffer : {&entry, &echo}) {
                if (buffer->capacity() > kKeptEntryCapacity)
                    std::string().swap(*buffer);
            }
        }
    } releaseLarge;

    // Echoed before the writer's mutex is taken: a standard error nobody
    // reads stops the echoing threads there, holding neither the mutex (nor
    // so a fork) nor the file's lock that other processes wait for. stdio
    // writes each echo whole.
    if (echoed)
        std::fwrite(echo.data(), 1, echo.size(), stderr);
    entriesWaiting.fetch_add(1, std::memory_order_relaxed);
    std::unique_lock lock(m_mutex);
    entriesWaiting.fetch_sub(1, std::memory_order_relaxed);
    std::uint64_t length = 0;
    switch (CvqLogFile::Append(path, entry, length, entriesWaiting.load(std::memory_order_relaxed) > 0)) {
    case CvqLogFile::Result::BadPath: {
        if (!firstAttempt)
            return;   // the retry failed too: the entry is dropped
        const bool made = CvqPathUtilities::AssurePathExists(CvqLogFile::ExpandHome(m_path));
        lock.unlock();
        if (!made)
            throw CvqLogException();
        writeEntry(level, text, category, description, id, false);
        return;
    }
    case CvqLogFile::Result::Failed:
        return;
    case CvqLogFile::Result::Written:
        break;
    }
    if (length > static_cast<std::uint64_t>(m_maxFileLength))
        Bak();
}

CString CvqLogWriter::EntryHeader(const CString& category, EvqLogLevel level, const CString& description,
                                  CFUUIDBytes id)
{
    std::string header;
    CvqLogEntry::AppendHeader(header, category, level, description, id, m_seconds);
    return CString::FromUtf8(header.data(), static_cast<std::ptrdiff_t>(header.size()));
}

CString CvqLogWriter::PrepareXml(const CString& text)
{
    std::string body;
    CvqLogEntry::AppendBody(body, text.ToQString());
    return CString::FromUtf8(body.data(), static_cast<std::ptrdiff_t>(body.size()));
}

CString CvqLogWriter::EntryFooter()
{
    return CString(u"</l:LogEntry>\n");
}

void CvqLogWriter::EscapeXmlCharacters(CString& text)
{
    const QString& in = text.ToQString();
    if (!in.contains(u'&'))
        return;
    QString out;
    out.reserve(in.size() + 16);
    for (QChar c : in) {
        if (c == u'&')
            out += u"&amp;";
        else
            out += c;
    }
    text = CString(out);
}

CString CvqLogWriter::CurrentTimeString(CFDateFormatterStyle style)
{
    if (style == kCFDateFormatterNoStyle)
        return {};
    const QLocale::FormatType format = style == kCFDateFormatterShortStyle ? QLocale::ShortFormat : QLocale::LongFormat;
    // Formatting a date is costly next to writing an entry: reuse the text
    // while the second, the locale and the style stay the same.
    thread_local std::time_t cachedSecond = -1;
    thread_local QLocale::FormatType cachedFormat = QLocale::ShortFormat;
    thread_local QString cachedLocale;
    thread_local QString cachedText;
    const std::time_t now = std::time(nullptr);
    // Local time and the locale go through Qt's and the C library's own
    // locks: held by no thread of the writer when a child is forked.
    std::lock_guard lock(timeTextMutex);
    const QLocale locale;
    if (now != cachedSecond || format != cachedFormat || locale.name() != cachedLocale) {
        cachedText = locale.toString(QDateTime::fromSecsSinceEpoch(now), format);
        cachedSecond = now;
        cachedFormat = format;
        cachedLocale = locale.name();
    }
    return CString(cachedText);
}

CString CvqLogWriter::Severity(EvqLogLevel level)
{
    static const char16_t* const texts[] = {u"Emergency", u"Critical", u"Error", u"Warning",
                                            u"Notice",    u"Info",     u"Debug"};
    return level >= 0 && level <= 6 ? CString(texts[level]) : CString();
}

void CvqLogWriter::Bak()
{
    CString stem = CurrentTimeString(kCFDateFormatterShortStyle);
    stem.Replace(u'/', u'-');
    stem.Replace(u':', u'-');
    const CString folder = CvqLogFile::ExpandHome(m_path);
    CvqLogFile::MoveAside(folder + m_activeFileName, folder, stem);
}
