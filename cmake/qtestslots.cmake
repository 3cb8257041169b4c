# Run after a Qt Test program is built: lists its test functions (-functions) and writes a ctest
# file that gives each function its own test, so the slots of one program run in parallel.
# Inputs: EXE, PREFIX (test name prefix), OUT (the ctest file), TIMEOUT.
execute_process(COMMAND ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen ${EXE} -functions
                OUTPUT_VARIABLE listing RESULT_VARIABLE rc ERROR_QUIET)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "${EXE} -functions failed (${rc})")
endif()
string(REPLACE "\n" ";" lines "${listing}")
set(script "")
foreach(line ${lines})
  if(line MATCHES "^([A-Za-z_][A-Za-z0-9_]*)\\(\\)$")
    set(slot ${CMAKE_MATCH_1})
    string(APPEND script "add_test([=[${PREFIX}.${slot}]=] [=[${EXE}]=] ${slot} -platform offscreen)\n")
    string(APPEND script "set_tests_properties([=[${PREFIX}.${slot}]=] PROPERTIES TIMEOUT ${TIMEOUT} ENVIRONMENT QT_QPA_PLATFORM=offscreen)\n")
  endif()
endforeach()
if(script STREQUAL "")
  message(FATAL_ERROR "${EXE} lists no test functions")
endif()
file(WRITE ${OUT} "${script}")
