#include "cocoa/preferences.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QStandardPaths>

#include <mutex>

namespace cocoa {

namespace {

// The one lock of the preferences: it guards the settings below and every
// read-modify-write of a file.
std::mutex& lock()
{
    static std::mutex m;
    return m;
}

QString& applicationIdSetting()
{
    static QString id;
    return id;
}

QString& folderSetting()
{
    static QString folder;
    return folder;
}

QJsonObject tagged(const char* type, const QJsonValue& value)
{
    return QJsonObject {{QStringLiteral("type"), QLatin1String(type)}, {QStringLiteral("value"), value}};
}

// Each value is written as {"type": ..., "value": ...} so that the type comes
// back as it went in (JSON alone cannot tell 1 from 1.0 or a date from text).
QJsonValue encode(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::Bool:
        return tagged("bool", value.toBool());
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Short:
    case QMetaType::UShort:
        return tagged("int", value.toInt());
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::ULong:
        // As text: a JSON number is a double and would lose digits.
        return tagged("integer", QString::number(value.toLongLong()));
    case QMetaType::Double:
    case QMetaType::Float:
        return tagged("double", value.toDouble());
    case QMetaType::QDateTime:
        return tagged("date", value.toDateTime().toUTC().toString(Qt::ISODateWithMs));
    case QMetaType::QByteArray:
        return tagged("data", QString::fromLatin1(value.toByteArray().toBase64()));
    case QMetaType::QVariantList:
    case QMetaType::QStringList: {
        QJsonArray items;
        for (const QVariant& item : value.toList())
            items.append(encode(item));
        return tagged("array", items);
    }
    case QMetaType::QVariantMap: {
        QJsonObject items;
        const QVariantMap map = value.toMap();
        for (auto it = map.begin(); it != map.end(); ++it)
            items[it.key()] = encode(it.value());
        return tagged("dictionary", items);
    }
    default:
        return tagged("string", value.toString());
    }
}

QVariant decode(const QJsonValue& stored)
{
    const QJsonObject object = stored.toObject();
    const QString type = object.value(QStringLiteral("type")).toString();
    const QJsonValue value = object.value(QStringLiteral("value"));
    if (type == QLatin1String("bool"))
        return value.toBool();
    if (type == QLatin1String("int"))
        return value.toInt();
    if (type == QLatin1String("integer"))
        return value.toString().toLongLong();
    if (type == QLatin1String("double"))
        return value.toDouble();
    if (type == QLatin1String("date"))
        return QDateTime::fromString(value.toString(), Qt::ISODateWithMs).toUTC();
    if (type == QLatin1String("data"))
        return QByteArray::fromBase64(value.toString().toLatin1());
    if (type == QLatin1String("array")) {
        QVariantList items;
        for (const QJsonValue& item : value.toArray())
            items.append(decode(item));
        return items;
    }
    if (type == QLatin1String("dictionary")) {
        QVariantMap items;
        const QJsonObject map = value.toObject();
        for (auto it = map.begin(); it != map.end(); ++it)
            items.insert(it.key(), decode(it.value()));
        return items;
    }
    if (type == QLatin1String("string"))
        return value.toString();
    return {};
}

// Caller holds lock().
QString baseFolder()
{
    const QString& chosen = folderSetting();
    return chosen.isEmpty() ? QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) : chosen;
}

// Caller holds lock().
QString filePathFor(const QString& applicationId)
{
    // The id names one file in the folder, never a path elsewhere.
    QString name = applicationId;
    name.replace(QLatin1Char('/'), QLatin1Char('_'));
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        name = QStringLiteral("quillmap");
    return QDir(baseFolder()).filePath(name + QStringLiteral(".preferences.json"));
}

// Caller holds lock().
QVariantMap load(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QJsonParseError error {};
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &error);
    if (!document.isObject()) {
        // Keep what cannot be read beside the store rather than overwrite it later.
        file.close();
        const QString aside = path + QStringLiteral(".unreadable");
        QFile::remove(aside);
        QFile::rename(path, aside);
        qWarning("Preferences: %s cannot be read (%s); moved aside", qPrintable(path), qPrintable(error.errorString()));
        return {};
    }
    QVariantMap values;
    const QJsonObject object = document.object();
    for (auto it = object.begin(); it != object.end(); ++it) {
        const QVariant value = decode(it.value());
        if (value.isValid())
            values.insert(it.key(), value);
    }
    return values;
}

// Caller holds lock().
bool save(const QString& path, const QVariantMap& values)
{
    QJsonObject object;
    for (auto it = values.begin(); it != values.end(); ++it)
        object[it.key()] = encode(it.value());
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return false;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(QJsonDocument(object).toJson(QJsonDocument::Indented));
    return file.commit();
}

} // namespace

Preferences::Preferences(const QString& applicationId)
    : m_applicationId(applicationId)
{
}

QString Preferences::currentApplicationId()
{
    {
        std::lock_guard guard(lock());
        if (!applicationIdSetting().isEmpty())
            return applicationIdSetting();
    }
    if (QCoreApplication::instance() && !QCoreApplication::applicationName().isEmpty())
        return QCoreApplication::applicationName();
    return QStringLiteral("quillmap");
}

void Preferences::setCurrentApplicationId(const QString& applicationId)
{
    std::lock_guard guard(lock());
    applicationIdSetting() = applicationId;
}

void Preferences::setFolder(const QString& folder)
{
    std::lock_guard guard(lock());
    folderSetting() = folder;
}

QString Preferences::folder()
{
    std::lock_guard guard(lock());
    return baseFolder();
}

QString Preferences::filePath() const
{
    std::lock_guard guard(lock());
    return filePathFor(m_applicationId);
}

QVariantMap Preferences::dictionaryRepresentation() const
{
    std::lock_guard guard(lock());
    return load(filePathFor(m_applicationId));
}

bool Preferences::contains(const QString& key) const
{
    return dictionaryRepresentation().contains(key);
}

QVariant Preferences::value(const QString& key, const QVariant& fallback) const
{
    return dictionaryRepresentation().value(key, fallback);
}

bool Preferences::boolValue(const QString& key) const
{
    return value(key).toBool();
}

qlonglong Preferences::integerValue(const QString& key) const
{
    return value(key).toLongLong();
}

QString Preferences::stringValue(const QString& key) const
{
    const QVariant stored = value(key);
    return stored.isValid() ? stored.toString() : QString();
}

QStringList Preferences::keys() const
{
    return dictionaryRepresentation().keys();
}

bool Preferences::setValue(const QString& key, const QVariant& value)
{
    if (!value.isValid())
        return remove(key);
    std::lock_guard guard(lock());
    const QString path = filePathFor(m_applicationId);
    QVariantMap values = load(path);
    values.insert(key, value);
    return save(path, values);
}

bool Preferences::remove(const QString& key)
{
    std::lock_guard guard(lock());
    const QString path = filePathFor(m_applicationId);
    QVariantMap values = load(path);
    if (!values.contains(key))
        return true;
    values.remove(key);
    return save(path, values);
}

} // namespace cocoa
