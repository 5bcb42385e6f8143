#include "cvqlogfile.h"

#include <tarnwick/cfile.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

namespace {

// rename() that fails with EEXIST instead of replacing the target.
bool renameNoReplace(const std::string& from, const std::string& to, int& error)
{
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return true;
    error = errno;
    if (error != EINVAL && error != ENOSYS)
        return false;
    // File systems without RENAME_NOREPLACE: link() never replaces either.
    if (::link(from.c_str(), to.c_str()) != 0) {
        error = errno;
        return false;
    }
    ::unlink(from.c_str());
    return true;
}

} // namespace

CvqLogFile::Result CvqLogFile::Append(const CString& path, const CString& entry, std::uint64_t& length)
{
    CFile file;
    CFileException error;
    if (!file.Open(path, CFile::modeWrite | CFile::modeCreate | CFile::modeNoTruncate | CFile::modeAppend, &error))
        return error.m_cause == CFileException::badPath ? Result::BadPath : Result::Failed;
    try {
        file.WriteString(entry);
        length = file.GetLength();
        file.Close();
    } catch (CFileException* e) {
        e->Delete();
        return Result::Failed;
    }
    return Result::Written;
}

CString CvqLogFile::MoveAside(const CString& path, const CString& folder, const CString& stem)
{
    const std::string from = path.ToUtf8();
    for (int n = 1; n < 10000; ++n) {
        CString target = folder + stem;
        if (n > 1)
            target.AppendFormat(CString(u" (%d)"), n);
        target += CString(u".xml");
        int error = 0;
        if (renameNoReplace(from, target.ToUtf8(), error))
            return target;
        if (error != EEXIST)
            return {};
    }
    return {};
}

CString CvqLogFile::ExpandHome(const CString& path)
{
    if (path.GetAt(0) != u'~' || (path.GetLength() > 1 && path.GetAt(1) != u'/'))
        return path;
    const char* home = std::getenv("HOME");
    if (!home || !*home)
        return path;
    return CString::FromUtf8(home) + path.Mid(1);
}
