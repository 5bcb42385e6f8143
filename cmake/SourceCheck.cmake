# quillmap_source_check(): a build step that compiles every source of the
# project by itself, syntax only, with clang where the build compiles with
# GCC: the sources, tests and fuzz targets included, that clang rejects, and
# in a batched build the sources that do not compile alone (a batch hides an
# include one file forgot when an earlier file made it). Without clang, a
# batched build checks its batches' sources with its own compiler.
#
# The check is a ninja file of its own (cmake/SourceCheckNinja.cmake writes
# it from compile_commands.json), one stamp and one depfile per source: after
# a change only the sources that see it are checked again. It runs once every
# target is built, so the generated sources it reads (moc) are there, with
# $JOBS parallel compiles (else one per core).
function(quillmap_source_check)
  if(NOT QUILLMAP_SOURCE_CHECK)
    return()
  endif()
  # The check is a ninja file of its own, whatever generator the build uses.
  if(CMAKE_GENERATOR MATCHES "Ninja")
    set(ninja ${CMAKE_MAKE_PROGRAM})
  else()
    find_program(QUILLMAP_CHECK_NINJA NAMES ninja ninja-build)
    if(NOT QUILLMAP_CHECK_NINJA)
      message(WARNING "ninja is not installed (scripts/install-deps.sh installs it): "
        "the build does not check each source alone with clang")
      return()
    endif()
    set(ninja ${QUILLMAP_CHECK_NINJA})
  endif()
  set(all OFF)
  set(cxx "")
  set(cc "")
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    # Debian 12's clang first: the one the project promises to build with.
    find_program(QUILLMAP_CHECK_CLANGXX NAMES clang++-14 clang++)
    find_program(QUILLMAP_CHECK_CLANG NAMES clang-14 clang)
    if(QUILLMAP_CHECK_CLANGXX AND QUILLMAP_CHECK_CLANG)
      set(cxx ${QUILLMAP_CHECK_CLANGXX})
      set(cc ${QUILLMAP_CHECK_CLANG})
      set(all ON)
    else()
      message(WARNING "clang is not installed (scripts/install-deps.sh installs it): "
        "the build does not check what clang rejects")
    endif()
  endif()
  if(NOT cxx AND QUILLMAP_UNITY_BUILD)
    set(cxx ${CMAKE_CXX_COMPILER})
    set(cc ${CMAKE_C_COMPILER})
  endif()
  if(NOT cxx)
    return()   # each source was compiled alone by a compiler the project supports
  endif()

  # Where the build compiled each source alone, the check's sources of one
  # target may share a precompiled header: the build finds a missing include.
  set(pch OFF)
  if(all AND NOT QUILLMAP_UNITY_BUILD)
    set(pch ON)
  endif()
  if(pch AND QUILLMAP_BUILD_TESTS)
    # What the shared header may change in a source's meaning, on a fixture
    # (about 20 CPU-seconds; the limit only catches a hang).
    add_test(NAME source_check_pch
      COMMAND bash ${PROJECT_SOURCE_DIR}/cmake/source-check-test.sh ${CMAKE_COMMAND} ${ninja}
        ${cxx} ${cc} ${QT6_INSTALL_PREFIX}/${QT6_INSTALL_HEADERS})
    set_tests_properties(source_check_pch PROPERTIES TIMEOUT 900 LABELS build COST 1500)
  endif()
  set(dir ${CMAKE_BINARY_DIR}/source-check)
  add_custom_command(OUTPUT ${dir}/build.ninja
    COMMAND ${CMAKE_COMMAND} -DBUILD_DIR=${CMAKE_BINARY_DIR} -DSOURCE_DIR=${CMAKE_SOURCE_DIR}
      -DCXX=${cxx} -DCC=${cc} -DALL=${all} -DPCH=${pch} -DOUTPUT=${dir}/build.ninja
      -P ${PROJECT_SOURCE_DIR}/cmake/SourceCheckNinja.cmake
    DEPENDS ${CMAKE_BINARY_DIR}/compile_commands.json ${PROJECT_SOURCE_DIR}/cmake/SourceCheckNinja.cmake
    COMMENT "Listing the sources to check alone"
    VERBATIM)
  add_custom_target(source_check ALL
    COMMAND bash ${PROJECT_SOURCE_DIR}/cmake/source-check.sh ${ninja} ${dir}
    DEPENDS ${dir}/build.ninja
    COMMENT "Checking each changed source alone (${cxx})"
    VERBATIM)

  # After every target of the build: their generated sources are read.
  quillmap_compiled_targets(targets)
  add_dependencies(source_check ${targets})
endfunction()

# quillmap_compiled_targets(<out>): every target of the project that
# compiles sources (libraries and programs), folder by folder.
function(quillmap_compiled_targets out)
  set(targets "")
  set(queue ${CMAKE_SOURCE_DIR})
  while(queue)
    list(POP_FRONT queue current)
    get_property(subdirs DIRECTORY ${current} PROPERTY SUBDIRECTORIES)
    list(APPEND queue ${subdirs})
    get_property(own DIRECTORY ${current} PROPERTY BUILDSYSTEM_TARGETS)
    foreach(target IN LISTS own)
      get_target_property(type ${target} TYPE)
      if(type MATCHES "^(EXECUTABLE|SHARED_LIBRARY|STATIC_LIBRARY|MODULE_LIBRARY|OBJECT_LIBRARY)$")
        list(APPEND targets ${target})
      endif()
    endforeach()
  endwhile()
  set(${out} "${targets}" PARENT_SCOPE)
endfunction()
