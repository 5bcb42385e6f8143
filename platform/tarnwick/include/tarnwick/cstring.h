// CString: an MFC-like text value on UTF-16, held in a QString (implicitly
// shared, so copies are cheap). Indexes and counts are UTF-16 units; every
// index is clamped, so no member reads or writes past the end of the text.
//
// Format and AppendFormat are printf-style but type-safe: arguments are
// captured by type (CFormatArg), never read through a va_list, so a pattern
// that does not match its arguments gives wrong text, not a crash. Texts from
// outside must still never be used as a pattern.
#pragma once

#include "quillmaptarnwick_export.h"

#include <QString>

#include <array>
#include <cstddef>
#include <functional>
#include <iosfwd>
#include <string>

class CString;

// One argument of a printf-style pattern, captured with its type.
class QUILLMAPTARNWICK_EXPORT CFormatArg {
public:
    enum class Kind { Signed, Unsigned, Real, Text };
    CFormatArg(int v) : m_kind(Kind::Signed), m_signed(v) {}
    CFormatArg(long v) : m_kind(Kind::Signed), m_signed(v) {}
    CFormatArg(long long v) : m_kind(Kind::Signed), m_signed(v) {}
    CFormatArg(unsigned v) : m_kind(Kind::Unsigned), m_unsigned(v) {}
    CFormatArg(unsigned long v) : m_kind(Kind::Unsigned), m_unsigned(v) {}
    CFormatArg(unsigned long long v) : m_kind(Kind::Unsigned), m_unsigned(v) {}
    CFormatArg(bool v) : m_kind(Kind::Signed), m_signed(v ? 1 : 0) {}
    CFormatArg(char16_t v) : m_kind(Kind::Unsigned), m_unsigned(v) {}
    CFormatArg(double v) : m_kind(Kind::Real), m_real(v) {}
    CFormatArg(const CString& v);
    CFormatArg(const QString& v) : m_kind(Kind::Text), m_text(&v) {}
    CFormatArg(const char* v);
    CFormatArg(const char16_t* v);

    Kind kind() const { return m_kind; }
    long long asSigned() const;
    unsigned long long asUnsigned() const;
    double asReal() const;
    QString asText() const;

private:
    Kind m_kind;
    long long m_signed = 0;
    unsigned long long m_unsigned = 0;
    double m_real = 0;
    const QString* m_text = nullptr;   // the argument outlives the Format call
    QString m_ownText;                 // texts converted from C strings
};

class QUILLMAPTARNWICK_EXPORT CString {
public:
    CString() = default;
    CString(const QString& text) : m_str(text) {}
    CString(const char* utf8);
    CString(const char16_t* utf16);
    CString(const unsigned short* utf16);
    CString(char16_t ch, int repeat = 1);

    static CString FromUtf8(const char* data, std::ptrdiff_t length = -1);
    std::string ToUtf8() const;
    // A file name or path as the file system holds it, in bytes: valid UTF-8
    // is read as text, and each byte that is not part of valid UTF-8 is kept
    // as the lone surrogate U+DC80..U+DCFF (0x80..0xFF; a name of any bytes
    // is text too). ToFileSystem gives those bytes back, so a name read from
    // a folder always names the same entry again. Qt's own file names
    // (QFile::encodeName) are UTF-8 and would lose such a byte.
    static CString FromFileSystem(const char* data, std::ptrdiff_t length = -1);
    static CString FromFileSystem(const std::string& bytes)
    {
        return FromFileSystem(bytes.data(), static_cast<std::ptrdiff_t>(bytes.size()));
    }
    std::string ToFileSystem() const;
    const QString& ToQString() const { return m_str; }
    // NUL-terminated UTF-16, valid while this value is unchanged.
    const unsigned short* GetString() const;

    int GetLength() const { return int(m_str.size()); }
    bool IsEmpty() const { return m_str.isEmpty(); }
    void Empty() { m_str.clear(); }
    // 0 for an index outside the text.
    char16_t GetAt(int index) const;
    char16_t operator[](int index) const { return GetAt(index); }
    void SetAt(int index, char16_t ch);

    CString Left(int count) const;
    CString Right(int count) const;
    CString Mid(int start) const;
    CString Mid(int start, int count) const;

    // Index of the first occurrence at or after start, or -1.
    int Find(const CString& text, int start = 0) const;
    int Find(char16_t ch, int start = 0) const;
    int ReverseFind(char16_t ch) const;
    int FindOneOf(const CString& characters, int start = 0) const;

    // Every occurrence; the number replaced.
    int Replace(const CString& oldText, const CString& newText);
    int Replace(char16_t oldCh, char16_t newCh);
    int Remove(char16_t ch);
    int Insert(int index, const CString& text);
    int Delete(int index, int count = 1);

    // Without arguments white space is trimmed, else the given characters.
    CString& Trim();
    CString& Trim(const CString& characters);
    CString& TrimLeft();
    CString& TrimLeft(const CString& characters);
    CString& TrimRight();
    CString& TrimRight(const CString& characters);
    CString& MakeLower();
    CString& MakeUpper();
    CString& MakeReverse();

    // <0, 0, >0 as strcmp; by UTF-16 units, the NoCase form after case folding.
    int Compare(const CString& other) const;
    int CompareNoCase(const CString& other) const;

    // The next token at or after pos, skipping leading delimiters; pos moves
    // past it, or becomes -1 with an empty result when none is left.
    CString Tokenize(const CString& delimiters, int& pos) const;

    template <typename... Args>
    void Format(const CString& pattern, const Args&... args)
    {
        const std::array<CFormatArg, sizeof...(Args)> list{CFormatArg(args)...};
        *this = FormatList(pattern, list.data(), list.size());
    }
    template <typename... Args>
    void AppendFormat(const CString& pattern, const Args&... args)
    {
        const std::array<CFormatArg, sizeof...(Args)> list{CFormatArg(args)...};
        *this += FormatList(pattern, list.data(), list.size());
    }
    static CString FormatList(const CString& pattern, const CFormatArg* args, std::size_t count);

    // The localised text for key from the application's translations; the
    // key itself when there is none. False for an empty key.
    bool LoadString(const CString& key);

    CString& operator+=(const CString& other) { m_str += other.m_str; return *this; }
    CString& operator+=(char16_t ch) { m_str += QChar(ch); return *this; }
    friend CString operator+(const CString& a, const CString& b) { return CString(a.m_str + b.m_str); }
    friend CString operator+(const CString& a, char16_t ch) { return CString(a.m_str + QChar(ch)); }
    friend bool operator==(const CString& a, const CString& b) { return a.m_str == b.m_str; }
    friend bool operator!=(const CString& a, const CString& b) { return a.m_str != b.m_str; }
    friend bool operator<(const CString& a, const CString& b) { return a.Compare(b) < 0; }
    friend bool operator>(const CString& a, const CString& b) { return a.Compare(b) > 0; }
    friend bool operator<=(const CString& a, const CString& b) { return a.Compare(b) <= 0; }
    friend bool operator>=(const CString& a, const CString& b) { return a.Compare(b) >= 0; }

private:
    QString m_str;
};

// Writes the text as UTF-8 (test output, diagnostics).
QUILLMAPTARNWICK_EXPORT std::ostream& operator<<(std::ostream& out, const CString& text);

QUILLMAPTARNWICK_EXPORT size_t qHash(const CString& text, size_t seed = 0) noexcept;

template <>
struct std::hash<CString> {
    size_t operator()(const CString& text) const noexcept { return qHash(text); }
};
