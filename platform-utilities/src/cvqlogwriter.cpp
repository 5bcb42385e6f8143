#include "kvplatformutilities/cvqlogwriter.h"

#include "cvqlogfile.h"
#include "kvplatformutilities/cvqlogsettings.h"
#include "kvplatformutilities/cvqpathutilities.h"

#include <QDateTime>
#include <QLocale>

#include <pthread.h>

#include <cstdio>
#include <ctime>

namespace {

constexpr std::int64_t kSecondsFrom1970To2001 = 978307200;

std::int32_t absoluteSecondsNow()
{
    return static_cast<std::int32_t>(static_cast<std::int64_t>(std::time(nullptr)) - kSecondsFrom1970To2001);
}

const CString& generalCategory()
{
    static const CString general(u"General");
    return general;
}

// Category and description are plain text: nothing in them may open or
// close an element or break the one-line form of an entry.
QString escapeXmlText(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (QChar c : text) {
        switch (c.unicode()) {
        case u'&': out += u"&amp;"; break;
        case u'<': out += u"&lt;"; break;
        case u'>': out += u"&gt;"; break;
        case u'\n': out += u"&#10;"; break;
        case u'\r': out += u"&#13;"; break;
        default: out += c; break;
        }
    }
    return out;
}

QString idText(const CFUUIDBytes& id)
{
    const auto* bytes = reinterpret_cast<const unsigned char*>(&id);
    static const char digits[] = "0123456789ABCDEF";
    QString out;
    out.reserve(36);
    for (int i = 0; i < 16; ++i) {
        if (i == 4 || i == 6 || i == 8 || i == 10)
            out += u'-';
        out += QLatin1Char(digits[bytes[i] >> 4]);
        out += QLatin1Char(digits[bytes[i] & 0xF]);
    }
    return out;
}

} // namespace

CvqLogWriter::EvqLogLevel CvqLogWriter::m_logLevel = CvqLogWriter::LogDebug;
std::int64_t CvqLogWriter::m_maxFileLength = 20000000;
std::mutex CvqLogWriter::m_mutex;
CString CvqLogWriter::m_path(u"~/Tarnwick.Log/");
CString CvqLogWriter::m_activeFileName(u"messages.xml");
CvqLogSettings* CvqLogWriter::m_pLogSettings = nullptr;
bool CvqLogWriter::m_isInitialized = false;
std::int32_t CvqLogWriter::m_seconds = absoluteSecondsNow();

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

    // The entry is made before the lock is taken: formatting needs no lock.
    const CString entry = EntryHeader(category, level, description, id) + CString(u"<l:Body>") + PrepareXml(text)
        + CString(u"</l:Body>") + EntryFooter();
    const CString folder = CvqLogFile::ExpandHome(m_path);
    const CString path = folder + m_activeFileName;

    std::unique_lock lock(m_mutex);
    // Echoed once per entry, also when the write is retried below.
    if (firstAttempt && settings->IsStdOut()) {
        const std::string utf8 = text.ToUtf8();
        std::fwrite(utf8.data(), 1, utf8.size(), stderr);
    }
    std::uint64_t length = 0;
    switch (CvqLogFile::Append(path, entry, length)) {
    case CvqLogFile::Result::BadPath: {
        const bool made = CvqPathUtilities::AssurePathExists(folder);
        lock.unlock();
        if (!made)
            throw CvqLogException();
        if (firstAttempt)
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
    const std::int32_t elapsed = static_cast<std::int32_t>(
        static_cast<std::uint32_t>(absoluteSecondsNow()) - static_cast<std::uint32_t>(m_seconds));
    QString out;
    out.reserve(256 + category.GetLength() + description.GetLength());
    out += u"<l:LogEntry><l:Timestamp>";
    out += CurrentTimeString(kCFDateFormatterShortStyle).ToQString();
    out += u':';
    out += QString::number(elapsed);
    out += u"</l:Timestamp><l:Tid>";
    out += QString::number(static_cast<qulonglong>(pthread_self()), 16);
    out += u"</l:Tid><l:Category>";
    out += escapeXmlText(category.ToQString());
    out += u"</l:Category><l:Severity>";
    out += Severity(level).ToQString();
    out += u"</l:Severity><l:Id>";
    out += idText(id);
    out += u"</l:Id><l:Description>";
    out += escapeXmlText(description.ToQString());
    out += u"</l:Description>";
    return CString(out);
}

CString CvqLogWriter::PrepareXml(const CString& text)
{
    CString body = text;
    EscapeXmlCharacters(body);
    // Only a declaration at the very start goes; a "?>" later in the text is data.
    if (body.Left(5) == CString(u"<?xml")) {
        const int end = body.Find(CString(u"?>"));
        if (end >= 0)
            body = body.Mid(end + 2);
    }
    return body;
}

CString CvqLogWriter::EntryFooter()
{
    return CString(u"</l:LogEntry>\n");
}

void CvqLogWriter::EscapeXmlCharacters(CString& text)
{
    text.Replace(CString(u"&"), CString(u"&amp;"));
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
