# Replays the committed corpus, then a short deterministic run; new inputs go to a scratch folder
# so the committed corpus never changes.
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
execute_process(COMMAND ${FUZZER} -runs=0 ${CORPUS} RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "corpus replay failed (${rc})")
endif()
execute_process(COMMAND ${FUZZER} -seed=1 -runs=20000 -max_len=65536 -rss_limit_mb=2048 ${WORK} ${CORPUS} RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "fuzz run failed (${rc})")
endif()
