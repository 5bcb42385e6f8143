# One precompiled <gtest/gtest.h> for the test sources of every test binary,
# built once (GoogleTest alone is about two seconds of every test source).
# Only where each source is compiled alone: in batches the header is read once
# per batch anyway. GCC only: clang refuses a header made with other macros
# than the source's, and Qt's test macros differ per binary.
#
# A precompiled header can hide an include a source forgot. This one cannot:
# a source gets it only when its first directive is exactly
# "#include <gtest/gtest.h>", with nothing but blank lines and comments before
# it, so the header read first is the same text the source starts with.
# Anything else, or anything unusual before it (a BOM, a carriage return, a
# line continuation), and the source is compiled as it is.
set(QUILLMAP_GTEST_PCH OFF)
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND NOT QUILLMAP_UNITY_BUILD AND NOT CMAKE_DISABLE_PRECOMPILE_HEADERS)
  set(QUILLMAP_GTEST_PCH ON)
  set(_quillmap_gtest_pch_source ${CMAKE_BINARY_DIR}/quillmap_gtest_pch.cpp)
  file(CONFIGURE OUTPUT ${_quillmap_gtest_pch_source}
    CONTENT "// The owner of the test binaries' shared precompiled header.\n")
  add_library(quillmap_gtest_pch OBJECT ${_quillmap_gtest_pch_source})
  # What GCC checks a precompiled header against: the options and macros of
  # every test source (project_options' sanitizers, GoogleTest's macros, the
  # language standard and the build type's flags, which all targets share).
  # Code that is position independent as the test binaries' (Qt asks for
  # -fPIC, quillmap_add_gtest makes sure of it).
  target_link_libraries(quillmap_gtest_pch PRIVATE Quillmap::project_options GTest::gtest GTest::gmock)
  set_target_properties(quillmap_gtest_pch PROPERTIES POSITION_INDEPENDENT_CODE ON
    AUTOMOC OFF AUTOUIC OFF AUTORCC OFF)
  target_precompile_headers(quillmap_gtest_pch PRIVATE <gtest/gtest.h>)
  if(CMAKE_GENERATOR MATCHES "Ninja")
    # What the shared header may hide, on a fixture built with this file.
    add_test(NAME gtest_pch
      COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/gtest-pch-test.sh ${CMAKE_COMMAND} ${CMAKE_MAKE_PROGRAM}
        ${CMAKE_CXX_COMPILER} ${CMAKE_CURRENT_LIST_DIR})
    set_tests_properties(gtest_pch PROPERTIES TIMEOUT 300 LABELS build COST 1500)
  endif()
endif()

# _quillmap_starts_with_gtest(<file> <out>): <out> is ON when the first
# directive of <file> is "#include <gtest/gtest.h>", with only blank lines and
# comments before it (none ending in a backslash, no carriage return, no
# byte order mark).
function(_quillmap_starts_with_gtest file out)
  set(${out} OFF PARENT_SCOPE)
  if(NOT EXISTS "${file}" OR IS_DIRECTORY "${file}")
    return()
  endif()
  # An include further down than this is not worth the read. (The text as
  # CMake reads it has no carriage returns left: the bytes tell.)
  file(READ "${file}" bytes LIMIT 16384 HEX)
  if(bytes MATCHES "^efbbbf" OR bytes MATCHES "^(..)*0d")
    return()
  endif()
  file(READ "${file}" text LIMIT 16384)
  set(blank "[ \t]*")
  set(line_comment "//([^\r\n]*[^\\ \t\r\n])?${blank}")
  set(block_comment "/\\*([^*\\\r]|\\*+[^*/\\\r])*\\*+/${blank}")
  if(text MATCHES "^(${blank}(${line_comment}|${block_comment})?\n)*#include <gtest/gtest\\.h>\n")
    set(${out} ON PARENT_SCOPE)
  endif()
endfunction()

# _quillmap_gtest_use_pch(<target>): after the folder's CMakeLists.txt, once
# every source of the test binary is known, gives the shared header to those
# that start with it and keeps it from the others (generated and moc'd
# sources, doubles, helpers). A source read here reruns the configure when it
# changes.
function(_quillmap_gtest_use_pch target)
  get_target_property(sources ${target} SOURCES)
  get_target_property(dir ${target} SOURCE_DIR)
  get_target_property(bin ${target} BINARY_DIR)
  foreach(source IN LISTS sources)
    if(source MATCHES "\\$<")
      continue()   # objects of another target, compiled there
    endif()
    cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY "${dir}" NORMALIZE)
    set(use OFF)
    get_source_file_property(generated "${source}" GENERATED)
    if(NOT generated AND source MATCHES "\\.(cpp|cc|cxx)$")
      _quillmap_starts_with_gtest("${source}" use)
      set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${source}")
    endif()
    if(NOT use)
      set_source_files_properties("${source}" PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
    endif()
  endforeach()
  # The moc'd sources CMake adds itself.
  get_target_property(autogen ${target} AUTOGEN_BUILD_DIR)
  if(NOT autogen)
    set(autogen "${bin}/${target}_autogen")
  endif()
  set_source_files_properties("${autogen}/mocs_compilation.cpp" PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
endfunction()

# quillmap_add_gtest(<name> SOURCES <files...> [LIBS <targets...>] [QT] [TIMEOUT <s>]
#                    [COST <n>])
#
# One GoogleTest binary, its cases discovered by ctest just before they run
# (so nothing runs at build time). QT links a main that creates a QApplication,
# on the offscreen platform unless QT_QPA_PLATFORM says otherwise. Every case
# has a time limit (default 60 s); COST orders its cases among ctest's on a
# new build (higher first: cases that take seconds each). Tests find the trees through the compile
# definitions QUILLMAP_SOURCE_DIR and QUILLMAP_BINARY_DIR.
#
# ctest also runs the binary whole, once (<name>.whole): a case that leaves a
# timer, a singleton, a setting or a file behind fails a later case there.
function(quillmap_add_gtest name)
  cmake_parse_arguments(ARG "QT" "TIMEOUT;COST" "SOURCES;LIBS" ${ARGN})
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 60)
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
  if(QUILLMAP_GTEST_PCH)
    target_precompile_headers(${name} REUSE_FROM quillmap_gtest_pch)
    # -fPIC as the header's (Qt gives it to every binary that links it). A
    # header GCC cannot use would cost each source the whole parse: it fails
    # the build instead (a binary built with other options or macros sets
    # DISABLE_PRECOMPILE_HEADERS).
    target_compile_options(${name} PRIVATE -fPIC -Werror=invalid-pch)
    # (A deferred call reads its arguments when it runs: the name goes in now.)
    cmake_language(EVAL CODE "cmake_language(DEFER CALL _quillmap_gtest_use_pch [[${name}]])")
  endif()
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 30
    PROPERTIES TIMEOUT ${ARG_TIMEOUT} COST ${ARG_COST})
  add_test(NAME ${name}.whole COMMAND ${name})
  # COST: a whole run is among the longest tests; started first, it does not
  # end a parallel run alone.
  set_tests_properties(${name}.whole PROPERTIES TIMEOUT 900 LABELS whole COST 1000)
endfunction()
