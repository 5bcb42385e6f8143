#!/usr/bin/env bash
# Installs what is missing, builds everything and runs the sample host.
# Arguments go to the host (try --help). Without a display it runs on Xvfb.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
bash "$here/scripts/install-deps.sh"
bash "$here/scripts/build.sh"
export QTWEBENGINE_DISABLE_SANDBOX=${QTWEBENGINE_DISABLE_SANDBOX:-$([ "$(id -u)" -eq 0 ] && echo 1 || echo 0)}
hostbin="${BUILD_DIR:-$here/build}/bin/quillmap-host"
if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  exec xvfb-run -a -s "-screen 0 1280x900x24" "$hostbin" "$@"
fi
exec "$hostbin" "$@"
