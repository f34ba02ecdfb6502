# The DLL of the release zip carries no debugging information and no symbol
# table, and the debugging information kept in the build (DEBUG, the file
# lumiver.dll.debug) reads its crash addresses:
#   cmake -DWORK=... -DDEBUG=... -DOBJDUMP=... -DADDR2LINE=... -P check_debug_info.cmake
# WORK is the folder of check_package.cmake, the zip's files in
# WORK/installed. As a developer reads a crash report's address: the shipped
# DLL with the build's debug file beside it, the address of PlugInMain taken
# from the shipped DLL's own export table and image base, turned by addr2line
# (which follows the DLL's .gnu_debuglink to the file and checks its
# checksum) into the function and its source line. Without the debug file
# the same address names nothing.
cmake_minimum_required(VERSION 3.25)

set(shipped ${WORK}/installed/lumiver.dll)
set(crash ${WORK}/crash)
file(REMOVE_RECURSE ${crash})
file(MAKE_DIRECTORY ${crash})

function(sections file out)
  execute_process(COMMAND ${OBJDUMP} -h ${file} OUTPUT_VARIABLE listing COMMAND_ERROR_IS_FATAL ANY)
  string(REGEX MATCHALL "\n +[0-9]+ +[.A-Za-z_0-9]+" rows "${listing}")
  set(names)
  foreach(row ${rows})
    string(REGEX REPLACE "^\n +[0-9]+ +" "" name "${row}")
    list(APPEND names ${name})
  endforeach()
  set(${out} "${names}" PARENT_SCOPE)
endfunction()

sections(${shipped} shipped_sections)
foreach(name ${shipped_sections})
  if(name MATCHES "^\\.debug_")
    message(FATAL_ERROR "the shipped DLL carries the debugging section ${name}")
  endif()
endforeach()
if(NOT ".gnu_debuglink" IN_LIST shipped_sections)
  message(FATAL_ERROR "the shipped DLL names no debug file (sections: ${shipped_sections})")
endif()
execute_process(COMMAND ${OBJDUMP} -t ${shipped} OUTPUT_VARIABLE symbols COMMAND_ERROR_IS_FATAL ANY)
if(symbols MATCHES "\\[ *[0-9]+\\]")
  message(FATAL_ERROR "the shipped DLL keeps its symbol table:\n${symbols}")
endif()

sections(${DEBUG} debug_sections)
foreach(name .debug_info .debug_line)
  if(NOT name IN_LIST debug_sections)
    message(FATAL_ERROR "the debug file ${DEBUG} has no ${name} (sections: ${debug_sections})")
  endif()
endforeach()

# PlugInMain's address, as the loaded DLL has it at its preferred base.
execute_process(COMMAND ${OBJDUMP} -p ${shipped} OUTPUT_VARIABLE headers COMMAND_ERROR_IS_FATAL ANY)
if(NOT headers MATCHES "\nImageBase[ \t]+([0-9a-fA-F]+)")
  message(FATAL_ERROR "no image base in the shipped DLL's headers")
endif()
set(base ${CMAKE_MATCH_1})
if(NOT headers MATCHES "\\[ +0\\] \\+base\\[ +1\\] ([0-9a-fA-F]+) Export RVA")
  message(FATAL_ERROR "no exported address in the shipped DLL's headers")
endif()
set(rva ${CMAKE_MATCH_1})
math(EXPR address "0x${base} + 0x${rva}" OUTPUT_FORMAT HEXADECIMAL)

file(COPY_FILE ${shipped} ${crash}/lumiver.dll)
execute_process(COMMAND ${ADDR2LINE} -f -e ${crash}/lumiver.dll ${address} OUTPUT_VARIABLE alone
                COMMAND_ERROR_IS_FATAL ANY)
if(NOT alone MATCHES "^\\?\\?\n")
  message(FATAL_ERROR "the shipped DLL alone names ${address}:\n${alone}")
endif()
file(COPY_FILE ${DEBUG} ${crash}/lumiver.dll.debug)
execute_process(COMMAND ${ADDR2LINE} -f -e ${crash}/lumiver.dll ${address} OUTPUT_VARIABLE read
                COMMAND_ERROR_IS_FATAL ANY)
if(NOT read MATCHES "^PlugInMain\n[^\n]*src/shell/module_entry\\.cpp:[0-9]+")
  message(FATAL_ERROR "with the debug file beside it, ${address} of the shipped DLL reads as\n${read}")
endif()
message(STATUS "${address} of the shipped DLL: ${read}")
