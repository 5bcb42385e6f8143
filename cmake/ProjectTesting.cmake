# quillmap_add_gtest(<name> SOURCES <files...> [LIBS <targets...>] [QT] [TIMEOUT <s>])
#
# One GoogleTest binary, its cases discovered by ctest just before they run
# (so nothing runs at build time). QT links a main that creates a QApplication,
# on the offscreen platform unless QT_QPA_PLATFORM says otherwise. Every case
# has a time limit (default 60 s). Tests find the trees through the compile
# definitions QUILLMAP_SOURCE_DIR and QUILLMAP_BINARY_DIR.
#
# ctest also runs the binary whole, once (<name>.whole): a case that leaves a
# timer, a singleton, a setting or a file behind fails a later case there.
function(quillmap_add_gtest name)
  cmake_parse_arguments(ARG "QT" "TIMEOUT" "SOURCES;LIBS" ${ARGN})
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 60)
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
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 30
    PROPERTIES TIMEOUT ${ARG_TIMEOUT})
  add_test(NAME ${name}.whole COMMAND ${name})
  # COST: a whole run is among the longest tests; started first, it does not
  # end a parallel run alone.
  set_tests_properties(${name}.whole PROPERTIES TIMEOUT 900 LABELS whole COST 1000)
endfunction()
