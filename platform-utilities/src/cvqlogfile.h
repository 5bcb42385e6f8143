// CvqLogFile: the destination of the XML log: appends one entry to a file
// that several processes may share, and moves a full file aside.
//
// The file is kept open between entries (closed by Close, which a child
// made by fork calls) and locked with flock while an entry is written, so that no
// two processes following this protocol write, check or rename it at once.
// No in-process locking of its own: CvqLogWriter holds its mutex around every
// call.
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
    // BadPath when a folder of the path is missing or not a folder.
    //
    // Under the file lock, and only after making sure the path still names
    // the open file (another process may have moved it aside meanwhile; a
    // move by something other than a writer is seen within a second, see
    // lockIfStillNamed): a
    // file that does not end with a line feed was cut short by a writer that
    // died or ran out of disk in the middle of an entry, and the entry is
    // written with a line feed in front, so it starts a line of its own. When
    // the lock is not had within a few seconds (a writer stopped while holding
    // it) the entry is appended without the lock and without that repair.
    //
    // moreToCome: another entry of this process follows at once (a thread
    // waits for the writer's mutex); the lock is then kept for it, for a few
    // dozen entries at most. The next call (or Close) lets it go. Taking the
    // lock again, a writer that finds others waiting for it waits behind
    // them.
    static Result Append(const std::string& path, std::string_view entry, std::uint64_t& length,
                         bool moreToCome = false);

    // Moves the file at path aside to folder + stem + ".xml", or, when that
    // exists, to folder + stem + " (n).xml" with the first free n from 2; an
    // existing file is never replaced. Only the file the last Append to path
    // wrote into is moved, and only while path still names it (checked under
    // the file lock): never a file another process has started since. With no
    // entry appended to path before, the file at path is moved. The new path,
    // or empty when nothing was moved.
    static CString MoveAside(const CString& path, const CString& folder, const CString& stem);

    // Closes the file kept open; the next Append opens it again. A child
    // made by fork calls it at once: the open file, and with it the lock, is
    // shared with the parent (closing it there leaves the parent's lock).
    static void Close();

    // path with a leading "~/" (or "~" alone) standing for $HOME.
    static CString ExpandHome(const CString& path);

private:
    // Append while the lock is kept from the entry before.
    static Result appendHeld(std::string_view entry, std::uint64_t& length, bool moreToCome);
};
