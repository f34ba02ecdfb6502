# The release zip, made by package.cmake (PACKAGE_SCRIPT) from the built
# files (FILES, separated by |) with the time EPOCH, in the folder WORK:
# - twice: the second time from copies with other times and modes, under
#   another umask; both zips must be the same, byte for byte;
# - it holds exactly the plug-in, the five language modules and INSTALL.txt;
# - it is kept as WORK/first.zip, and its files are extracted into
#   WORK/installed, for the suite package_tests.
# The validator's zip, made from CHECK_FILES, holds exactly lumiver-view.exe
# and INSTALL.txt, the same INSTALL.txt; its files are extracted into
# WORK/checker.
cmake_minimum_required(VERSION 3.25)

set(expected INSTALL.txt lumiver.DEU lumiver.ESP lumiver.FRA lumiver.ITA lumiver.NLD lumiver.dll)
set(expected_checker INSTALL.txt lumiver-view.exe)

file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK}/copies ${WORK}/installed ${WORK}/checker)

function(zip_listing zip out)
  execute_process(COMMAND ${CMAKE_COMMAND} -E tar tf ${zip} OUTPUT_VARIABLE listing COMMAND_ERROR_IS_FATAL ANY)
  string(STRIP "${listing}" listing)
  string(REPLACE "\n" ";" listing "${listing}")
  list(SORT listing)
  set(${out} "${listing}" PARENT_SCOPE)
endfunction()

execute_process(COMMAND ${CMAKE_COMMAND} -DOUTPUT=${WORK}/first.zip -DFILES=${FILES} -DEPOCH=${EPOCH}
                        -P ${PACKAGE_SCRIPT}
                COMMAND_ERROR_IS_FATAL ANY)

string(REPLACE "|" ";" paths "${FILES}")
set(copies)
foreach(path ${paths})
  get_filename_component(name ${path} NAME)
  file(COPY_FILE ${path} ${WORK}/copies/${name})
  file(CHMOD ${WORK}/copies/${name} FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
  list(APPEND copies ${WORK}/copies/${name})
endforeach()
execute_process(COMMAND touch -d @86400 ${copies} COMMAND_ERROR_IS_FATAL ANY)
list(JOIN copies "|" copied)
execute_process(COMMAND sh -c "umask 077 && TZ=Pacific/Kiritimati exec \"$0\" \"$@\"" ${CMAKE_COMMAND}
                        -DOUTPUT=${WORK}/second.zip -DFILES=${copied} -DEPOCH=${EPOCH} -P ${PACKAGE_SCRIPT}
                COMMAND_ERROR_IS_FATAL ANY)
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${WORK}/first.zip ${WORK}/second.zip
                RESULT_VARIABLE differ)
if(differ)
  message(FATAL_ERROR "the same files made two different zips")
endif()

zip_listing(${WORK}/first.zip listing)
if(NOT listing STREQUAL expected)
  message(FATAL_ERROR "the zip holds\n  ${listing}\ninstead of\n  ${expected}")
endif()

execute_process(COMMAND ${CMAKE_COMMAND} -E tar xf ${WORK}/first.zip WORKING_DIRECTORY ${WORK}/installed
                COMMAND_ERROR_IS_FATAL ANY)
message(STATUS "the zip holds ${listing}")

execute_process(COMMAND ${CMAKE_COMMAND} -DOUTPUT=${WORK}/checker.zip -DFILES=${CHECK_FILES} -DEPOCH=${EPOCH}
                        -P ${PACKAGE_SCRIPT}
                COMMAND_ERROR_IS_FATAL ANY)
zip_listing(${WORK}/checker.zip checker_listing)
if(NOT checker_listing STREQUAL expected_checker)
  message(FATAL_ERROR "the validator's zip holds\n  ${checker_listing}\ninstead of\n  ${expected_checker}")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E tar xf ${WORK}/checker.zip WORKING_DIRECTORY ${WORK}/checker
                COMMAND_ERROR_IS_FATAL ANY)
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${WORK}/checker/INSTALL.txt ${WORK}/installed/INSTALL.txt
                RESULT_VARIABLE differ)
if(differ)
  message(FATAL_ERROR "the two zips hold different INSTALL.txt files")
endif()
message(STATUS "the validator's zip holds ${checker_listing}")
