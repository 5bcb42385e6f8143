#!/usr/bin/env bash
# gtest-pch-test.sh <cmake> <generator> <c++ compiler> <ProjectTesting.cmake>:
# builds a test binary with quillmap_add_gtest's precompiled GoogleTest,
# against a GoogleTest header of the fixture's own that says when it is read
# as text, and checks: GCC uses the precompiled header for a source that
# starts with the include and not for one that defines a macro the header
# reads before it (which then compiles as written); and after the header
# changes, one build makes the header again and compiles the sources that
# read it after that, so the binary has the new header.
set -euo pipefail
cmake=$1 generator=$2 cxx=$3 testing=$4
# A build folder with a space in its path, as a user's may have.
work=$(mktemp -d "${TMPDIR:-/tmp}/gtest pch.XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/src" "$work/fake/gtest"
fail() { echo "FAIL: $*"; exit 1; }

cat >"$work/src/CMakeLists.txt" <<CMAKE
cmake_minimum_required(VERSION 3.25)
project(gtest_pch_fixture CXX)
set(CMAKE_CXX_STANDARD 20)
set(CMAKE_CXX_STANDARD_REQUIRED ON)
set(CMAKE_CXX_EXTENSIONS OFF)
set(CMAKE_POSITION_INDEPENDENT_CODE ON)
enable_testing()
add_library(project_options INTERFACE)
add_library(Quillmap::project_options ALIAS project_options)
target_compile_options(project_options INTERFACE -Wall -Wextra)
add_library(fake_gtest INTERFACE)
target_include_directories(fake_gtest INTERFACE "$work/fake")
add_library(GTest::gtest ALIAS fake_gtest)
add_library(GTest::gmock ALIAS fake_gtest)
add_library(GTest::gtest_main ALIAS fake_gtest)
include("$testing")
quillmap_add_gtest(fixture_test SOURCES main.cpp defined.cpp)
CMAKE

header() {
    cat >"$work/fake/gtest/gtest.h" <<CPP
#ifndef FAKE_GTEST_H
#define FAKE_GTEST_H
#pragma message("fake gtest.h read as text")
#include <map>
#include <string>
inline int fakeVersion() { return $1; }
#ifdef FAKE_GTEST_EXTRA
inline int fakeExtra() { return 7; }
#endif
#endif
CPP
}
cat >"$work/src/main.cpp" <<'CPP'
#include <gtest/gtest.h>

#include <cstdio>

int extra();

int main()
{
    std::printf("%d %d\n", fakeVersion(), extra());
}
CPP
cat >"$work/src/defined.cpp" <<'CPP'
#define FAKE_GTEST_EXTRA
#include <gtest/gtest.h>

int extra() { return fakeExtra(); }
CPP

header 1
"$cmake" -S "$work/src" -B "$work/build" -G "$generator" -DCMAKE_CXX_COMPILER="$cxx" >/dev/null
out=$("$cmake" --build "$work/build" -j 3 2>&1) || { echo "$out"; fail "the fixture does not build"; }
# Read as text twice: to make the precompiled header, and by defined.cpp.
read=$(grep -c "message: fake gtest.h read as text" <<<"$out" || true)
[[ $read == 2 ]] || { echo "$out"; fail "the header was read as text $read times, not 2: main.cpp did not use the precompiled one"; }
[[ $("$work/build/tests/fixture_test") == "1 7" ]] || fail "the first build's binary"

header 2
"$cmake" --build "$work/build" -j 3 >/dev/null 2>&1 || fail "the build after the header changed"
got=$("$work/build/tests/fixture_test")
[[ $got == "2 7" ]] || fail "one build after GoogleTest's header changed, the binary has '$got': a source still read the old precompiled header"
echo "ok"
