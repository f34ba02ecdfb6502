# The build step that writes the language lists' texts in code page 1252
# (src/resources/make_cp1252.py): a character beyond ASCII in a string
# becomes the octal escape of its byte, one that code page 1252 lacks stops
# the build with the file and line, and comments stay as they are.
set(work ${WORK}/cp1252)
file(REMOVE_RECURSE ${work})
file(MAKE_DIRECTORY ${work})

file(WRITE ${work}/good.h "// Zürich stays in a comment\n#define TEXT \"nächsten 1² d’Orvanne \\\"é\\\"\"\n")
execute_process(COMMAND ${PYTHON} ${MAKER} ${work}/good.h ${work}/good_cp1252.h
                RESULT_VARIABLE rc ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "a list of code page 1252 characters was refused: ${err}")
endif()
file(READ ${work}/good_cp1252.h written)
# An escape is always three digits, so the digit after one stays a digit.
set(expected "#define TEXT \"n\\344chsten 1\\262 d\\222Orvanne \\\"\\351\\\"\"\n")
string(FIND "${written}" "${expected}" at)
if(at EQUAL -1)
  message(FATAL_ERROR "expected ${expected} in:\n${written}")
endif()
string(FIND "${written}" "// Zürich stays in a comment" at)
if(at EQUAL -1)
  message(FATAL_ERROR "the comment was changed:\n${written}")
endif()

file(WRITE ${work}/bad.h "#define A \"ok\"\n#define B \"Ā\"\n")
execute_process(COMMAND ${PYTHON} ${MAKER} ${work}/bad.h ${work}/bad_cp1252.h
                RESULT_VARIABLE rc ERROR_VARIABLE err)
if(rc EQUAL 0)
  message(FATAL_ERROR "a character without a code page 1252 form was let through")
endif()
string(FIND "${err}" "bad.h:2: 'Ā' (U+0100) has no form in code page 1252" at)
if(at EQUAL -1)
  message(FATAL_ERROR "the refusal does not name the file, line and character: ${err}")
endif()
message(STATUS "code page 1252 lists: escapes and refusal as expected")
