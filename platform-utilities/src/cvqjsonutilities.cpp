#include "kvplatformutilities/cvqjsonutilities.h"

#include <QFile>
#include <QLocale>
#include <QSaveFile>
#include <QStringDecoder>

#include <nlohmann/json.hpp>

#include <charconv>
#include <cmath>
#include <limits>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace {

// Containers nested deeper than this are refused on reading and on writing,
// so whatever Dump writes Parse reads back, and no outside document can make
// the recursive QVariant copies and destructors exhaust the stack.
constexpr std::size_t c_maxNesting = 512;

bool isNull(const QVariant& v)
{
    return v.metaType().id() == QMetaType::Nullptr;
}

bool isNumberType(int type)
{
    switch (type) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
        return true;
    default:
        return false;
    }
}

// Compact JSON text of values, the writer's half of the round trip: a double
// always shows a fraction or an exponent (1.0, -0.0, 1e+16), so it reads back
// as a double with its sign, and a lone surrogate (a string cut inside a
// pair) is written as its \u escape, which the reader keeps as it stands.
class JsonWriter {
public:
    QString text;

    // False when JSON cannot carry the value; depth counts the containers around v.
    bool write(const QVariant& v, std::size_t depth = 0)
    {
        switch (v.metaType().id()) {
        case QMetaType::Nullptr:
            text += u"null";
            return true;
        case QMetaType::Bool:
            text += v.toBool() ? u"true" : u"false";
            return true;
        case QMetaType::Int:
        case QMetaType::LongLong:
        case QMetaType::UInt:
            text += QString::number(v.toLongLong());
            return true;
        case QMetaType::ULongLong:
            text += QString::number(v.toULongLong());
            return true;
        case QMetaType::Double:
        case QMetaType::Float:
            return writeDouble(v.toDouble());
        case QMetaType::QString:
            writeString(v.toString());
            return true;
        case QMetaType::QStringList: {
            if (depth >= c_maxNesting)
                return false;
            text += u'[';
            bool first = true;
            for (const QString& item : v.toStringList()) {
                if (!std::exchange(first, false))
                    text += u',';
                writeString(item);
            }
            text += u']';
            return true;
        }
        case QMetaType::QVariantList: {
            if (depth >= c_maxNesting)
                return false;
            text += u'[';
            bool first = true;
            for (const QVariant& item : v.toList()) {
                if (!std::exchange(first, false))
                    text += u',';
                if (!write(item, depth + 1))
                    return false;
            }
            text += u']';
            return true;
        }
        case QMetaType::QVariantMap: {
            if (depth >= c_maxNesting)
                return false;
            text += u'{';
            const QVariantMap map = v.toMap();
            for (auto it = map.cbegin(); it != map.cend(); ++it) {
                if (it != map.cbegin())
                    text += u',';
                writeString(it.key());
                text += u':';
                if (!write(it.value(), depth + 1))
                    return false;
            }
            text += u'}';
            return true;
        }
        default:
            return false;
        }
    }

private:
    bool writeDouble(double value)
    {
        // JSON has no NaN or infinity; a stand-in would read back as another kind.
        if (!std::isfinite(value))
            return false;
        char buffer[32];
        const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
        const std::string_view digits(buffer, std::size_t(result.ptr - buffer));
        text += QLatin1StringView(digits.data(), qsizetype(digits.size()));
        if (digits.find_first_of(".e") == std::string_view::npos)
            text += u".0";
        return true;
    }

    void writeString(const QString& s)
    {
        static const char hex[] = "0123456789abcdef";
        const auto escapeUnit = [this](char16_t unit) {
            text += u"\\u";
            for (int shift = 12; shift >= 0; shift -= 4)
                text += QLatin1Char(hex[(unit >> shift) & 0xf]);
        };
        text += u'"';
        for (qsizetype i = 0; i < s.size(); ++i) {
            const char16_t c = s.at(i).unicode();
            switch (c) {
            case u'"': text += u"\\\""; continue;
            case u'\\': text += u"\\\\"; continue;
            case u'\b': text += u"\\b"; continue;
            case u'\f': text += u"\\f"; continue;
            case u'\n': text += u"\\n"; continue;
            case u'\r': text += u"\\r"; continue;
            case u'\t': text += u"\\t"; continue;
            default: break;
            }
            if (c < 0x20) {
                escapeUnit(c);
            } else if (QChar::isHighSurrogate(c) && i + 1 < s.size() && QChar::isLowSurrogate(s.at(i + 1).unicode())) {
                text += s.at(i);
                text += s.at(++i);
            } else if (QChar::isSurrogate(c)) {
                escapeUnit(c);
            } else {
                text += s.at(i);
            }
        }
        text += u'"';
    }
};

// A lone surrogate escape of the text, which the strict reader refuses: it
// reads "\uFFFD" in its place, and the builder puts the unit back.
struct LoneSurrogate {
    std::size_t string;   // the string's place among all strings and keys, in text order
    qsizetype index;      // the unit's place in the decoded string
    char16_t unit;
};

int hexQuad(const std::string& bytes, std::size_t at)
{
    if (at + 4 > bytes.size())
        return -1;
    int value = 0;
    for (std::size_t i = at; i < at + 4; ++i) {
        const char c = bytes[i];
        const int digit = c >= '0' && c <= '9' ? c - '0'
            : c >= 'a' && c <= 'f'             ? c - 'a' + 10
            : c >= 'A' && c <= 'F'             ? c - 'A' + 10
                                               : -1;
        if (digit < 0)
            return -1;
        value = value * 16 + digit;
    }
    return value;
}

// RFC 8259's grammar allows escapes of lone surrogates (and our writer makes
// them for strings cut inside a pair); everything else stays the reader's to
// judge. Text the reader will refuse may be masked wrongly: it is refused all
// the same.
std::vector<LoneSurrogate> maskLoneSurrogates(std::string& bytes)
{
    std::vector<LoneSurrogate> found;
    if (bytes.find("\\u") == std::string::npos)
        return found;
    bool inString = false;
    std::size_t string = 0;
    qsizetype units = 0;
    std::size_t i = 0;
    while (i < bytes.size()) {
        const auto c = static_cast<unsigned char>(bytes[i]);
        if (!inString || c == '"') {
            if (c == '"') {
                string += inString ? 1 : 0;
                inString = !inString;
                units = 0;
            }
            ++i;
            continue;
        }
        if (c != '\\') {
            // UTF-8: a four-byte sequence is a surrogate pair, a continuation byte nothing.
            units += c >= 0xf0 ? 2 : (c & 0xc0) == 0x80 ? 0 : 1;
            ++i;
            continue;
        }
        if (i + 1 < bytes.size() && bytes[i + 1] != 'u') {
            ++units;
            i += 2;
            continue;
        }
        const int unit = hexQuad(bytes, i + 2);
        if (unit < 0)
            return found;
        if (QChar::isHighSurrogate(char32_t(unit)) && i + 8 <= bytes.size() && bytes.compare(i + 6, 2, "\\u") == 0) {
            const int next = hexQuad(bytes, i + 8);
            if (next >= 0 && QChar::isLowSurrogate(char32_t(next))) {
                units += 2;
                i += 12;
                continue;
            }
        }
        if (QChar::isSurrogate(char32_t(unit))) {
            found.push_back({string, units, char16_t(unit)});
            bytes.replace(i + 2, 4, "FFFD");
        }
        ++units;
        i += 6;
    }
    return found;
}

// Builds the value model from the events of a strict reader (RFC 8259: no
// lenient numbers, escapes or control characters, no trailing text, valid
// UTF-8; lone surrogate escapes come masked and are put back here). An integer literal stays an integer, a number
// with a fraction or an exponent is a double (sign of -0.0 kept), an integer
// beyond the 64-bit range becomes a double; a later duplicate key replaces
// the earlier member.
class VariantBuilder : public nlohmann::json_sax<nlohmann::json> {
public:
    explicit VariantBuilder(std::vector<LoneSurrogate> loneSurrogates) : m_loneSurrogates(std::move(loneSurrogates)) {}
    QVariant take() { return std::move(m_root); }

    bool null() override { return add(QVariant::fromValue(nullptr)); }
    bool boolean(bool value) override { return add(QVariant(value)); }
    bool number_integer(number_integer_t value) override { return add(QVariant(qlonglong(value))); }
    bool number_unsigned(number_unsigned_t value) override
    {
        if (value > static_cast<number_unsigned_t>(std::numeric_limits<qlonglong>::max()))
            return add(QVariant(static_cast<double>(value)));
        return add(QVariant(qlonglong(value)));
    }
    bool number_float(number_float_t value, const string_t&) override { return add(QVariant(double(value))); }
    bool string(string_t& value) override
    {
        QString text;
        return decode(value, text) && add(QVariant(std::move(text)));
    }
    bool binary(binary_t&) override { return false; }
    bool start_object(std::size_t) override { return open(true); }
    bool key(string_t& value) override { return decode(value, m_stack.back().key); }
    bool end_object() override { return close(); }
    bool start_array(std::size_t) override { return open(false); }
    bool end_array() override { return close(); }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override
    {
        return false;
    }

private:
    struct Frame {
        bool isObject = false;
        QVariantMap map;
        QVariantList list;
        QString key;
    };

    bool decode(const string_t& value, QString& text)
    {
        // QString::fromUtf8 drops a U+FEFF at the start, which is the string's own here.
        QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom);
        text = utf8(QByteArrayView(value.data(), qsizetype(value.size())));
        for (; m_nextLone < m_loneSurrogates.size() && m_loneSurrogates[m_nextLone].string == m_strings; ++m_nextLone) {
            const LoneSurrogate& lone = m_loneSurrogates[m_nextLone];
            if (lone.index >= text.size())
                return false;
            text[lone.index] = QChar(lone.unit);
        }
        ++m_strings;
        return true;
    }

    bool open(bool isObject)
    {
        if (m_stack.size() >= c_maxNesting)
            return false;
        m_stack.push_back(Frame{isObject, {}, {}, {}});
        return true;
    }

    bool close()
    {
        Frame frame = std::move(m_stack.back());
        m_stack.pop_back();
        return frame.isObject ? add(QVariant(std::move(frame.map))) : add(QVariant(std::move(frame.list)));
    }

    bool add(QVariant value)
    {
        if (m_stack.empty()) {
            m_root = std::move(value);
            return true;
        }
        Frame& top = m_stack.back();
        if (top.isObject)
            top.map.insert(top.key, std::move(value));
        else
            top.list.append(std::move(value));
        return true;
    }

    std::vector<Frame> m_stack;
    QVariant m_root;
    const std::vector<LoneSurrogate> m_loneSurrogates;
    std::size_t m_nextLone = 0;
    std::size_t m_strings = 0;   // strings and keys read so far
};

QString numberText(const QVariant& v)
{
    switch (v.metaType().id()) {
    case QMetaType::Double:
    case QMetaType::Float:
        return QString::number(v.toDouble(), 'g', QLocale::FloatingPointShortest);
    case QMetaType::ULongLong:
        return QString::number(v.toULongLong());
    default:
        return QString::number(v.toLongLong());
    }
}

const QVariant* member(const QVariant& object, const CString& key, QVariantMap& holder)
{
    if (!CvqJsonUtilities::isDictionary(object))
        return nullptr;
    holder = object.toMap();
    const auto it = holder.constFind(key.ToQString());
    return it == holder.cend() ? nullptr : &it.value();
}

} // namespace

QVariant CvqJsonUtilities::Parse(const CString& text)
{
    std::string bytes = text.ToUtf8();
    VariantBuilder builder(maskLoneSurrogates(bytes));
    try {
        // Faults are reported to the builder, which stops the reading; the
        // reader throws for none of them, but outside text must never escape
        // as an exception.
        if (!nlohmann::json::sax_parse(bytes, &builder, nlohmann::json::input_format_t::json, true))
            return {};
    } catch (const nlohmann::json::exception&) {
        return {};
    }
    QVariant value = builder.take();
    if (!isDictionary(value) && !isArray(value))
        return {};
    return value;
}

CString CvqJsonUtilities::Dump(const QVariant& value)
{
    if (!isDictionary(value) && !isArray(value))
        return {};
    JsonWriter writer;
    if (!writer.write(value))
        return {};
    return CString(writer.text);
}

CString CvqJsonUtilities::JsonToString(const QVariant& value)
{
    if (isString(value))
        return CString(value.toString());
    if (isBool(value))
        return CString(value.toBool() ? "true" : "false");
    if (isNumber(value))
        return CString(numberText(value));
    if (!value.isValid() || isNull(value))
        return {};
    return Dump(value);
}

CString CvqJsonUtilities::SerializeValue(const QVariant& value)
{
    return value.isValid() ? JsonToString(value) : CString();
}

bool CvqJsonUtilities::isString(const QVariant& value)
{
    return value.metaType().id() == QMetaType::QString;
}

bool CvqJsonUtilities::isArray(const QVariant& value)
{
    const int type = value.metaType().id();
    return type == QMetaType::QVariantList || type == QMetaType::QStringList;
}

bool CvqJsonUtilities::isDictionary(const QVariant& value)
{
    return value.metaType().id() == QMetaType::QVariantMap;
}

bool CvqJsonUtilities::isBool(const QVariant& value)
{
    return value.metaType().id() == QMetaType::Bool;
}

bool CvqJsonUtilities::isNumber(const QVariant& value)
{
    return isNumberType(value.metaType().id());
}

bool CvqJsonUtilities::isLongLong(const QVariant& value)
{
    return value.metaType().id() == QMetaType::LongLong;
}

bool CvqJsonUtilities::isInt(const QVariant& value)
{
    return value.metaType().id() == QMetaType::Int;
}

CString CvqJsonUtilities::GetStringValue(const QVariant& object, const CString& key)
{
    QVariantMap holder;
    const QVariant* v = member(object, key, holder);
    return v && isString(*v) ? CString(v->toString()) : CString();
}

bool CvqJsonUtilities::GetBoolValue(const QVariant& object, const CString& key)
{
    QVariantMap holder;
    const QVariant* v = member(object, key, holder);
    if (!v)
        return false;
    if (isBool(*v))
        return v->toBool();
    if (isNumber(*v))
        return v->toDouble() != 0;
    return false;
}

void CvqJsonUtilities::SetStringValue(QVariant* object, const CString& key, const CString& value)
{
    SetJsonValue(object, key, QVariant(value.ToQString()));
}

void CvqJsonUtilities::SetJsonValue(QVariant* object, const CString& key, const QVariant& value)
{
    if (!object || !isDictionary(*object))
        return;
    QVariantMap map = object->toMap();
    object->clear(); // drops the second reference, so the insert does not copy the map
    map.insert(key.ToQString(), value);
    *object = std::move(map);
}

QVariant CvqJsonUtilities::ParseFromFile(const CString& path)
{
    QFile file(path.ToQString());
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QByteArray bytes = file.readAll();
    const qsizetype nul = bytes.indexOf('\0');
    if (nul >= 0)
        bytes.truncate(nul);
    return Parse(CString::FromUtf8(bytes.constData(), bytes.size()));
}

bool CvqJsonUtilities::SaveToFile(const CString& path, const QVariant& value)
{
    const CString text = JsonToString(value);
    // An object or array that cannot be written would store an empty file in
    // place of the document.
    if (text.IsEmpty() && (isDictionary(value) || isArray(value)))
        return false;
    QSaveFile file(path.ToQString());
    if (!file.open(QIODevice::WriteOnly))
        return false;
    const std::string bytes = text.ToUtf8();
    if (file.write(bytes.data(), static_cast<qint64>(bytes.size())) != static_cast<qint64>(bytes.size())) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}
