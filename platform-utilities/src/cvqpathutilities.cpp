#include "kvplatformutilities/cvqpathutilities.h"

#include "kvplatformutilities/secfilesystem.h"

CString CvqPathUtilities::NormalizedPath(const CString& path, TrailingCharTreatment treatment)
{
    CString result = path;
    result.Replace(u'\\', u'/');
    switch (treatment) {
    case RemoveTrailingChar:
        if (result.Right(1) == CString(u"/"))
            result = result.Left(result.GetLength() - 1);
        break;
    case AddTrailingChar:
        if (result.Right(1) != CString(u"/"))
            result += u'/';
        break;
    case KeepTrailingChar:
        break;
    }
    return result;
}

bool CvqPathUtilities::FileOrDirectoryExists(const CString& path)
{
    return SECFileSystem().FileExists(path);
}

bool CvqPathUtilities::FileNotDirectoryExists(const CString& path)
{
    return FileOrDirectoryExists(path) && !DirectoryNotFileExists(path);
}

bool CvqPathUtilities::DirectoryNotFileExists(const CString& path)
{
    return SECFileSystem().DirectoryExists(path);
}

bool CvqPathUtilities::AssurePathExists(const CString& path)
{
    const CString normalized = NormalizedPath(path, KeepTrailingChar);
    SECFileSystem fileSystem;
    return fileSystem.DirectoryExists(normalized) || fileSystem.MakePath(normalized);
}
