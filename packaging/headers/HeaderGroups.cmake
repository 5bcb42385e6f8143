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

# The scan (the same one that lets a library's sources share a precompiled
# header): this file is read from the source tree.
include(${CMAKE_CURRENT_LIST_DIR}/../../cmake/HeaderScan.cmake)

# quillmap_header_names(<root> <header> <out>): the system headers <header>
# includes first, by name; an installed header it includes is read whole.
function(quillmap_header_names root header out)
  get_filename_component(root "${root}" ABSOLUTE)
  quillmap_first_names("${root}/${header}" names ROOTS "${root}" EXPORT_DIRS "${root}" WHOLE_UNDER "${root}")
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
    quillmap_common_names(common names_ ${members})
    math(EXPR number "${number} + 1")
    list(APPEND groups ${number})
    set(${out}_${number}_headers "${members}" PARENT_SCOPE)
    set(${out}_${number}_pch "${common}" PARENT_SCOPE)
    list(REMOVE_ITEM rest ${members})
  endforeach()
  set(${out}_groups "${groups}" PARENT_SCOPE)
  set(${out}_rest "${rest}" PARENT_SCOPE)
endfunction()
