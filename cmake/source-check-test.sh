#!/usr/bin/env bash
# source-check-test.sh <cmake> <ninja> <clang++> <clang> <qt include folder>:
# runs SourceCheckNinja.cmake with a shared precompiled header on a few
# sources and checks what it passes and rejects: the header is made with
# what the sources are (a header made without their NDEBUG turns the
# assert() that <QString> brings back on; one made with their options in
# another order may have RTTI where they have none), and what clang rejects
# still fails; the header follows what the sources include.
set -euo pipefail
cmake=$1 ninja=$2 cxx=$3 cc=$4 qt=$5
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/src" "$work/build"
for i in 1 2 3 4; do
    printf '#include <QString>\nint f%s() { return int(QString("x").size()); }\n' "$i" >"$work/src/s$i.cpp"
done
cat >"$work/src/s5.cpp" <<'CPP'
#include <QString>
#ifndef NDEBUG
static int debugCalls = 0;
#endif
int f5() { assert(debugCalls == 0); return int(QString("y").size()); }
CPP
# compile_commands.json of the five, each compiled with <options>.
commands() {
    printf '['
    for i in 1 2 3 4 5; do
        (( i == 1 )) || printf ','
        printf '{"directory":"%s","file":"%s","command":"/usr/bin/c++ -DQT_CORE_LIB -isystem %s/QtCore -isystem %s %s -o s%s.o -c %s"}' \
            "$work/build" "$work/src/s$i.cpp" "$qt" "$qt" "$1" "$i" "$work/src/s$i.cpp"
    done
    printf ']\n'
}
commands "-O2 -DNDEBUG -std=c++20 -fPIC" >"$work/build/compile_commands.json"
check() {
    "$cmake" -DBUILD_DIR="$work/build" -DSOURCE_DIR="$work/src" -DCXX="$cxx" -DCC="$cc" -DALL=ON -DPCH=ON \
        -DOUTPUT="$work/build/source-check/build.ninja" -P "$here/SourceCheckNinja.cmake" >/dev/null
    "$ninja" -C "$work/build/source-check" --quiet -j 2
}
check || { echo "FAIL: a release build's sources are rejected under the shared header"; exit 1; }
ls "$work"/build/source-check/pch/*.pch >/dev/null || { echo "FAIL: no shared header was made"; exit 1; }
# Of two options that contradict, the last counts, for the header too.
commands "-O2 -DNDEBUG -std=c++20 -frtti -fPIC -fno-rtti" >"$work/build/compile_commands.json"
check || { echo "FAIL: the shared header was made with the options in another order"; exit 1; }
# What clang rejects still fails the check: a plain error, and one that shows
# only when a template of the shared header is instantiated for the source
# (the header is made with its own templates instantiated already).
cp "$work/src/s3.cpp" "$work/s3.cpp"
cat >>"$work/src/s3.cpp" <<'CPP'
#include <memory>
int copies() { QList<std::unique_ptr<int>> a(2); auto b = a; b.detach(); return int(b.size()); }
CPP
if check >/dev/null 2>&1; then echo "FAIL: a source whose template instantiation clang rejects passed"; exit 1; fi
cp "$work/s3.cpp" "$work/src/s3.cpp"
check >/dev/null || { echo "FAIL: the sources are rejected once the instantiation is gone"; exit 1; }
# The commands unchanged, the list is not made again; but the shared
# header follows what the sources include, and is made again when gone.
printf '#include <QStringList>\n' | cat - "$work/src/s1.cpp" >"$work/s1.cpp" && mv "$work/s1.cpp" "$work/src/s1.cpp"
check >/dev/null || { echo "FAIL: the sources are rejected once one includes more"; exit 1; }
grep -q QStringList "$work"/build/source-check/pch/*.h || { echo "FAIL: the shared header is not what the sources include"; exit 1; }
rm -r "$work/build/source-check/pch"
check >/dev/null || { echo "FAIL: the check does not run once its shared header is deleted"; exit 1; }
printf 'int broken() { return undeclared; }\n' >>"$work/src/s2.cpp"
if check >/dev/null 2>&1; then echo "FAIL: a source clang rejects passed"; exit 1; fi
echo "source check: the shared header is made as the sources are"
