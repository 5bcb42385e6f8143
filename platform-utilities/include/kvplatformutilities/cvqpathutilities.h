// CvqPathUtilities: static functions on paths, file names and addresses.
// No state; any thread. Paths use "/"; some functions also read "\" as
// a separator for text written on Windows.
#pragma once

#include "kvplatformutilities_export.h"

#include <tarnwick/cstring.h>

class KVPLATFORMUTILITIES_EXPORT CvqPathUtilities {
public:
    // What NormalizedPath does with a final "/".
    enum TrailingCharTreatment { RemoveTrailingChar = 0, AddTrailingChar = 1, KeepTrailingChar = 2 };

    static CString NormalizedPath(const CString& path, TrailingCharTreatment treatment);

    static bool FileOrDirectoryExists(const CString& path);
    static bool FileNotDirectoryExists(const CString& path);
    static bool DirectoryNotFileExists(const CString& path);
    // Makes the folder with its missing parents; true only when a folder is
    // there afterwards.
    static bool AssurePathExists(const CString& path);
};
