#include "kvplatformutilities/cvqlogwriter.h"

#include "cvqlogentry.h"
#include "cvqlogfile.h"
#include "kvplatformutilities/cvqlogsettings.h"
#include "kvplatformutilities/cvqpathutilities.h"

#include <cocoa/localtime.h>

#include <QDateTime>
#include <QLocale>

#include <algorithm>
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

// What a forked child needs to write the time text of an entry as its
// parent would, without QLocale or a QDateTime in local time: both take
// locks of Qt's and the C library's (the locale's data, the time zone) that
// another thread of the parent may have held at the fork, and the child would
// wait for them forever. The parent takes the locale's pattern and names
// whenever the locale or the style changes, and checks at every new time
// text that they give what QLocale gives; the child formats the local time
// of cocoa::localTimeOf (its offsets taken before the fork) with them. Under
// timeTextMutex.
struct TimePattern {
    bool usable = false;
    QString localeName;
    QString pattern;
    QString longDays[7];    // Sunday first, as cocoa::LocalTime counts
    QString shortDays[7];
    QString longMonths[12];
    QString shortMonths[12];
    QString am;
    QString pm;
    char16_t zero = u'0';
};
// QLocale::LongFormat, QLocale::ShortFormat; never destroyed, as threads may
// write entries while the process exits.
TimePattern* const timePatterns = new TimePattern[2];
bool inForkedChild = false;

TimePattern& timePatternFor(QLocale::FormatType format)
{
    return timePatterns[format == QLocale::ShortFormat ? 1 : 0];
}

void takeTimePattern(TimePattern& out, const QLocale& locale, QLocale::FormatType format)
{
    out.localeName = locale.name();
    out.pattern = locale.dateTimeFormat(format);
    for (int day = 0; day < 7; ++day) {
        out.longDays[day] = locale.dayName(day == 0 ? 7 : day, QLocale::LongFormat);
        out.shortDays[day] = locale.dayName(day == 0 ? 7 : day, QLocale::ShortFormat);
    }
    for (int month = 0; month < 12; ++month) {
        out.longMonths[month] = locale.monthName(month + 1, QLocale::LongFormat);
        out.shortMonths[month] = locale.monthName(month + 1, QLocale::ShortFormat);
    }
    out.am = locale.amText();
    out.pm = locale.pmText();
    const QString zero = locale.zeroDigit();
    out.zero = zero.size() == 1 ? zero.at(0).unicode() : u'0';
    out.usable = zero.size() == 1;
}

// The quoted text at `at` (an opening quote) as QLocale reads it: two quotes
// make one; moves `at` past the closing quote.
QString quotedText(const QString& pattern, qsizetype& at)
{
    QString text;
    ++at;
    while (at < pattern.size()) {
        if (pattern.at(at) == u'\'') {
            if (at + 1 < pattern.size() && pattern.at(at + 1) == u'\'') {
                text += u'\'';
                at += 2;
                continue;
            }
            ++at;
            return text;
        }
        text += pattern.at(at++);
    }
    return text;
}

bool patternHasAmPm(const QString& pattern)
{
    for (qsizetype i = 0; i < pattern.size();) {
        if (pattern.at(i) == u'\'') {
            quotedText(pattern, i);
            continue;
        }
        if (pattern.at(i) == u'a' || pattern.at(i) == u'A')
            return true;
        ++i;
    }
    return false;
}

void appendNumber(QString& out, long long value, int width, char16_t zero)
{
    const bool negative = value < 0;
    std::string digits = std::to_string(negative ? -value : value);
    while (static_cast<int>(digits.size()) < width - (negative ? 1 : 0))
        digits.insert(digits.begin(), '0');
    if (negative)
        out += u'-';
    for (char digit : digits)
        out += QChar(static_cast<char16_t>(zero + (digit - '0')));
}

// QLocale's date-time pattern letters, filled from `local`.
QString formatLocalTime(const TimePattern& p, const cocoa::LocalTime& local)
{
    const QString& pattern = p.pattern;
    const bool hour12 = patternHasAmPm(pattern);
    QString out;
    for (qsizetype i = 0; i < pattern.size();) {
        const QChar c = pattern.at(i);
        if (c == u'\'') {
            out += quotedText(pattern, i);
            continue;
        }
        qsizetype repeat = 1;
        while (i + repeat < pattern.size() && pattern.at(i + repeat) == c)
            ++repeat;
        switch (c.unicode()) {
        case u'y':
            if (repeat >= 4) {
                repeat = 4;
                appendNumber(out, local.year, local.year < 0 ? 5 : 4, p.zero);
            } else if (repeat >= 2) {
                repeat = 2;
                appendNumber(out, local.year % 100, 2, p.zero);
            } else {
                out += c;
            }
            break;
        case u'M':
            repeat = std::min<qsizetype>(repeat, 4);
            if (repeat <= 2)
                appendNumber(out, local.month, int(repeat), p.zero);
            else
                out += (repeat == 4 ? p.longMonths : p.shortMonths)[local.month - 1];
            break;
        case u'd':
            repeat = std::min<qsizetype>(repeat, 4);
            if (repeat <= 2)
                appendNumber(out, local.day, int(repeat), p.zero);
            else
                out += (repeat == 4 ? p.longDays : p.shortDays)[local.weekday];
            break;
        case u'h': {
            repeat = std::min<qsizetype>(repeat, 2);
            int hour = local.hour;
            if (hour12)
                hour = hour > 12 ? hour - 12 : hour == 0 ? 12 : hour;
            appendNumber(out, hour, int(repeat), p.zero);
            break;
        }
        case u'H':
            repeat = std::min<qsizetype>(repeat, 2);
            appendNumber(out, local.hour, int(repeat), p.zero);
            break;
        case u'm':
            repeat = std::min<qsizetype>(repeat, 2);
            appendNumber(out, local.minute, int(repeat), p.zero);
            break;
        case u's':
            repeat = std::min<qsizetype>(repeat, 2);
            appendNumber(out, local.second, int(repeat), p.zero);
            break;
        case u'z':
            // Whole seconds: no fraction but zero.
            repeat = repeat >= 3 ? 3 : 1;
            appendNumber(out, 0, int(repeat), p.zero);
            break;
        case u'a':
        case u'A': {
            QString text = local.hour < 12 ? p.am : p.pm;
            repeat = i + 1 < pattern.size() && (pattern.at(i + 1) == u'p' || pattern.at(i + 1) == u'P') ? 2 : 1;
            if (c == u'A' && (repeat == 1 || pattern.at(i + 1) == u'P'))
                text = text.toUpper();
            else if (c == u'a' && (repeat == 1 || pattern.at(i + 1) == u'p'))
                text = text.toLower();
            out += text;
            break;
        }
        case u't':
            repeat = 1;
            out += QString::fromLatin1(local.zone);
            break;
        default:
            repeat = 1;
            out += c;
            break;
        }
        i += repeat;
    }
    return out;
}

// A child made by fork has only the thread that forked. The writer's locks
// are held across the fork, so the child never finds one taken by a thread
// that is not there, nor the open file's state half changed; the child then
// opens the file for itself, and no thread of its own waits for an entry. Its
// time texts are made without Qt's or the C library's locks (see
// TimePattern).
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
        inForkedChild = true;
        timeTextMutex.unlock();
        CvqLogWriter::m_mutex.unlock();
    });

const CString& generalCategory()
{
    static const CString general(u"General");
    return general;
}

// Made when the library is loaded, before any thread of its own can fork: a
// child forked while another thread was making it would wait at its guard.
[[maybe_unused]] const CString& generalCategoryAtLoad = generalCategory();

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

namespace {

// Set once the process's end destroys this library's statics (the folder and
// file names above first of all) and, after them, Qt's: from then on a
// thread that still logs drops its entry at once. Qt's default locale and
// local time are set up before this is made, so they are destroyed after it.
std::atomic<bool> libraryEnding {false};
struct EndOfLibrary {
    EndOfLibrary() { (void)QLocale().toString(QDateTime::fromSecsSinceEpoch(0), QLocale::ShortFormat); }
    ~EndOfLibrary() { libraryEnding.store(true, std::memory_order_relaxed); }
} endOfLibrary;

} // namespace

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
    // The locale's pattern and the local offsets are taken now, so a child
    // forked before the first entry has them too.
    CurrentTimeString(kCFDateFormatterShortStyle);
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
    if (libraryEnding.load(std::memory_order_relaxed))
        return;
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
    // Held across fork(): no thread of the writer is inside Qt's or the C
    // library's time and locale code then.
    std::lock_guard lock(timeTextMutex);
    TimePattern& pattern = timePatternFor(format);
    if (inForkedChild && pattern.usable) {
        if (now != cachedSecond || format != cachedFormat || pattern.localeName != cachedLocale) {
            cachedText = formatLocalTime(pattern, cocoa::localTimeOf(now));
            cachedSecond = now;
            cachedFormat = format;
            cachedLocale = pattern.localeName;
        }
        return CString(cachedText);
    }
    const QLocale locale;
    const QString localeName = locale.name();
    if (now != cachedSecond || format != cachedFormat || localeName != cachedLocale) {
        cachedText = locale.toString(QDateTime::fromSecsSinceEpoch(now), format);
        cachedSecond = now;
        cachedFormat = format;
        cachedLocale = localeName;
        if (!inForkedChild) {
            if (pattern.localeName != localeName || pattern.pattern.isEmpty())
                takeTimePattern(pattern, locale, format);
            // What a child would write must be what QLocale wrote; where the
            // two ever differ the child takes QLocale's way, locks and all.
            if (pattern.usable && formatLocalTime(pattern, cocoa::localTimeOf(now)) != cachedText)
                pattern.usable = false;
        }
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
