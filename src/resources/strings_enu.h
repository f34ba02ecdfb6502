// The plug-in's own texts: English (United States), language code ENU.
// Each language module has a list like this one beside it (strings_deu.h,
// ...); resources/lumiver_resources.h says where each text goes. Texts are
// UTF-8 here and reach the modules in code page 1252. Preprocessor
// definitions only.
#pragma once

#define LUMIVER_RESOURCE_LANGUAGE 0x09, 0x01
#define LUMIVER_RESOURCE_STRING_BLOCK "040904B0"
#define LUMIVER_RESOURCE_TRANSLATION 0x0409, 1200
#define LUMIVER_RESOURCE_DESCRIPTION "Lumiver search highlights for Orvanne"

#define LUMIVER_TEXT_LANGUAGE_CODE "ENU"
#define LUMIVER_TEXT_ABOUT \
    "The Orvanne Lumiver plug-in allows users to see search highlights from web searches in PDF files in their web browser."
#define LUMIVER_TEXT_REQUIRED_PLUGINS "Plug-ins required for loading: TQN"
#define LUMIVER_TEXT_VERSION_LINE "Orvanne Lumiver Plug-In Version 7.0.0"
#define LUMIVER_TEXT_PREV_TOOLTIP "Jumps to the previous highlight"
#define LUMIVER_TEXT_NEXT_TOOLTIP "Jumps to the next highlight"
#define LUMIVER_TEXT_QUESTION_YES "Yes"
#define LUMIVER_TEXT_QUESTION_NO "No"
#define LUMIVER_TEXT_QUESTION \
    "The highlights for this document may be incorrect because of incompatible version of Orvanne. Display highlights anyway?"
#define LUMIVER_TEXT_ALL_FILES "All Files"
