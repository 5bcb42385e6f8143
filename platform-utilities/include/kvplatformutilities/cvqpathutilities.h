// CvqPathUtilities: static functions on paths, file names and addresses. No
// state; any thread. Paths use "/"; the functions that serve text written
// on Windows also read "\" as a separator (the later of the two counts).
//
// Decisions for this platform:
// - Containment (IsSubFolder, AbsoluteToRelativeFilename, CalcRelativePathname)
//   matches whole components: "/a/bc" is not inside "/a/b".
// - Environment-variable references are "$NAME" and "${NAME}" (see
//   CvqStringUtilities).
// - URL escaping is UTF-8 based and leaves A-Z a-z 0-9 and - . _ ~ ! $ & ' ( )
//   * + , / : ; = ? @ alone; everything else, "%" included, is escaped.
//   PathToUrl and UrlToPath escape and unescape non-ASCII once, whatever
//   toUtf8 says.
// - UrlToPath removes only a real "file:" prefix ("file:///" before a drive
//   letter, "file://" before a POSIX path, "file:" before "//server");
//   separators become "\" only for Windows forms (drive letter, "//server").
// - GetAbsolutePath (SECFileSystem::GetFullPathName) keeps no final "/".
// - Unique names are formed without using any caller text as a format.
// - The special folders are Qt's standard locations: Documents and Pictures
//   from the XDG user folders, Application Support is ~/.local/share.
#pragma once

#include "kvplatformutilities_export.h"

#include <tarnwick/cstring.h>

class KVPLATFORMUTILITIES_EXPORT CvqPathUtilities {
public:
    // What NormalizedPath does with a final "/".
    enum TrailingCharTreatment { RemoveTrailingChar = 0, AddTrailingChar = 1, KeepTrailingChar = 2 };

    // Special folder kinds for GetSpecialFolderPath (four-character codes).
    static constexpr int kDocumentsFolder = 0x646F6373;   // 'docs'
    static constexpr int kPicturesFolder = 0x70646F63;    // 'pdoc'

    // Parts of paths.
    static CString GetAbsolutePath(const CString& path);
    static CString PathFromFilename(const CString& path);   // up to and including the last separator
    static CString FileWithExtensionFromFilename(const CString& path);
    static CString FileWithoutExtensionFromFilename(const CString& path);
    static CString GetExtensionFromFileName(const CString& path);   // without the dot
    static CString DirectoryFromFolderPath(const CString& path);
    static CString AppendToPath(const CString& folder, const CString& name);
    static void AssignDirString(const CString& source, CString& target);
    static void AssureTrailingSlash(CString* path);
    static void AssureTrailingForwardSlash(CString* path);
    static void StripTrailingSlash(CString* path);
    static CString NormalizedPath(const CString& path, TrailingCharTreatment treatment);
    static void NormalizePath(CString* path);
    static void TrimSpaces(CString& path, bool left, bool right);
    static CString AddExtension(const CString& name, const CString& extension);
    // Replaces the extension of the last component only.
    static CString ReplaceExtension(const CString& path, const CString& extension);
    static bool HasExtension(const CString& name, const CString& extension);
    static CString GetLowercaseLongPath(const CString& path);
    static void QuotePath(CString& path);
    static bool UnquotePath(CString& path);

    // Absolute and relative paths.
    static bool IsAbsoluteFilename(const CString& path);
    static CString RelativeToAbsoluteFilename(const CString& path, const CString& baseFolder);
    static CString AbsoluteToRelativeFilename(const CString& path, const CString& baseFolder);
    static CString CalcRelativePathname(CString target, CString base);
    static bool IsSubFolder(const CString& folder, const CString& candidate);
    static bool AreFilenamesEqual(const CString& a, const CString& b);
    static bool ComparePaths(const CString& a, const CString& b);   // both open files have equal paths
    static bool IsEnvironmentVariablePath(const CString& path);

    // Addresses.
    static int FindHttpPath(const CString& path);
    static int FindHttpsPath(const CString& path);
    static bool IsHttpOrHttpsPath(const CString& path);
    static void ExtractServerParts(const CString& address, bool& isHttps, CString& server, CString& path);
    static void PathToUrl(CString& path, bool toUtf8);
    static void UrlToPath(CString& url, bool toUtf8);
    static void EscapeReservedUrlCharacters(CString* text);
    static void UnescapeReservedUrlCharacters(CString* text);   // unchanged when an escape is invalid

    // Unique names: the first of name, "name (2)", "name (3)", ... under
    // which nothing exists in folder.
    static CString GetUniqueFilename(const CString& path);
    static CString MakeNameUnique(const CString& folder, const CString& name, const CString& extension);
    // pattern holds one integer conversion ("%d"), filled with the number;
    // it is formatted type-safely, so any other conversion yields no text.
    static CString MakeNameUnique(const CString& folder, const CString& name, const CString& pattern,
                                  const CString& extension, int firstNumber);
    static CString MakeFolderNameUnique(const CString& parentFolder, const CString& name);

    // Characters of names.
    static bool DoesFilenameUseOnlyValidCharacters(const CString& name);
    static bool DoesPathUseOnlyValidCharacters(const CString& path);
    // replacement 0 stands for ".".
    static void RemoveInvalidCharsFromFilename(CString& name, char16_t replacement);
    static void RemoveCharsFromFilename(CString& name, const CString& characters, char16_t replacement);
    static void RemoveInvalidCharsFromFolderName(CString& name);

    // Existence, attributes, folders.
    static bool FileOrDirectoryExists(const CString& path);
    static bool FileNotDirectoryExists(const CString& path);
    static bool DirectoryNotFileExists(const CString& path);
    // Makes the folder with its missing parents; true only when a folder is there.
    static bool AssurePathExists(const CString& path);
    static bool IsFileReadOnly(const CString& path);
    static bool MakeFileReadWrite(const CString& path);   // false when missing or already writable
    static bool MakeFileReadOnly(const CString& path);    // false when missing or already read-only
    static CString GetSpecialFolderPath(int folderKind);
    static CString GetCacheFolder();
    static CString GetTempFolder();   // ends with "/"
    static CString GetTempFilename(const CString& prefix, const CString& extension, bool deleteExisting);
    // Copies the files of source whose attribute shares a bit with
    // attributeMask, then (unless flags has 0x100) its subfolders. Flag 0x200
    // skips entries that exist at the target; the others go to
    // SECFileSystem::CopyFile. Refuses a target inside source; folder links
    // are copied as links (when listed), never entered.
    static bool CopyDirectory(const CString& source, const CString& target, unsigned int flags,
                              const unsigned short* prompt, unsigned long attributeMask);
};
