# cmake -DBUILD_DIR=<build> -DSOURCE_DIR=<source> -DOUTPUT=<file> [-DCXX=<compiler>]
#       [-DPATTERN=<regex>] -P CompileAloneList.cmake
#
# Writes one shell command per line: a syntax-only compile of one source
# file by itself, with the flags its unity batch is compiled with (read from
# compile_commands.json). A batch hides what one of its files forgot to
# include when an earlier file included it; alone, the file must stand.
# Without PATTERN the sources are all that a unity batch holds, tests, fuzz
# targets and benchmarks too (a build without batches compiles each alone).
# With PATTERN, every source of the build whose path matches it, batched or
# not. CXX replaces the compiler of the commands (and drops GCC's own
# options).
cmake_minimum_required(VERSION 3.25)
file(READ ${BUILD_DIR}/compile_commands.json json)
string(JSON count LENGTH "${json}")
math(EXPR last "${count} - 1")
set(lines "")
foreach(i RANGE ${last})
  string(JSON file GET "${json}" ${i} file)
  string(JSON command GET "${json}" ${i} command)
  string(JSON dir GET "${json}" ${i} directory)
  if(file MATCHES "/Unity/unity_[0-9]+_cxx\\.cxx$")
    file(STRINGS ${file} includes REGEX "^#include \"")
    set(members "")
    foreach(line IN LISTS includes)
      string(REGEX REPLACE "^#include \"(.*)\"$" "\\1" member "${line}")
      list(APPEND members "${member}")
    endforeach()
    if(NOT DEFINED PATTERN)
      # The first file of a batch sees nothing before it: the build
      # compiled it alone already.
      list(POP_FRONT members)
    endif()
  else()
    set(members "${file}")
    if(NOT DEFINED PATTERN)
      continue()   # compiled alone by the build already
    endif()
  endif()
  foreach(member IN LISTS members)
    cmake_path(IS_PREFIX SOURCE_DIR "${member}" NORMALIZE in_source)
    cmake_path(IS_PREFIX BUILD_DIR "${member}" NORMALIZE in_build)
    if(NOT in_source OR in_build)
      continue()   # generated code (moc)
    endif()
    if(DEFINED PATTERN AND NOT member MATCHES "${PATTERN}")
      continue()
    endif()
    # "<compiler> <flags> -o <object> -c <source>", as CMake writes it.
    string(REGEX REPLACE " -o [^ ]+ -c [^ ]+$" " -fsyntax-only ${member}" alone "${command}")
    if(alone STREQUAL command)
      message(FATAL_ERROR "unexpected compile command: ${command}")
    endif()
    if(DEFINED CXX)
      # Another compiler: without the options only GCC knows.
      string(REGEX REPLACE "^[^ ]+" "${CXX}" alone "${alone}")
      string(REPLACE " -Wno-subobject-linkage" "" alone "${alone}")
    endif()
    string(APPEND lines "cd ${dir} && ${alone}\n")
  endforeach()
endforeach()
file(WRITE ${OUTPUT} "${lines}")
