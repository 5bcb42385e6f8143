// CvqRegistry: read helpers on SECRegistry; every value comes from the
// application's preferences whatever root or key path is given.
#pragma once

#include "kvplatformutilities_export.h"

#include <tarnwick/cobject.h>
#include <tarnwick/cstring.h>

class KVPLATFORMUTILITIES_EXPORT CvqRegistry : public CObject {
public:
    CvqRegistry() = default;
    ~CvqRegistry() override;
    const CRuntimeClass* GetRuntimeClass() const override;

    // The stored string valueName, or empty.
    static CString GetRegKeyString(unsigned int root, const unsigned short* keyPath, const unsigned short* valueName);
    // The same; *fromUser (when given) says whether a non-empty string was found.
    static CString GetUserOrMachineRegKeyString(const unsigned short* keyPath, const unsigned short* valueName,
                                                bool* fromUser);
    // "EnableSvgBackwardCompatibility" under "Settings": a boolean, or a
    // number (non-zero is true); false when absent or of another type.
    static bool GetEnableSvgBackwardCompatibility();
};
