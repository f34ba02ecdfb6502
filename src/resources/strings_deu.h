// German (Germany), language code DEU: the texts of the language module
// lumiver.DEU. UTF-8 here, code page 1252 in the module; the plug-in's own
// list, strings_enu.h, says what each text is for.
#pragma once

#define LUMIVER_RESOURCE_LANGUAGE 0x07, 0x01
#define LUMIVER_RESOURCE_STRING_BLOCK "040704E4"
#define LUMIVER_RESOURCE_TRANSLATION 0x0407, 1252
#define LUMIVER_RESOURCE_DESCRIPTION "Lumiver-Sprachmodul Deutsch"

#define LUMIVER_TEXT_LANGUAGE_CODE "DEU"
#define LUMIVER_TEXT_ABOUT \
    "Mit dem Orvanne Lumiver-Plug-In sehen Benutzer die Treffer von Websuchen in PDF-Dateien direkt in ihrem Webbrowser hervorgehoben."
#define LUMIVER_TEXT_REQUIRED_PLUGINS "Zum Laden erforderliche Plug-Ins: TQN"
#define LUMIVER_TEXT_VERSION_LINE "Orvanne Lumiver-Plug-In Version 7.0.0"
#define LUMIVER_TEXT_PREV_TOOLTIP "Springt zur vorherigen Markierung"
#define LUMIVER_TEXT_NEXT_TOOLTIP "Springt zur nächsten Markierung"
#define LUMIVER_TEXT_QUESTION_YES "Ja"
#define LUMIVER_TEXT_QUESTION_NO "Nein"
#define LUMIVER_TEXT_QUESTION \
    "Die Markierungen in diesem Dokument sind möglicherweise falsch, weil die Orvanne-Version nicht kompatibel ist. Markierungen trotzdem anzeigen?"
#define LUMIVER_TEXT_ALL_FILES "Alle Dateien"
