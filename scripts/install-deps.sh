#!/usr/bin/env bash
# Installs every package the project builds, tests and runs with, on Debian 12.
# Idempotent: apt-get runs only when something is missing; npm ci only when a
# lock file is newer than its last npm ci that succeeded.
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

packages=(
  # toolchain (clang: the build checks every source with clang too)
  build-essential cmake ninja-build pkg-config git clang
  # Qt 6 (Core, Gui, Widgets, Network, Xml, DBus, PrintSupport, Test come with qt6-base-dev)
  qt6-base-dev qt6-websockets-dev qt6-webengine-dev qt6-webchannel-dev qt6-svg-dev
  qt6-image-formats-plugins qt6-qpa-plugins libgl-dev
  # the host loads fontconfig ahead of its first text
  libfontconfig-dev
  # property lists, the SDK configuration file, MD5 of the SDK log id
  libplist-dev libiniparser-dev libmd-dev
  # strict JSON reading (exact number kinds, bounded depth)
  nlohmann-json3-dev
  # tests and benchmarks
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  # real windows and screenshots of them, fonts to draw text with
  xvfb xauth imagemagick fonts-dejavu-core
  # keys typed into a real window (the sample host's shortcuts)
  xdotool
  # memory checks of code paths that free what they still run in (ribbon teardown)
  valgrind
  # a kill injected at a chosen system call of a child process (saves killed mid-way)
  strace
  # time zones the date tests pin (TZ=Europe/Berlin, America/New_York)
  tzdata
  # regenerating the ribbon icons (resources/tools/make-icons.sh)
  breeze-icon-theme librsvg2-bin
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

# The real Socket.IO server the client is tested against runs on Node.js. A
# machine that already has node and npm (from any source) keeps them: Debian's
# npm package conflicts with the nodejs builds that bundle npm.
command -v node >/dev/null 2>&1 || missing+=(nodejs)
command -v npm >/dev/null 2>&1 || missing+=(npm)

if [ ${#missing[@]} -gt 0 ]; then
  echo "install-deps: installing ${missing[*]}"
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# npm packages pinned by their lock files (the test servers). The stamp is
# written once npm ci succeeded (npm ci empties node_modules first), so an
# install cut off half-way is done again on the next run.
while IFS= read -r lock; do
  dir=$(dirname "$lock")
  stamp=$dir/node_modules/.install-deps-done
  if [ ! -f "$stamp" ] || [ "$lock" -nt "$stamp" ]; then
    echo "install-deps: npm ci in ${dir#$here/}"
    (cd "$dir" && npm ci --no-audit --no-fund --loglevel=error && touch "$stamp")
  fi
# (Build folders and node_modules are skipped by their path inside the
# checkout: the checkout's own path may hold anything, "build" too.)
done < <(find "$here" \( -path "$here/build*" -o -name node_modules \) -prune -o -name package-lock.json -print)
