#include "kvplatformutilities/cvqjsonutilities.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QSaveFile>

#include <nlohmann/json.hpp>

#include <cmath>
#include <limits>
#include <optional>
#include <string>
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

// The JSON form of a value, or nothing when JSON cannot carry it.
// depth counts the containers around v.
std::optional<QJsonValue> toJson(const QVariant& v, std::size_t depth = 0)
{
    switch (v.metaType().id()) {
    case QMetaType::Nullptr:
        return QJsonValue(QJsonValue::Null);
    case QMetaType::Bool:
        return QJsonValue(v.toBool());
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
        return QJsonValue(v.toLongLong());
    case QMetaType::ULongLong:
        if (v.toULongLong() > static_cast<qulonglong>(std::numeric_limits<qint64>::max()))
            return QJsonValue(v.toDouble());
        return QJsonValue(v.toLongLong());
    case QMetaType::Double:
    case QMetaType::Float:
        if (!std::isfinite(v.toDouble()))
            return std::nullopt;
        return QJsonValue(v.toDouble());
    case QMetaType::QString:
        return QJsonValue(v.toString());
    case QMetaType::QStringList:
        return QJsonValue(QJsonArray::fromStringList(v.toStringList()));
    case QMetaType::QVariantList: {
        if (depth >= c_maxNesting)
            return std::nullopt;
        QJsonArray array;
        for (const QVariant& item : v.toList()) {
            const auto json = toJson(item, depth + 1);
            if (!json)
                return std::nullopt;
            array.append(*json);
        }
        return QJsonValue(array);
    }
    case QMetaType::QVariantMap: {
        if (depth >= c_maxNesting)
            return std::nullopt;
        QJsonObject object;
        const QVariantMap map = v.toMap();
        for (auto it = map.cbegin(); it != map.cend(); ++it) {
            const auto json = toJson(it.value(), depth + 1);
            if (!json)
                return std::nullopt;
            object.insert(it.key(), *json);
        }
        return QJsonValue(object);
    }
    default:
        return std::nullopt;
    }
}

// Builds the value model from the events of a strict reader (RFC 8259: no
// lenient numbers, escapes or control characters, no lone surrogates, no
// trailing text, valid UTF-8). An integer literal stays an integer, a number
// with a fraction or an exponent is a double (sign of -0.0 kept), an integer
// beyond the 64-bit range becomes a double; a later duplicate key replaces
// the earlier member.
class VariantBuilder : public nlohmann::json_sax<nlohmann::json> {
public:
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
        return add(QVariant(QString::fromUtf8(value.data(), qsizetype(value.size()))));
    }
    bool binary(binary_t&) override { return false; }
    bool start_object(std::size_t) override { return open(true); }
    bool key(string_t& value) override
    {
        m_stack.back().key = QString::fromUtf8(value.data(), qsizetype(value.size()));
        return true;
    }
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
    const std::string bytes = text.ToUtf8();
    VariantBuilder builder;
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
    const auto json = toJson(value);
    if (!json)
        return {};
    const QJsonDocument doc = json->isObject() ? QJsonDocument(json->toObject()) : QJsonDocument(json->toArray());
    return CString(QString::fromUtf8(doc.toJson(QJsonDocument::Compact)));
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
