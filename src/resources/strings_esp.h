// Spanish (Spain), language code ESP: the texts of the language module
// lumiver.ESP. UTF-8 here, code page 1252 in the module; the plug-in's own
// list, strings_enu.h, says what each text is for. "No" is the same word as
// in English.
#pragma once

#define LUMIVER_RESOURCE_LANGUAGE 0x0A, 0x01
#define LUMIVER_RESOURCE_STRING_BLOCK "040A04E4"
#define LUMIVER_RESOURCE_TRANSLATION 0x040A, 1252
#define LUMIVER_RESOURCE_DESCRIPTION "Módulo de idioma español de Lumiver"

#define LUMIVER_TEXT_LANGUAGE_CODE "ESP"
#define LUMIVER_TEXT_ABOUT \
    "El complemento Orvanne Lumiver permite a los usuarios ver en su navegador web, resaltados en archivos PDF, los resultados de las búsquedas web."
#define LUMIVER_TEXT_REQUIRED_PLUGINS "Complementos necesarios para la carga: TQN"
#define LUMIVER_TEXT_VERSION_LINE "Complemento Orvanne Lumiver versión 7.0.0"
#define LUMIVER_TEXT_PREV_TOOLTIP "Salta al resaltado anterior"
#define LUMIVER_TEXT_NEXT_TOOLTIP "Salta al resaltado siguiente"
#define LUMIVER_TEXT_QUESTION_YES "Sí"
#define LUMIVER_TEXT_QUESTION_NO "No"
#define LUMIVER_TEXT_QUESTION \
    "Es posible que los resaltados de este documento no sean correctos porque la versión de Orvanne no es compatible. ¿Desea mostrar los resaltados de todos modos?"
#define LUMIVER_TEXT_ALL_FILES "Todos los archivos"
