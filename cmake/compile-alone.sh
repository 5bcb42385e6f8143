#!/usr/bin/env bash
# What a unity build cannot see, checked in seconds with syntax-only compiles:
#  - in a batched build, every source of a batch compiled alone, tests
#    included (a batch hides a header that one file forgot and an earlier one
#    included; a build without batches compiles each alone);
#  - where clang++ is installed, the sources that GCC accepts and clang
#    rejects, compiled alone by clang (the socket tests call the socket API
#    with braced empty lists, which only clang finds ambiguous when an
#    overload is wrong).
#
#   compile-alone.sh <build dir> <source dir> <cmake> <jobs | half>
# "half": half the cores, at least two, so that on a larger machine the check
# does not end a parallel test run alone, and the tests beside it keep cores.
set -euo pipefail
build=$(cd "$1" && pwd)
source=$(cd "$2" && pwd)
cmake=$3
jobs=$4
if [[ $jobs == half ]]; then
    jobs=$(( $(nproc) / 2 ))
    (( jobs >= 2 )) || jobs=2
fi
work=$(mktemp -d "${TMPDIR:-/tmp}/quillmap-alone.XXXXXX")
trap 'rm -rf "$work"' EXIT

# Runs every command of a list, jobs at a time; prints each failure's file
# and diagnostics, and fails if any failed.
run_list() {
    local list=$1 what=$2
    local n
    n=$(wc -l <"$list")
    [[ $n -gt 0 ]] || { echo "FAIL: no sources for $what" >&2; return 1; }
    echo "== $what: $n sources"
    # shellcheck disable=SC2016
    if ! xargs -P "$jobs" -d '\n' -n 1 bash -c '
        out=$(bash -c "$1" 2>&1) || { printf "FAIL: %s\n%s\n" "${1##* }" "$out" >&2; exit 1; }' _ <"$list"; then
        echo "FAIL: $what" >&2
        return 1
    fi
}

status=0
if grep -q '^QUILLMAP_UNITY_BUILD:BOOL=ON' "$build/CMakeCache.txt"; then
    "$cmake" -DBUILD_DIR="$build" -DSOURCE_DIR="$source" -DOUTPUT="$work/alone.txt" \
        -P "$source/cmake/CompileAloneList.cmake"
    run_list "$work/alone.txt" "sources of batches alone" || status=1
else
    echo "== not batched: the build compiled every source alone"
fi

if clang=$(command -v clang++); then
    "$cmake" -DBUILD_DIR="$build" -DSOURCE_DIR="$source" -DOUTPUT="$work/clang.txt" \
        -DCXX="$clang" \
        -DPATTERN='/(platform/socketio|socket-client)/tests/[^/]*\.cpp$' \
        -P "$source/cmake/CompileAloneList.cmake"
    run_list "$work/clang.txt" "socket tests with clang" || status=1
else
    echo "== no clang++: clang checks skipped"
fi
exit $status
