#include "cocoa/propertylist.h"

#include <QDateTime>
#include <QDebug>
#include <QFile>
#include <QtEndian>
#include <QSaveFile>
#include <QTimeZone>

#include <plist/plist.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace cocoa::PropertyList {

namespace {

// Property-list dates count seconds from 2001-01-01 00:00:00 UTC.
const QDateTime& referenceDate()
{
    static const QDateTime epoch(QDate(2001, 1, 1), QTime(0, 0), QTimeZone::utc());
    return epoch;
}

struct PlistDeleter {
    void operator()(plist_t node) const { plist_free(node); }
};
using PlistPtr = std::unique_ptr<void, PlistDeleter>;

QString takeString(char* text)
{
    const QString result = QString::fromUtf8(text ? text : "");
    std::free(text);
    return result;
}

// Where the warnings of one read go: the Qt log, or the caller's list.
void warn(QStringList* warnings, const QString& text)
{
    if (warnings)
        warnings->append(text);
    else
        qWarning().noquote() << text;
}

// libplist 2.2 asserts (and so aborts) when a string or key it parsed holds a
// NUL byte and the text is then read. Such text is outside input: keep what
// precedes the NUL, as libplist itself does for ASCII strings of binary lists
// and for XML keys, and say so.
void warnNul(QStringList* warnings)
{
    warn(warnings, QStringLiteral("Property list: a string holds a NUL character; only the text before it is kept"));
}

// XML strings keep their bytes past a NUL: read them with their length.
QString stringText(plist_t node, QStringList* warnings)
{
    uint64_t length = 0;
    const char* text = plist_get_string_ptr(node, &length);
    if (!text)
        return QString();
    const size_t kept = strnlen(text, size_t(length));
    if (kept < length)
        warnNul(warnings);
    return QString::fromUtf8(text, qsizetype(kept));
}

quint64 readBigEndian(const uchar* p, int width)
{
    quint64 value = 0;
    for (int i = 0; i < width; ++i)
        value = (value << 8) | p[i];
    return value;
}

// Containers nest at most this deep: libplist parses binary lists and frees
// every tree recursively, and toVariant recurses too, so a deeper list would
// end the process with a stack overflow. Real lists nest a few levels.
constexpr int kMaxDepth = 512;

// Whether <array> and <dict> elements of an XML list nest deeper than
// kMaxDepth. Comments, character data, declarations and processing
// instructions are stepped over as the parser steps over them; any other
// tag of those names counts.
bool xmlNestedTooDeep(const QByteArray& data)
{
    const QByteArrayView text(data);
    int depth = 0;
    qsizetype at = text.indexOf('<');
    while (at >= 0) {
        const QByteArrayView rest = text.sliced(at);
        // Most tags are plain: the markup that is stepped over starts "<!" or "<?".
        const char second = rest.size() > 1 ? rest.at(1) : '\0';
        if (second == '!' || second == '?') {
            qsizetype skipTo = -1;
            if (rest.startsWith("<!--"))
                skipTo = text.indexOf("-->", at + 4);
            else if (rest.startsWith("<![CDATA["))
                skipTo = text.indexOf("]]>", at + 9);
            else
                skipTo = text.indexOf('>', at + 2);
            if (skipTo < 0)
                break;
            at = text.indexOf('<', skipTo);
            continue;
        }
        const bool closing = second == '/';
        const QByteArrayView name = rest.sliced(closing ? 2 : 1);
        qsizetype length = 0;
        if (name.size() >= 5 && std::memcmp(name.data(), "array", 5) == 0)
            length = 5;
        else if (name.size() >= 4 && std::memcmp(name.data(), "dict", 4) == 0)
            length = 4;
        const char next = length > 0 && name.size() > length ? name.at(length) : 'x';
        // Another name (as <dictionary>) or no tag at all: not counted.
        if (next == '>' || next == '/' || QChar::isSpace(uchar(next))) {
            const qsizetype close = text.indexOf('>', at);
            if (close < 0)
                break;
            if (closing)
                --depth;
            else if (text.at(close - 1) != '/' && ++depth > kMaxDepth)
                return true;
        }
        at = text.indexOf('<', at + 1);
    }
    return false;
}

// A binary list as its trailer lays it out. Anything the trailer or an
// object's header does not allow to follow is left for libplist to judge.
struct BinaryList {
    static constexpr quint64 trailerSize = 32;

    explicit BinaryList(QByteArray& data)
    {
        if (!data.startsWith("bplist00") || quint64(data.size()) < 8 + trailerSize)
            return;
        p = reinterpret_cast<uchar*>(data.data());
        end = quint64(data.size()) - trailerSize;
        const uchar* trailer = p + end;
        offsetSize = trailer[6];
        refSize = trailer[7];
        objects = qFromBigEndian<quint64>(trailer + 8);
        top = qFromBigEndian<quint64>(trailer + 16);
        table = qFromBigEndian<quint64>(trailer + 24);
        if (offsetSize < 1 || offsetSize > 8 || refSize < 1 || refSize > 8 || table >= end
            || objects > (end - table) / quint64(offsetSize))
            p = nullptr;
    }

    bool valid() const { return p != nullptr; }
    // Where object index starts; end when that is outside the data.
    quint64 offset(quint64 index) const
    {
        if (index >= objects)
            return end;
        return std::min(readBigEndian(p + table + index * quint64(offsetSize), offsetSize), end);
    }
    quint64 ref(quint64 at) const { return at + quint64(refSize) <= end ? readBigEndian(p + at, refSize) : objects; }

    // The element count of the object at offset (low nibble of its marker,
    // or the integer object after it) and where its elements start. With
    // countAt/countWidth: where that integer is, 0 width for the nibble.
    bool count(quint64 offset, quint64* n, quint64* start, quint64* countAt = nullptr, int* countWidth = nullptr) const
    {
        *n = p[offset] & 0xF;
        *start = offset + 1;
        int width = 0;
        quint64 at = 0;
        if (*n == 0xF) {
            if (*start >= end || (p[*start] >> 4) != 0x1 || (p[*start] & 0xF) > 3)
                return false;
            width = 1 << (p[*start] & 0xF);
            at = *start + 1;
            if (at + quint64(width) > end)
                return false;
            *n = readBigEndian(p + at, width);
            *start = at + quint64(width);
        }
        if (countAt)
            *countAt = at;
        if (countWidth)
            *countWidth = width;
        return *start <= end;
    }

    uchar* p = nullptr;
    quint64 end = 0;
    int offsetSize = 0;
    int refSize = 0;
    quint64 objects = 0;
    quint64 top = 0;
    quint64 table = 0;
};

// UTF-16 strings of binary lists (keys among them) keep a NUL too, and keys
// can only be read through the asserting call. Shorten every such string in
// place to the text before its NUL by lowering its stored length.
void cutUtf16StringsAtNul(BinaryList& list, QStringList* warnings)
{
    uchar* p = list.p;
    for (quint64 i = 0; i < list.objects; ++i) {
        const quint64 offset = list.offset(i);
        quint64 units = 0;
        quint64 start = 0;
        quint64 countAt = 0;
        int countWidth = 0;
        if (offset >= list.end || (p[offset] >> 4) != 0x6 || !list.count(offset, &units, &start, &countAt, &countWidth))
            continue;
        units = std::min(units, (list.end - start) / 2);
        for (quint64 u = 0; u < units; ++u) {
            if (p[start + 2 * u] || p[start + 2 * u + 1])
                continue;
            if (u == 0) {
                // libplist refuses an empty UTF-16 string; an empty ASCII one it reads.
                p[offset] = 0x50;
            } else if (countWidth == 0) {
                p[offset] = uchar(0x60 | u);
            } else {
                for (int b = countWidth - 1; b >= 0; --b, u >>= 8)
                    p[countAt + quint64(b)] = uchar(u & 0xFF);
            }
            warnNul(warnings);
            break;
        }
    }
}

// Whether containers below the top object nest deeper than kMaxDepth, or
// contain themselves. Each object is walked once: the height below an object
// is kept, so shared objects cost nothing the second time.
bool nestedTooDeep(const BinaryList& list)
{
    constexpr int unknown = -1;
    constexpr int walking = -2;
    struct Frame {
        quint64 index;
        quint64 refsAt;
        quint64 refs;
        quint64 next;
        int height;
    };
    std::vector<int> height(size_t(list.objects), unknown);
    std::vector<Frame> stack;
    const auto enter = [&](quint64 index) {
        height[size_t(index)] = walking;
        Frame frame {index, 0, 0, 0, 0};
        const quint64 offset = list.offset(index);
        const int kind = offset < list.end ? list.p[offset] >> 4 : 0;
        quint64 n = 0;
        if ((kind == 0xA || kind == 0xC || kind == 0xD) && list.count(offset, &n, &frame.refsAt)) {
            const quint64 room = (list.end - frame.refsAt) / quint64(list.refSize);
            frame.refs = std::min(kind == 0xD ? n * 2 : n, room);
        }
        stack.push_back(frame);
    };
    if (list.top >= list.objects)
        return false;
    enter(list.top);
    while (!stack.empty()) {
        Frame& frame = stack.back();
        if (frame.next == frame.refs) {
            const int done = frame.height;
            height[size_t(frame.index)] = done;
            stack.pop_back();
            if (!stack.empty())
                stack.back().height = std::max(stack.back().height, done + 1);
            continue;
        }
        const quint64 child = list.ref(frame.refsAt + frame.next++ * quint64(list.refSize));
        if (child >= list.objects)
            continue;
        const int known = height[size_t(child)];
        if (known == walking)
            return true;
        if (known == unknown) {
            if (int(stack.size()) >= kMaxDepth)
                return true;
            enter(child);
        } else if (int(stack.size()) + known > kMaxDepth) {
            return true;
        } else {
            frame.height = std::max(frame.height, known + 1);
        }
    }
    return false;
}

// The tree of one read as QVariants. The few distinct dictionary keys of a
// list recur in every entry: each is decoded once and then shared.
class Converter {
public:
    explicit Converter(QStringList* warnings)
        : m_warnings(warnings)
    {
    }

    QVariant toVariant(plist_t node)
    {
        switch (plist_get_node_type(node)) {
        case PLIST_BOOLEAN: {
            uint8_t value = 0;
            plist_get_bool_val(node, &value);
            return bool(value);
        }
        case PLIST_UINT: {
            // libplist keeps every integer as 64 bits; negative ones in two's complement.
            uint64_t value = 0;
            plist_get_uint_val(node, &value);
            return qlonglong(int64_t(value));
        }
        case PLIST_REAL: {
            double value = 0;
            plist_get_real_val(node, &value);
            return value;
        }
        case PLIST_STRING:
            return stringText(node, m_warnings);
        case PLIST_KEY: {
            char* value = nullptr;
            plist_get_key_val(node, &value);
            return takeString(value);
        }
        case PLIST_DATA: {
            uint64_t length = 0;
            const char* data = plist_get_data_ptr(node, &length);
            return QByteArray(data, qsizetype(length));
        }
        case PLIST_DATE: {
            int32_t sec = 0;
            int32_t usec = 0;
            plist_get_date_val(node, &sec, &usec);
            return referenceDate().addMSecs(qint64(sec) * 1000 + usec / 1000);
        }
        case PLIST_UID: {
            uint64_t value = 0;
            plist_get_uid_val(node, &value);
            return qlonglong(value);
        }
        case PLIST_ARRAY: {
            QVariantList list;
            const uint32_t size = plist_array_get_size(node);
            list.reserve(size);
            for (uint32_t i = 0; i < size; ++i)
                list.append(toVariant(plist_array_get_item(node, i)));
            return list;
        }
        case PLIST_DICT: {
            QVariantMap map;
            plist_dict_iter iter = nullptr;
            plist_dict_new_iter(node, &iter);
            for (;;) {
                char* key = nullptr;
                plist_t value = nullptr;
                plist_dict_next_item(node, iter, &key, &value);
                if (!value) {
                    std::free(key);
                    break;
                }
                // Written lists keep their keys sorted: appending at the end
                // is then a constant step. A later duplicate replaces the
                // earlier value, as a plain insert would.
                const QString name = sharedKey(key);
                std::free(key);
                if (!map.isEmpty() && (--map.cend()).key() < name)
                    map.insert(map.cend(), name, toVariant(value));
                else
                    map.insert(name, toVariant(value));
            }
            std::free(iter);
            return map;
        }
        case PLIST_NONE:
            break;
        }
        return {};
    }

private:
    QString sharedKey(const char* key)
    {
        if (!key)
            return QString::fromUtf8("");
        const std::string_view text(key);
        auto it = m_keys.find(text);
        if (it != m_keys.end())
            return it->second;
        std::string stored(text);
        QString decoded = QString::fromUtf8(stored.data(), qsizetype(stored.size()));
        return m_keys.emplace(std::move(stored), decoded).first->second;
    }

    struct Hash {
        using is_transparent = void;
        size_t operator()(std::string_view text) const { return std::hash<std::string_view>()(text); }
    };

    QStringList* m_warnings;
    std::unordered_map<std::string, QString, Hash, std::equal_to<>> m_keys;
};

plist_t fromVariant(const QVariant& value, QString* error)
{
    switch (value.metaType().id()) {
    case QMetaType::Bool:
        return plist_new_bool(value.toBool());
    case QMetaType::Int:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::Short:
        return plist_new_uint(uint64_t(value.toLongLong()));
    case QMetaType::UInt:
    case QMetaType::ULong:
    case QMetaType::ULongLong:
    case QMetaType::UShort:
        return plist_new_uint(value.toULongLong());
    case QMetaType::Double:
    case QMetaType::Float:
        return plist_new_real(value.toDouble());
    case QMetaType::QString:
        return plist_new_string(value.toString().toUtf8().constData());
    case QMetaType::QByteArray: {
        const QByteArray data = value.toByteArray();
        return plist_new_data(data.constData(), uint64_t(data.size()));
    }
    case QMetaType::QDateTime: {
        const qint64 ms = referenceDate().msecsTo(value.toDateTime());
        qint64 sec = ms / 1000;
        qint64 rest = ms % 1000;
        if (rest < 0) {
            rest += 1000;
            --sec;
        }
        if (sec < std::numeric_limits<int32_t>::min() || sec > std::numeric_limits<int32_t>::max()) {
            if (error)
                *error = QStringLiteral("date out of range");
            return nullptr;
        }
        return plist_new_date(int32_t(sec), int32_t(rest * 1000));
    }
    case QMetaType::QStringList:
    case QMetaType::QVariantList: {
        PlistPtr array(plist_new_array());
        for (const QVariant& item : value.toList()) {
            plist_t child = fromVariant(item, error);
            if (!child)
                return nullptr;
            plist_array_append_item(array.get(), child);
        }
        return array.release();
    }
    case QMetaType::QVariantMap:
    case QMetaType::QVariantHash: {
        PlistPtr dict(plist_new_dict());
        const QVariantMap map = value.toMap();
        for (auto it = map.cbegin(); it != map.cend(); ++it) {
            plist_t child = fromVariant(it.value(), error);
            if (!child)
                return nullptr;
            plist_dict_set_item(dict.get(), it.key().toUtf8().constData(), child);
        }
        return dict.release();
    }
    default:
        break;
    }
    if (error)
        *error = QStringLiteral("a property list cannot hold a value of type %1")
                     .arg(QString::fromLatin1(value.metaType().name() ? value.metaType().name() : "invalid"));
    return nullptr;
}

bool looksLikePlist(const QByteArray& data)
{
    if (data.startsWith("bplist00"))
        return true;
    // Skip a byte-order mark and leading blanks; XML property lists start with '<'.
    qsizetype i = data.startsWith("\xEF\xBB\xBF") ? 3 : 0;
    while (i < data.size() && QChar::isSpace(uchar(data.at(i))))
        ++i;
    return i < data.size() && data.at(i) == '<';
}

} // namespace

QVariant read(const QByteArray& data, QString* error, QStringList* warnings)
{
    if (data.isEmpty() || !looksLikePlist(data)) {
        if (error)
            *error = data.isEmpty() ? QStringLiteral("empty data") : QStringLiteral("not a property list");
        return {};
    }
    QByteArray bytes = data;
    BinaryList binary(bytes);
    if (binary.valid() ? nestedTooDeep(binary) : xmlNestedTooDeep(bytes)) {
        warn(warnings, QStringLiteral("Property list: containers nested more than %1 deep or within themselves; not read")
                           .arg(kMaxDepth));
        if (error)
            *error = QStringLiteral("nested too deeply");
        return {};
    }
    if (binary.valid())
        cutUtf16StringsAtNul(binary, warnings);
    plist_t root = nullptr;
    plist_from_memory(bytes.constData(), uint32_t(bytes.size()), &root);
    if (!root) {
        if (error)
            *error = QStringLiteral("malformed property list");
        return {};
    }
    PlistPtr owner(root);
    return Converter(warnings).toVariant(root);
}

QVariant readFile(const QString& path, QString* error, QStringList* warnings)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = file.errorString();
        return {};
    }
    return read(file.readAll(), error, warnings);
}

QByteArray write(const QVariant& value, Format format, QString* error)
{
    PlistPtr root(fromVariant(value, error));
    if (!root)
        return {};
    char* out = nullptr;
    uint32_t length = 0;
    QByteArray result;
    if (format == Format::Binary) {
        plist_to_bin(root.get(), &out, &length);
        result = QByteArray(out, qsizetype(length));
        plist_to_bin_free(out);
    } else {
        plist_to_xml(root.get(), &out, &length);
        result = QByteArray(out, qsizetype(length));
        plist_to_xml_free(out);
    }
    if (result.isEmpty() && error)
        *error = QStringLiteral("libplist produced no output");
    return result;
}

bool writeFile(const QString& path, const QVariant& value, Format format, QString* error)
{
    const QByteArray data = write(value, format, error);
    if (data.isEmpty())
        return false;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size() || !file.commit()) {
        if (error)
            *error = file.errorString();
        return false;
    }
    return true;
}

} // namespace cocoa::PropertyList
