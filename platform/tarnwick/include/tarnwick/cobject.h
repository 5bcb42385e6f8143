// Base classes of the foundation layer: CObject (run-time class name,
// virtual destructor), CException (heap exceptions the catcher deletes) and
// the ATL-style error thrown by value through AtlThrow.
#pragma once

#include "quillmaptarnwick_export.h"

struct QUILLMAPTARNWICK_EXPORT CRuntimeClass {
    const char* m_lpszClassName;
};

class QUILLMAPTARNWICK_EXPORT CObject {
public:
    virtual const CRuntimeClass* GetRuntimeClass() const;
    virtual ~CObject();
};

// Thrown as a pointer made with new; whoever catches it calls Delete().
class QUILLMAPTARNWICK_EXPORT CException : public CObject {
public:
    const CRuntimeClass* GetRuntimeClass() const override;
    virtual void Delete();
};

// Thrown by value; m_hr is the error code.
class QUILLMAPTARNWICK_EXPORT CAtlException {
public:
    explicit CAtlException(long hr) noexcept : m_hr(hr) {}
    long m_hr;
};

// The code containers use when they cannot grow.
inline constexpr long ATL_E_OUTOFMEMORY = -108;

[[noreturn]] QUILLMAPTARNWICK_EXPORT void AtlThrow(long hr);
