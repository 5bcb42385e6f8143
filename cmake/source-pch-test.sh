#!/usr/bin/env bash
# source-pch-test.sh <cmake> <generator> <c++ compiler>: builds a small
# library with SourcePch.cmake and checks what its sources share: sources
# that include the same Qt headers first share a precompiled header of just
# those, a source whose own header forgot an include still fails to compile,
# and a source that declares something first (itself or in a header of ours
# it includes) shares nothing.
set -euo pipefail
cmake=$1 generator=$2 cxx=$3
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
src=$work/src
mkdir -p "$src/include/fix" "$src/other" "$src/hidden/unknown" "$src/deep" "$src/side" "$src/private" "$src/first" "$src/linked"
cat >"$src/CMakeLists.txt" <<CMAKE
cmake_minimum_required(VERSION 3.25)
project(SourcePchFixture CXX)
set(CMAKE_CXX_STANDARD 20)
find_package(Qt6 REQUIRED COMPONENTS Core)
include("$here/SourcePch.cmake")
set(QUILLMAP_SOURCE_PCH ON)
file(GLOB sources CONFIGURE_DEPENDS \${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
add_library(fix STATIC \${sources})
# (A folder named by an expression is not read: what is found there is
# not known to the scan.)
target_include_directories(fix PRIVATE include other \$<1:\${CMAKE_CURRENT_SOURCE_DIR}/hidden>)
# Folders of what it links, in the compiler's order: first's, deep's (what
# first links), side's; private's not at all (only linked, by a static
# library).
foreach(name deep side private first)
  add_library(\${name} INTERFACE)
  target_include_directories(\${name} INTERFACE \${CMAKE_CURRENT_SOURCE_DIR}/\${name})
endforeach()
target_link_libraries(first INTERFACE deep)
add_library(linked STATIC linked/linked.cpp)
target_link_libraries(linked PRIVATE private)
target_link_libraries(fix PRIVATE Qt6::Core linked first side)
set_source_files_properties(own.cpp PROPERTIES COMPILE_DEFINITIONS QT_NO_CAST_FROM_ASCII)
quillmap_source_pch()
CMAKE
# The library's shared header: directives only.
cat >"$src/include/fix/fix.h" <<'H'
#pragma once
#include <QString>
#include <QRegularExpression>
H
# Five sources that include <QString> and <QRegularExpression> first, three
# through a header of their own and the library's, two themselves.
for i in 1 2 3; do
    cat >"$src/share$i.h" <<H
#pragma once
#include <fix/fix.h>
struct Share$i { QString s; QRegularExpression r; };
H
    printf '#include "share%s.h"\n#include <QList>\nint share%s() { return int(Share%s().s.size()); }\n' "$i" "$i" "$i" >"$src/share$i.cpp"
done
for i in 4 5; do
    cat >"$src/share$i.cpp" <<CPP
/* Both first. */
#include <QString>
#include <QRegularExpression>
int share$i() { return int(QRegularExpression("x").pattern().size()); }
CPP
done
# Its header uses what the others include first, and forgot it.
cat >"$src/forgot.h" <<'H'
#pragma once
#include <QString>
struct Forgot { QString s; QRegularExpression r; };
H
printf '#include "forgot.h"\nint forgot() { return 0; }\n' >"$src/forgot.cpp"
# A declaration before the Qt headers, in the source's own header.
cat >"$src/late.h" <<'H'
#pragma once
struct Late;
#include <QString>
#include <QRegularExpression>
H
printf '#include "late.h"\nint late() { return 0; }\n' >"$src/late.cpp"
# A header of ours found on the include path that declares something first:
# what the source includes after it does not come first.
cat >"$src/other/nested.h" <<'H'
#pragma once
namespace nested { int n(); }
H
printf '#include <nested.h>\n#include <QString>\n#include <QRegularExpression>\nint nested::n() { return 0; }\n' >"$src/nested.cpp"
# A macro of Qt's defined first changes what the headers say.
printf '#define QT_NO_CAST_FROM_ASCII\n#include <QString>\n#include <QRegularExpression>\nint defines() { return 0; }\n' >"$src/defines.cpp"
# Its own definitions change what Qt's headers say.
printf '#include <QString>\n#include <QRegularExpression>\nint own() { return 0; }\n' >"$src/own.cpp"
# A header that is neither ours nor Qt's, nor the standard library's.
printf '#pragma once\n#include <QString>\n' >"$src/hidden/unknown/thing.h"
printf '#include <unknown/thing.h>\n#include <QString>\nint unknown() { return 0; }\n' >"$src/unknown.cpp"

# The same header in two folders: the one the compiler takes forgot an
# include, the other does not.
printf 'int linked() { return 0; }\n' >"$src/linked/linked.cpp"
for name in shadow linkonly; do
    printf '#pragma once\n#include <QString>\nstruct Deep { QRegularExpression r; };\n' >"$src/deep/$name.h"
done
printf '#pragma once\n#include <QString>\n#include <QRegularExpression>\nstruct Side {};\n' >"$src/side/shadow.h"
cp "$src/side/shadow.h" "$src/private/linkonly.h"
# Named as a Qt header might be, in the folder named by an expression.
printf '#pragma once\nstruct QHelper { QString s; };\n' >"$src/hidden/qhelper.h"

# Sources whose header the compiler finds elsewhere than a careless scan
# would: where a library links before the next library, never in what a
# static library only links.
for name in shadow linkonly; do
    printf '#include <%s.h>\nint %s() { return 0; }\n' "$name" "$name" >"$work/$name.cpp"
done
# A header of ours named like one of Qt's, in a folder the scan cannot read,
# is not taken for Qt's: what the source includes after it does not come first.
printf '#include <qhelper.h>\n#include <QString>\nint helper() { return 0; }\n' >"$src/helper.cpp"
# A source whose header the compiler may later find nearer.
printf '#pragma once\n#include <QString>\nstruct Made { QString s; };\n' >"$src/other/made.h"
printf '#include "made.h"\nint made() { return int(Made().s.size()); }\n' >"$src/made.cpp"

# (The cases are grouped so that the shared header changes as seldom as
# possible: each change rebuilds it and every source that shares it.)
build=$work/build
"$cmake" -S "$src" -B "$build" -G "$generator" -DCMAKE_CXX_COMPILER="$cxx" -DCMAKE_EXPORT_COMPILE_COMMANDS=ON >"$work/configure.log" 2>&1 \
    || { cat "$work/configure.log"; echo "FAIL: configuring the fixture"; exit 1; }
listing=$(sed "s#$src/##g" "$build/source-pch.txt")
expected="fix <QString QRegularExpression>: forgot.cpp made.cpp share1.cpp share2.cpp share3.cpp share4.cpp share5.cpp
fix (none): defines.cpp helper.cpp late.cpp nested.cpp own.cpp unknown.cpp"
# (Sorted: the glob's order is not the point.)
sorted() { sed 's/^\([^:]*\): //' | tr ' ' '\n' | sort | tr '\n' ' '; }
[[ $(head -1 <<<"$listing" | cut -d: -f1) == "fix <QString>" ]] \
    || { echo "$listing"; echo "FAIL: the shared header is not <QString> alone (forgot.h names no more)"; exit 1; }
[[ $(head -1 <<<"$listing" | sorted) == "$(head -1 <<<"$expected" | sorted)" ]] \
    || { echo "$listing"; echo "FAIL: not the members expected"; exit 1; }
[[ $(tail -1 <<<"$listing" | sorted) == "$(tail -1 <<<"$expected" | sorted)" ]] \
    || { echo "$listing"; echo "FAIL: not the sources without a shared header expected"; exit 1; }
# Every source compiles but those whose header forgot an include; they fail
# on what they forgot, the shared header in place.
keep=(-k)
[[ $generator != Ninja* ]] || keep=(-k 0)
if "$cmake" --build "$build" -v -- "${keep[@]}" >"$work/build.log" 2>&1; then
    echo "FAIL: a source whose header forgot an include compiled"; exit 1
fi
grep -q "forgot.h.*QRegularExpression" "$work/build.log" || { cat "$work/build.log"; echo "FAIL: not the error expected"; exit 1; }
grep -q "hidden/qhelper.h.*QString" "$work/build.log" || { cat "$work/build.log"; echo "FAIL: hidden/qhelper.h: not the error expected"; exit 1; }
grep -q "cmake_pch.*forgot.cpp\|forgot.cpp.*cmake_pch" "$work/build.log" \
    || { cat "$work/build.log"; echo "FAIL: forgot.cpp was not compiled with the shared header"; exit 1; }
! grep -q "not using" "$work/build.log" || { cat "$work/build.log"; echo "FAIL: a source could not use the shared header"; exit 1; }
for name in share1 share2 share3 share4 share5 late nested defines own unknown made; do
    [[ -n $(find "$build" -name "$name.cpp.o") ]] || { cat "$work/build.log"; echo "FAIL: $name.cpp did not compile"; exit 1; }
done
# A header made later where the compiler looks first, before the one the scan
# read: the build configures again, and the new header's forgotten include
# is found.
printf '#pragma once\nstruct Made { QString s; };\n' >"$src/made.h"
if "$cmake" --build "$build" -- "${keep[@]}" >"$work/build.log" 2>&1; then
    cat "$build/source-pch.txt"; echo "FAIL: a header made later that forgot an include compiled"; exit 1
fi
grep -q "src/made.h.*QString" "$work/build.log" || { cat "$work/build.log"; echo "FAIL: made.h: not the error expected"; exit 1; }
rm "$src/forgot.cpp" "$src/forgot.h" "$src/helper.cpp" "$src/made.cpp" "$src/made.h"
# A header found in two folders is read where the compiler finds it. (With
# the copy it does not read, both would share <QRegularExpression>.)
mv "$work/shadow.cpp" "$work/linkonly.cpp" "$src/"
if "$cmake" --build "$build" -- "${keep[@]}" >"$work/build.log" 2>&1; then
    cat "$build/source-pch.txt"; echo "FAIL: a source whose header forgot an include compiled, the header read from another folder"; exit 1
fi
for forgot in deep/shadow.h:QRegularExpression deep/linkonly.h:QRegularExpression; do
    grep -q "${forgot%%:*}.*${forgot#*:}" "$work/build.log" || { cat "$work/build.log"; echo "FAIL: ${forgot%%:*}: not the error expected"; exit 1; }
done
rm "$src/shadow.cpp" "$src/linkonly.cpp"
# Without them, the header shared is what all the others include first; the
# sources that declare something first still compile without it.
"$cmake" --build "$build" >"$work/build.log" 2>&1 || { cat "$work/build.log"; echo "FAIL: the library does not build"; exit 1; }
grep -q "QRegularExpression" "$build/CMakeFiles/fix.dir/cmake_pch.hxx" \
    || { cat "$build/source-pch.txt"; echo "FAIL: the build did not configure again, or <QRegularExpression> is not shared"; exit 1; }
commands=$(cat "$build/compile_commands.json")
for name in late nested defines own unknown; do
    grep "/$name.cpp" <<<"$commands" | grep -q cmake_pch && { echo "FAIL: $name.cpp was given the shared header"; exit 1; }
done
for name in share1 share2 share3 share4 share5; do
    grep "/$name.cpp" <<<"$commands" | grep -q cmake_pch || { echo "FAIL: $name.cpp was not given the shared header"; exit 1; }
done
# A change to what a source includes first is seen: the build configures again.
printf '#define QT_NO_CAST_TO_ASCII\n' | cat - "$src/share4.cpp" >"$work/share4.cpp" && mv "$work/share4.cpp" "$src/share4.cpp"
"$cmake" --build "$build" >"$work/build.log" 2>&1 || { cat "$work/build.log"; echo "FAIL: the library does not build"; exit 1; }
grep -q "(none):.*share4.cpp" "$build/source-pch.txt" || { cat "$build/source-pch.txt"; echo "FAIL: share4.cpp changed and kept its shared header"; exit 1; }
# A Qt header taken to bring its base class's does: with Qt's include
# folders and options as the fixture compiled them.
cat >"$work/implied.cmake" <<CMAKE
cmake_minimum_required(VERSION 3.25)
include("$here/SourcePch.cmake")
foreach(anchor QWidget QObject)
  foreach(name IN LISTS _quillmap_source_pch_\${anchor}_implied)
    message("\${anchor} \${name}")
  endforeach()
endforeach()
CMAKE
flags=$(grep -o '"command": "[^"]*share1.cpp"' "$build/compile_commands.json" | sed 's/^"command": "[^ ]* //; s/ -o .*//; s/-include [^ ]*//; s/-Winvalid-pch//')
qt=$(grep -o -- '-isystem [^ ]*/QtCore' <<<"$flags" | head -1 | sed 's/^-isystem //; s#/QtCore$##')
[[ -n $qt ]] || { echo "$flags"; echo "FAIL: no Qt include folder in the fixture's commands"; exit 1; }
for module in QtGui QtWidgets QtNetwork; do flags+=" -isystem $qt/$module"; done
export cxx flags
check() {   # <anchor> <name>: <name>'s header includes <anchor>'s
    local lower deps
    lower=$(tr '[:upper:]' '[:lower:]' <<<"$1")
    # shellcheck disable=SC2086
    deps=$(printf '#include <%s>\n' "$2" | "$cxx" $flags -M -x c++ - 2>&1) || { echo "$deps"; echo "FAIL: <$2> is not found"; return 1; }
    grep -q "/$lower\.h\b" <<<"$deps" || { echo "FAIL: <$2> does not include <$1>"; return 1; }
}
export -f check
"$cmake" -P "$work/implied.cmake" 2>&1 | xargs -P 4 -L 1 bash -c 'check "$@"' check || exit 1
echo "source pch: what is shared is what each source includes first"
