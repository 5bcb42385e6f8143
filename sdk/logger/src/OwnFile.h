// Opening the log where other users may write too (a shared, sticky folder):
// a link there is followed only as the kernel's protected_symlinks rule
// would, and a file is used only when it is the process user's own.
#pragma once

namespace merxa {

// ::open(path, flags | O_CLOEXEC) for the log (no O_CREAT). The last
// component is not followed when it is a link that another user put in a
// sticky world-writable folder (one of the process user's own, or of the
// folder's owner, is followed as before); with checkOwner, a file that is
// not the process user's own is closed again. Both give -1 with errno
// EACCES, and one line on stderr per process saying why.
int OpenOwnFile(const char* path, int flags, bool checkOwner = true);

} // namespace merxa
