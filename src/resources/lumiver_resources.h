// The plug-in module's resources, listed once. Both builds take them from
// here: resources/lumiver.rc hands them to windres for the Windows DLL, and
// resources/module_resources_posix.cpp turns them into the resource note the
// platform stand-in reads. The language resource modules are built from the
// same list, by a source src/CMakeLists.txt writes for each language into
// the build folder (languages/lumiver_<code>.rc or .cpp). This file holds
// preprocessor definitions only, so that the resource compiler can read it.
//
// A file that lays the resources out first includes one language's list:
// strings_enu.h for the plug-in itself, strings_deu.h and its neighbours for
// the language modules. A language's list names the module's language and
// gives every text below; a list that lacks one does not compile, in either
// build. The ids and button names alone need no language's list.
#pragma once

#define LUMIVER_RESOURCE_VERSION_MAJOR 7
#define LUMIVER_RESOURCE_VERSION_MINOR 0
#define LUMIVER_RESOURCE_VERSION_PATCH 0
#define LUMIVER_RESOURCE_VERSION_BUILD 0
#define LUMIVER_RESOURCE_VERSION_TEXT "7.0.0"

// The ids the plug-in reads and the names of its buttons, named once here
// and included wherever they are used: by the display and the reader, and by
// the reference viewer's command line, which presses the buttons.
#define LUMIVER_STRING_PREV_TOOLTIP 11
#define LUMIVER_STRING_NEXT_TOOLTIP 12
#define LUMIVER_STRING_QUESTION_YES 13
#define LUMIVER_STRING_QUESTION_NO 14
#define LUMIVER_STRING_QUESTION 15
#define LUMIVER_ICON_PREV_MARKED 122
#define LUMIVER_ICON_PREV 123
#define LUMIVER_ICON_NEXT_MARKED 124
#define LUMIVER_ICON_NEXT 125
#define LUMIVER_BUTTON_PREV_NAME "OrvaKIV:Prev"
#define LUMIVER_BUTTON_NEXT_NAME "OrvaKIV:Next"

// The string table: X(id, text). Ids 0, 1 and 20 are not read by the
// plug-in; 1 names the module's language. 2, 3, 7 and 10 are shown in the
// viewer's list of plug-ins, 11 and 12 are the button tooltips, 13 to 15 the
// version question of the highlight file reader. The build tag and the
// plug-in's name are the same in every language.
#define LUMIVER_RESOURCE_STRINGS(X) \
    X(0, "B10") \
    X(1, LUMIVER_TEXT_LANGUAGE_CODE) \
    X(2, "Lumiver") \
    X(3, LUMIVER_TEXT_ABOUT) \
    X(7, LUMIVER_TEXT_REQUIRED_PLUGINS) \
    X(10, LUMIVER_TEXT_VERSION_LINE) \
    X(LUMIVER_STRING_PREV_TOOLTIP, LUMIVER_TEXT_PREV_TOOLTIP) \
    X(LUMIVER_STRING_NEXT_TOOLTIP, LUMIVER_TEXT_NEXT_TOOLTIP) \
    X(LUMIVER_STRING_QUESTION_YES, LUMIVER_TEXT_QUESTION_YES) \
    X(LUMIVER_STRING_QUESTION_NO, LUMIVER_TEXT_QUESTION_NO) \
    X(LUMIVER_STRING_QUESTION, LUMIVER_TEXT_QUESTION) \
    X(20, LUMIVER_TEXT_ALL_FILES)

// The icons of the two toolbar buttons: X(id, name). Each is drawn in the
// pixel map resources/icons/<name>.txt, which the build turns into
// <name>.ico for the resource compiler and LUMIVER_ICON_BYTES_<name> for the
// resource note (resources/icons/make_icons.py).
#define LUMIVER_RESOURCE_ICONS(X) \
    X(LUMIVER_ICON_PREV_MARKED, prev_marked) \
    X(LUMIVER_ICON_PREV, prev) \
    X(LUMIVER_ICON_NEXT_MARKED, next_marked) \
    X(LUMIVER_ICON_NEXT, next)

// The string ids the viewer reads to describe the plug-in, as one resource
// of 16-bit words; the plug-in itself does not read it. Of the twelve ids
// the string table holds 2, 3 and 7: for 4 to 6, 8, 9 and 16 to 19 there is
// no string, and the viewer finds none. The list is the one the viewer
// expects of the plug-in, kept whole.
#define LUMIVER_RESOURCE_ABOUT_TYPE ABBX
#define LUMIVER_RESOURCE_ABOUT_NAME ID_ABOUT_DATA
#define LUMIVER_RESOURCE_ABOUT_IDS 2, 3, 4, 5, 6, 7, 8, 9, 16, 17, 18, 19
