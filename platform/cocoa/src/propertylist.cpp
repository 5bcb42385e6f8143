#include "cocoa/propertylist.h"

#include <QDateTime>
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

// libplist 2.2 asserts (and so aborts) when a string or key it parsed holds a
// NUL byte and the text is then read. Such text is outside input: keep what
// precedes the NUL, as libplist itself does for ASCII strings of binary lists
// and for XML keys, and say so.
void warnNul()
{
    qWarning("Property list: a string holds a NUL character; only the text before it is kept");
}

// XML strings keep their bytes past a NUL: read them with their length.
QString stringText(plist_t node)
{
    uint64_t length = 0;
    const char* text = plist_get_string_ptr(node, &length);
    if (!text)
        return QString();
    const size_t kept = strnlen(text, size_t(length));
    if (kept < length)
        warnNul();
    return QString::fromUtf8(text, qsizetype(kept));
}

quint64 readBigEndian(const uchar* p, int width)
{
    quint64 value = 0;
    for (int i = 0; i < width; ++i)
        value = (value << 8) | p[i];
    return value;
}

// UTF-16 strings of binary lists (keys among them) keep a NUL too, and keys
// can only be read through the asserting call. Shorten every such string in
// place to the text before its NUL by lowering its stored length; anything
// the scan cannot follow is left for libplist to judge.
void cutUtf16StringsAtNul(QByteArray& data)
{
    constexpr qsizetype trailerSize = 32;
    if (!data.startsWith("bplist00") || data.size() < 8 + trailerSize)
        return;
    uchar* p = reinterpret_cast<uchar*>(data.data());
    const quint64 end = quint64(data.size() - trailerSize);
    const uchar* trailer = p + end;
    const int offsetSize = trailer[6];
    const quint64 objects = qFromBigEndian<quint64>(trailer + 8);
    const quint64 table = qFromBigEndian<quint64>(trailer + 24);
    if (offsetSize < 1 || offsetSize > 8 || table >= end || objects > (end - table) / quint64(offsetSize))
        return;
    for (quint64 i = 0; i < objects; ++i) {
        const quint64 offset = readBigEndian(p + table + i * quint64(offsetSize), offsetSize);
        if (offset >= end || (p[offset] >> 4) != 0x6)
            continue;
        quint64 units = p[offset] & 0xF;
        quint64 start = offset + 1;
        quint64 countAt = 0;
        int countWidth = 0;
        if (units == 0xF) {
            // The length follows as an integer object: marker 0x1N, 2^N bytes.
            if (start >= end || (p[start] >> 4) != 0x1 || (p[start] & 0xF) > 3)
                continue;
            countWidth = 1 << (p[start] & 0xF);
            countAt = start + 1;
            if (countAt + quint64(countWidth) > end)
                continue;
            units = readBigEndian(p + countAt, countWidth);
            start = countAt + quint64(countWidth);
        }
        units = std::min(units, (end - std::min(start, end)) / 2);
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
            warnNul();
            break;
        }
    }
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
        return stringText(node);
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
            map.insert(takeString(key), toVariant(value));
        }
        std::free(iter);
        return map;
    }
    case PLIST_NONE:
        break;
    }
    return {};
}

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

QVariant read(const QByteArray& data, QString* error)
{
    if (data.isEmpty() || !looksLikePlist(data)) {
        if (error)
            *error = data.isEmpty() ? QStringLiteral("empty data") : QStringLiteral("not a property list");
        return {};
    }
    QByteArray bytes = data;
    cutUtf16StringsAtNul(bytes);
    plist_t root = nullptr;
    plist_from_memory(bytes.constData(), uint32_t(bytes.size()), &root);
    if (!root) {
        if (error)
            *error = QStringLiteral("malformed property list");
        return {};
    }
    PlistPtr owner(root);
    return toVariant(root);
}

QVariant readFile(const QString& path, QString* error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = file.errorString();
        return {};
    }
    return read(file.readAll(), error);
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
