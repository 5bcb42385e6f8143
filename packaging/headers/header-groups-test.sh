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
    INTERFACE_INCLUDE_DIRECTORIES "${Quillmap_INCLUDE_DIR};${Quillmap_INCLUDE_DIR}/../other"
    INTERFACE_LINK_LIBRARIES Qt6::Core INTERFACE_COMPILE_FEATURES cxx_std_20)
endforeach()
CMAKE
cat >"$prefix/lib/cmake/Quillmap/QuillmapConfigVersion.cmake" <<'CMAKE'
set(PACKAGE_VERSION 1.0.0)
set(PACKAGE_VERSION_COMPATIBLE TRUE)
CMAKE
# Another library's header that breaks Qt's when included before them.
mkdir -p "$prefix/include/other/other"
cat >"$prefix/include/other/other/clash.h" <<'H'
#pragma once
#define Data int
H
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
rm "$inc/g/forgot.h"
# Headers that do not compile alone (each would share <QString> and
# <QRegularExpression> with a header that includes both first): the scan
# names nothing that would hide it. (A scan is a CMake script run, not a
# build: these cost no compile.)
cat >"$inc/g20_export.h" <<'H'
#ifndef G20_EXPORT_H
#define G20_EXPORT_H
#define G20_EXPORT __attribute__((visibility("default")))
#if defined(__cplusplus) && __cplusplus < 202002L && !defined(G_NEEDS_CXX20_SAID)
#  define G_NEEDS_CXX20_SAID
#  error "The G headers need C++20."
#endif
#endif
H
scanned() {   # <name> <names> < header text: the scan of g/<name> gives <names>
    cat >"$inc/g/$1"
    cat >"$work/scan.cmake" <<CMAKE
cmake_minimum_required(VERSION 3.25)
include("$here/HeaderGroups.cmake")
quillmap_header_names("$inc" g/$1 names)
message("\${names}")
CMAKE
    local names
    names=$("$cmake" -P "$work/scan.cmake" 2>&1)
    [[ $names == "$2" ]] || { cat "$inc/g/$1"; echo "FAIL: the scan of g/$1 reads '$names', not '$2'"; exit 1; }
    rm "$inc/g/$1"
}
# A comment opened in a line comment, or in a string, hides nothing that follows.
scanned slash-star.h "QString" <<'H'
#pragma once
#include <g20_export.h>
#include <QString>
// Names such as /*.txt
class SlashStar { QRegularExpression r; };
/* The expressions. */
#include <QRegularExpression>
H
scanned string.h "QString" <<'H'
#pragma once
#include <g20_export.h>
#include <QString>
#define G_ALL_FILES "/*"
class String { QRegularExpression r; };
/* The expressions. */
#include <QRegularExpression>
H
# A line comment ending in a backslash goes on over the next line.
scanned continued.h "QString" <<'H'
#pragma once
#include <g20_export.h>
#include <QString> // and later \
#include <QRegularExpression>
class Continued { QRegularExpression r; };
H
printf '#pragma once\r\n#include <g20_export.h>\r\n#include <QString> // and later \\\r\n#include <QRegularExpression>\r\nclass Crlf { QRegularExpression r; };\r\n' \
    | scanned crlf.h "QString"
# A macro defined first changes the Qt headers that follow (this one breaks
# them); with them precompiled it would not.
scanned macro.h "" <<'H'
#pragma once
#include <g20_export.h>
#define Data int
#include <QString>
#include <QRegularExpression>
class Macro { QRegularExpression r; };
H
# A header of another library included first, with such a macro.
scanned other.h "" <<'H'
#pragma once
#include <g20_export.h>
#include <other/clash.h>
#include <QString>
#include <QRegularExpression>
class Other { QRegularExpression r; };
H
# Or one under #if: it may well be included.
scanned other-if.h "" <<'H'
#pragma once
#include <g20_export.h>
#if __has_include(<other/clash.h>)
#include <other/clash.h>
#endif
#include <QString>
#include <QRegularExpression>
class OtherIf { QRegularExpression r; };
H
# A guard named as Qt's: alone, <QString> is then empty.
scanned guard.h "" <<'H'
#ifndef QSTRING_H
#define QSTRING_H
#include <g20_export.h>
#include <QString>
#include <QRegularExpression>
class Guard { QString s; };
#endif
H
# Nor one an export header defines.
cat >"$inc/gq_export.h" <<'H'
#ifndef GQ_EXPORT_H
#define GQ_EXPORT_H
#define GQ_EXPORT
#define QSTRING_H
#endif
H
scanned guard-export.h "" <<'H'
#pragma once
#include <gq_export.h>
#include <QString>
#include <QRegularExpression>
class GuardExport { QString s; };
H
rm "$inc/gq_export.h"
# An #ifndef first that is no guard: never true here.
scanned ifndef.h "" <<'H'
#ifndef __cplusplus
#include <QString>
#include <QRegularExpression>
#endif
#include <g20_export.h>
class Ifndef { QRegularExpression r; };
H
# Past the guard's #endif, or in its #else, an include under #if is still
# under #if: the guard's own #endif closes no other.
scanned after-guard.h "QString" <<'H'
#ifndef G_AFTER_GUARD_H
#define G_AFTER_GUARD_H
#include <g20_export.h>
#include <QString>
#endif
#if 0
#include <QRegularExpression>
#endif
class AfterGuard { QRegularExpression r; };
H
scanned guard-else.h "QString" <<'H'
#ifndef G_GUARD_ELSE_H
#define G_GUARD_ELSE_H
#include <g20_export.h>
#include <QString>
#else
#include <QRegularExpression>
#endif
class GuardElse { QRegularExpression r; };
H
# A guard copied from another header: what it guards is skipped.
cat >"$inc/g/first.h" <<'H'
#ifndef G_FIRST_H
#define G_FIRST_H
#include <QString>
#endif
H
cat >"$inc/g/copied.h" <<'H'
#ifndef G_FIRST_H
#define G_FIRST_H
#include <QRegularExpression>
#endif
H
scanned after-copied.h "QString" <<'H'
#pragma once
#include <g20_export.h>
#include <g/first.h>
#include <g/copied.h>
class AfterCopied { QRegularExpression r; };
H
rm "$inc/g/first.h" "$inc/g/copied.h"
# An installed header read whole: its directives under the digraph of #, and
# none in a raw string.
cat >"$inc/g/digraph.h" <<'H'
#pragma once
struct Digraph {};
%:include <other/clash.h>
H
scanned after-digraph.h "" <<'H'
#pragma once
#include <g20_export.h>
#include <g/digraph.h>
#include <QString>
#include <QRegularExpression>
class AfterDigraph { QRegularExpression r; };
H
rm "$inc/g/digraph.h"
# A form feed in a directive, which the compiler takes for a space.
printf '#pragma once\nstruct FormFeed {};\n#\fdefine Data int\n' >"$inc/g/form-feed.h"
scanned after-form-feed.h "" <<'H'
#pragma once
#include <g20_export.h>
#include <g/form-feed.h>
#include <QString>
#include <QRegularExpression>
class AfterFormFeed { QRegularExpression r; };
H
rm "$inc/g/form-feed.h"
cat >"$inc/g/raw.h" <<'H'
#pragma once
inline const char *gSample = R"(
#include <g/regex.h>
)";
H
cat >"$inc/g/regex.h" <<'H'
#pragma once
#include <QRegularExpression>
H
scanned after-raw.h "QString" <<'H'
#pragma once
#include <g20_export.h>
#include <QString>
#include <g/raw.h>
class AfterRaw { QRegularExpression r; };
H
rm "$inc/g/raw.h" "$inc/g/regex.h"
# The ' of a number opens no character literal, so a comment after it still
# hides the include in it.
cat >"$inc/g/separator.h" <<'H'
#pragma once
constexpr int gLimit = 1'000; /* 1'000, not 1000 (it's
#include <g/regex.h>
for that) */
H
cat >"$inc/g/regex.h" <<'H'
#pragma once
#include <QRegularExpression>
H
scanned after-separator.h "QString" <<'H'
#pragma once
#include <g20_export.h>
#include <QString>
#include <g/separator.h>
class AfterSeparator { QRegularExpression r; };
H
rm "$inc/g/separator.h" "$inc/g/regex.h"
# An installed file that is not a header checked alone.
cat >"$inc/g/list.def" <<'H'
QRegularExpression gPattern();
H
scanned def.h "" <<'H'
#pragma once
#include <g20_export.h>
#include "list.def"
#include <QString>
#include <QRegularExpression>
H
rm "$inc/g/list.def"
echo "header groups: what is shared is what each header includes first"
