// SECRegistry: a registry-style interface (connect, open or create a key,
// read and write named values) over the application's preferences
// (cocoa::Preferences), the store the SDK's user defaults share. Booleans,
// 32-bit numbers and strings are kept under their value names alone: key
// paths are remembered but take no part in storage, so a value of one name
// is one value whatever the key.
//
// Every write reaches the disk at once and atomically (the whole store file
// is replaced). With the root 1 (the machine) writes go to a layer of this
// host, read before the layer of every host; other roots write to the latter.
// Any thread; the store serialises its calls. Nothing throws.
#pragma once

#include "kvplatformutilities_export.h"

#include <tarnwick/cstring.h>

#include <QVariant>

class KVPLATFORMUTILITIES_EXPORT SECRegistry {
public:
    enum CreateOptions : unsigned int { NonVolatile = 0, Volatile = 1 };
    enum CreatePermissions : unsigned int {
        KeyQueryValue = 0x0001,
        KeySetValue = 0x0002,
        KeyRead = 0x20019,
        KeyWrite = 0x20006,
        KeyAllAccess = 0xF003F,
    };
    enum CreationDisposition : unsigned int { CreatedNewKey = 1, OpenedExistingKey = 2 };
    // Value types for GetValueFromSystem.
    enum ValueTypeId : unsigned long { BooleanTypeId = 1, NumberTypeId = 2, StringTypeId = 3 };
    // The root whose writes stay on this host.
    static constexpr unsigned int kLocalMachineRoot = 1;

    SECRegistry() = default;
    virtual ~SECRegistry();

    bool Connect(unsigned int root, const unsigned short* machineName = nullptr, bool unused = false);
    bool Open(const unsigned short* keyName, CreatePermissions permissions = KeyAllAccess);
    bool Create(const unsigned short* keyName, const unsigned short* className = nullptr,
                CreateOptions options = NonVolatile, CreatePermissions permissions = KeyAllAccess,
                CreationDisposition* disposition = nullptr);
    bool Close();
    bool EnumerateKeys(unsigned int index, CString& name);   // no keys: always false

    // Reads report whether a value of the asked type is stored; the
    // out-argument is written only then. A stored number reads as a boolean
    // (non-zero is true); a boolean does not read as a number.
    bool GetValue(const unsigned short* name, bool& value);
    bool GetValue(const unsigned short* name, unsigned int& value);
    bool GetDoubleWordValue(const unsigned short* name, unsigned int& value);
    bool GetValue(const unsigned short* name, CString& value);
    bool GetStringValue(const unsigned short* name, CString& value);

    // Writes report true whatever the store does (as the interface promises).
    bool SetValue(const unsigned short* name, bool value);
    bool SetValue(const unsigned short* name, unsigned int value);   // kept as a signed 32-bit number
    bool SetDoubleWordValue(const unsigned short* name, unsigned int value);
    bool SetValue(const unsigned short* name, const CString& value);
    bool SetStringValue(const unsigned short* name, const CString& value);

    // The stored value of name when it has (or, for a boolean, converts to)
    // the type typeId; an invalid QVariant otherwise.
    QVariant GetValueFromSystem(const unsigned short* name, unsigned long typeId);
    void WriteValueToSystem(const unsigned short* name, const QVariant& value);
    CString GetFullKey(const unsigned short* name);   // the name itself

private:
    unsigned int m_root = 0;
    CString m_keyName;
    CreatePermissions m_permissions = CreatePermissions(0);
};
