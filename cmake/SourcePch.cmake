# quillmap_source_pch(): where GCC compiles each source alone, the sources
# of a library or program that include the same Qt headers first share a
# precompiled header of them: most of compiling one of them is reading Qt.
#
# It hides no include a source forgot, so the build still proves that every
# source compiles alone: it holds only headers no order of inclusion changes
# that each of its sources includes anyway before its first declaration,
# itself or through our headers it includes first (cmake/HeaderScan.cmake
# says where that scan stops). A target has one precompiled header: of the
# groups of its sources that name one Qt header (heaviest first), the one
# that saves most, if any saves more than the header costs; its other
# sources are compiled without it. Test programs (they link GoogleTest) are
# left alone. Which sources share what is listed in source-pch.txt in the
# build folder.
#
# The scan runs as CMake configures, so every file it read is a configure
# dependency: a change to one configures the build again.
include(${CMAKE_CURRENT_LIST_DIR}/HeaderScan.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/SourceCheck.cmake)   # quillmap_compiled_targets

# The headers a group is made of, heaviest first, with what GCC takes to
# compile each alone, in tenths of a second (measured: <QWidget> 3.0 s,
# <QApplication> 2.2, <QObject> 1.75, <QString> 1.4).
set(_quillmap_source_pch_anchors
  QtWidgets=40 QMainWindow=30 QDialog=30 QMenuBar=30 QMenu=30 QToolButton=30 QProxyStyle=30
  QStyleOption=30 QWidget=30 QtGui=28 QApplication=22 QNetworkAccessManager=22 QDomDocument=20
  QPainter=20 QPainterPath=20 QIcon=20 QPixmap=20 QImage=20 QColor=18 QFont=18
  QtCore=25 QJsonObject=20 QJsonDocument=20 QVariantMap=20 QVariantList=20 QVariant=19
  QDateTime=19 QObject=17 QTimer=17 QUrl=16 QFile=16 QDir=16 QStringList=15 QString=14
  QByteArray=14)
# A Qt class's header includes its base class's: a source that includes
# <QMenuBar> first includes <QWidget> first too.
set(_quillmap_source_pch_QWidget_implied
  QMenuBar QMenu QDialog QMainWindow QToolButton QAbstractButton QPushButton QCheckBox
  QRadioButton QComboBox QLabel QFrame QLineEdit QAbstractScrollArea QScrollArea QToolBar
  QSplitter QStackedWidget QTabWidget QTabBar QAbstractItemView QListView QTreeView
  QTableView QScrollBar QSlider QSpinBox QProgressBar QGroupBox QStatusBar QDockWidget
  QTextEdit QPlainTextEdit)
set(_quillmap_source_pch_QObject_implied
  QWidget ${_quillmap_source_pch_QWidget_implied} QTimer QCoreApplication QGuiApplication
  QApplication QAction QWidgetAction QAbstractItemModel QAbstractTableModel QAbstractListModel
  QAbstractItemDelegate QStyledItemDelegate QStyle QCommonStyle QProxyStyle QThread QIODevice
  QFile QBuffer QProcess QTranslator QSettings QNetworkAccessManager QNetworkReply)

# What making the header costs, in compiles of what it holds, and what
# loading it costs each source (tenths of a second).
set(_quillmap_source_pch_make 3)
set(_quillmap_source_pch_load 3)

# _quillmap_source_pch_roots(<target> <out> <unknown>): the plain include
# folders of <target> and of the targets of ours it links, in the order they
# come; <unknown> gets the folders named inside other expressions.
function(_quillmap_source_pch_roots target out unknown)
  get_target_property(roots ${target} INCLUDE_DIRECTORIES)
  if(NOT roots)
    set(roots "")
  endif()
  get_target_property(queue ${target} LINK_LIBRARIES)
  if(NOT queue)
    set(queue "")
  endif()
  set(done "")
  # In the compiler's order: each library's folders, then those of what it
  # links, before the next library's. A library linked only to be linked
  # (a static library's own) gives none.
  while(queue)
    list(POP_FRONT queue item)
    if(NOT TARGET "${item}")
      continue()
    endif()
    get_target_property(aliased "${item}" ALIASED_TARGET)
    if(aliased)
      set(item "${aliased}")
    endif()
    get_target_property(imported "${item}" IMPORTED)
    if(imported OR item IN_LIST done)
      continue()
    endif()
    list(APPEND done "${item}")
    get_target_property(dirs "${item}" INTERFACE_INCLUDE_DIRECTORIES)
    if(dirs)
      list(APPEND roots ${dirs})
    endif()
    get_target_property(more "${item}" INTERFACE_LINK_LIBRARIES)
    if(more)
      list(PREPEND queue ${more})
    endif()
  endwhile()
  set(plain "")
  set(other "")
  foreach(root IN LISTS roots)
    if(root MATCHES "^\\$<BUILD_INTERFACE:([^$<>]*)>$")
      set(root "${CMAKE_MATCH_1}")
    endif()
    if(NOT root MATCHES "[$<>]" AND IS_ABSOLUTE "${root}")
      list(APPEND plain "${root}")
    elseif(root MATCHES "[$<>]")
      # Another expression's folder is not known here: whether the compiler
      # searches it, nor where. A header of ours there is not one of Qt's,
      # whatever its name: the scan stops at it.
      string(REGEX REPLACE "\\$<|[>:,]" ";" parts "${root}")
      foreach(part IN LISTS parts)
        if(IS_ABSOLUTE "${part}" AND IS_DIRECTORY "${part}")
          list(APPEND other "${part}")
        endif()
      endforeach()
    endif()
  endforeach()
  list(REMOVE_DUPLICATES plain)
  list(REMOVE_DUPLICATES other)
  set(${out} "${plain}" PARENT_SCOPE)
  set(${unknown} "${other}" PARENT_SCOPE)
endfunction()

function(quillmap_source_pch)
  if(NOT QUILLMAP_SOURCE_PCH OR QUILLMAP_UNITY_BUILD OR NOT CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    file(REMOVE ${CMAKE_BINARY_DIR}/source-pch.txt)
    return()
  endif()
  if(QUILLMAP_BUILD_TESTS)
    # What a source shares and what it still must include itself, on a fixture.
    add_test(NAME source_pch
      COMMAND bash ${PROJECT_SOURCE_DIR}/cmake/source-pch-test.sh ${CMAKE_COMMAND} "${CMAKE_GENERATOR}" ${CMAKE_CXX_COMPILER})
    set_tests_properties(source_pch PROPERTIES TIMEOUT 300 LABELS build COST 1500)
  endif()
  get_property(export_dirs GLOBAL PROPERTY QUILLMAP_EXPORT_DIRS)
  quillmap_compiled_targets(targets)
  set(listing "")
  set(read_all "")
  set(probed_all "")
  foreach(target IN LISTS targets)
    get_target_property(links ${target} LINK_LIBRARIES)
    get_target_property(unity ${target} UNITY_BUILD)
    get_target_property(own_pch ${target} PRECOMPILE_HEADERS)
    get_target_property(reused ${target} PRECOMPILE_HEADERS_REUSE_FROM)
    if(unity OR own_pch OR reused OR links MATCHES "(^|;)GTest::")
      continue()   # batched, a header of its own, or a test
    endif()
    get_target_property(source_dir ${target} SOURCE_DIR)
    get_target_property(binary_dir ${target} BINARY_DIR)
    get_target_property(sources ${target} SOURCES)
    _quillmap_source_pch_roots(${target} roots unknown_roots)
    set(compiled "")
    foreach(source IN LISTS sources)
      if(source MATCHES "[$<>]" OR NOT source MATCHES "\\.(cpp|cc|cxx|c|C)$")
        continue()
      endif()
      if(NOT IS_ABSOLUTE "${source}")
        if(EXISTS "${source_dir}/${source}")
          set(source "${source_dir}/${source}")
        else()
          set(source "${binary_dir}/${source}")
        endif()
      endif()
      list(APPEND compiled "${source}")
      string(MD5 key "${source}")
      set(names_${key} "")
      if(source MATCHES "\\.c$")
        continue()   # C: Qt is no part of it
      endif()
      # Options of its own would make the Qt headers it reads differ from
      # the shared ones.
      get_source_file_property(own_options "${source}" TARGET_DIRECTORY ${target} COMPILE_OPTIONS)
      get_source_file_property(own_definitions "${source}" TARGET_DIRECTORY ${target} COMPILE_DEFINITIONS)
      get_source_file_property(own_flags "${source}" TARGET_DIRECTORY ${target} COMPILE_FLAGS)
      get_source_file_property(own_includes "${source}" TARGET_DIRECTORY ${target} INCLUDE_DIRECTORIES)
      if(own_options OR own_definitions OR own_flags OR own_includes)
        continue()
      endif()
      quillmap_first_names("${source}" names_${key} ROOTS ${roots} UNKNOWN_ROOTS ${unknown_roots} EXPORT_DIRS ${export_dirs} READ read PROBED probed)
      list(APPEND read_all ${read})
      list(APPEND probed_all ${probed})
    endforeach()
    # The group that saves most: each member is spared compiling what the
    # header holds, less loading it; making it costs a few compiles.
    set(best_saving 0)
    set(best_members "")
    set(best_pch "")
    foreach(anchor_weight IN LISTS _quillmap_source_pch_anchors)
      string(REPLACE "=" ";" pair "${anchor_weight}")
      list(GET pair 0 anchor)
      list(GET pair 1 weight)
      set(members "")
      foreach(source IN LISTS compiled)
        string(MD5 key "${source}")
        set(implied OFF)
        foreach(name IN LISTS names_${key})
          if(name STREQUAL anchor OR name IN_LIST _quillmap_source_pch_${anchor}_implied)
            set(implied ON)
            break()
          endif()
        endforeach()
        if(implied)
          list(APPEND members "${source}")
        endif()
      endforeach()
      list(LENGTH members size)
      math(EXPR saving "${size} * (${weight} - ${_quillmap_source_pch_load}) - ${_quillmap_source_pch_make} * ${weight}")
      if(saving GREATER best_saving)
        quillmap_common_names(common names_ ${members})
        list(REMOVE_ITEM common ${anchor})
        set(best_saving ${saving})
        set(best_members "${members}")
        set(best_pch ${anchor} ${common})
      endif()
    endforeach()
    if(NOT best_members)
      continue()
    endif()
    # Everything a member names comes before its first declaration: so do
    # these, the same every time, from the precompiled header.
    set(pch "")
    foreach(name IN LISTS best_pch)
      list(APPEND pch "$<$<COMPILE_LANGUAGE:CXX>:<${name}$<ANGLE-R>>")
    endforeach()
    target_precompile_headers(${target} PRIVATE ${pch})
    set(rest ${compiled})
    list(REMOVE_ITEM rest ${best_members})
    # Nor the file that compiles the moc output: it is not scanned.
    set_source_files_properties(${rest} ${binary_dir}/${target}_autogen/mocs_compilation.cpp
      TARGET_DIRECTORY ${target} PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
    list(JOIN best_pch " " names)
    list(TRANSFORM best_members REPLACE "^${CMAKE_SOURCE_DIR}/" "")
    list(TRANSFORM rest REPLACE "^${CMAKE_SOURCE_DIR}/" "")
    list(JOIN best_members " " members)
    list(JOIN rest " " others)
    string(APPEND listing "${target} <${names}>: ${members}\n${target} (none): ${others}\n")
  endforeach()
  # What each source includes first: a change there may change its group.
  list(REMOVE_DUPLICATES read_all)
  set_property(DIRECTORY ${CMAKE_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${read_all})
  # And where a header was looked for and not found: one made there later is
  # what the compiler takes (a build checks these paths before it starts).
  list(REMOVE_DUPLICATES probed_all)
  if(probed_all)
    file(GLOB unused CONFIGURE_DEPENDS ${probed_all})
  endif()
  # Which sources share which precompiled header, for whoever reads a failure.
  file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/source-pch.txt CONTENT "${listing}")
endfunction()
