# The core's boundary as the build draws it: with the include folders a tool
# is compiled with (INCLUDES, ';'-separated), the core's entry for tools and
# the reference viewer's headers are found, and nothing else of the core,
# nor of the tree by its root.
string(REPLACE "|" ";" includes "${INCLUDES}")
set(flags)
foreach(folder ${includes})
  list(APPEND flags "-I${folder}")
endforeach()

function(compile header expect)
  file(WRITE ${WORK}/boundary_probe.cpp "#include \"${header}\"\n")
  execute_process(COMMAND ${CXX} -std=c++20 -fsyntax-only ${flags} ${WORK}/boundary_probe.cpp
                  RESULT_VARIABLE rc OUTPUT_QUIET ERROR_VARIABLE errors)
  if(expect STREQUAL "found" AND NOT rc EQUAL 0)
    message(FATAL_ERROR "a tool cannot include ${header}:\n${errors}")
  elseif(expect STREQUAL "not found" AND rc EQUAL 0)
    message(FATAL_ERROR "a tool can include ${header}, which is the core's own")
  endif()
  message(STATUS "${header}: ${expect}")
endfunction()

compile(tool_entry.h found)
compile(host/host.h found)
compile(hlfile/reader.h "not found")
compile(boundary/state.h "not found")
compile(src/hlfile/reader.h "not found")
compile(tools/common/status.h "not found")
