#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test headless.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
bash "$here/scripts/install-deps.sh"
bash "$here/scripts/build.sh"
export QT_QPA_PLATFORM=offscreen
# Qt WebEngine refuses to start its sandbox as root.
export QTWEBENGINE_DISABLE_SANDBOX=1
unset DISPLAY WAYLAND_DISPLAY
cd "${BUILD_DIR:-$here/build}"
ctest --output-on-failure --timeout 300 -j "${JOBS:-$(nproc)}"
