#!/usr/bin/env bash
# header-groups-test.sh <cmake> <generator> <c++ compiler>: runs the check of
# the installed headers (this folder) on a made-up package of a few headers
# and checks which of them share a precompiled header and with what: only
# what each includes first, before anything that could change its meaning,
# so a header that forgot an include still fails.
set -euo pipefail
cmake=$1 generator=$2 cxx=$3
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
prefix=$work/prefix
inc=$prefix/include/quillmap
mkdir -p "$inc/g" "$prefix/lib/cmake/Quillmap"
# A package of the same shape: an include folder and the components the
# check links, here only Qt Core.
cat >"$prefix/lib/cmake/Quillmap/QuillmapConfig.cmake" <<'CMAKE'
find_package(Qt6 REQUIRED COMPONENTS Core)
get_filename_component(Quillmap_INCLUDE_DIR "${CMAKE_CURRENT_LIST_DIR}/../../../include/quillmap" ABSOLUTE)
foreach(component RibbonDeck Cocoa Qtitan Tarnwick KvUtilities SocketIO KvPlatformUtilities Sockvane
                  MerxaLogger MerxaStore Merxa WebView)
  add_library(Quillmap::${component} INTERFACE IMPORTED)
  set_target_properties(Quillmap::${component} PROPERTIES
    INTERFACE_INCLUDE_DIRECTORIES "${Quillmap_INCLUDE_DIR}" INTERFACE_LINK_LIBRARIES Qt6::Core)
endforeach()
CMAKE
cat >"$prefix/lib/cmake/Quillmap/QuillmapConfigVersion.cmake" <<'CMAKE'
set(PACKAGE_VERSION 1.0.0)
set(PACKAGE_VERSION_COMPATIBLE TRUE)
CMAKE
cat >"$inc/g_export.h" <<'H'
#ifndef G_EXPORT_H
#define G_EXPORT_H
#ifdef G_STATIC_DEFINE
#  define G_EXPORT
#else
#  define G_EXPORT __attribute__((visibility("default")))
#endif
#endif
H
# Each: what it includes first, and what the shared header may hold of it.
cat >"$inc/g/one.h" <<'H'
#pragma once
#include "g_export.h"
#include <QObject>
#include <QRegularExpression>
class G_EXPORT One { QRegularExpression r; };
H
cat >"$inc/g/late.h" <<'H'
#pragma once
#include <QObject>
class Late {};
#include <QRegularExpression>
H
cat >"$inc/g/maybe.h" <<'H'
#pragma once
#ifdef G_WITH_EXPRESSIONS
#include <QRegularExpression>
#endif
#include <QObject>
H
cat >"$inc/g/defines.h" <<'H'
#pragma once
#include <QObject>
#define QT_NO_CAST_FROM_ASCII
#include <QRegularExpression>
H
cat >"$inc/g/through.h" <<'H'
#pragma once
#include <g/one.h>
class Through { One one; };
H
cat >"$inc/g/plain.h" <<'H'
#pragma once
struct Plain { int n; };
H
# What each includes first, as the scan reads it.
cat >"$work/names.cmake" <<CMAKE
cmake_minimum_required(VERSION 3.25)
include("$here/HeaderGroups.cmake")
foreach(header g/one.h g/late.h g/maybe.h g/defines.h g/through.h g/plain.h)
  quillmap_header_names("$inc" \${header} names)
  message("\${header}: \${names}")
endforeach()
CMAKE
names=$("$cmake" -P "$work/names.cmake" 2>&1)
expected="g/one.h: QObject;QRegularExpression
g/late.h: QObject
g/maybe.h: QObject
g/defines.h: QObject
g/through.h: QObject;QRegularExpression
g/plain.h: "
[[ $names == "$expected" ]] || { echo "FAIL: the scan reads"; echo "$names"; echo "not"; echo "$expected"; exit 1; }
build=$work/build
configure() {
    "$cmake" -S "$here" -B "$build" -G "$generator" -DCMAKE_CXX_COMPILER="$cxx" \
        -DCMAKE_PREFIX_PATH="$prefix" >"$work/configure.log" 2>&1 \
        || { cat "$work/configure.log"; echo "FAIL: configuring the check"; exit 1; }
}
configure
"$cmake" --build "$build" -j 4 >"$work/build.log" 2>&1 || { cat "$work/build.log"; echo "FAIL: correct headers are rejected"; exit 1; }
# <QRegularExpression> comes after a declaration, under #if, or after a
# #define that changes Qt: only <QObject> is shared; through.h has both from one.h.
expected="<QObject>: g/defines.h g/late.h g/maybe.h g/one.h g/through.h
(none): g/plain.h g_export.h"
[[ $(cat "$build/groups.txt") == "$expected" ]] \
    || { echo "FAIL: the groups are"; cat "$build/groups.txt"; echo "not"; echo "$expected"; exit 1; }
[[ $(ls "$build"/CMakeFiles/quillmap_headers_alone_1.dir/cmake_pch.hxx*.pch 2>/dev/null || ls "$build"/CMakeFiles/quillmap_headers_alone_1.dir/cmake_pch.hxx.gch) ]] \
    || { echo "FAIL: no precompiled header was made"; exit 1; }
# A header that uses what only the others include still fails, the project
# configured again by the build since a header is new.
cat >"$inc/g/forgot.h" <<'H'
#pragma once
#include <QObject>
class Forgot { QRegularExpression r; };
H
if "$cmake" --build "$build" -j 4 >"$work/build.log" 2>&1; then
    cat "$build/groups.txt"; echo "FAIL: a header that forgot an include passed"; exit 1
fi
grep -q 'forgot.h.*QRegularExpression' "$work/build.log" || { cat "$work/build.log"; echo "FAIL: not the error expected"; exit 1; }
grep -q 'g/forgot.h' "$build/groups.txt" || { echo "FAIL: the new header was not grouped"; exit 1; }
echo "header groups: what is shared is what each header includes first"
