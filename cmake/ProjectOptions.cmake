# Warnings and sanitizers every target of the project shares.
add_library(project_options INTERFACE)
add_library(Quillmap::project_options ALIAS project_options)
target_compile_options(project_options INTERFACE -Wall -Wextra)
# Programs are not relinked when a shared library of theirs changes
# (CMAKE_LINK_DEPENDS_NO_SHARED): bound at load, a program that calls a
# function taken away from one fails as it starts, not only when a test
# reaches the call.
target_link_options(project_options INTERFACE $<$<STREQUAL:$<TARGET_PROPERTY:TYPE>,EXECUTABLE>:LINKER:-z,now>)
if(QUILLMAP_UNITY_BUILD)
  # In a batch every source looks like a header to GCC, so a private class
  # holding a type of its file's anonymous namespace draws a false alarm.
  # (A GCC warning: clang has no such option and would warn about it.)
  target_compile_options(project_options INTERFACE $<$<CXX_COMPILER_ID:GNU>:-Wno-subobject-linkage>)
endif()
if(QUILLMAP_LIBFUZZER)
  # Coverage for libFuzzer in every library a harness reaches.
  target_compile_options(project_options INTERFACE -fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer)
  target_link_options(project_options INTERFACE -fsanitize=address,undefined)
endif()
if(QUILLMAP_SANITIZE)
  target_compile_options(project_options INTERFACE -fsanitize=address,undefined -fno-omit-frame-pointer)
  target_link_options(project_options INTERFACE -fsanitize=address,undefined)
  # Every executable carries a sized delete in front of ASan's that applies
  # the library names of cmake/sanitizers/asan.supp to new-delete-type-mismatch
  # (Qt WebEngine's own reports), which ASan's suppressions do not reach.
  # Compiled once, outside unity batches; its definitions are weak, so an
  # executable that replaces operator delete itself keeps its own.
  add_library(new_delete_filter OBJECT ${CMAKE_CURRENT_LIST_DIR}/sanitizers/new_delete_filter.cpp)
  set_target_properties(new_delete_filter PROPERTIES UNITY_BUILD OFF POSITION_INDEPENDENT_CODE ON)
  set(is_executable $<STREQUAL:$<TARGET_PROPERTY:TYPE>,EXECUTABLE>)
  target_sources(project_options INTERFACE $<${is_executable}:$<TARGET_OBJECTS:new_delete_filter>>)
  target_link_options(project_options INTERFACE
    $<${is_executable}:-Wl,--export-dynamic-symbol=_ZdlPvm,--export-dynamic-symbol=_ZdaPvm,--export-dynamic-symbol=_ZdlPvmSt11align_val_t,--export-dynamic-symbol=_ZdaPvmSt11align_val_t>)
endif()

# quillmap_library(<target> [C_INTERFACE]) gives a shared library the
# project's conventions: hidden visibility, a generated export header
# <target_lower>_export.h, run path next to itself, and a versioned SONAME
# (lib<target>.so.<major>, file lib<target>.so.<version>). Its public headers
# need C++20, so a program that includes them is compiled as C++20 at least,
# whatever it sets itself; a C_INTERFACE library's headers are plain C and
# ask for no standard.
include(GenerateExportHeader)
function(quillmap_library target)
  cmake_parse_arguments(ARG "C_INTERFACE" "" "" ${ARGN})
  target_link_libraries(${target} PRIVATE Quillmap::project_options)
  string(TOLOWER ${target} lower)
  set(guard "")
  if(NOT ARG_C_INTERFACE)
    # Every public header of the library includes its export header before
    # its own code, so a host compiled for an older standard reads this
    # first, not a page of errors about concepts and spans (once, whichever
    # library's header comes first).
    set(guard [=[
#if defined(__cplusplus) && __cplusplus < 202002L && !defined(QUILLMAP_NEEDS_CXX20_SAID)
#  define QUILLMAP_NEEDS_CXX20_SAID
#  error "The Quillmap headers need C++20: compile with -std=c++20 or later (the package's targets ask for it through cxx_std_20)."
#endif
]=])
  endif()
  generate_export_header(${target} EXPORT_FILE_NAME ${CMAKE_CURRENT_BINARY_DIR}/export/${lower}_export.h
    CUSTOM_CONTENT_FROM_VARIABLE guard)
  target_include_directories(${target} PUBLIC $<BUILD_INTERFACE:${CMAKE_CURRENT_BINARY_DIR}/export>)
  if(NOT ARG_C_INTERFACE)
    target_compile_features(${target} PUBLIC cxx_std_20)
  endif()
  # The package gives a C host these when it names no components.
  set_property(TARGET ${target} PROPERTY QUILLMAP_C_INTERFACE ${ARG_C_INTERFACE})
  set_target_properties(${target} PROPERTIES
    BUILD_RPATH "$ORIGIN"
    VERSION ${PROJECT_VERSION}
    SOVERSION ${PROJECT_VERSION_MAJOR})
endfunction()
