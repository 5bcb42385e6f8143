// SECFileSystem: file status, folders, copies, path text and lists of folder
// entries. Keeps no state: create one where it is needed; any thread. Every
// operation reports failure through its result (false, an empty text or an
// empty list); no exception of the file layer escapes, except running out of
// memory while a list grows.
//
// Attribute bits are those of CFileStatus (tarnwick/cfile.h): 0x01 read-only
// (owner write permission clear), 0x02 hidden (name begins with "."), 0x10
// folder, 0x20 ordinary file, 0x40 symbolic link (beside the bits of its
// target). So 0x20 lists files, 0x10 folders, 0x30 both.
//
// Lists are CStringList (a CAtlList<CString>), made with new; the caller
// deletes them. Entries are full paths.
//
// Paths are passed to the system as CString::ToFileSystem gives them, and
// names read from folders are made with CString::FromFileSystem: a name that
// is not UTF-8 keeps its bytes (each stray byte held as U+DC80..U+DCFF), so
// every path a list gives names its entry when passed back. Such a text is
// not for QFile or QDir, which would write those bytes as UTF-8.
#pragma once

#include "kvplatformutilities_export.h"

#include <tarnwick/atlcoll.h>
#include <tarnwick/cfile.h>

#include <cstdint>

class KVPLATFORMUTILITIES_EXPORT SECFileSystem : public CObject {
public:
    // CopyFile flags.
    enum CopyFlags : unsigned int {
        KeepExistingTarget = 0x01,      // a writable target file stays; true without copying
        ReplaceReadOnlyTarget = 0x02,   // a read-only target is made writable and replaced
        ReplaceReadOnlyQuietly = 0x04,  // the same, without asking
        MakeCopyWritable = 0x08,        // the copy is made writable; the result says whether it is
    };

    SECFileSystem() = default;
    ~SECFileSystem() override;
    const CRuntimeClass* GetRuntimeClass() const override;

    // Status; out-arguments are written only on success.
    bool GetFileStatus(const CString& path, CFileStatus& status);
    bool GetFileCreateTime(const CString& path, CTime& time);   // the last status change on Linux
    bool GetFileModifyTime(const CString& path, CTime& time);
    bool GetFileAccessTime(const CString& path, CTime& time);
    bool GetFileSize(const CString& path, unsigned long long& size);
    bool GetFileAttribute(const CString& path, unsigned char& attribute);
    bool FileExists(const CString& path);        // a file, folder or link is there
    bool DirectoryExists(const CString& path);   // a folder, or a link to one
    bool IsFileHidden(const CString& path);      // its name begins with "."

    // Folders.
    // One folder in an existing parent; false when anything is at path already.
    bool MakeDirectory(const CString& path);
    // The folder with its missing parents; true only when a folder is there afterwards.
    bool MakePath(const CString& path);
    // Moves a file or folder; never replaces what is at newPath. Onto another
    // file system the item is copied and then removed: a failed copy leaves
    // the source whole and nothing at newPath; a source that cannot be removed
    // completely after the copy gives false, with the whole copy at newPath.
    // Copy and removal walk by descriptor at any depth, as DeleteDirectory does.
    bool RenameDirectory(const CString& oldPath, const CString& newPath);
    bool IsDirectoryEmpty(const CString& path);   // false when it cannot be listed
    // Removes the folder and its contents, at any depth. The tree is walked by
    // descriptor, as rm -r does: links inside are removed, never followed,
    // also when another process puts a link in place of a folder meanwhile
    // (which may make the delete fail, never reach outside the tree).
    // Folders inside that their owner may not read or write are opened up to
    // be emptied. False when anything is left at path.
    bool DeleteDirectory(const CString& path, bool evenIfNotEmpty);

    // Files.
    // Never replaces another file; a change of case alone is allowed when both
    // names are the same file (a case-insensitive file system).
    bool RenameFile(const CString& oldPath, const CString& newPath);
    bool DeleteFile(const CString& path);
    bool CloseFile(CFile* file) const;
    bool CompareFiles(const CString& a, const CString& b, unsigned long chunkSize);
    // Copies a file (or a folder with its contents, or a link as a link). The
    // copy is written under a temporary name in the target's folder and then
    // renamed over the target, so a failed copy leaves the old target intact.
    // A folder replaces a file (not a folder) at the target. A folder is
    // copied by descriptor at any depth; a copy into the folder itself or
    // below it is refused at once. prompt is not shown: nothing asks the user.
    bool CopyFile(const CString& source, const CString& target, unsigned int flags, const unsigned short* prompt);
    // CopyFile's steps for every item below source (folder links not
    // entered), a folder before its contents; true. Both trees are walked by
    // descriptor: every item is read and written in the folders the walk
    // holds, so a link put in place of a folder on either side is never
    // followed, and a link in the target tree is replaced, never written
    // through. A target that is source itself or lies below it (reached
    // through a link or ".." too) is refused at once, with nothing made, and
    // gives false, as cp refuses to copy a folder into itself.
    bool CopyFiles(const CString& source, const CString& target, unsigned int flags, bool unused);

    // Path text. GetFullPathName: absolute (relative to the working folder, a
    // leading "~" is the home folder), "." and ".." and repeated separators
    // removed, no final "/" (except the root).
    CString GetFullPathName(const CString& path);
    CString GetFileName(const CString& path);
    CString GetPath(const CString& path, bool keepDrive);
    CString GetExtension(const CString& path);
    CString GetBaseFileName(const CString& path);

    // Lists. pattern is folder + "base.extension", "*" matching a whole base
    // name or extension ("*.*" lists everything); entries are kept when their
    // attribute shares a bit with attributeMask. Sorted by name ignoring case;
    // hidden entries included.
    CStringList* GetFileList(const CString& pattern, unsigned long attributeMask);
    // Folders directly inside path (links to folders included).
    CStringList* GetSubdirList(const CString& path, bool unused);

private:
    bool copyItem(const CString& source, const CString& target);
};
