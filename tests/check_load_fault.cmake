# Runs lumiver-view load on a module that crashes, ends the process or
# hangs in a step of its load, its output captured as a script captures it,
# and checks that the report gets out as far as the load got, followed by
# how it ended, with status 1:
#   -DVIEW=... -DMODULE=... [-DEMULATOR=wine] -DTIMEOUT=s
#   -DLAST=text    a line the report must have before the end (regex)
#   -DENDED=text   how the load ended, after "load ended: " (regex)
if(EMULATOR)
  set(command ${EMULATOR} ${VIEW})
else()
  set(command ${VIEW})
endif()
execute_process(COMMAND ${command} load --timeout ${TIMEOUT} ${MODULE}
                OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc)
message("${out}${err}")
if(NOT rc EQUAL 1)
  message(FATAL_ERROR "expected status 1, got ${rc}")
endif()
if(NOT out MATCHES "^module: [^\n]+\r?\n")
  message(FATAL_ERROR "the report does not begin with the module's path")
endif()
if(NOT out MATCHES "(^|\n)${LAST}\r?\n")
  message(FATAL_ERROR "the report lacks its steps up to the fault: ${LAST}")
endif()
if(NOT out MATCHES "\nload ended: ${ENDED}\r?\n$")
  message(FATAL_ERROR "the report does not end with: load ended: ${ENDED}")
endif()
# (A sanitized build's report of the crash is the only thing allowed there.)
if(NOT err STREQUAL "" AND NOT err MATCHES "Sanitizer")
  message(FATAL_ERROR "unexpected messages on standard error: ${err}")
endif()
