// CvqDebugInfoManager: forwards debug entries to the host's object in
// s_pHost; drops them while it is null. The host sets s_pHost when its object
// exists and clears it before the object goes away, while no other thread
// logs; s_pHost is read once per call, without a lock.
#pragma once

#include "kvplatformutilities_export.h"
#include "kvplatformutilities/cvqdebuginfohost.h"

class KVPLATFORMUTILITIES_EXPORT CvqDebugInfoManager {
public:
    static void LogDebugInfo(const CString& text, EvqDebugInfoType type);
    static void LogDebugInfo(const SvqCoEditEventEntry& entry, EvqDebugInfoType type);

    static CvqDebugInfoHost* s_pHost;
};
