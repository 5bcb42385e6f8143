/*
 * CString keeps its text as a QString of UTF-16 units and offers MFC-style editing, searching and
 * formatting. Out-of-range indexes and counts are clamped or ignored rather than failing.
 * FromFileSystem keeps bytes that are not UTF-8 as the units U+DC80 to U+DCFF, and ToFileSystem
 * writes them back as the same bytes, so any byte path survives a round trip. FormatList renders
 * printf-style patterns from CFormatArg values, each of which converts itself to the type a
 * conversion asks for.
 */
#include "tarnwick/cstring.h"

#include <QCoreApplication>
#include <QHash>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ostream>

// Keeps a pointer to v's text rather than a copy, so v must outlive this argument. The other text
// constructors copy, turning a null pointer into empty text.
CFormatArg::CFormatArg(const CString& v) : m_kind(Kind::Text), m_text(&v.ToQString()) {}
CFormatArg::CFormatArg(const char* v) : m_kind(Kind::Text), m_ownText(QString::fromUtf8(v ? v : "")) {}
CFormatArg::CFormatArg(const char16_t* v) : m_kind(Kind::Text), m_ownText(v ? QString::fromUtf16(v) : QString()) {}

long long CFormatArg::asSigned() const
{
    switch (m_kind) {
    case Kind::Signed: return m_signed;
    case Kind::Unsigned: return static_cast<long long>(m_unsigned);
    // A real value is truncated toward zero, and text gives 0.
    case Kind::Real: return static_cast<long long>(m_real);
    case Kind::Text: return 0;
    }
    return 0;
}

unsigned long long CFormatArg::asUnsigned() const
{
    // Signed values convert modulo 2^64, so -1 prints as ffffffffffffffff under %x.
    return m_kind == Kind::Unsigned ? m_unsigned : static_cast<unsigned long long>(asSigned());
}

double CFormatArg::asReal() const
{
    switch (m_kind) {
    case Kind::Signed: return double(m_signed);
    case Kind::Unsigned: return double(m_unsigned);
    case Kind::Real: return m_real;
    case Kind::Text: return 0;
    }
    return 0;
}

QString CFormatArg::asText() const
{
    // Non-text arguments give empty text.
    if (m_kind != Kind::Text)
        return {};
    return m_text ? *m_text : m_ownText;
}

CString::CString(const char* utf8) : m_str(QString::fromUtf8(utf8 ? utf8 : "")) {}
CString::CString(const char16_t* utf16) : m_str(utf16 ? QString::fromUtf16(utf16) : QString()) {}
CString::CString(const unsigned short* utf16)
    : m_str(utf16 ? QString::fromUtf16(reinterpret_cast<const char16_t*>(utf16)) : QString())
{
}
// A negative repeat gives an empty string.
CString::CString(char16_t ch, int repeat) : m_str(std::max(repeat, 0), QChar(ch)) {}

CString CString::FromUtf8(const char* data, std::ptrdiff_t length)
{
    return CString(QString::fromUtf8(data, length));
}

std::string CString::ToUtf8() const
{
    // Unlike ToFileSystem, this does not give back escaped bytes as the raw bytes they stood for.
    return m_str.toStdString();
}

namespace {

// The length of the valid UTF-8 sequence at data[0] (at most n bytes
// available) and its code point; 0 when it is not one (a stray continuation,
// a cut sequence, an overlong form, a surrogate or a value past U+10FFFF).
int utf8Sequence(const unsigned char* data, std::size_t n, char32_t& code)
{
    const unsigned char lead = data[0];
    int length = 0;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    // Leads C0 and C1 could only start overlong forms and F5 to FF only values past U+10FFFF, so
    // they fall through to rejection along with stray continuation bytes.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        // Narrowing the second byte rejects overlong forms (E0 needs A0 or more, F0 needs 90 or
        // more), surrogates (ED up to 9F) and values past U+10FFFF (F4 up to 8F).
        low = lead == 0xE0 ? 0xA0 : 0x80;
        high = lead == 0xED ? 0x9F : 0xBF;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        low = lead == 0xF0 ? 0x90 : 0x80;
        high = lead == 0xF4 ? 0x8F : 0xBF;
    } else {
        return 0;
    }
    if (n < std::size_t(length) || data[1] < low || data[1] > high)
        return 0;
    // The mask keeps the lead's payload bits: 0x1F, 0x0F or 0x07. E2 82 AC gives 0x2, then 0x82,
    // then 0x20AC.
    code = lead & (0x7F >> length);
    for (int i = 1; i < length; ++i) {
        if ((data[i] & 0xC0) != 0x80)
            return 0;
        code = (code << 6) | (data[i] & 0x3F);
    }
    return length;
}

constexpr char16_t kEscapedByte = 0xDC00;   // U+DC80..U+DCFF hold the bytes 0x80..0xFF

} // namespace

CString CString::FromFileSystem(const char* data, std::ptrdiff_t length)
{
    if (!data)
        return {};
    // A negative length means data is null-terminated.
    const std::size_t n = length < 0 ? std::strlen(data) : std::size_t(length);
    const auto* bytes = reinterpret_cast<const unsigned char*>(data);
    QString text;
    text.reserve(qsizetype(n));
    for (std::size_t i = 0; i < n;) {
        if (bytes[i] < 0x80) {
            text += QChar(char16_t(bytes[i++]));
            continue;
        }
        char32_t code = 0;
        const int sequence = utf8Sequence(bytes + i, n - i, code);
        // Each byte that starts no valid sequence is escaped on its own and decoding resumes at
        // the next byte, so "a\xFFb" becomes a, U+DCFF, b.
        if (sequence == 0) {
            text += QChar(char16_t(kEscapedByte + bytes[i++]));
            continue;
        }
        if (code > 0xFFFF) {
            text += QChar(QChar::highSurrogate(code));
            text += QChar(QChar::lowSurrogate(code));
        } else {
            text += QChar(char16_t(code));
        }
        i += std::size_t(sequence);
    }
    return CString(text);
}

std::string CString::ToFileSystem() const
{
    std::string bytes;
    bytes.reserve(std::size_t(m_str.size()));
    const auto put = [&bytes](unsigned value) { bytes += char(value); };
    for (qsizetype i = 0; i < m_str.size(); ++i) {
        const char16_t unit = m_str.at(i).unicode();
        char32_t code = unit;
        // A valid pair is tested first, so a high surrogate followed by U+DC80 to U+DCFF is read
        // as one character, not as an escaped byte.
        if (QChar::isHighSurrogate(unit) && i + 1 < m_str.size() && QChar::isLowSurrogate(m_str.at(i + 1).unicode())) {
            code = QChar::surrogateToUcs4(unit, m_str.at(++i).unicode());
        } else if (unit >= kEscapedByte + 0x80 && unit <= kEscapedByte + 0xFF) {
            put(unit - kEscapedByte);   // a byte that was not UTF-8, given back as it was
            continue;
        } else if (QChar::isSurrogate(unit)) {
            code = QChar::ReplacementCharacter;   // no text and no byte: as Qt writes it
        }
        // Standard UTF-8 encoding: U+20AC gives E2 82 AC.
        if (code < 0x80) {
            put(code);
        } else if (code < 0x800) {
            put(0xC0 | (code >> 6));
            put(0x80 | (code & 0x3F));
        } else if (code < 0x10000) {
            put(0xE0 | (code >> 12));
            put(0x80 | ((code >> 6) & 0x3F));
            put(0x80 | (code & 0x3F));
        } else {
            put(0xF0 | (code >> 18));
            put(0x80 | ((code >> 12) & 0x3F));
            put(0x80 | ((code >> 6) & 0x3F));
            put(0x80 | (code & 0x3F));
        }
    }
    return bytes;
}

const unsigned short* CString::GetString() const
{
    // Points into this string's own null-terminated buffer and stays valid only until the string
    // changes.
    return m_str.utf16();
}

char16_t CString::GetAt(int index) const
{
    // An out-of-range index gives 0, and SetAt ignores one.
    return index >= 0 && index < GetLength() ? m_str.at(index).unicode() : u'\0';
}

void CString::SetAt(int index, char16_t ch)
{
    if (index >= 0 && index < GetLength())
        m_str[index] = QChar(ch);
}

CString CString::Left(int count) const
{
    // Negative counts give an empty result.
    return CString(m_str.left(std::max(count, 0)));
}

CString CString::Right(int count) const
{
    return CString(m_str.right(std::max(count, 0)));
}

CString CString::Mid(int start) const
{
    // start is clamped to 0 through length, so Mid(-3) is the whole string and a start past the
    // end gives an empty one.
    return CString(m_str.mid(std::clamp(start, 0, GetLength())));
}

CString CString::Mid(int start, int count) const
{
    start = std::clamp(start, 0, GetLength());
    return CString(m_str.mid(start, std::max(count, 0)));
}

int CString::Find(const CString& text, int start) const
{
    // start may equal the length, where only empty text matches; the character search needs a
    // start below the length.
    if (start < 0 || start > GetLength())
        return -1;
    return int(m_str.indexOf(text.m_str, start));
}

int CString::Find(char16_t ch, int start) const
{
    if (start < 0 || start >= GetLength())
        return -1;
    return int(m_str.indexOf(QChar(ch), start));
}

int CString::ReverseFind(char16_t ch) const
{
    return int(m_str.lastIndexOf(QChar(ch)));
}

int CString::FindOneOf(const CString& characters, int start) const
{
    for (int i = std::max(start, 0); i < GetLength(); ++i) {
        if (characters.m_str.contains(m_str.at(i)))
            return i;
    }
    return -1;
}

int CString::Replace(const CString& oldText, const CString& newText)
{
    // An empty oldText leaves the text unchanged and returns 0.
    if (oldText.IsEmpty())
        return 0;
    const int count = int(m_str.count(oldText.m_str));
    if (count > 0)
        m_str.replace(oldText.m_str, newText.m_str);
    return count;
}

int CString::Replace(char16_t oldCh, char16_t newCh)
{
    const int count = int(m_str.count(QChar(oldCh)));
    if (count > 0)
        m_str.replace(QChar(oldCh), QChar(newCh));
    return count;
}

int CString::Remove(char16_t ch)
{
    const int count = int(m_str.count(QChar(ch)));
    if (count > 0)
        m_str.remove(QChar(ch));
    return count;
}

int CString::Insert(int index, const CString& text)
{
    // The index is clamped, so inserting past the end appends. The result is the new length.
    m_str.insert(std::clamp(index, 0, GetLength()), text.m_str);
    return GetLength();
}

int CString::Delete(int index, int count)
{
    // An out-of-range index or a non-positive count leaves the text as it is; a count past the end
    // removes up to the end.
    if (index >= 0 && index < GetLength() && count > 0)
        m_str.remove(index, count);
    return GetLength();
}

CString& CString::Trim()
{
    m_str = m_str.trimmed();
    return *this;
}

CString& CString::Trim(const CString& characters)
{
    return TrimRight(characters).TrimLeft(characters);
}

CString& CString::TrimLeft()
{
    int i = 0;
    while (i < GetLength() && m_str.at(i).isSpace())
        ++i;
    m_str.remove(0, i);
    return *this;
}

CString& CString::TrimLeft(const CString& characters)
{
    int i = 0;
    while (i < GetLength() && characters.m_str.contains(m_str.at(i)))
        ++i;
    m_str.remove(0, i);
    return *this;
}

CString& CString::TrimRight()
{
    int n = GetLength();
    while (n > 0 && m_str.at(n - 1).isSpace())
        --n;
    m_str.truncate(n);
    return *this;
}

CString& CString::TrimRight(const CString& characters)
{
    int n = GetLength();
    while (n > 0 && characters.m_str.contains(m_str.at(n - 1)))
        --n;
    m_str.truncate(n);
    return *this;
}

CString& CString::MakeLower()
{
    m_str = m_str.toLower();
    return *this;
}

CString& CString::MakeUpper()
{
    m_str = m_str.toUpper();
    return *this;
}

CString& CString::MakeReverse()
{
    std::reverse(m_str.begin(), m_str.end());
    return *this;
}

int CString::Compare(const CString& other) const
{
    // Compares UTF-16 code units and returns a negative, zero or positive value.
    return m_str.compare(other.m_str, Qt::CaseSensitive);
}

int CString::CompareNoCase(const CString& other) const
{
    return m_str.compare(other.m_str, Qt::CaseInsensitive);
}

CString CString::Tokenize(const CString& delimiters, int& pos) const
{
    // pos -1 means tokens are exhausted.
    if (pos < 0)
        return {};
    int start = pos;
    while (start < GetLength() && delimiters.m_str.contains(m_str.at(start)))
        ++start;
    if (start >= GetLength()) {
        pos = -1;
        return {};
    }
    int end = start;
    while (end < GetLength() && !delimiters.m_str.contains(m_str.at(end)))
        ++end;
    // pos steps past the delimiter that ended the token. At the end it stays at the length, so the
    // next call sets -1. For "a,,b" with ",", the calls give "a" (pos 2), then "b" (pos 4), then
    // empty text (pos -1).
    pos = end < GetLength() ? end + 1 : end;
    return Mid(start, end - start);
}

namespace {

// Formats one numeric conversion through snprintf; the directive is built
// here from parsed parts, so only known conversions with a matching C type
// ever reach snprintf.
QString formatNumber(const std::string& flags, int width, int precision, char conversion, const CFormatArg& arg)
{
    std::string directive(1, '%');
    directive += flags;
    // A width or precision of -1 is left out; flags "0", width 5 and conversion 'x' build
    // "%05llx".
    if (width >= 0)
        directive += std::to_string(width);
    if (precision >= 0) {
        directive += '.';
        directive += std::to_string(precision);
    }
    // Width and precision are at most 4096 each: the longest text fits.
    char buffer[8800];
    switch (conversion) {
    case 'd':
    case 'i':
        // The ll size matches the long long that the argument supplies.
        directive += "lld";
        std::snprintf(buffer, sizeof buffer, directive.c_str(), arg.asSigned());
        break;
    case 'u':
    case 'x':
    case 'X':
    case 'o':
        directive += "ll";
        directive += conversion;
        std::snprintf(buffer, sizeof buffer, directive.c_str(), arg.asUnsigned());
        break;
    default:   // f F e E g G a A
        directive += conversion;
        std::snprintf(buffer, sizeof buffer, directive.c_str(), arg.asReal());
        break;
    }
    return QString::fromLatin1(buffer);
}

QString pad(QString text, int width, bool left)
{
    // Pads with spaces, on the right for '-' and otherwise on the left, and never truncates.
    if (width > text.size())
        text = left ? text.leftJustified(width) : text.rightJustified(width);
    return text;
}

} // namespace

CString CString::FormatList(const CString& pattern, const CFormatArg* args, std::size_t count)
{
    const QString& p = pattern.m_str;
    QString out;
    std::size_t next = 0;
    // Hands out arguments in order and returns null once they run out; a conversion with no
    // argument left writes nothing.
    auto take = [&]() -> const CFormatArg* { return next < count ? &args[next++] : nullptr; };
    for (qsizetype i = 0; i < p.size(); ++i) {
        const QChar c = p.at(i);
        if (c != u'%') {
            out += c;
            continue;
        }
        if (i + 1 < p.size() && p.at(i + 1) == u'%') {
            out += u'%';
            ++i;
            continue;
        }
        qsizetype j = i + 1;
        std::string flags;
        while (j < p.size() && QStringView(u"-+ #0").contains(p.at(j)))
            flags += char(p.at(j++).unicode());
        int width = -1;
        // A '*' width takes the next argument before the conversion's own.
        if (j < p.size() && p.at(j) == u'*') {
            const CFormatArg* a = take();
            width = a ? int(a->asSigned()) : -1;
            ++j;
        }
        while (j < p.size() && p.at(j).isDigit())
            width = std::max(width, 0) * 10 + p.at(j++).digitValue();
        int precision = -1;
        if (j < p.size() && p.at(j) == u'.') {
            ++j;
            precision = 0;
            if (j < p.size() && p.at(j) == u'*') {
                const CFormatArg* a = take();
                precision = a ? int(a->asSigned()) : 0;
                ++j;
            }
            while (j < p.size() && p.at(j).isDigit())
                precision = precision * 10 + p.at(j++).digitValue();
        }
        while (j < p.size() && QStringView(u"hlLqjzt").contains(p.at(j)))
            ++j;   // sizes come from the argument's own type
        // A conversion cut off by the end of the pattern is copied out as written.
        if (j >= p.size()) {
            out += p.mid(i);   // an incomplete conversion stays as written
            break;
        }
        const char16_t conversion = p.at(j).unicode();
        const bool left = flags.find('-') != std::string::npos;
        // Clamping to 4096 keeps formatNumber's output within its buffer.
        width = std::min(width, 4096);
        precision = std::min(precision, 4096);
        const CFormatArg* arg = nullptr;
        switch (conversion) {
        case u's':
        case u'S':
            arg = take();
            if (arg) {
                // A non-text argument prints as empty padded text. Precision truncates, so "%.2s"
                // with "abc" gives "ab".
                QString text = arg->kind() == CFormatArg::Kind::Text ? arg->asText() : QString();
                if (precision >= 0)
                    text.truncate(precision);
                out += pad(text, width, left);
            }
            break;
        case u'c':
        case u'C':
            arg = take();
            if (arg)
                out += pad(QString(QChar(char16_t(arg->asUnsigned()))), width, left);
            break;
        case u'd': case u'i': case u'u': case u'x': case u'X': case u'o':
        case u'f': case u'F': case u'e': case u'E': case u'g': case u'G': case u'a': case u'A':
            arg = take();
            if (arg)
                out += formatNumber(flags, width, precision, char(conversion), *arg);
            break;
        default:
            // A conversion such as "%5y" is kept as written, with its flags and width, and takes
            // no argument.
            out += p.mid(i, j - i + 1);   // unknown conversion: kept as text
            break;
        }
        // Scanning continues after the conversion character.
        i = j;
    }
    return CString(out);
}

bool CString::LoadString(const CString& key)
{
    if (key.IsEmpty())
        return false;
    const std::string utf8 = key.ToUtf8();
    // The key is the source text in the "Tarnwick" context, and translate returns the source text
    // when no translation exists, so any non-empty key returns true.
    m_str = QCoreApplication::translate("Tarnwick", utf8.c_str());
    return true;
}

size_t qHash(const CString& text, size_t seed) noexcept
{
    // Hashes like the underlying QString, so equal strings hash equally and CString works as a
    // QHash key.
    return qHash(text.ToQString(), seed);
}

std::ostream& operator<<(std::ostream& out, const CString& text)
{
    // Writes the text as UTF-8 bytes.
    return out << text.ToUtf8();
}
