# One bounded fuzz run: the target on its seed corpus (every seed run first,
# regression cases among them) and then on what it finds, for SECONDS. New
# inputs go to WORK, emptied first, so that the repository's corpus is only
# read. Fails on any finding.
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK}/corpus ${WORK}/findings)
execute_process(
  COMMAND ${TARGET} -max_total_time=${SECONDS} -timeout=10 -rss_limit_mb=2048 -print_final_stats=1
          -artifact_prefix=${WORK}/findings/ ${WORK}/corpus ${SEEDS}
  RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "fuzz run failed (${rc}); the input is in ${WORK}/findings")
endif()
