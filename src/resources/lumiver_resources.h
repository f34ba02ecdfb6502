// The plug-in module's resources, listed once. Both builds take them from
// here: resources/lumiver.rc hands them to windres for the Windows DLL, and
// resources/module_resources_posix.cpp turns them into the resource note the
// platform stand-in reads. This file holds preprocessor definitions only, so
// that the resource compiler can read it.
#pragma once

// English (United States), code page 1200 (UTF-16) for the version texts.
#define LUMIVER_RESOURCE_LANGUAGE 0x09, 0x01
#define LUMIVER_RESOURCE_STRING_BLOCK "040904B0"
#define LUMIVER_RESOURCE_TRANSLATION 0x0409, 1200

#define LUMIVER_RESOURCE_VERSION_MAJOR 7
#define LUMIVER_RESOURCE_VERSION_MINOR 0
#define LUMIVER_RESOURCE_VERSION_PATCH 0
#define LUMIVER_RESOURCE_VERSION_BUILD 0
#define LUMIVER_RESOURCE_VERSION_TEXT "7.0.0"
#define LUMIVER_RESOURCE_DESCRIPTION "Lumiver search highlights for Orvanne"

// The string table: X(id, text). Ids 0, 1 and 20 are not read by the
// plug-in; 1 names the module's language. 2, 3, 7 and 10 are shown in the
// viewer's list of plug-ins, 11 and 12 are the button tooltips, 13 to 15 the
// version question of the highlight file reader.
#define LUMIVER_RESOURCE_STRINGS(X) \
    X(0, "B10") \
    X(1, "ENU") \
    X(2, "Lumiver") \
    X(3, "The Orvanne Lumiver plug-in allows users to see search highlights from web searches in PDF files in their web browser.") \
    X(7, "Plug-ins required for loading: TQN") \
    X(10, "Orvanne Lumiver Plug-In Version 7.0.0") \
    X(11, "Jumps to the previous highlight") \
    X(12, "Jumps to the next highlight") \
    X(13, "Yes") \
    X(14, "No") \
    X(15, "The highlights for this document may be incorrect because of incompatible version of Orvanne. Display highlights anyway?") \
    X(20, "All Files")

// The icons of the two toolbar buttons: X(id, name). Each is drawn in the
// pixel map resources/icons/<name>.txt, which the build turns into
// <name>.ico for the resource compiler and LUMIVER_ICON_BYTES_<name> for the
// resource note (resources/icons/make_icons.py).
#define LUMIVER_RESOURCE_ICONS(X) \
    X(122, prev_marked) \
    X(123, prev) \
    X(124, next_marked) \
    X(125, next)

// The string ids the viewer reads to describe the plug-in, as one resource
// of 16-bit words; the plug-in itself does not read it.
#define LUMIVER_RESOURCE_ABOUT_TYPE ABBX
#define LUMIVER_RESOURCE_ABOUT_NAME ID_ABOUT_DATA
#define LUMIVER_RESOURCE_ABOUT_IDS 2, 3, 4, 5, 6, 7, 8, 9, 16, 17, 18, 19
