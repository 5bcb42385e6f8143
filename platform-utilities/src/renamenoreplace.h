// Renaming that never replaces what is already at the new path.
#pragma once

#include <string>

namespace kvplatformutilities {

// rename(from, to) unless something is at to; false with error set (errno,
// EEXIST when to was taken) otherwise. Atomic where the file system supports
// RENAME_NOREPLACE; elsewhere tested first.
bool renameNoReplace(const std::string& from, const std::string& to, int& error);
// The same with each name taken in its folder's descriptor (or AT_FDCWD).
bool renameNoReplaceAt(int fromFolder, const std::string& from, int toFolder, const std::string& to, int& error);

} // namespace kvplatformutilities
