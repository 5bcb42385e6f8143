# quillmap_first_names(<file> <out> ROOTS <dirs...> [UNKNOWN_ROOTS <dirs...>]
#                      [EXPORT_DIRS <dirs...>] [WHOLE_UNDER <dir>]
#                      [READ <var>]): the Qt and standard
# headers that <file> includes, by name, before its first declaration, itself
# or through the headers of ours it includes first.
#
# A precompiled header of just those hides no include a file forgot: the
# file includes them anyway before it declares anything, and they are
# headers no order of inclusion changes. So the scan stops at what could give
# a later header another meaning, or a precompiled one a different meaning
# from the one it has there: a #define or #undef of a macro that is not ours
# (a Qt or system header may read it or use it as a name), a #pragma other
# than once, a header neither Qt's nor the standard library's nor ours (it may
# change those that follow it), an unknown directive, text it cannot read (a
# raw string); and it does not count an include under #if, nor take one that
# is not free there.
#
# Headers are resolved as the compiler would: "x.h" next to the including
# file first, then in ROOTS (plain folders, in order); one found there is
# ours and is read in turn. Its first declaration ends the scan: no one
# compiles it alone, so what follows in it is the translation unit's code.
# A header found in none of ROOTS but in one of UNKNOWN_ROOTS (folders the
# compiler may search, in an order not known) stops the scan, whatever its
# name.
# WHOLE_UNDER <dir> instead reads a header of ours under <dir> whole (each of
# them is compiled alone elsewhere, so all of it comes first) and stops at any
# other file of ours. Our macros are those named by the prefixes of the export
# headers (*_export.h) in EXPORT_DIRS (ribbondeck_export.h: RIBBONDECK_), and
# what an export header there defines itself. READ names a variable that gets
# the files the scan read (what its answer depends on), PROBED one that gets
# the paths it looked for a header at and found none (a header made there
# later changes the answer).

# Headers that no order of inclusion changes: Qt's and the standard
# library's (<assert.h> reads NDEBUG each time, so not that one).
set(_quillmap_header_free "^((Qt[A-Za-z]*/)?(Q[A-Za-z0-9]*|q[a-z0-9_]*\\.h)|[a-z_]+|(ctype|errno|float|inttypes|limits|locale|math|setjmp|signal|stdarg|stdbool|stddef|stdint|stdio|stdlib|string|time|uchar|wchar|wctype)\\.h)$")

# Most files name what they include in their first few lines: only a file
# that has not declared anything by then is read again, whole.
set(_quillmap_header_first_bytes 4096)

# _quillmap_header_scan(<file> <top>): appends to the global property
# _quillmap_header_names the free headers <file> includes; <top> is ON where
# the file's first declaration ends the scan, OFF for a header read whole.
function(_quillmap_header_scan file top)
  get_property(seen GLOBAL PROPERTY _quillmap_header_seen)
  get_property(stopped GLOBAL PROPERTY _quillmap_header_stopped)
  if(stopped OR file IN_LIST seen)
    return()
  endif()
  set_property(GLOBAL APPEND PROPERTY _quillmap_header_seen "${file}")
  get_property(roots GLOBAL PROPERTY _quillmap_header_roots)
  get_property(whole_under GLOBAL PROPERTY _quillmap_header_whole_under)
  if(NOT EXISTS "${file}" OR IS_DIRECTORY "${file}")
    set_property(GLOBAL PROPERTY _quillmap_header_stopped ON)
    return()
  endif()
  # A header most sources include is read once per configure.
  get_property(limit GLOBAL PROPERTY _quillmap_header_limit)
  string(MD5 key "${file}:${top}:${limit}")
  get_property(lines GLOBAL PROPERTY _quillmap_header_lines_${key})
  get_property(known GLOBAL PROPERTY _quillmap_header_lines_${key} SET)
  if(NOT known)
    set(cut OFF)
    if(top AND limit)
      # Only up to the first declaration matters: a file read in part is cut
      # after its last whole line, and the scan stops where the text ends.
      file(SIZE "${file}" size)
      if(size GREATER _quillmap_header_first_bytes)
        file(READ "${file}" text LIMIT ${_quillmap_header_first_bytes})
        string(FIND "${text}" "\n" last REVERSE)
        if(last GREATER -1)
          string(SUBSTRING "${text}" 0 ${last} text)
        endif()
        set(cut ON)
      else()
        file(READ "${file}" text)
      endif()
    else()
      file(READ "${file}" text)
    endif()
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
    # A comment left open (in a file read in part) runs to the end.
    string(REGEX MATCHALL "/\\*([^*]|\\*+[^*/])*\\*+/|/\\*.*|//[^\n]*|\"([^\"\\\\\n]|\\\\.)*\"|'([^'\\\\\n]|\\\\.)*'|[0-9]([eEpP][+-]|[0-9A-Za-z_.]|'[0-9A-Za-z_])*|([^/\"'0-9A-Za-z_]|[A-Za-z_][A-Za-z0-9_]*)+|."
      tokens "${text}")
    set(text "")
    foreach(token IN LISTS tokens)
      if(token MATCHES "^/\\*")
        if(NOT token MATCHES "\\*/$")
          string(APPEND text "\n#unread\n")
          break()
        endif()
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
    if(cut)
      string(APPEND text "\n#cut\n")
    endif()
    # Each line stripped, the digraph of # read as #, and no empty line.
    string(REGEX REPLACE "[ \t\r]*\n[ \t\r\n]*" "\n" text "\n${text}\n")
    string(REPLACE "\n%:" "\n#" text "${text}")
    string(REGEX REPLACE "^\n|\n$" "" text "${text}")
    string(REPLACE "\n" ";" lines "${text}")
    set_property(GLOBAL PROPERTY _quillmap_header_lines_${key} "${lines}")
  endif()
  get_property(owned GLOBAL PROPERTY _quillmap_header_owned)
  get_property(export_dirs GLOBAL PROPERTY _quillmap_header_export_dirs)
  get_filename_component(base "${file}" NAME)
  get_filename_component(dir "${file}" DIRECTORY)
  set(export_header OFF)
  if(base MATCHES "_export\\.h$" AND dir IN_LIST export_dirs)
    set(export_header ON)
  endif()
  set(index 0)
  set(depth 0)
  set(guard "")
  set(content OFF)
  foreach(line IN LISTS lines)
    math(EXPR index "${index} + 1")
    # An #ifndef first is the guard only if its #define follows.
    if(index EQUAL 2 AND NOT guard STREQUAL "" AND NOT line MATCHES "^#[ \t]*define[ \t]+${guard}$")
      math(EXPR depth "${depth} + 1")
      set(guard "")
    endif()
    if(NOT line MATCHES "^#[ \t]*([a-z_]+)[ \t]*(.*)$")
      if(top)
        # Its first declaration: nothing after it comes first.
        set_property(GLOBAL PROPERTY _quillmap_header_stopped ON)
        return()
      endif()
      set(content ON)
      continue()
    endif()
    set(keyword "${CMAKE_MATCH_1}")
    set(rest "${CMAKE_MATCH_2}")
    if(keyword STREQUAL "cut")
      set_property(GLOBAL PROPERTY _quillmap_header_cut ON)
      set_property(GLOBAL PROPERTY _quillmap_header_stopped ON)
      return()
    endif()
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
      if(owned AND rest MATCHES "^(${owned})_[A-Z0-9_]*([ \t(]|$)")
        set(ours ON)
      endif()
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
      set(candidates "")
      if(CMAKE_MATCH_1 STREQUAL "\"")
        list(APPEND candidates "${dir}")
      endif()
      list(APPEND candidates ${roots})
      foreach(root IN LISTS candidates)
        if(EXISTS "${root}/${name}" AND NOT IS_DIRECTORY "${root}/${name}")
          set(found "${root}/${name}")
          break()
        endif()
        # Where a header made later would be found first.
        set_property(GLOBAL APPEND PROPERTY _quillmap_header_probed "${root}/${name}")
      endforeach()
      if(NOT found)
        get_property(unknown_roots GLOBAL PROPERTY _quillmap_header_unknown_roots)
        foreach(root IN LISTS unknown_roots)
          if(EXISTS "${root}/${name}")
            set_property(GLOBAL PROPERTY _quillmap_header_stopped ON)
            return()   # perhaps ours, perhaps not even the one found
          endif()
          set_property(GLOBAL APPEND PROPERTY _quillmap_header_probed "${root}/${name}")
        endforeach()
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
        set(nested_top ON)
        if(whole_under)
          string(FIND "${found}" "${whole_under}/" at)
          if(NOT at EQUAL 0 OR NOT found MATCHES "\\.h$")
            set_property(GLOBAL PROPERTY _quillmap_header_stopped ON)
            return()   # not compiled alone
          endif()
          set(nested_top OFF)
        endif()
        _quillmap_header_scan("${found}" ${nested_top})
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

function(quillmap_first_names file out)
  cmake_parse_arguments(ARG "" "WHOLE_UNDER;READ;PROBED" "ROOTS;UNKNOWN_ROOTS;EXPORT_DIRS" ${ARGN})
  get_filename_component(file "${file}" ABSOLUTE)
  set(roots "")
  foreach(root IN LISTS ARG_ROOTS)
    get_filename_component(root "${root}" ABSOLUTE)
    list(APPEND roots "${root}")
  endforeach()
  set(export_dirs "")
  foreach(export_dir IN LISTS ARG_EXPORT_DIRS)
    get_filename_component(export_dir "${export_dir}" ABSOLUTE)
    list(APPEND export_dirs "${export_dir}")
  endforeach()
  # Our macros: the prefixes of the export headers (as one alternation).
  string(MD5 key "${export_dirs}")
  get_property(owned GLOBAL PROPERTY _quillmap_header_owned_${key})
  get_property(known GLOBAL PROPERTY _quillmap_header_owned_${key} SET)
  if(NOT known)
    set(owned "")
    foreach(export_dir IN LISTS export_dirs)
      file(GLOB exports RELATIVE "${export_dir}" "${export_dir}/*_export.h")
      list(TRANSFORM exports REPLACE "_export\\.h$" "")
      list(TRANSFORM exports TOUPPER)
      list(FILTER exports INCLUDE REGEX "^[A-Z0-9_]+$")
      list(APPEND owned ${exports})
    endforeach()
    list(JOIN owned "|" owned)
    set_property(GLOBAL PROPERTY _quillmap_header_owned_${key} "${owned}")
  endif()
  set(whole_under "")
  if(ARG_WHOLE_UNDER)
    get_filename_component(whole_under "${ARG_WHOLE_UNDER}" ABSOLUTE)
  endif()
  set_property(GLOBAL PROPERTY _quillmap_header_roots "${roots}")
  set_property(GLOBAL PROPERTY _quillmap_header_unknown_roots "${ARG_UNKNOWN_ROOTS}")
  set_property(GLOBAL PROPERTY _quillmap_header_export_dirs "${export_dirs}")
  set_property(GLOBAL PROPERTY _quillmap_header_owned "${owned}")
  set_property(GLOBAL PROPERTY _quillmap_header_whole_under "${whole_under}")
  # Each file's beginning first; read again whole if that was not enough.
  foreach(limit ON OFF)
    set_property(GLOBAL PROPERTY _quillmap_header_limit ${limit})
    set_property(GLOBAL PROPERTY _quillmap_header_cut OFF)
    set_property(GLOBAL PROPERTY _quillmap_header_seen "")
    set_property(GLOBAL PROPERTY _quillmap_header_probed "")
    set_property(GLOBAL PROPERTY _quillmap_header_names "")
    set_property(GLOBAL PROPERTY _quillmap_header_stopped OFF)
    set_property(GLOBAL PROPERTY _quillmap_header_defined "")
    _quillmap_header_scan("${file}" ON)
    get_property(cut GLOBAL PROPERTY _quillmap_header_cut)
    if(NOT cut)
      break()
    endif()
  endforeach()
  get_property(names GLOBAL PROPERTY _quillmap_header_names)
  list(REMOVE_DUPLICATES names)
  set(${out} "${names}" PARENT_SCOPE)
  if(ARG_READ)
    get_property(read GLOBAL PROPERTY _quillmap_header_seen)
    set(${ARG_READ} "${read}" PARENT_SCOPE)
  endif()
  if(ARG_PROBED)
    get_property(probed GLOBAL PROPERTY _quillmap_header_probed)
    list(REMOVE_DUPLICATES probed)
    set(${ARG_PROBED} "${probed}" PARENT_SCOPE)
  endif()
endfunction()

# quillmap_common_names(<out> <prefix> <files...>): the names every one of
# <files> names first, in the first one's order; each file's names are in the
# caller's variable <prefix><MD5 of the file>.
function(quillmap_common_names out prefix)
  set(common "")
  set(first ON)
  foreach(file IN LISTS ARGN)
    string(MD5 key "${file}")
    if(first)
      set(common "${${prefix}${key}}")
      set(first OFF)
      continue()
    endif()
    set(kept "")
    foreach(name IN LISTS common)
      if(name IN_LIST ${prefix}${key})
        list(APPEND kept "${name}")
      endif()
    endforeach()
    set(common "${kept}")
  endforeach()
  set(${out} "${common}" PARENT_SCOPE)
endfunction()
