# Writes the release zip: cmake -DOUTPUT=zip -DFILES=a|b|... -P package.cmake
#
# The files go into the zip in the order given, under their own names, with
# no folders. The same files make the same zip: each is staged with mode
# 644 and the time EPOCH (else SOURCE_DATE_EPOCH, else 1980-01-01, the
# earliest a zip can hold), and zip stores no owner and no extra times.
cmake_minimum_required(VERSION 3.25)

foreach(required OUTPUT FILES)
  if(NOT DEFINED ${required})
    message(FATAL_ERROR "package.cmake: ${required} is not set")
  endif()
endforeach()
set(earliest 315532800)
if(NOT DEFINED EPOCH)
  if(DEFINED ENV{SOURCE_DATE_EPOCH})
    set(EPOCH $ENV{SOURCE_DATE_EPOCH})
  else()
    set(EPOCH ${earliest})
  endif()
endif()
if(EPOCH LESS earliest)
  set(EPOCH ${earliest})
endif()
string(REPLACE "|" ";" FILES "${FILES}")

set(stage ${OUTPUT}.files)
file(REMOVE_RECURSE ${stage})
file(MAKE_DIRECTORY ${stage})
set(names)
foreach(path ${FILES})
  get_filename_component(name ${path} NAME)
  if(name IN_LIST names)
    message(FATAL_ERROR "package.cmake: two files named ${name}")
  endif()
  file(COPY_FILE ${path} ${stage}/${name})
  file(CHMOD ${stage}/${name} FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
  list(APPEND names ${name})
endforeach()
execute_process(COMMAND touch -d @${EPOCH} ${names} WORKING_DIRECTORY ${stage} COMMAND_ERROR_IS_FATAL ANY)

# zip keeps the local time of each file: UTC, so the time zone of the
# machine does not show.
file(REMOVE ${OUTPUT})
execute_process(COMMAND ${CMAKE_COMMAND} -E env TZ=UTC zip -X -D -q ${OUTPUT} ${names}
                WORKING_DIRECTORY ${stage} COMMAND_ERROR_IS_FATAL ANY)
file(REMOVE_RECURSE ${stage})
message(STATUS "Wrote ${OUTPUT}")
