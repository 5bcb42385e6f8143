# quillmap_header_groups(<root> <headers> <out>): groups the installed
# headers (paths relative to <root>) that may share a precompiled header in
# the check that compiles each of them alone, and names what it may hold.
#
# Sets <out>_groups (a list of group numbers), for each group
# <out>_<n>_headers and <out>_<n>_pch (the headers of the group's precompiled
# header, e.g. "QString;QObject"), and <out>_rest (the headers checked
# without one).
#
# A precompiled header can hide an include a header forgot. This one cannot:
# it holds only what every header of its group includes, by name, before its
# own first declaration, either itself or through the installed headers it
# includes (each of which is checked alone too). The scan stops at what could
# give a later header another meaning (a #define or #undef of a Qt, library or
# lower-case macro, a #pragma other than once, an unknown directive) and does
# not count an include under #if. The header is made with the flags of the
# compile it serves, QT_NO_KEYWORDS included.
#
# What it holds comes first in the precompiled header, before anything the
# header itself includes or defines earlier; so the scan also stops at a
# macro the package does not own (one a Qt or system header may read or
# use as a name: only the export headers' prefixes are the package's), at a
# header neither Qt's nor the standard library's (it may change those that
# follow it), and at an installed file that is not itself checked alone.

# Heaviest first: the widget headers read most of Qt.
set(_quillmap_header_anchors
  QMainWindow QDialog QMenuBar QMenu QToolButton QProxyStyle QStyleOption QWidget
  QPainterPath QIcon QPixmap QImage QObject QVariantMap QVariantList QVariant
  QDateTime QUrl QStringList QString QByteArray)

# Headers that no order of inclusion changes: Qt's and the standard
# library's (<assert.h> reads NDEBUG each time, so not that one).
set(_quillmap_header_free "^((Qt[A-Za-z]*/)?(Q[A-Za-z0-9]*|q[a-z0-9_]*\\.h)|[a-z_]+|(ctype|errno|float|inttypes|limits|locale|math|setjmp|signal|stdarg|stdbool|stddef|stdint|stdio|stdlib|string|time|uchar|wchar|wctype)\\.h)$")

# _quillmap_header_scan(<file> <root> <top>): appends to the global property
# _quillmap_header_names the system headers <file> includes; <top> is ON for
# the header checked (its names count up to its first declaration), OFF for
# an installed header it includes (read whole: all of it comes first).
function(_quillmap_header_scan file root top)
  get_property(seen GLOBAL PROPERTY _quillmap_header_seen)
  get_property(stopped GLOBAL PROPERTY _quillmap_header_stopped)
  if(stopped OR file IN_LIST seen)
    return()
  endif()
  set_property(GLOBAL APPEND PROPERTY _quillmap_header_seen "${file}")
  file(READ "${file}" text)
  # As the compiler reads it: continued lines joined first (a line comment
  # may go on over the next line), then comments out, where they are not in
  # a string or character literal. Only the directives matter, so the
  # characters that split or group a CMake list are replaced.
  string(REPLACE "\r\n" "\n" text "${text}")
  # A form feed or vertical tab is a space to the compiler, in a directive too.
  string(ASCII 11 12 spaces)
  string(REGEX REPLACE "[${spaces}]" " " text "${text}")
  string(REGEX REPLACE "\\\\[ \t\r]*\n" "" text "${text}")
  string(REPLACE ";" "," text "${text}")
  string(REPLACE "[" "(" text "${text}")
  string(REPLACE "]" ")" text "${text}")
  # A number is read whole, so a ' in it (1'000) opens no character literal.
  string(REGEX MATCHALL "/\\*([^*]|\\*+[^*/])*\\*+/|//[^\n]*|\"([^\"\\\\\n]|\\\\.)*\"|'([^'\\\\\n]|\\\\.)*'|[0-9]([eEpP][+-]|[0-9A-Za-z_.]|'[0-9A-Za-z_])*|([^/\"'0-9A-Za-z_]|[A-Za-z_][A-Za-z0-9_]*)+|."
    tokens "${text}")
  set(text "")
  foreach(token IN LISTS tokens)
    if(token MATCHES "^/\\*")
      string(APPEND text " ")
    elseif(token STREQUAL "\"")
      # A string over lines (a raw one): what follows is not read, and the
      # scan stops there.
      string(APPEND text "\n#unread\n")
      break()
    elseif(NOT token MATCHES "^//")
      string(APPEND text "${token}")
    endif()
  endforeach()
  string(REPLACE "\n" ";" lines "${text}")
  get_property(owned GLOBAL PROPERTY _quillmap_header_owned)
  get_filename_component(base "${file}" NAME)
  set(export_header OFF)
  if(base MATCHES "_export\\.h$" AND file STREQUAL "${root}/${base}")
    set(export_header ON)
  endif()
  get_filename_component(dir "${file}" DIRECTORY)
  set(index 0)
  set(depth 0)
  set(guard "")
  set(content OFF)
  foreach(line IN LISTS lines)
    string(STRIP "${line}" line)
    string(REGEX REPLACE "^%:" "#" line "${line}")   # the digraph of #
    if(line STREQUAL "")
      continue()
    endif()
    math(EXPR index "${index} + 1")
    # An #ifndef first is the guard only if its #define follows.
    if(index EQUAL 2 AND NOT guard STREQUAL "" AND NOT line MATCHES "^#[ \t]*define[ \t]+${guard}$")
      math(EXPR depth "${depth} + 1")
      set(guard "")
    endif()
    if(NOT line MATCHES "^#[ \t]*([a-z_]+)[ \t]*(.*)$")
      if(top)
        return()   # its first declaration
      endif()
      set(content ON)
      continue()
    endif()
    set(keyword "${CMAKE_MATCH_1}")
    set(rest "${CMAKE_MATCH_2}")
    if(index EQUAL 1 AND keyword STREQUAL "ifndef" AND rest MATCHES "^[A-Za-z_][A-Za-z0-9_]*$")
      # A guard another header defined already (one copied with it): the
      # compiler skips what it guards, which is not read here.
      get_property(defined GLOBAL PROPERTY _quillmap_header_defined)
      if(rest IN_LIST defined)
        set_property(GLOBAL PROPERTY _quillmap_header_stopped ON)
        return()
      endif()
      set(guard "${rest}")
      continue()
    elseif(keyword STREQUAL "pragma" AND rest STREQUAL "once")
      continue()
    elseif(keyword MATCHES "^(if|ifdef|ifndef)$")
      math(EXPR depth "${depth} + 1")
      continue()
    elseif(keyword STREQUAL "endif")
      if(depth GREATER 0)   # (the guard's is not counted)
        math(EXPR depth "${depth} - 1")
      endif()
      continue()
    elseif(keyword MATCHES "^(elif|else)$")
      if(depth EQUAL 0)
        set(depth 1)   # the guard's other branch: not read the first time
      endif()
      continue()
    elseif(keyword MATCHES "^(error|warning)$")
      continue()
    elseif(keyword MATCHES "^(define|undef)$")
      # The guard too: one named as a Qt header's would empty that header.
      set(ours OFF)
      # (Not a name of Qt's, a header guard such as QSTRING_H among them.)
      if(export_header AND NOT rest MATCHES "^(QT|Q_|_|NDEBUG|GTEST|[a-z])" AND NOT rest MATCHES "^Q[A-Z0-9_]*_H([ \t(]|$)"
         AND rest MATCHES "^[A-Z0-9_]+([ \t(]|$)")
        set(ours ON)   # what the export header generator writes
      endif()
      foreach(prefix IN LISTS owned)
        if(rest MATCHES "^${prefix}_[A-Z0-9_]*([ \t(]|$)")
          set(ours ON)
        endif()
      endforeach()
      if(NOT ours)
        set_property(GLOBAL PROPERTY _quillmap_header_stopped ON)
        return()
      endif()
      string(REGEX MATCH "^[A-Za-z0-9_]+" macro "${rest}")
      set_property(GLOBAL APPEND PROPERTY _quillmap_header_defined "${macro}")
      continue()
    elseif(keyword STREQUAL "include")
      if(NOT rest MATCHES "^([<\"])([^>\"]+)[>\"]")
        set_property(GLOBAL PROPERTY _quillmap_header_stopped ON)
        return()
      endif()
      set(name "${CMAKE_MATCH_2}")
      set(found "")
      if(CMAKE_MATCH_1 STREQUAL "\"" AND EXISTS "${dir}/${name}")
        set(found "${dir}/${name}")
      elseif(EXISTS "${root}/${name}")
        set(found "${root}/${name}")
      endif()
      if(depth GREATER 0)
        # Perhaps not included: not counted; but perhaps included, so one
        # that may change what follows stops the scan as it would outside.
        if(found OR NOT name MATCHES "${_quillmap_header_free}")
          set_property(GLOBAL PROPERTY _quillmap_header_stopped ON)
          return()
        endif()
        continue()
      endif()
      if(found)
        get_filename_component(found "${found}" ABSOLUTE)
        string(FIND "${found}" "${root}/" at)
        if(NOT at EQUAL 0 OR NOT found MATCHES "\\.h$")
          set_property(GLOBAL PROPERTY _quillmap_header_stopped ON)
          return()   # not checked alone
        endif()
        _quillmap_header_scan("${found}" "${root}" OFF)
        get_property(stopped GLOBAL PROPERTY _quillmap_header_stopped)
        if(stopped)
          return()
        endif()
      elseif(NOT name MATCHES "${_quillmap_header_free}")
        set_property(GLOBAL PROPERTY _quillmap_header_stopped ON)
        return()   # it may change the meaning of what follows
      elseif(NOT content)
        set_property(GLOBAL APPEND PROPERTY _quillmap_header_names "${name}")
      endif()
      continue()
    endif()
    set_property(GLOBAL PROPERTY _quillmap_header_stopped ON)
    return()
  endforeach()
endfunction()

# quillmap_header_names(<root> <header> <out>): the system headers <header>
# includes first, by name.
function(quillmap_header_names root header out)
  get_filename_component(root "${root}" ABSOLUTE)
  set_property(GLOBAL PROPERTY _quillmap_header_seen "")
  set_property(GLOBAL PROPERTY _quillmap_header_names "")
  set_property(GLOBAL PROPERTY _quillmap_header_stopped OFF)
  set_property(GLOBAL PROPERTY _quillmap_header_defined "")
  # The package's macros: the prefixes of its export headers (ribbondeck_export.h: RIBBONDECK_).
  file(GLOB exports RELATIVE "${root}" "${root}/*_export.h")
  list(TRANSFORM exports REPLACE "_export\\.h$" "")
  list(TRANSFORM exports TOUPPER)
  list(FILTER exports INCLUDE REGEX "^[A-Z0-9_]+$")
  set_property(GLOBAL PROPERTY _quillmap_header_owned "${exports}")
  _quillmap_header_scan("${root}/${header}" "${root}" ON)
  get_property(names GLOBAL PROPERTY _quillmap_header_names)
  list(REMOVE_DUPLICATES names)
  set(${out} "${names}" PARENT_SCOPE)
endfunction()

function(quillmap_header_groups root headers out)
  foreach(header IN LISTS headers)
    string(MD5 key "${header}")
    quillmap_header_names("${root}" "${header}" names_${key})
  endforeach()
  set(rest ${headers})
  set(groups "")
  set(number 0)
  foreach(anchor IN LISTS _quillmap_header_anchors)
    set(members "")
    foreach(header IN LISTS rest)
      string(MD5 key "${header}")
      if(anchor IN_LIST names_${key})
        list(APPEND members "${header}")
      endif()
    endforeach()
    list(LENGTH members size)
    if(size LESS 2)
      continue()   # a header of its own costs what it saves
    endif()
    # What every member names.
    list(GET members 0 first)
    string(MD5 key "${first}")
    set(common "${names_${key}}")
    foreach(header IN LISTS members)
      string(MD5 key "${header}")
      set(kept "")
      foreach(name IN LISTS common)
        if(name IN_LIST names_${key})
          list(APPEND kept "${name}")
        endif()
      endforeach()
      set(common "${kept}")
    endforeach()
    math(EXPR number "${number} + 1")
    list(APPEND groups ${number})
    set(${out}_${number}_headers "${members}" PARENT_SCOPE)
    set(${out}_${number}_pch "${common}" PARENT_SCOPE)
    list(REMOVE_ITEM rest ${members})
  endforeach()
  set(${out}_groups "${groups}" PARENT_SCOPE)
  set(${out}_rest "${rest}" PARENT_SCOPE)
endfunction()
