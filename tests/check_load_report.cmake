# scripts/run's report: lumiver-view load on the built module shows both keys
# on one handler record, the buttons after the find button, both keys taken
# back at unload, and nothing leaked, escaped or misused.
execute_process(COMMAND ${VIEWER} load ${MODULE} OUTPUT_VARIABLE report RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "lumiver-view load failed (${rc}):\n${report}")
endif()
foreach(expected
    "initialization phase: result 1"
    "open-parameter key \"xml\": the same handler record"
    "toolbar button \"OrvaKIV:Prev\", after \"FindAgainDialog\", before \"OrvaKIV:Next\""
    "open-parameter key \"orvakiv\" unregistered"
    "open-parameter key \"xml\" unregistered"
    "leaked 0), failures escaped 0, boundary violations 0")
  string(FIND "${report}" "${expected}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "the load report lacks \"${expected}\":\n${report}")
  endif()
endforeach()
