/*
 * Reads stored settings through SECRegistry. Each lookup connects, opens a key path for reading
 * and fetches one named value into a local, so no registry object outlives a call.
 */
#include "kvplatformutilities/cvqregistry.h"

#include "kvplatformutilities/secregistry.h"

CvqRegistry::~CvqRegistry() = default;

const CRuntimeClass* CvqRegistry::GetRuntimeClass() const
{
    static const CRuntimeClass runtimeClass{"CvqRegistry"};
    return &runtimeClass;
}

CString CvqRegistry::GetRegKeyString(unsigned int root, const unsigned short* keyPath, const unsigned short* valueName)
{
    (void)root;   // every value lives in the application's preferences
    SECRegistry registry;
    registry.Connect(0);
    registry.Open(keyPath, SECRegistry::KeyRead);
    CString value;
    registry.GetValue(valueName, value);
    return value;
}

// Tries root 0, then root 1 only when the first result is empty. *fromUser is true exactly when
// the first lookup gave a non-empty string.
CString CvqRegistry::GetUserOrMachineRegKeyString(const unsigned short* keyPath, const unsigned short* valueName,
                                                  bool* fromUser)
{
    CString value = GetRegKeyString(0, keyPath, valueName);
    if (fromUser)
        *fromUser = !value.IsEmpty();
    if (value.IsEmpty())
        value = GetRegKeyString(1, keyPath, valueName);
    return value;
}

bool CvqRegistry::GetEnableSvgBackwardCompatibility()
{
    SECRegistry registry;
    registry.Connect(0);
    registry.Open(CString(u"Settings").GetString(), SECRegistry::KeyRead);
    bool enabled = false;
    // False both when the value cannot be read and when it reads as false.
    return registry.GetValue(CString(u"EnableSvgBackwardCompatibility").GetString(), enabled) && enabled;
}
