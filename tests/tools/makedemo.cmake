# Makes the demo game the stand-in tests read, once per test run: a fresh folder, then demogame.
file(REMOVE_RECURSE ${PARENT})
file(MAKE_DIRECTORY ${PARENT})
execute_process(COMMAND ${DEMOGAME} ${PARENT} --archive-mib 1 WORKING_DIRECTORY ${PARENT} RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "demogame failed (${rc})")
endif()
