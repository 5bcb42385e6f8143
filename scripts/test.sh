#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test headless.
# Arguments go to cmake, e.g. a sanitised build in its own folder:
#   BUILD_DIR=build-asan bash scripts/test.sh -DQUILLMAP_SANITIZE=ON
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
bash "$here/scripts/install-deps.sh"
bash "$here/scripts/build.sh" "$@"
build=${BUILD_DIR:-$here/build}
if grep -q '^QUILLMAP_SANITIZE:BOOL=ON' "$build/CMakeCache.txt" 2>/dev/null; then
  # Every report fails its test; the suppressions name only what Qt WebEngine
  # and the system libraries below it report of their own.
  export ASAN_OPTIONS="suppressions=$here/cmake/sanitizers/asan.supp:abort_on_error=1${ASAN_OPTIONS:+:$ASAN_OPTIONS}"
  export LSAN_OPTIONS="suppressions=$here/cmake/sanitizers/lsan.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
  export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1${UBSAN_OPTIONS:+:$UBSAN_OPTIONS}"
fi
export QT_QPA_PLATFORM=offscreen
# Qt WebEngine refuses to start its sandbox as root.
export QTWEBENGINE_DISABLE_SANDBOX=1
unset DISPLAY WAYLAND_DISPLAY
cd "$build"
# Twice as many tests as compiles at once: many wait on timers, child
# processes and servers rather than compute, and the suite holds on a busy
# machine.
ctest --output-on-failure --timeout 300 -j "$(( 2 * ${JOBS:-$(nproc)} ))"
