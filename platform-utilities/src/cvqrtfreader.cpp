/*
 * Parses RTF text in one pass into a CvqRtfDocument of plain text and styled runs. The Parser
 * keeps a stack of GroupState, copying the parent state on each '{' and dropping it on '}', so
 * formatting set inside braces ends with the group. A state's destination decides whether a
 * character becomes text, part of a font name or field instruction, or is dropped. Font and colour
 * tables fill maps that later \f and \cf words look up, and a field's instruction is kept so its
 * result text carries the HYPERLINK address. Bytes from \' escapes are gathered and decoded
 * through iconv before any other token is handled, and reading stops when the outermost group
 * closes.
 */
#include "cvqrtfreader.h"

#include <QByteArray>
#include <QHash>

#include <iconv.h>

#include <algorithm>
#include <cerrno>
#include <map>
#include <string>

namespace {

// NestTableProps: the properties of a nested table row, whose text is not
// read but whose \nestrow ends the row.
enum class Dest { Text, Skip, FontTable, ColorTable, FieldInstruction, NestTableProps };

// Per-group formatting and destination; halfPoints 24 is 12 points. field indexes m_fields, -1 for
// none, and is inherited by nested groups so \fldinst and \fldrslt groups find their \field.
struct GroupState {
    Dest dest = Dest::Text;
    int font = -1; // -1: the document's default font
    int halfPoints = 24;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strikethrough = false;
    int color = 0; // 0: no colour
    int uc = 1;
    int field = -1;
    QString link;
};

// name holds the family, already stripped of a style suffix by familyOfFontName.
struct Font {
    QString name;
    int codePage = 0; // 0: the document's
};

// isSet stays false for an entry written as a bare ';', which \cf then treats as no colour.
struct Color {
    bool isSet = false;
    std::uint32_t argb = 0xFF000000;
};

constexpr int kDefaultCodePage = 1252;
// A control word longer than this is not RTF; its remaining letters are read and dropped.
constexpr int kMaxWordLength = 32;
// Fallback counts beyond this are not meaningful.
constexpr int kMaxUc = 16;

// Maps an \fcharset value to a code page number. Unlisted values give 0, which currentCodePage
// replaces with the document's code page.
int codePageOfCharset(long charset)
{
    switch (charset) {
    case 77: return 10000;
    case 128: return 932;
    case 129: return 949;
    case 130: return 1361;
    case 134: return 936;
    case 136: return 950;
    case 161: return 1253;
    case 162: return 1254;
    case 163: return 1258;
    case 177: return 1255;
    case 178: return 1256;
    case 186: return 1257;
    case 204: return 1251;
    case 222: return 874;
    case 238: return 1250;
    case 255: return 437;
    default: return 0; // ANSI, default, symbol: the document's code page
    }
}

// Names the iconv source encoding; any unlisted code page becomes "CP" plus its number, e.g. 1252
// gives "CP1252".
std::string iconvName(int codePage)
{
    switch (codePage) {
    case 10000: return "MACINTOSH";
    case 65001: return "UTF-8";
    case 20127: return "ASCII";
    case 28591: return "ISO-8859-1";
    case 1361: return "JOHAB";
    default: return "CP" + std::to_string(codePage);
    }
}

// Byte-to-text converters by code page, opened once per read.
class Decoders {
public:
    // Failed opens are cached as (iconv_t)-1 and must not be closed.
    ~Decoders()
    {
        for (auto& [cp, cd] : m_open) {
            if (cd != reinterpret_cast<iconv_t>(-1))
                iconv_close(cd);
        }
    }

    // Falls back to the default code page, then to Latin-1 when neither converter opens. Each
    // iconv pass fills the buffer and appends what it wrote; E2BIG only means the buffer filled,
    // so the loop runs again on the remaining input.
    QString decode(const QByteArray& bytes, int codePage)
    {
        iconv_t cd = converter(codePage);
        if (cd == reinterpret_cast<iconv_t>(-1))
            cd = converter(kDefaultCodePage);
        if (cd == reinterpret_cast<iconv_t>(-1))
            return QString::fromLatin1(bytes);
        QString out;
        // Converters are reused across calls, so the shift state is reset before each decode.
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
        char* in = const_cast<char*>(bytes.constData());
        size_t inLeft = static_cast<size_t>(bytes.size());
        std::u16string buffer(bytes.size() * 4 + 16, u'\0');
        while (inLeft > 0) {
            char* outPtr = reinterpret_cast<char*>(buffer.data());
            size_t outLeft = buffer.size() * sizeof(char16_t);
            const size_t r = iconv(cd, &in, &inLeft, &outPtr, &outLeft);
            // errno is saved before appending, which could change it.
            const int error = errno;
            out += QStringView(buffer.data(), (buffer.size() * sizeof(char16_t) - outLeft) / sizeof(char16_t));
            if (r != static_cast<size_t>(-1))
                break;
            if (error == E2BIG)
                continue;
            // A byte the code page does not know, or a lead byte without its
            // trail at the end: one replacement character, then go on.
            out += QChar(QChar::ReplacementCharacter);
            // Steps over exactly one offending byte and resets the converter, so decoding resumes
            // at the next byte.
            ++in;
            --inLeft;
            iconv(cd, nullptr, nullptr, nullptr, nullptr);
        }
        return out;
    }

private:
    // Failures are cached too, so an unknown code page is tried once per read, not once per
    // decode.
    iconv_t converter(int codePage)
    {
        const auto it = m_open.find(codePage);
        if (it != m_open.end())
            return it->second;
        iconv_t cd = iconv_open("UTF-16LE", iconvName(codePage).c_str());
        m_open.emplace(codePage, cd);
        return cd;
    }

    std::map<int, iconv_t> m_open;
};

struct Field {
    QString instruction;
};

// The address of a HYPERLINK field instruction, with a \l location as its
// fragment; empty for any other field.
QString linkOfInstruction(const QString& instruction)
{
    const QString s = instruction.trimmed();
    if (!s.startsWith(QLatin1String("HYPERLINK"), Qt::CaseInsensitive))
        return {};
    QString address, location;
    bool nextIsLocation = false;
    bool nextIsSwitchArgument = false;
    // 9 is the length of "HYPERLINK". Example: HYPERLINK "a" \l "b" gives "a#b"; HYPERLINK \l "b"
    // alone gives "#b".
    qsizetype i = 9;
    while (i < s.size()) {
        if (s[i].isSpace()) {
            ++i;
            continue;
        }
        // A backslash and the letter after it are a switch: \l marks the next argument as the
        // location, while \o and \t take an argument that is dropped.
        if (s[i] == u'\\') {
            const QChar sw = i + 1 < s.size() ? s[i + 1].toLower() : QChar();
            nextIsLocation = sw == u'l';
            nextIsSwitchArgument = sw == u'o' || sw == u't';
            i += 2;
            continue;
        }
        QString argument;
        // An unclosed quote takes the rest of the instruction as the argument.
        if (s[i] == u'"') {
            const qsizetype end = s.indexOf(u'"', i + 1);
            argument = s.mid(i + 1, end < 0 ? -1 : end - i - 1);
            i = end < 0 ? s.size() : end + 1;
        } else {
            qsizetype end = i;
            while (end < s.size() && !s[end].isSpace())
                ++end;
            argument = s.mid(i, end - i);
            i = end;
        }
        if (nextIsLocation)
            location = argument;
        else if (!nextIsSwitchArgument && address.isEmpty())
            address = argument;
        nextIsLocation = nextIsSwitchArgument = false;
    }
    if (address.isEmpty())
        return location.isEmpty() ? QString() : QLatin1Char('#') + location;
    return location.isEmpty() ? address : address + QLatin1Char('#') + location;
}

// Font tables written on the Mac name a face ("Helvetica-Bold"); the
// family is the name without a known style suffix.
QString familyOfFontName(const QString& name)
{
    static const char* const styles[] = {"Bold", "Italic", "Oblique", "BoldItalic", "BoldOblique", "Roman",
                                         "Regular", "Light", "LightItalic", "LightOblique", "Medium",
                                         "MediumItalic", "Semibold", "SemiboldItalic", "Black", "Heavy", "Thin"};
    // Only the part after the last dash is tested, and a dash at position 0 or none keeps the
    // name: "Helvetica-Bold" gives "Helvetica", "Foo-Bar" stays whole.
    const qsizetype dash = name.lastIndexOf(u'-');
    if (dash <= 0)
        return name;
    const QStringView suffix = QStringView(name).mid(dash + 1);
    for (const char* style : styles) {
        if (suffix == QLatin1String(style))
            return name.left(dash);
    }
    return name;
}

class Parser {
public:
    explicit Parser(QStringView in) : m_in(in) {}

    // Each iteration handles one token: a brace, a control sequence or one plain character. Ends
    // at the input's end or when closeGroup sets m_done.
    CvqRtfDocument run()
    {
        const qsizetype n = m_in.size();
        qsizetype i = 0;
        while (i < n && !m_done) {
            const QChar c = m_in[i];
            if (m_tooDeep > 0) {
                // Inside a group past the nesting limit: only braces count.
                if (c == u'\\')
                    i += 2;
                else {
                    if (c == u'{')
                        ++m_tooDeep;
                    else if (c == u'}')
                        --m_tooDeep;
                    ++i;
                }
                continue;
            }
            if (c == u'{') {
                flushBytes();
                m_skip = 0;
                // At the depth limit no state is pushed, and everything up to the matching brace
                // is dropped.
                if (static_cast<int>(m_stack.size()) >= CvqRtfReader::kMaxDepth)
                    m_tooDeep = 1;
                else
                    m_stack.push_back(m_stack.empty() ? GroupState() : m_stack.back());
                // \* applies only to the token right after it, never across a brace.
                m_starPending = false;
                ++i;
            } else if (c == u'}') {
                flushBytes();
                m_skip = 0;
                closeGroup();
                ++i;
            } else if (c == u'\\') {
                i = control(i);
            } else if (c == u'\r' || c == u'\n') {
                ++i; // line breaks of the file are not text
            } else {
                ++i;
                if (consumeSkip())
                    continue;
                flushBytes();
                if (starGroup())
                    continue;
                if (c == u';' && state().dest == Dest::FontTable)
                    commitFont();
                else if (c == u';' && state().dest == Dest::ColorTable)
                    commitColor();
                else
                    put(c);
            }
        }
        // Decodes bytes left when the input ends without the closing brace.
        flushBytes();
        return std::move(m_doc);
    }

private:
    GroupState& state()
    {
        if (m_stack.empty())
            m_stack.emplace_back(); // text before the first group
        return m_stack.back();
    }

    // A table entry still open without a trailing ';' is committed here. Marking the style dirty
    // makes the next text recompute its style from the parent state. A '}' with no open group also
    // ends reading.
    void closeGroup()
    {
        if (m_stack.empty()) {
            m_done = true;
            return;
        }
        const Dest dest = m_stack.back().dest;
        if (dest == Dest::FontTable && m_fontOpen && !m_fontName.trimmed().isEmpty())
            commitFont();
        if (dest == Dest::ColorTable && m_colorHasComponent)
            commitColor();
        m_stack.pop_back();
        m_styleDirty = true;
        if (m_stack.empty())
            m_done = true; // the document's own group has ended
    }

    // A \uN fallback being skipped: true when this token is part of it.
    bool consumeSkip()
    {
        if (m_skip <= 0)
            return false;
        --m_skip;
        return true;
    }

    // A group opened with \* whose first word we do not handle is skipped.
    bool starGroup()
    {
        if (!m_starPending)
            return false;
        m_starPending = false;
        state().dest = Dest::Skip;
        return true;
    }

    // Returns the index after the sequence. A control word is letters, an optional '-' followed by
    // digits, and one delimiting space. Example: \fs-5 gives param -5.
    qsizetype control(qsizetype i)
    {
        const qsizetype n = m_in.size();
        if (i + 1 >= n)
            return n; // a lone backslash at the end
        const QChar d = m_in[i + 1];
        if (isLetter(d)) {
            qsizetype j = i + 1;
            QString word;
            while (j < n && isLetter(m_in[j])) {
                if (word.size() < kMaxWordLength)
                    word += m_in[j];
                ++j;
            }
            bool hasParam = false;
            bool negative = false;
            long long value = 0;
            if (j < n && m_in[j] == u'-' && j + 1 < n && isDigit(m_in[j + 1])) {
                negative = true;
                ++j;
            }
            while (j < n && isDigit(m_in[j])) {
                hasParam = true;
                // The cap keeps the accumulation from overflowing, and the clamp below brings it
                // into int32 range. Example: \f99999999999 ends as INT32_MAX.
                value = std::min<long long>(value * 10 + (m_in[j].unicode() - u'0'), 1LL << 32);
                ++j;
            }
            if (j < n && m_in[j] == u' ')
                ++j;
            const long param = static_cast<long>(std::clamp<long long>(negative ? -value : value, INT32_MIN, INT32_MAX));
            if (word == QLatin1String("bin")) {
                // Binary data: its bytes are never read as RTF.
                const qsizetype count = hasParam && param > 0 ? param : 0;
                return std::min(n, j + count);
            }
            controlWord(word, hasParam, param);
            return j;
        }
        if (d == u'\'') {
            if (i + 3 < n && isHex(m_in[i + 2]) && isHex(m_in[i + 3])) {
                hexByte(static_cast<char>(hexValue(m_in[i + 2]) * 16 + hexValue(m_in[i + 3])));
                return i + 4;
            }
            // A truncated escape is dropped with the one hex digit it has.
            return i + 2 < n && isHex(m_in[i + 2]) ? i + 3 : std::min(n, i + 2);
        }
        controlSymbol(d);
        return i + 2;
    }

    // Flushing first keeps escaped characters after the text decoded from earlier bytes. A
    // backslash before a line break is a paragraph break.
    void controlSymbol(QChar d)
    {
        flushBytes();
        if (consumeSkip())
            return;
        if (d == u'*') {
            m_starPending = true;
            return;
        }
        if (starGroup())
            return;
        switch (d.unicode()) {
        case u'\\':
        case u'{':
        case u'}':
            put(d);
            break;
        case u'~':
            put(QChar(0x00A0));
            break;
        case u'_':
            put(QChar(0x2011));
            break;
        case u'\n':
        case u'\r':
            put(QChar(u'\n'));
            break;
        default:
            break; // optional hyphens, index marks
        }
    }

    // A byte is not flushed on arrival, so a lead byte and its trail byte decode together. A code
    // page change between bytes flushes first, so each batch decodes in one code page. Bytes in
    // destinations that take no text are dropped.
    void hexByte(char byte)
    {
        if (consumeSkip())
            return;
        if (starGroup())
            return;
        const Dest dest = state().dest;
        if (dest != Dest::Text && dest != Dest::FontTable && dest != Dest::FieldInstruction)
            return;
        const int cp = currentCodePage();
        if (!m_bytes.isEmpty() && cp != m_bytesCodePage)
            flushBytes();
        m_bytesCodePage = cp;
        m_bytes.append(byte);
    }

    // Inside the font table, an entry's own \fcharset or \cpg decides the code page of its name.
    // In text, the current font, or the \deff font when none is set, decides, else the document's
    // code page.
    int currentCodePage()
    {
        const GroupState& s = state();
        if (s.dest == Dest::FontTable)
            return m_fontCodePage ? m_fontCodePage : m_docCodePage;
        const auto it = m_fonts.find(s.font < 0 ? m_defaultFont : s.font);
        if (it != m_fonts.end() && it->second.codePage)
            return it->second.codePage;
        return m_docCodePage;
    }

    // Decoded characters go through put, so they land in the current destination like plain ones.
    void flushBytes()
    {
        if (m_bytes.isEmpty())
            return;
        const QString text = m_decoders.decode(m_bytes, m_bytesCodePage);
        m_bytes.clear();
        for (QChar c : text)
            put(c);
    }

    // Checks run in order: flush, fallback skip, \* handling, skipped and nested-table
    // destinations, Unicode words, table entries, then document, destination, formatting and
    // special-character words.
    void controlWord(const QString& w, bool hasParam, long param)
    {
        flushBytes();
        if (consumeSkip())
            return;
        GroupState& s = state();
        if (m_starPending) {
            m_starPending = false;
            // Word processors mark field parts with \* too ({\*\fldrslt ...}); they
            // are read as the unmarked ones, but never inside a skipped or table
            // destination, where they would bring text back.
            const bool fieldPart = w == QLatin1String("fldinst") || w == QLatin1String("fldrslt");
            if (w == QLatin1String("nesttableprops") && s.dest == Dest::Text) {
                s.dest = Dest::NestTableProps;
                return;
            }
            // A starred word other than \fldinst or \fldrslt, or one of those outside text or an
            // instruction, makes the whole group skipped.
            if (!fieldPart || (s.dest != Dest::Text && s.dest != Dest::FieldInstruction)) {
                s.dest = Dest::Skip;
                return;
            }
        }
        if (s.dest == Dest::Skip)
            return;
        if (s.dest == Dest::NestTableProps) {
            // appendText is called directly because put drops characters in this destination.
            if (w == QLatin1String("nestrow"))
                appendText(QChar(u'\n'));
            return;
        }
        // \b and \b1 turn a property on; only an explicit 0, as in \b0, turns it off.
        const bool on = !hasParam || param != 0;
        // Set for every word; appendText merges equal styles, so words that change nothing open no
        // new run.
        m_styleDirty = true;

        // Unicode characters, in text and in font names alike
        if (w == QLatin1String("uc")) {
            // A bare \uc means one fallback character, the default.
            const long count = hasParam ? param : 1;
            // Negative counts are ignored, and larger ones are capped at kMaxUc.
            if (count >= 0)
                s.uc = static_cast<int>(std::min<long>(count, kMaxUc));
            return;
        }
        if (w == QLatin1String("u") && hasParam) {
            // Negative values are the signed 16-bit form: -4064 gives U+F020. Out-of-range values
            // give no character, but their fallback is still skipped.
            if (param >= -32768 && param <= 65535)
                put(QChar(static_cast<char16_t>(param < 0 ? param + 65536 : param)));
            m_skip = s.uc;
            return;
        }

        // Tables
        if (s.dest == Dest::FontTable) {
            if (w == QLatin1String("f")) {
                // A new \f entry commits the previous one when it had a name but no ';'.
                if (m_fontOpen && !m_fontName.trimmed().isEmpty())
                    commitFont();
                m_fontOpen = true;
                m_fontNumber = param;
                m_fontName.clear();
                m_fontCodePage = 0;
            } else if (w == QLatin1String("fcharset")) {
                m_fontCodePage = codePageOfCharset(param);
            } else if (w == QLatin1String("cpg")) {
                m_fontCodePage = param > 0 ? static_cast<int>(param) : 0;
            } else if (isSkippedDestination(w)) {
                s.dest = Dest::Skip;
            }
            return;
        }
        if (s.dest == Dest::ColorTable) {
            // Components are clamped to 0..255, and a word without a parameter gives 0.
            const int component = static_cast<int>(std::clamp<long>(param, 0, 255));
            if (w == QLatin1String("red"))
                m_colorRed = component, m_colorHasComponent = true;
            else if (w == QLatin1String("green"))
                m_colorGreen = component, m_colorHasComponent = true;
            else if (w == QLatin1String("blue"))
                m_colorBlue = component, m_colorHasComponent = true;
            return;
        }

        // Document
        if (w == QLatin1String("ansi"))
            m_docCodePage = 1252;
        else if (w == QLatin1String("mac"))
            m_docCodePage = 10000;
        else if (w == QLatin1String("pc"))
            m_docCodePage = 437;
        else if (w == QLatin1String("pca"))
            m_docCodePage = 850;
        else if (w == QLatin1String("ansicpg"))
            m_docCodePage = param > 0 ? static_cast<int>(param) : m_docCodePage;
        else if (w == QLatin1String("deff"))
            m_defaultFont = static_cast<int>(param);
        // Destinations
        else if (w == QLatin1String("fonttbl"))
            s.dest = Dest::FontTable;
        else if (w == QLatin1String("colortbl"))
            s.dest = Dest::ColorTable;
        else if (w == QLatin1String("field")) {
            // The field's index goes into the current group's state, which the \fldinst and
            // \fldrslt groups inside it inherit.
            m_fields.push_back({});
            s.field = static_cast<int>(m_fields.size()) - 1;
        } else if (w == QLatin1String("fldinst"))
            s.dest = Dest::FieldInstruction;
        else if (w == QLatin1String("fldrslt")) {
            // The result is read as text even when an instruction destination was inherited. The
            // link found so far applies to this group and those nested in it.
            s.dest = Dest::Text;
            if (s.field >= 0) {
                const QString link = linkOfInstruction(m_fields[static_cast<size_t>(s.field)].instruction);
                if (!link.isEmpty())
                    s.link = link;
            }
        } else if (isSkippedDestination(w))
            s.dest = Dest::Skip;
        // Character formatting
        else if (w == QLatin1String("plain")) {
            // \plain resets character formatting only; destination, field and link stay.
            s.font = -1;
            s.halfPoints = 24;
            s.bold = s.italic = s.underline = s.strikethrough = false;
            s.color = 0;
        } else if (w == QLatin1String("f")) {
            // A font number not yet committed from the font table is ignored, and the current font
            // stays.
            if (m_fonts.count(static_cast<int>(param)))
                s.font = static_cast<int>(param);
        } else if (w == QLatin1String("fs")) {
            // Non-positive sizes are ignored, and larger ones are capped at 100000 half points.
            if (param > 0)
                s.halfPoints = static_cast<int>(std::min<long>(param, 100000));
        } else if (w == QLatin1String("b"))
            s.bold = on;
        else if (w == QLatin1String("i"))
            s.italic = on;
        else if (w == QLatin1String("strike") || w == QLatin1String("striked"))
            s.strikethrough = on;
        else if (w == QLatin1String("ulnone"))
            s.underline = false;
        else if (w.startsWith(QLatin1String("ul")) && isUnderlineWord(w))
            s.underline = on;
        else if (w == QLatin1String("cf")) {
            // \cf0 selects no colour; an index past the colour table is ignored.
            if (param >= 0 && param < static_cast<long>(m_colors.size()))
                s.color = static_cast<int>(param);
        }
        // Special characters
        // Cells and rows of nested tables end as those of the outer table do.
        else if (w == QLatin1String("par") || w == QLatin1String("sect") || w == QLatin1String("row")
                 || w == QLatin1String("nestrow"))
            put(QChar(u'\n'));
        else if (w == QLatin1String("line"))
            put(QChar(0x2028));
        else if (w == QLatin1String("page"))
            put(QChar(u'\f'));
        else if (w == QLatin1String("tab") || w == QLatin1String("cell") || w == QLatin1String("nestcell"))
            put(QChar(u'\t'));
        else if (const char16_t special = specialCharacter(w))
            put(QChar(special));
    }

    static bool isUnderlineWord(const QString& w)
    {
        static const char* const words[] = {"ul", "uld", "uldash", "uldashd", "uldashdd", "uldb", "ulhwave",
                                            "ulldash", "ulth", "ulthd", "ulthdash", "ulthdashd", "ulthdashdd",
                                            "ulthldash", "ululdbwave", "ulw", "ulwave"};
        return std::any_of(std::begin(words), std::end(words), [&](const char* x) { return w == QLatin1String(x); });
    }

    static bool isSkippedDestination(const QString& w)
    {
        static const char* const words[] = {
            "stylesheet", "info", "pict", "object", "header", "headerl", "headerr", "headerf", "footer",
            "footerl", "footerr", "footerf", "footnote", "listtable", "listoverridetable", "revtbl", "rsidtbl",
            "generator", "xmlnstbl", "themedata", "colorschememapping", "latentstyles", "datastore",
            "nonshppict", "shp", "shpinst", "bkmkstart", "bkmkend", "xe", "tc", "txe", "annotation", "atnid",
            "atnauthor", "mmathPr", "pgdsctbl", "filetbl", "expandedcolortbl", "panose", "falt",
            // the text for readers without nested tables; this one has them
            "nonesttables"};
        return std::any_of(std::begin(words), std::end(words), [&](const char* x) { return w == QLatin1String(x); });
    }

    static char16_t specialCharacter(const QString& w)
    {
        static const QHash<QString, char16_t> table = {
            {QStringLiteral("emdash"), 0x2014},    {QStringLiteral("endash"), 0x2013},
            {QStringLiteral("bullet"), 0x2022},    {QStringLiteral("lquote"), 0x2018},
            {QStringLiteral("rquote"), 0x2019},    {QStringLiteral("ldblquote"), 0x201C},
            {QStringLiteral("rdblquote"), 0x201D}, {QStringLiteral("emspace"), 0x2003},
            {QStringLiteral("enspace"), 0x2002},   {QStringLiteral("qmspace"), 0x2005},
            {QStringLiteral("zwj"), 0x200D},       {QStringLiteral("zwnj"), 0x200C},
        };
        return table.value(w, 0);
    }

    // Routes a decoded or literal character by destination. Font name characters are kept only
    // while an entry is open, and field instruction characters only when the group has a field.
    void put(QChar c)
    {
        GroupState& s = state();
        switch (s.dest) {
        case Dest::Text:
            appendText(c);
            break;
        case Dest::FontTable:
            if (m_fontOpen)
                m_fontName += c;
            break;
        case Dest::FieldInstruction:
            if (s.field >= 0)
                m_fields[static_cast<size_t>(s.field)].instruction += c;
            break;
        case Dest::ColorTable:
        case Dest::Skip:
        case Dest::NestTableProps:
            break;
        }
    }

    void commitFont()
    {
        // A later entry with the same number replaces the earlier one. Example: " Helvetica-Bold"
        // becomes "Helvetica".
        if (m_fontOpen)
            m_fonts[m_fontNumber] = {familyOfFontName(m_fontName.trimmed()).trimmed(), m_fontCodePage};
        m_fontOpen = false;
        m_fontName.clear();
        m_fontCodePage = 0;
    }

    // Example: \red255\green0\blue0; appends an entry with argb 0xFFFF0000. A bare ';' appends an
    // unset entry, which keeps the later indexes aligned.
    void commitColor()
    {
        Color color;
        if (m_colorHasComponent) {
            color.isSet = true;
            color.argb = 0xFF000000u | std::uint32_t(m_colorRed) << 16 | std::uint32_t(m_colorGreen) << 8
                       | std::uint32_t(m_colorBlue);
        }
        m_colors.push_back(color);
        m_colorRed = m_colorGreen = m_colorBlue = 0;
        m_colorHasComponent = false;
    }

    // An unknown font keeps the Helvetica default; size is halfPoints / 2, so \fs21 gives 10.5.
    // Colour is set only for a positive index whose entry is set.
    CvqRtfStyle currentStyle()
    {
        const GroupState& s = state();
        CvqRtfStyle style;
        auto font = m_fonts.find(s.font < 0 ? m_defaultFont : s.font);
        if (font != m_fonts.end())
            style.family = font->second.name;
        style.size = static_cast<float>(s.halfPoints) / 2;
        style.bold = s.bold;
        style.italic = s.italic;
        style.underline = s.underline;
        style.strikethrough = s.strikethrough;
        if (s.color > 0 && s.color < static_cast<int>(m_colors.size()) && m_colors[static_cast<size_t>(s.color)].isSet) {
            style.hasColor = true;
            style.argb = m_colors[static_cast<size_t>(s.color)].argb;
        }
        style.link = s.link;
        return style;
    }

    void appendText(QChar c)
    {
        // m_styleDirty starts true, so the first character always opens a run and runs.back()
        // exists below.
        if (m_styleDirty) {
            CvqRtfStyle style = currentStyle();
            m_styleDirty = false;
            if (m_doc.runs.empty() || !(m_doc.runs.back().style == style))
                m_doc.runs.push_back({static_cast<int>(m_doc.text.size()), 0, std::move(style)});
        }
        m_doc.text += c;
        ++m_doc.runs.back().length;
    }

    static bool isLetter(QChar c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); }
    static bool isDigit(QChar c) { return c >= u'0' && c <= u'9'; }
    static bool isHex(QChar c) { return isDigit(c) || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F'); }
    static int hexValue(QChar c)
    {
        if (isDigit(c))
            return c.unicode() - u'0';
        // OR-ing 0x20 lowercases an ASCII letter, so 'A' and 'a' both give 10.
        return (c.unicode() | 0x20) - u'a' + 10;
    }

    QStringView m_in;
    CvqRtfDocument m_doc;
    std::vector<GroupState> m_stack;
    // Depth of braces inside a group opened past kMaxDepth; nonzero means everything is dropped.
    int m_tooDeep = 0;
    bool m_done = false;
    bool m_starPending = false;
    int m_skip = 0;
    bool m_styleDirty = true;

    int m_docCodePage = kDefaultCodePage;
    int m_defaultFont = 0;
    std::map<int, Font> m_fonts;
    bool m_fontOpen = false;
    int m_fontNumber = 0;
    QString m_fontName;
    int m_fontCodePage = 0;

    std::vector<Color> m_colors;
    int m_colorRed = 0, m_colorGreen = 0, m_colorBlue = 0;
    bool m_colorHasComponent = false;

    std::vector<Field> m_fields;

    // Bytes from \' escapes awaiting decoding, all in m_bytesCodePage.
    QByteArray m_bytes;
    int m_bytesCodePage = kDefaultCodePage;
    Decoders m_decoders;
};

} // namespace

std::optional<CvqRtfDocument> CvqRtfReader::read(QStringView text)
{
    // Only this prefix is checked; any text after it parses without failing, and text after the
    // document's closing brace is ignored.
    if (!text.startsWith(QLatin1String("{\\rtf")))
        return std::nullopt;
    return Parser(text).run();
}
