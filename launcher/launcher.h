// The transformation-service launcher: changes to the folder two levels above
// its own executable and runs the service's fixed Java command line there with
// the launcher's arguments appended, without a shell.
#pragma once

#include <string>
#include <vector>

namespace transformlauncher {

// Largest executable path, NUL included.
inline constexpr std::size_t kPathBufferSize = 1024;
// Largest printed command text, NUL included: the text is cut at 2047 characters.
inline constexpr std::size_t kCommandTextBufferSize = 2048;

inline constexpr const char* kJavaRuntime = "Hollowmere/rt/Home/bin/java";
inline constexpr const char* kMainClass = "com.tarnwick.fenwold.txs.service.desktop.DesktopTransformation";

// Cuts the last count components off path in place: count times, the text
// from the last "/" on (the "/" included) is removed. Returns 0, or -1 when
// the last of these searches found no "/".
int remove_last_components(char* path, int count);

// The class path: the 48 archives in their order, joined with ":".
std::string classPath();

// The service's argument vector (program first), the launcher's arguments
// argv[1..argc-1] appended unchanged.
std::vector<std::string> serviceArguments(int argc, const char* const* argv);

// The printed command text, cut after 2047 characters.
std::string commandText(int argc, const char* const* argv);

// The launcher's exit code for a wait status: the service's own exit code
// after a normal end, 128 + the signal number after an end by a signal.
// A runtime that could not be started has the status 32512 (exit code 127).
int exitCodeForStatus(int status);

// The whole program; returns the process exit code.
int run(int argc, char** argv);

} // namespace transformlauncher
