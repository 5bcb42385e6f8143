// CvqLogFile: the destination of the XML log: appends one entry to a file
// and moves a full file aside. No locking of its own: CvqLogWriter holds its
// mutex around every call (Append keeps where its last entry ended).
#pragma once

#include <tarnwick/cstring.h>

#include <cstdint>
#include <string>
#include <string_view>

class CvqLogFile {
public:
    enum class Result { Written, BadPath, Failed };

    // Appends entry (its bytes, in one write) to the file at the native path,
    // creating the file; the file's length afterwards goes to length.
    // BadPath when a folder of the path is missing or not a folder. A file
    // that does not end with a line feed (cut short by a crash or a full
    // disk) gets one before the entry, so the entry starts a line of its own.
    static Result Append(const std::string& path, std::string_view entry, std::uint64_t& length);

    // Renames path to folder + stem + ".xml", or, when that exists, to
    // folder + stem + " (n).xml" with the first free n from 2; an existing
    // file is never replaced. The new path, or empty on failure.
    static CString MoveAside(const CString& path, const CString& folder, const CString& stem);

    // path with a leading "~/" (or "~" alone) standing for $HOME.
    static CString ExpandHome(const CString& path);
};
