#include "cvqlogentry.h"

#include <pthread.h>

#include <charconv>
#include <ctime>

namespace {

constexpr std::int64_t kSecondsFrom1970To2001 = 978307200;

enum class Escape {
    None,
    Ampersand,   // the body may carry elements: only "&" is escaped
    Text,        // category and description: nothing may open an element or break the line
};

// Appends text as UTF-8 with the given escaping. Room is made for a block
// of text at a time and filled through a pointer: this runs for every
// character of every entry, and a huge text needs no room five times its size.
void append(std::string& out, QStringView text, Escape escape)
{
    constexpr qsizetype kBlock = 4096;
    const char16_t* p = text.utf16();
    const char16_t* const end = p + text.size();
    while (p < end) {
        const char16_t* blockEnd = end - p > kBlock ? p + kBlock : end;
        if (blockEnd < end && *(blockEnd - 1) >= 0xD800 && *(blockEnd - 1) <= 0xDBFF)
            ++blockEnd;   // a surrogate pair stays in one block
        // At most five bytes per UTF-16 unit ("&amp;", "&#10;", three for UTF-8).
        const std::size_t start = out.size();
        out.resize(start + 5 * static_cast<std::size_t>(blockEnd - p));
        char* w = out.data() + start;
        auto literal = [&w](const char* s, std::size_t n) {
            for (std::size_t i = 0; i < n; ++i)
                *w++ = s[i];
        };
        while (p < blockEnd) {
            const char16_t c = *p++;
            if (c < 0x80) {
                if (escape != Escape::None && c == u'&') {
                    literal("&amp;", 5);
                } else if (escape == Escape::Text && (c == u'<' || c == u'>' || c == u'\n' || c == u'\r')) {
                    switch (c) {
                    case u'<': literal("&lt;", 4); break;
                    case u'>': literal("&gt;", 4); break;
                    case u'\n': literal("&#10;", 5); break;
                    default: literal("&#13;", 5); break;
                    }
                } else {
                    *w++ = static_cast<char>(c);
                }
            } else if (c < 0x800) {
                *w++ = static_cast<char>(0xC0 | (c >> 6));
                *w++ = static_cast<char>(0x80 | (c & 0x3F));
            } else if (c >= 0xD800 && c <= 0xDBFF && p < blockEnd && *p >= 0xDC00 && *p <= 0xDFFF) {
                const char32_t point = 0x10000 + ((char32_t(c) - 0xD800) << 10) + (char32_t(*p++) - 0xDC00);
                *w++ = static_cast<char>(0xF0 | (point >> 18));
                *w++ = static_cast<char>(0x80 | ((point >> 12) & 0x3F));
                *w++ = static_cast<char>(0x80 | ((point >> 6) & 0x3F));
                *w++ = static_cast<char>(0x80 | (point & 0x3F));
            } else if (c >= 0xD800 && c <= 0xDFFF) {
                *w++ = '?';   // unpaired surrogate
            } else {
                *w++ = static_cast<char>(0xE0 | (c >> 12));
                *w++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
                *w++ = static_cast<char>(0x80 | (c & 0x3F));
            }
        }
        out.resize(static_cast<std::size_t>(w - out.data()));
    }
}

template <typename Number>
void appendNumber(std::string& out, Number value, int base = 10)
{
    char digits[24];
    const auto result = std::to_chars(digits, digits + sizeof digits, value, base);
    out.append(digits, result.ptr);
}

// What a thread keeps between its entries: the date-time text of the second
// it last logged in (formatting a date for the locale costs more than
// writing the entry) and its own id.
struct ThreadCache {
    std::time_t second = -1;
    std::string time;
    std::string tid;
};

ThreadCache& threadCache()
{
    thread_local ThreadCache cache;
    if (cache.tid.empty())
        appendNumber(cache.tid, static_cast<std::uintptr_t>(pthread_self()), 16);
    return cache;
}

} // namespace

std::int32_t CvqLogEntry::AbsoluteSecondsNow()
{
    return static_cast<std::int32_t>(static_cast<std::int64_t>(std::time(nullptr)) - kSecondsFrom1970To2001);
}

void CvqLogEntry::AppendUtf8(std::string& out, QStringView text)
{
    append(out, text, Escape::None);
}

void CvqLogEntry::AppendHeader(std::string& out, const CString& category, CvqLogWriter::EvqLogLevel level,
                               const CString& description, const CFUUIDBytes& id, std::int32_t elapsedBase)
{
    ThreadCache& cache = threadCache();
    const std::time_t now = std::time(nullptr);
    if (now != cache.second) {
        cache.time.clear();
        append(cache.time, CvqLogWriter::CurrentTimeString(kCFDateFormatterShortStyle).ToQString(), Escape::None);
        cache.second = now;
    }
    const std::int32_t absolute = static_cast<std::int32_t>(static_cast<std::int64_t>(now) - kSecondsFrom1970To2001);
    const std::int32_t elapsed =
        static_cast<std::int32_t>(static_cast<std::uint32_t>(absolute) - static_cast<std::uint32_t>(elapsedBase));

    out += "<l:LogEntry><l:Timestamp>";
    out += cache.time;
    out += ':';
    appendNumber(out, elapsed);
    out += "</l:Timestamp><l:Tid>";
    out += cache.tid;
    out += "</l:Tid><l:Category>";
    append(out, category.ToQString(), Escape::Text);
    out += "</l:Category><l:Severity>";
    static const char* const severities[] = {"Emergency", "Critical", "Error", "Warning", "Notice", "Info", "Debug"};
    if (level >= 0 && level <= 6)
        out += severities[level];
    out += "</l:Severity><l:Id>";
    static const char digits[] = "0123456789ABCDEF";
    const auto* bytes = reinterpret_cast<const unsigned char*>(&id);
    for (int i = 0; i < 16; ++i) {
        if (i == 4 || i == 6 || i == 8 || i == 10)
            out += '-';
        out += digits[bytes[i] >> 4];
        out += digits[bytes[i] & 0xF];
    }
    out += "</l:Id><l:Description>";
    append(out, description.ToQString(), Escape::Text);
    out += "</l:Description>";
}

void CvqLogEntry::AppendBody(std::string& out, QStringView text)
{
    // Only a declaration at the very start goes; a "?>" later in the text is
    // data. Escaping "&" neither makes nor breaks a "?>", so the cut can be
    // found before escaping.
    if (text.startsWith(u"<?xml")) {
        const qsizetype end = text.indexOf(u"?>");
        if (end >= 0)
            text = text.mid(end + 2);
    }
    append(out, text, Escape::Ampersand);
}

void CvqLogEntry::AppendEntry(std::string& out, const CString& category, CvqLogWriter::EvqLogLevel level,
                              const CString& description, const CFUUIDBytes& id, const CString& text,
                              std::int32_t elapsedBase)
{
    AppendHeader(out, category, level, description, id, elapsedBase);
    out += "<l:Body>";
    AppendBody(out, text.ToQString());
    out += "</l:Body></l:LogEntry>\n";
}
