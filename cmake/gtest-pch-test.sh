#!/usr/bin/env bash
# gtest-pch-test.sh <cmake> <ninja> <c++ compiler> <cmake module folder>:
# builds a few test binaries with quillmap_add_gtest's shared precompiled
# GoogleTest header and checks that it hides nothing: only a source that
# starts with the include gets it, GCC uses it there (a header it cannot use
# fails the build), a source or header that forgot the include still fails,
# one that defines a macro first is compiled as it is written, and a source
# edited to start otherwise loses the header at the next build.
set -euo pipefail
cmake=$1 ninja=$2 cxx=$3 modules=$4
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
src=$work/src build=$work/build
mkdir "$src"
fail() { echo "FAIL: $*"; exit 1; }

cat >"$src/CMakeLists.txt" <<CMAKE
cmake_minimum_required(VERSION 3.25)
project(gtest_pch_fixture CXX)
include("$modules/ProjectLanguage.cmake")
add_library(project_options INTERFACE)
add_library(Quillmap::project_options ALIAS project_options)
target_compile_options(project_options INTERFACE -Wall -Wextra)
list(APPEND CMAKE_MODULE_PATH "$modules")
enable_testing()
find_package(GTest REQUIRED)
include(GoogleTest)
include(ProjectTesting)
quillmap_add_gtest(first_test SOURCES first.cpp forgot.cpp defined.cpp)
quillmap_add_gtest(second_test SOURCES second.cpp)
# Only configured: which sources the scan lets have the header.
file(GLOB scanned scan/*.cpp)
quillmap_add_gtest(scan_test SOURCES \${scanned})
set_target_properties(scan_test PROPERTIES EXCLUDE_FROM_ALL ON)
CMAKE

cat >"$src/first.cpp" <<'CPP'
// A test source as most of the project's begin:
// comments, then GoogleTest.

/* A block comment
   over lines. */
#include <gtest/gtest.h>

#include <string>

TEST(First, Runs) { EXPECT_EQ(std::string("a").size(), 1u); }
CPP
printf '#include <gtest/gtest.h>\nTEST(Second, Runs) { SUCCEED(); }\n' >"$src/second.cpp"
# A helper header that uses GoogleTest without including it, first in its
# source: the header shared by the others must not make up for it.
cat >"$src/helper.h" <<'CPP'
#pragma once
class HelperTest : public ::testing::Test {};
CPP
printf '#include "helper.h"\n#include <gtest/gtest.h>\nTEST_F(HelperTest, Runs) {}\n' >"$src/forgot.cpp"
# A macro defined before the include changes what the header declares: read
# first, the header would define FAIL() and this source's own function
# would not compile.
cat >"$src/defined.cpp" <<'CPP'
#define GTEST_DONT_DEFINE_FAIL 1
#include <gtest/gtest.h>
static int FAIL() { return 0; }
TEST(Defined, OwnFail) { EXPECT_EQ(FAIL(), 0); }
CPP

# The scan, a case per file: name, text (printf format), shared header or not.
mkdir "$src/scan"
scan_cases=(
  "plain|#include <gtest/gtest.h>\nint a;\n|yes"
  "comments|// one\n\n  // two\n/* three\n   four */  \n#include <gtest/gtest.h>\n|yes"
  "define_first|#define GTEST_LINKED_AS_SHARED_LIBRARY 1\n#include <gtest/gtest.h>\n|no"
  "pragma_first|#pragma GCC diagnostic ignored \"-Wall\"\n#include <gtest/gtest.h>\n|no"
  "other_include_first|#include <string>\n#include <gtest/gtest.h>\n|no"
  "quoted|#include \"gtest/gtest.h\"\n|no"
  "spaced_directive|# include <gtest/gtest.h>\n|no"
  "indented|  #include <gtest/gtest.h>\n|no"
  "trailing_comment|#include <gtest/gtest.h> // why\n|no"
  # A comment that goes on over the next line hides the include there.
  "continued_comment|// a comment that goes on \\\\\n#include <gtest/gtest.h>\n#include <string>\n#include <gtest/gtest.h>\n|no"
  "continued_comment_space|// a comment that goes on \\\\ \n#include <gtest/gtest.h>\n#include <string>\n#include <gtest/gtest.h>\n|no"
  # A "*\" and a "/" on the next line end the comment: a directive follows.
  "backslash_in_block|/* a *\\\\\n/ #define GTEST_DONT_DEFINE_FAIL 1 /* */\n#include <gtest/gtest.h>\n|no"
  "code_after_block|/* a */ int x;\n#include <gtest/gtest.h>\n|no"
  "crlf|// a\r\n#include <gtest/gtest.h>\r\n|no"
  "lone_cr|// a\r#define X 1\r#include <gtest/gtest.h>\n|no"
  "bom|\xef\xbb\xbf#include <gtest/gtest.h>\n|no"
  "under_if|#if 1\n#include <gtest/gtest.h>\n#endif\n|no"
  "gmock_first|#include <gmock/gmock.h>\n#include <gtest/gtest.h>\n|no"
)
for case in "${scan_cases[@]}"; do
  IFS='|' read -r name text _ <<<"$case"
  # shellcheck disable=SC2059
  printf "$text" >"$src/scan/$name.cpp"
done

"$cmake" -S "$src" -B "$build" -G Ninja -DCMAKE_MAKE_PROGRAM="$ninja" -DCMAKE_CXX_COMPILER="$cxx" \
  -DCMAKE_BUILD_TYPE=Debug >"$work/configure.log" 2>&1 || { cat "$work/configure.log"; fail "the fixture does not configure"; }

object() { echo "CMakeFiles/$1.dir/$2.cpp.o"; }
# "yes" when the compile of <target>'s <source> reads the shared header.
uses_pch() {
  local command
  command=$("$ninja" -C "$build" -t commands "$(object "$1" "$2")" | tail -n 1)
  [[ $command == *"-c $src/$2.cpp"* ]] || { echo "missing"; return; }
  if [[ $command == *cmake_pch.hxx* ]]; then echo yes; else echo no; fi
}
for case in "${scan_cases[@]}"; do
  IFS='|' read -r name _ want <<<"$case"
  got=$(uses_pch scan_test "scan/$name")
  [[ $got == "$want" ]] || fail "scan case $name: shared header $got, expected $want"
done
for pair in first_test:first:yes second_test:second:yes first_test:forgot:no first_test:defined:no; do
  IFS=: read -r target name want <<<"$pair"
  got=$(uses_pch "$target" "$name")
  [[ $got == "$want" ]] || fail "$name.cpp: shared header $got, expected $want"
done

# One build of all four at once (-k 0: on past the one that must fail). Both
# binaries build and run on one header that GCC uses (a header it could not
# use is an error of -Werror=invalid-pch, not a slower build), defined.cpp
# compiles as written, and forgot.cpp fails on its helper header.
"$ninja" -C "$build" -k 0 -j 4 second_test "$(object first_test first)" "$(object first_test defined)" \
  "$(object first_test forgot)" >"$work/build.log" 2>&1 || true
[[ ! -e $build/$(object first_test forgot) ]] || fail "a header that uses GoogleTest without including it compiled"
failed=$(grep '^FAILED: ' "$work/build.log" | sed 's/ *$//' || true)
[[ $failed == "FAILED: $(object first_test forgot)" ]] || { cat "$work/build.log"; fail "not only forgot.cpp failed"; }
grep -q "helper.h:2:.*testing" "$work/build.log" || { cat "$work/build.log"; fail "forgot.cpp failed for another reason"; }
"$build/tests/second_test" >/dev/null || fail "second_test does not run"
gch=$(find "$build" -name '*.gch' | wc -l)
[[ $gch == 1 ]] || fail "$gch precompiled headers made, expected one shared"

# An edit that puts a macro first: the next build configures again (ninja
# remakes its own build file first) and the source loses the header.
sed -i '1i #define GTEST_DONT_DEFINE_FAIL 1' "$src/first.cpp"
"$ninja" -C "$build" build.ninja >"$work/edit.log" 2>&1 || { cat "$work/edit.log"; fail "the configure after the edit failed"; }
[[ $(uses_pch first_test first) == no ]] || fail "first.cpp keeps the shared header after its edit"
echo "shared GoogleTest header: only sources that start with it read it"
