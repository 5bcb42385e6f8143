// CvqGuid: a 128-bit GUID kept in the Windows memory layout (Data1, Data2
// and Data3 least significant byte first, Data4 in text order), with its
// 8-4-4-4-12 upper-case text form. A plain 16-byte value, safe on any thread.
#pragma once

#include "kvplatformutilities_export.h"

#include <tarnwick/cstring.h>

#include <cstdint>

// Sixteen bytes of a UUID.
struct CFUUIDBytes {
    std::uint8_t byte0, byte1, byte2, byte3, byte4, byte5, byte6, byte7;
    std::uint8_t byte8, byte9, byte10, byte11, byte12, byte13, byte14, byte15;
};
static_assert(sizeof(CFUUIDBytes) == 16);

class KVPLATFORMUTILITIES_EXPORT CvqGuid {
public:
    CvqGuid();                              // a new GUID (CreateGuid)
    explicit CvqGuid(const CString& text);  // StringToGuid
    CvqGuid(const CvqGuid&) = default;
    CvqGuid(const CFUUIDBytes& bytes) : m_guid(bytes) {}
    CvqGuid& operator=(const CvqGuid&) = default;

    bool IsNull() const { return IsNullGuid(m_guid); }
    operator CString() const { return GuidToString(m_guid); }
    const CFUUIDBytes& Bytes() const { return m_guid; }

    // The bytes of a new random UUID, as the UUID generator gives them.
    static CFUUIDBytes CreateGuid();
    // Text (optionally in braces) to the Windows layout; the null GUID for
    // text that is not a GUID.
    static CFUUIDBytes StringToGuid(const CString& text);
    static bool IsNullGuid(const CFUUIDBytes& guid);
    static CString GuidToString(const CFUUIDBytes& guid);
    static CString GuidToStringWithBraces(const CFUUIDBytes& guid);
    static bool AreGuidsEqual(const CFUUIDBytes& a, const CFUUIDBytes& b);

    static const CFUUIDBytes c_nullGuid;

private:
    CFUUIDBytes m_guid;
};
