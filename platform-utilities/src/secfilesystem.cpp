#include "kvplatformutilities/secfilesystem.h"

#include <QDir>

SECFileSystem::~SECFileSystem() = default;

const CRuntimeClass* SECFileSystem::GetRuntimeClass() const
{
    static const CRuntimeClass runtimeClass{"SECFileSystem"};
    return &runtimeClass;
}

bool SECFileSystem::GetFileStatus(const CString& path, CFileStatus& status)
{
    try {
        return CFile::GetStatus(path, status);
    } catch (CException* e) {
        e->Delete();
        return false;
    }
}

bool SECFileSystem::FileExists(const CString& path)
{
    CFileStatus status;
    return GetFileStatus(path, status);
}

bool SECFileSystem::DirectoryExists(const CString& path)
{
    CFileStatus status;
    return GetFileStatus(path, status) && (status.m_attribute & CFileStatus::directory);
}

bool SECFileSystem::MakePath(const CString& path)
{
    if (path.IsEmpty())
        return false;
    if (DirectoryExists(path))
        return true;
    QDir().mkpath(path.ToQString());
    return DirectoryExists(path);
}
