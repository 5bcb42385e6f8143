/*
 * Maps a registry-style typed key/value interface onto application preferences kept in two stores:
 * one for this host, named by the application id plus the machine host name, and the application's
 * own store. Reads try the host store first and fall back to the application store. Writes go to
 * the host store only when the root is the local-machine root and that write succeeds; otherwise
 * they go to the application store. Each typed getter asks GetValueFromSystem for one kind of
 * value, and the DoubleWord and String methods forward to those overloads. Connect records the
 * root that later writes depend on, while Open and Create only record the key name and
 * permissions.
 */
#include "kvplatformutilities/secregistry.h"

#include <cocoa/preferences.h>

#include <QSysInfo>

#include <cstdint>

namespace {

// A null name yields an empty key, which both the read and write paths treat as "nothing to do".
QString keyOf(const unsigned short* name)
{
    return name ? CString(name).ToQString() : QString();
}

// The layer of this host: its own store beside the application's.
cocoa::Preferences hostLayer()
{
    return cocoa::Preferences(cocoa::Preferences::currentApplicationId() + QStringLiteral(".host.")
                              + QSysInfo::machineHostName());
}

// Bool is deliberately not a number here, so a stored bool never satisfies a number request.
bool isNumber(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Double:
        return true;
    default:
        return false;
    }
}

} // namespace

SECRegistry::~SECRegistry() = default;

bool SECRegistry::Connect(unsigned int root, const unsigned short* machineName, bool unused)
{
    (void)machineName;
    (void)unused;
    m_root = root;
    return true;
}

bool SECRegistry::Open(const unsigned short* keyName, CreatePermissions permissions)
{
    // The store reads its file on every call, so it is always up to date.
    m_keyName = CString(keyName);
    m_permissions = permissions;
    return true;
}

bool SECRegistry::Create(const unsigned short* keyName, const unsigned short* className, CreateOptions options,
                         CreatePermissions permissions, CreationDisposition* disposition)
{
    (void)className;
    (void)options;
    (void)disposition;
    m_keyName = CString(keyName);
    m_permissions = permissions;
    return true;
}

bool SECRegistry::Close()
{
    return true;   // every write is on disk already
}

bool SECRegistry::EnumerateKeys(unsigned int index, CString& name)
{
    (void)index;
    (void)name;
    return false;
}

QVariant SECRegistry::GetValueFromSystem(const unsigned short* name, unsigned long typeId)
{
    const QString key = keyOf(name);
    if (key.isEmpty())
        return {};
    // A key present in both stores resolves to the host store's value.
    QVariant stored = hostLayer().value(key);
    if (!stored.isValid())
        stored = cocoa::Preferences().value(key);
    if (!stored.isValid())
        return {};
    // A stored value of the wrong kind gives an invalid variant, so the getter returns false and
    // leaves its output untouched. For example, Int 5 read as a boolean gives true and 0 gives
    // false, but a string read as a number fails.
    switch (typeId) {
    case BooleanTypeId:
        if (stored.typeId() == QMetaType::Bool)
            return stored;
        return isNumber(stored) ? QVariant(stored.toDouble() != 0) : QVariant();
    case NumberTypeId:
        return isNumber(stored) ? stored : QVariant();
    case StringTypeId:
        return stored.typeId() == QMetaType::QString ? stored : QVariant();
    default:
        return {};
    }
}

void SECRegistry::WriteValueToSystem(const unsigned short* name, const QVariant& value)
{
    const QString key = keyOf(name);
    if (key.isEmpty())
        return;
    // If the host store's setValue reports failure, the value falls through to the application
    // store.
    if (m_root == kLocalMachineRoot && hostLayer().setValue(key, value))
        return;
    cocoa::Preferences().setValue(key, value);
}

bool SECRegistry::GetValue(const unsigned short* name, bool& value)
{
    const QVariant stored = GetValueFromSystem(name, BooleanTypeId);
    if (!stored.isValid())
        return false;
    value = stored.toBool();
    return true;
}

bool SECRegistry::GetValue(const unsigned short* name, unsigned int& value)
{
    const QVariant stored = GetValueFromSystem(name, NumberTypeId);
    if (!stored.isValid())
        return false;
    // Narrowing through int32 undoes the signed store in SetValue: 4294967295 is saved as -1, and
    // -1 comes back here as 4294967295. A stored double is truncated by toLongLong.
    value = static_cast<unsigned int>(static_cast<std::int32_t>(stored.toLongLong()));
    return true;
}

bool SECRegistry::GetDoubleWordValue(const unsigned short* name, unsigned int& value)
{
    return GetValue(name, value);
}

bool SECRegistry::GetValue(const unsigned short* name, CString& value)
{
    const QVariant stored = GetValueFromSystem(name, StringTypeId);
    if (!stored.isValid())
        return false;
    value = CString(stored.toString());
    return true;
}

bool SECRegistry::GetStringValue(const unsigned short* name, CString& value)
{
    return GetValue(name, value);
}

bool SECRegistry::SetValue(const unsigned short* name, bool value)
{
    WriteValueToSystem(name, QVariant(value));
    return true;
}

bool SECRegistry::SetValue(const unsigned short* name, unsigned int value)
{
    // Values above INT_MAX are stored as negative ints and restored by the unsigned getter's cast.
    WriteValueToSystem(name, QVariant(static_cast<int>(value)));
    return true;
}

bool SECRegistry::SetDoubleWordValue(const unsigned short* name, unsigned int value)
{
    return SetValue(name, value);
}

bool SECRegistry::SetValue(const unsigned short* name, const CString& value)
{
    // A null CString is written as an empty string.
    WriteValueToSystem(name, QVariant(value.ToQString().isNull() ? QStringLiteral("") : value.ToQString()));
    return true;
}

bool SECRegistry::SetStringValue(const unsigned short* name, const CString& value)
{
    return SetValue(name, value);
}

CString SECRegistry::GetFullKey(const unsigned short* name)
{
    return CString(name);
}
