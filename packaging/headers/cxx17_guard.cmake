# cmake -DCXX=<compiler> -DFLAGS=<list> -DSOURCE=<file> -DSTAMP=<file> [-DFIRST=ON]
#       -P cxx17_guard.cmake
#
# SOURCE includes one installed header. Preprocessed as C++17, it must stop
# at the guard that says the headers need C++20, or else compile as C++17.
# FIRST=ON compiles it too and asks that the guard be the first error.
cmake_minimum_required(VERSION 3.25)
execute_process(COMMAND ${CXX} -std=c++17 ${FLAGS} -E -o /dev/null ${SOURCE}
  RESULT_VARIABLE status ERROR_VARIABLE errors)
set(guard "headers need C\\+\\+20")
if(status EQUAL 0)
  execute_process(COMMAND ${CXX} -std=c++17 ${FLAGS} -fsyntax-only ${SOURCE}
    RESULT_VARIABLE status ERROR_VARIABLE errors)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${SOURCE}: the header fails as C++17 without saying that it needs C++20:\n${errors}")
  endif()
elseif(NOT errors MATCHES "${guard}")
  message(FATAL_ERROR "${SOURCE}: as C++17 the header does not reach the C++20 guard:\n${errors}")
elseif(FIRST)
  execute_process(COMMAND ${CXX} -std=c++17 ${FLAGS} -fsyntax-only ${SOURCE}
    RESULT_VARIABLE status ERROR_VARIABLE errors)
  string(REGEX MATCH "[^\n]*error[^\n]*" first "${errors}")
  if(status EQUAL 0 OR NOT first MATCHES "${guard}")
    message(FATAL_ERROR "${SOURCE}: as C++17 the first error is not the C++20 guard:\n${errors}")
  endif()
endif()
file(TOUCH ${STAMP})
