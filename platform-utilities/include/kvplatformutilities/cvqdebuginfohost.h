// CvqDebugInfoHost: the interface of the host's debug-information object,
// which receives the debug entries CvqDebugInfoManager forwards. The host
// implements it and owns the object; the library only calls it.
#pragma once

#include <tarnwick/cstring.h>

#include <cstdint>

// The host's own types: the library passes them through and reads neither.
enum EvqDebugInfoType : std::int32_t;
struct SvqCoEditEventEntry;

class CvqDebugInfoHost {
public:
    virtual void LogDebugInfo(const CString& text, EvqDebugInfoType type) = 0;
    virtual void LogDebugInfo(const SvqCoEditEventEntry& entry, EvqDebugInfoType type) = 0;

protected:
    // Never deleted through this interface: the host owns its object.
    ~CvqDebugInfoHost() = default;
};
