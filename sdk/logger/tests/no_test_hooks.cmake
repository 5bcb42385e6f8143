# cmake -DLIBRARY=<shared library> -DNM=<nm> -P no_test_hooks.cmake
# Fails when the library holds the name of a test switch or imports a
# function that reads the environment.
file(STRINGS "${LIBRARY}" switches REGEX "MERXA_[A-Z_]*TEST|TEST_[A-Z_]*(DELAY|BOUND)")
if(switches)
  message(FATAL_ERROR "${LIBRARY} names test switches: ${switches}")
endif()
execute_process(COMMAND "${NM}" -D --undefined-only "${LIBRARY}"
  OUTPUT_VARIABLE imports RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${NM} could not read ${LIBRARY}")
endif()
if(NOT imports MATCHES "[ \t]U[ \t]")
  message(FATAL_ERROR "no imports listed for ${LIBRARY}: ${imports}")
endif()
string(REGEX MATCHALL "[ \t]U[ \t]+(secure_)?getenv(@[^\n]*)?\n" readers "${imports}")
if(readers)
  message(FATAL_ERROR "${LIBRARY} reads the environment: ${readers}")
endif()
message(STATUS "${LIBRARY}: no test switch, no environment read")
