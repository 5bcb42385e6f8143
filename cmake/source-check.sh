#!/usr/bin/env bash
# source-check.sh <ninja> <dir>: runs the source check's own ninja file with
# $JOBS parallel compiles (as scripts/build.sh does), else one per core.
set -euo pipefail
exec "$1" -C "$2" --quiet -j "${JOBS:-$(nproc)}"
