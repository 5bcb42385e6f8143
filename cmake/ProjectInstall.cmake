# Install rules shared by every folder. `cmake --install <build> [--prefix P]`
# lays out
#   bin/                            transformlauncher (RUNPATH $ORIGIN/../lib)
#   lib/                            the libraries and the platform layers they
#                                   link (RUNPATH $ORIGIN; libX.so ->
#                                   libX.so.<major> -> libX.so.<version>)
#   include/quillmap/               public headers and generated export headers
#   share/quillmap/bundles/         the ribbon bundle
#   lib/cmake/Quillmap/             the package: find_package(Quillmap) gives
#                                   imported targets Quillmap::<name>; each
#                                   library is a component of that name
# (lib/ is GNUInstallDirs' CMAKE_INSTALL_LIBDIR; the run paths follow it.)
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set(QUILLMAP_INSTALL_INCLUDEDIR ${CMAKE_INSTALL_INCLUDEDIR}/quillmap)
set(QUILLMAP_INSTALL_BUNDLEDIR ${CMAKE_INSTALL_DATADIR}/quillmap/bundles)
set(QUILLMAP_INSTALL_CMAKEDIR ${CMAKE_INSTALL_LIBDIR}/cmake/Quillmap)

# Run paths and lookups are relative, so the tree may be moved as a whole.
file(RELATIVE_PATH QUILLMAP_INSTALL_BIN_TO_LIB
  ${CMAKE_INSTALL_FULL_BINDIR} ${CMAKE_INSTALL_FULL_LIBDIR})
file(RELATIVE_PATH QUILLMAP_INSTALL_LIB_TO_BUNDLES
  ${CMAKE_INSTALL_FULL_LIBDIR} ${CMAKE_INSTALL_PREFIX}/${QUILLMAP_INSTALL_BUNDLEDIR})

# quillmap_install(TARGETS <targets...> [HEADERS <dirs...>])
#
# Installs shared libraries, executables and run-time modules with relative
# run paths. Libraries and executables join the exported package under their
# alias name (QuillmapCocoa -> Quillmap::Cocoa); modules are loaded by path
# and stay out of it. HEADERS are public include folders of this source
# folder, copied with the generated export headers into include/quillmap;
# without HEADERS a target exports no include folder (its headers are
# private to the libraries that link it).
function(quillmap_install)
  cmake_parse_arguments(ARG "" "" "TARGETS;HEADERS" ${ARGN})
  foreach(target IN LISTS ARG_TARGETS)
    get_target_property(type ${target} TYPE)
    if(type STREQUAL "MODULE_LIBRARY")
      set_target_properties(${target} PROPERTIES INSTALL_RPATH "$ORIGIN")
      install(TARGETS ${target} LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR})
      continue()
    endif()

    # Include folders of the source and build trees mean nothing to an
    # installed package: keep them for the build only.
    get_target_property(dirs ${target} INTERFACE_INCLUDE_DIRECTORIES)
    if(dirs)
      set(wrapped)
      foreach(dir IN LISTS dirs)
        if(NOT dir MATCHES "^\\$<")
          cmake_path(IS_PREFIX CMAKE_SOURCE_DIR "${dir}" NORMALIZE in_source)
          cmake_path(IS_PREFIX CMAKE_BINARY_DIR "${dir}" NORMALIZE in_build)
          if(in_source OR in_build)
            set(dir "$<BUILD_INTERFACE:${dir}>")
          endif()
        endif()
        list(APPEND wrapped "${dir}")
      endforeach()
      set_target_properties(${target} PROPERTIES INTERFACE_INCLUDE_DIRECTORIES "${wrapped}")
    endif()

    string(REGEX REPLACE "^Quillmap(.)" "\\1" export_name ${target})
    set_target_properties(${target} PROPERTIES EXPORT_NAME ${export_name})
    if(type STREQUAL "SHARED_LIBRARY")
      set_target_properties(${target} PROPERTIES INSTALL_RPATH "$ORIGIN")
    elseif(type STREQUAL "EXECUTABLE")
      set_target_properties(${target} PROPERTIES INSTALL_RPATH "$ORIGIN/${QUILLMAP_INSTALL_BIN_TO_LIB}")
    endif()

    set(includes)
    if(ARG_HEADERS)
      set(includes INCLUDES DESTINATION ${QUILLMAP_INSTALL_INCLUDEDIR})
      string(TOLOWER ${target} lower)
      set(export_header ${CMAKE_CURRENT_BINARY_DIR}/export/${lower}_export.h)
      if(type STREQUAL "SHARED_LIBRARY")
        install(FILES ${export_header} DESTINATION ${QUILLMAP_INSTALL_INCLUDEDIR})
      endif()
    endif()
    if(type STREQUAL "SHARED_LIBRARY")
      # Each library is a component of the package, by its target's name.
      set_property(GLOBAL APPEND PROPERTY QUILLMAP_COMPONENTS ${export_name})
      set_property(GLOBAL APPEND PROPERTY QUILLMAP_COMPONENT_TARGETS ${target})
      get_target_property(c_interface ${target} QUILLMAP_C_INTERFACE)
      if(c_interface)
        set_property(GLOBAL APPEND PROPERTY QUILLMAP_C_COMPONENTS ${export_name})
      endif()
    endif()
    install(TARGETS ${target} EXPORT QuillmapTargets
      RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR}
      LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
      ${includes})
  endforeach()
  foreach(dir IN LISTS ARG_HEADERS)
    install(DIRECTORY ${dir}/ DESTINATION ${QUILLMAP_INSTALL_INCLUDEDIR})
  endforeach()
endfunction()

# The Qt modules that a host linking <target> links too: those named in its
# link interface, its own or that of a library of ours it passes on. What a
# shared library links privately is loaded through its own DT_NEEDED and is
# none of the host's business.
function(_quillmap_interface_qt_modules target out)
  set(seen "")
  set(queue ${target})
  set(modules "")
  while(queue)
    list(POP_FRONT queue current)
    get_target_property(aliased ${current} ALIASED_TARGET)
    if(aliased)
      set(current ${aliased})
    endif()
    if(current IN_LIST seen)
      continue()
    endif()
    list(APPEND seen ${current})
    get_target_property(libs ${current} INTERFACE_LINK_LIBRARIES)
    foreach(lib IN LISTS libs)
      if(lib MATCHES "^Qt6::(.+)$")
        list(APPEND modules ${CMAKE_MATCH_1})
      elseif(lib MATCHES "^\\$<" OR NOT TARGET ${lib})
        # Generator expressions here are build-tree include folders, and
        # plain names are system libraries: neither needs a package.
        continue()
      else()
        get_target_property(imported ${lib} IMPORTED)
        if(NOT imported)
          list(APPEND queue ${lib})
        endif()
      endif()
    endforeach()
  endwhile()
  list(REMOVE_DUPLICATES modules)
  list(SORT modules)
  set(${out} "${modules}" PARENT_SCOPE)
endfunction()

# The package files; called once, after every folder added its targets.
function(quillmap_install_package)
  install(EXPORT QuillmapTargets
    NAMESPACE Quillmap::
    FILE QuillmapTargets.cmake
    DESTINATION ${QUILLMAP_INSTALL_CMAKEDIR})
  set(config_dir ${CMAKE_BINARY_DIR}/package)
  get_property(QUILLMAP_COMPONENTS GLOBAL PROPERTY QUILLMAP_COMPONENTS)
  get_property(QUILLMAP_C_COMPONENTS GLOBAL PROPERTY QUILLMAP_C_COMPONENTS)
  # One line per component: the Qt modules the config finds when it is asked for.
  get_property(targets GLOBAL PROPERTY QUILLMAP_COMPONENT_TARGETS)
  set(QUILLMAP_COMPONENT_QT_MODULES "")
  foreach(component target IN ZIP_LISTS QUILLMAP_COMPONENTS targets)
    _quillmap_interface_qt_modules(${target} modules)
    string(APPEND QUILLMAP_COMPONENT_QT_MODULES "set(_quillmap_qt_${component} \"${modules}\")\n")
  endforeach()
  configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/QuillmapConfig.cmake.in
    ${config_dir}/QuillmapConfig.cmake
    INSTALL_DESTINATION ${QUILLMAP_INSTALL_CMAKEDIR}
    PATH_VARS QUILLMAP_INSTALL_INCLUDEDIR QUILLMAP_INSTALL_BUNDLEDIR)
  write_basic_package_version_file(${config_dir}/QuillmapConfigVersion.cmake
    VERSION ${PROJECT_VERSION}
    COMPATIBILITY SameMajorVersion)
  install(FILES ${config_dir}/QuillmapConfig.cmake ${config_dir}/QuillmapConfigVersion.cmake
    DESTINATION ${QUILLMAP_INSTALL_CMAKEDIR})
endfunction()
