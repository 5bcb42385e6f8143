# GoogleTest precompiled once for the test sources that include it first (GCC
# only, where each source is compiled alone). No source is read for it: GCC's
# own rule decides. A source whose first include is <gtest/gtest.h>, with no
# code before it, reads gtest/gtest.h.gch from the folder searched first, if
# it was made with the source's options; any other source reads the header
# itself, which that folder's gtest/gtest.h passes on with #include_next. So
# the precompiled header stands in for the one include it replaces, never
# for an include a source forgot.
set(QUILLMAP_GTEST_PCH_DIR "")
set(QUILLMAP_GTEST_PCH_FILE "")
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND NOT QUILLMAP_UNITY_BUILD AND NOT CMAKE_DISABLE_PRECOMPILE_HEADERS)
  set(QUILLMAP_GTEST_PCH_DIR ${CMAKE_BINARY_DIR}/gtest-pch)
  file(CONFIGURE OUTPUT ${QUILLMAP_GTEST_PCH_DIR}/gtest/gtest.h
    CONTENT "// Passes the include on: gtest.h.gch beside it is GoogleTest precompiled.\n#include_next <gtest/gtest.h>\n")
  file(CONFIGURE OUTPUT ${QUILLMAP_GTEST_PCH_DIR}/owner.cpp
    CONTENT "// The target that makes GoogleTest's precompiled header.\n")
  # Made with the options of the test binaries (the project's warnings and
  # sanitizers, GoogleTest's folders, -fPIC as quillmap_add_gtest gives them):
  # a binary built otherwise reads the header, as GCC finds this one unfit.
  add_library(quillmap_gtest_pch OBJECT ${QUILLMAP_GTEST_PCH_DIR}/owner.cpp)
  target_link_libraries(quillmap_gtest_pch PRIVATE Quillmap::project_options GTest::gtest)
  target_compile_options(quillmap_gtest_pch PRIVATE -fPIC)
  set_target_properties(quillmap_gtest_pch PROPERTIES AUTOMOC OFF)
  target_precompile_headers(quillmap_gtest_pch PRIVATE <gtest/gtest.h>)
  set(QUILLMAP_GTEST_PCH_FILE ${CMAKE_CURRENT_BINARY_DIR}/CMakeFiles/quillmap_gtest_pch.dir/cmake_pch.hxx.gch)
  file(CREATE_LINK ${QUILLMAP_GTEST_PCH_FILE} ${QUILLMAP_GTEST_PCH_DIR}/gtest/gtest.h.gch SYMBOLIC)
  # The header on a fixture: which sources GCC lets read it, and one build
  # after GoogleTest's header changed.
  add_test(NAME gtest_pch
    COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/gtest-pch-test.sh ${CMAKE_COMMAND} "${CMAKE_GENERATOR}"
      ${CMAKE_CXX_COMPILER} ${CMAKE_CURRENT_LIST_FILE})
  set_tests_properties(gtest_pch PROPERTIES TIMEOUT 900 LABELS build)
endif()

# quillmap_add_gtest(<name> SOURCES <files...> [LIBS <targets...>] [QT]
#                    [TIMEOUT <s>] [COST <n>] [SHARDS <n>])
#
# One GoogleTest binary, registered with ctest as a whole: every case runs
# once, in one process with the binary's other cases, so a case that leaves a
# timer, a singleton, a setting or a file behind fails a later one. QT links a
# main that creates a QApplication, on the offscreen platform unless
# QT_QPA_PLATFORM says otherwise. Tests find the trees through the compile
# definitions QUILLMAP_SOURCE_DIR and QUILLMAP_BINARY_DIR.
#
# TIMEOUT (default 900 s) only ends a binary that hangs: every case bounds its
# own waits. COST orders the binary among ctest's tests on a new build, before
# ctest has timings (higher first: a long binary started last ends a parallel
# run alone). SHARDS splits a long binary into that many ctest tests with
# GoogleTest's own sharding (<name>.1 ... <name>.<n>), each running every
# n-th case in one process.
function(quillmap_add_gtest name)
  cmake_parse_arguments(ARG "QT" "TIMEOUT;COST;SHARDS" "SOURCES;LIBS" ${ARGN})
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 900)
  endif()
  if(NOT ARG_COST)
    set(ARG_COST 0)
  endif()
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE Quillmap::project_options GTest::gtest GTest::gmock ${ARG_LIBS})
  if(ARG_QT)
    target_link_libraries(${name} PRIVATE Quillmap::qt_gtest_main)
  else()
    target_link_libraries(${name} PRIVATE GTest::gtest_main)
  endif()
  target_compile_definitions(${name} PRIVATE
    QUILLMAP_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
    QUILLMAP_BINARY_DIR="${CMAKE_BINARY_DIR}")
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  if(QUILLMAP_GTEST_PCH_DIR)
    target_include_directories(${name} BEFORE PRIVATE ${QUILLMAP_GTEST_PCH_DIR})
    # -fPIC, as Qt gives every binary that links it: one header fits all.
    target_compile_options(${name} PRIVATE -fPIC)
    # Its sources are compiled once the header is made, and again when it is
    # made anew (GoogleTest's headers or the options changed): GCC lists
    # neither the precompiled header nor GoogleTest's headers among the
    # dependencies of a source that used it, and Ninja orders compiles by
    # files alone, not by the target that makes the header.
    add_dependencies(${name} quillmap_gtest_pch)
    set_property(SOURCE ${ARG_SOURCES} APPEND PROPERTY OBJECT_DEPENDS ${QUILLMAP_GTEST_PCH_FILE})
  endif()
  quillmap_gtest_run(${name} ${name} TIMEOUT ${ARG_TIMEOUT} COST ${ARG_COST} SHARDS "${ARG_SHARDS}")
endfunction()

# quillmap_gtest_run(<test> <binary> [TIMEOUT <s>] [COST <n>] [SHARDS <n>]
#                    [ENVIRONMENT <var=value>...])
#
# Registers a run of the GoogleTest binary <binary> as the ctest test <test>
# (split into <test>.1 ... <test>.<n> with SHARDS), e.g. the same binary again
# in another environment.
function(quillmap_gtest_run test binary)
  cmake_parse_arguments(ARG "" "TIMEOUT;COST;SHARDS" "ENVIRONMENT" ${ARGN})
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 900)
  endif()
  if(NOT ARG_COST)
    set(ARG_COST 0)
  endif()
  if(NOT ARG_SHARDS OR ARG_SHARDS LESS 2)
    add_test(NAME ${test} COMMAND ${binary})
    set_tests_properties(${test} PROPERTIES TIMEOUT ${ARG_TIMEOUT} COST ${ARG_COST})
    if(ARG_ENVIRONMENT)
      set_tests_properties(${test} PROPERTIES ENVIRONMENT "${ARG_ENVIRONMENT}")
    endif()
    return()
  endif()
  math(EXPR last "${ARG_SHARDS} - 1")
  foreach(index RANGE ${last})
    math(EXPR number "${index} + 1")
    add_test(NAME ${test}.${number} COMMAND ${binary})
    set_tests_properties(${test}.${number} PROPERTIES TIMEOUT ${ARG_TIMEOUT} COST ${ARG_COST}
      ENVIRONMENT "GTEST_TOTAL_SHARDS=${ARG_SHARDS};GTEST_SHARD_INDEX=${index};${ARG_ENVIRONMENT}")
  endforeach()
endfunction()
