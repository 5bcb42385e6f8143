// Opening the log where other users may write too (a shared folder): a link
// there is followed only as the kernel's protected_symlinks rule would in a
// sticky folder, and only when it is the user's own in any other folder
// others may write; a file is used only when it is the process user's own.
#pragma once

namespace merxa {

// ::open(path, flags | O_CLOEXEC) for the log (no O_CREAT). The last
// component is not followed when it is a link that another user put in a
// sticky world-writable folder (one of the process user's own, or of the
// folder's owner, is followed as before), nor one that another user put in
// any other folder that others may write; with checkOwner, a file that is
// not the process user's own is closed again. Both give -1 with errno
// EACCES, and one line on stderr per process saying why.
int OpenOwnFile(const char* path, int flags, bool checkOwner = true);

// Whether users other than the owner may write the folder holding path
// (group or others' write bit, sticky or not): there another user can put
// something in the place of the user's file between two lines.
bool FolderSharedWithOthers(const char* path);

// The one line on stderr per process saying why the log at path is not
// used (the refusals above print it too).
void ReportRefusal(const char* path, const char* why);

} // namespace merxa
