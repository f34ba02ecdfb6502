// Dutch (Netherlands), language code NLD: the texts of the language module
// lumiver.NLD. UTF-8 here, code page 1252 in the module; the plug-in's own
// list, strings_enu.h, says what each text is for.
#pragma once

#define LUMIVER_RESOURCE_LANGUAGE 0x13, 0x01
#define LUMIVER_RESOURCE_STRING_BLOCK "041304E4"
#define LUMIVER_RESOURCE_TRANSLATION 0x0413, 1252
#define LUMIVER_RESOURCE_DESCRIPTION "Nederlandse taalmodule van Lumiver"

#define LUMIVER_TEXT_LANGUAGE_CODE "NLD"
#define LUMIVER_TEXT_ABOUT \
    "Met de Orvanne Lumiver-plug-in zien gebruikers de resultaten van zoekopdrachten op het web gemarkeerd in pdf-bestanden in hun webbrowser."
#define LUMIVER_TEXT_REQUIRED_PLUGINS "Vereiste plug-ins voor het laden: TQN"
#define LUMIVER_TEXT_VERSION_LINE "Orvanne Lumiver-plug-in versie 7.0.0"
#define LUMIVER_TEXT_PREV_TOOLTIP "Gaat naar de vorige markering"
#define LUMIVER_TEXT_NEXT_TOOLTIP "Gaat naar de volgende markering"
#define LUMIVER_TEXT_QUESTION_YES "Ja"
#define LUMIVER_TEXT_QUESTION_NO "Nee"
#define LUMIVER_TEXT_QUESTION \
    "De markeringen voor dit document zijn mogelijk onjuist, omdat de versie van Orvanne niet compatibel is. Markeringen toch weergeven?"
#define LUMIVER_TEXT_ALL_FILES "Alle bestanden"
