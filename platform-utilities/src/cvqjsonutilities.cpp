#include "kvplatformutilities/cvqjsonutilities.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QLocale>
#include <QSaveFile>

#include <cmath>
#include <limits>
#include <optional>

namespace {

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
std::optional<QJsonValue> toJson(const QVariant& v, int depth = 0)
{
    // Deeper than any real document; keeps a hostile value from exhausting the stack.
    if (depth > 512)
        return std::nullopt;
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
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(QByteArray::fromStdString(text.ToUtf8()), &error);
    if (error.error != QJsonParseError::NoError)
        return {};
    if (doc.isObject())
        return doc.object().toVariantMap();
    if (doc.isArray())
        return doc.array().toVariantList();
    return {};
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
