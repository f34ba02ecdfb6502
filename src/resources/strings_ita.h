// Italian (Italy), language code ITA: the texts of the language module
// lumiver.ITA. UTF-8 here, code page 1252 in the module; the plug-in's own
// list, strings_enu.h, says what each text is for. "No" is the same word as
// in English.
#pragma once

#define LUMIVER_RESOURCE_LANGUAGE 0x10, 0x01
#define LUMIVER_RESOURCE_STRING_BLOCK "041004E4"
#define LUMIVER_RESOURCE_TRANSLATION 0x0410, 1252
#define LUMIVER_RESOURCE_DESCRIPTION "Modulo di lingua italiana di Lumiver"

#define LUMIVER_TEXT_LANGUAGE_CODE "ITA"
#define LUMIVER_TEXT_ABOUT \
    "Il plug-in Orvanne Lumiver consente agli utenti di vedere nel proprio browser Web, evidenziati nei file PDF, i risultati delle ricerche sul Web."
#define LUMIVER_TEXT_REQUIRED_PLUGINS "Plug-in necessari per il caricamento: TQN"
#define LUMIVER_TEXT_VERSION_LINE "Plug-in Orvanne Lumiver versione 7.0.0"
#define LUMIVER_TEXT_PREV_TOOLTIP "Passa all'evidenziazione precedente"
#define LUMIVER_TEXT_NEXT_TOOLTIP "Passa all'evidenziazione successiva"
#define LUMIVER_TEXT_QUESTION_YES "Sì"
#define LUMIVER_TEXT_QUESTION_NO "No"
#define LUMIVER_TEXT_QUESTION \
    "Le evidenziazioni di questo documento potrebbero non essere corrette perché la versione di Orvanne non è compatibile. Visualizzare comunque le evidenziazioni?"
#define LUMIVER_TEXT_ALL_FILES "Tutti i file"
