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
