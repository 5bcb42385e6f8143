# quillmap_add_fuzzer(<name> SOURCES <files...> [LIBS <targets...>]
#                     [CORPUS <dir>] [REGRESSIONS <dir>] [DICT <file>]
#                     [RUNS <n>] [SECONDS <s>])
#
# One fuzz target: a harness defining LLVMFuzzerTestOneInput (and optionally
# LLVMFuzzerInitialize). With QUILLMAP_LIBFUZZER (clang only) it links
# libFuzzer; otherwise it links our replay driver, and ctest runs
#   fuzz_<name>_replay  every file of CORPUS and REGRESSIONS once, and
#   fuzz_<name>_random  a seeded mutation run of RUNS inputs, at most SECONDS.
# CORPUS defaults to <current dir>/corpus, REGRESSIONS to <current dir>/regressions.
function(quillmap_add_fuzzer name)
  cmake_parse_arguments(ARG "" "CORPUS;REGRESSIONS;DICT;RUNS;SECONDS" "SOURCES;LIBS" ${ARGN})
  if(NOT ARG_CORPUS)
    set(ARG_CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus)
  endif()
  if(NOT ARG_REGRESSIONS)
    set(ARG_REGRESSIONS ${CMAKE_CURRENT_SOURCE_DIR}/regressions)
  endif()
  if(NOT ARG_RUNS)
    set(ARG_RUNS 2000)
  endif()
  if(NOT ARG_SECONDS)
    set(ARG_SECONDS 5)
  endif()
  set(target fuzz_${name})
  add_executable(${target} ${ARG_SOURCES})
  target_link_libraries(${target} PRIVATE Quillmap::project_options ${ARG_LIBS})
  set_target_properties(${target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/fuzz)
  if(QUILLMAP_LIBFUZZER)
    target_compile_options(${target} PRIVATE -fsanitize=fuzzer)
    target_link_options(${target} PRIVATE -fsanitize=fuzzer)
    return()
  endif()
  target_link_libraries(${target} PRIVATE Quillmap::fuzz_driver)
  set(dict_args)
  if(ARG_DICT)
    set(dict_args --dict ${ARG_DICT})
  endif()
  add_test(NAME fuzz_${name}_replay
    COMMAND ${target} ${ARG_CORPUS} ${ARG_REGRESSIONS})
  add_test(NAME fuzz_${name}_random
    COMMAND ${target} --seed 1 --runs ${ARG_RUNS} --seconds ${ARG_SECONDS} ${dict_args}
            ${ARG_CORPUS} ${ARG_REGRESSIONS})
  math(EXPR limit "${ARG_SECONDS} * 6 + 60")
  set_tests_properties(fuzz_${name}_replay fuzz_${name}_random PROPERTIES
    TIMEOUT ${limit} LABELS fuzz ENVIRONMENT QT_QPA_PLATFORM=offscreen)
  # Runs for seconds: started early, it does not end a parallel run alone.
  set_tests_properties(fuzz_${name}_random PROPERTIES COST 500)
endfunction()
