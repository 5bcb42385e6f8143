// CvqSystemUtilities: the machine's identity and the system's version, as
// the platform gives them. Static, any thread.
#pragma once

#include "kvplatformutilities_export.h"

#include <tarnwick/cstring.h>

class KVPLATFORMUTILITIES_EXPORT CvqSystemUtilities {
public:
    // The machine id (/etc/machine-id, else the D-Bus one) in the UUID text
    // form, upper case: 8-4-4-4-12 hexadecimal digits. Empty when the
    // machine has none: a file that holds no 32-digit id (systemd's
    // "uninitialized" of a first boot, an empty or cut line) counts as none.
    static CString GetMachineGuid();
    // The operating system's name and version, such as "Debian GNU/Linux 12 (bookworm)".
    static CString GetOperatingSystemName();
    static bool Is64BitOs();
    static bool IsARM64();
};
