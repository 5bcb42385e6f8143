// SECFileSystem: file status, folders, copies and lists of folder entries.
// Keeps no state: create one where it is needed; any thread. Failures come
// back as false, an empty text or an empty list; no exception escapes.
// The attribute bits are CFileStatus's (tarnwick/cfile.h): 0x20 an ordinary
// file, 0x10 a folder, 0x02 a name beginning with ".", 0x40 a link, 0x01
// read-only.
#pragma once

#include "kvplatformutilities_export.h"

#include <tarnwick/cfile.h>

class KVPLATFORMUTILITIES_EXPORT SECFileSystem : public CObject {
public:
    SECFileSystem() = default;
    ~SECFileSystem() override;
    const CRuntimeClass* GetRuntimeClass() const override;

    bool GetFileStatus(const CString& path, CFileStatus& status);
    bool FileExists(const CString& path);
    bool DirectoryExists(const CString& path);
    // True only when a folder is at path afterwards (made now or before).
    bool MakePath(const CString& path);
};
