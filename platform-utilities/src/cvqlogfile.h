// CvqLogFile: the destination of the XML log: appends one entry to a file
// and moves a full file aside. No locking of its own: CvqLogWriter holds its
// mutex around every call.
#pragma once

#include <tarnwick/cstring.h>

#include <cstdint>

class CvqLogFile {
public:
    enum class Result { Written, BadPath, Failed };

    // Appends entry (UTF-8, in one write) to path, creating the file; the
    // file's length afterwards goes to length. BadPath when a folder of the
    // path is missing or not a folder.
    static Result Append(const CString& path, const CString& entry, std::uint64_t& length);

    // Renames path to folder + stem + ".xml", or, when that exists, to
    // folder + stem + " (n).xml" with the first free n from 2; an existing
    // file is never replaced. The new path, or empty on failure.
    static CString MoveAside(const CString& path, const CString& folder, const CString& stem);

    // path with a leading "~/" (or "~" alone) standing for $HOME.
    static CString ExpandHome(const CString& path);
};
