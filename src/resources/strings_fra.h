// French (France), language code FRA: the texts of the language module
// lumiver.FRA. UTF-8 here, code page 1252 in the module; the plug-in's own
// list, strings_enu.h, says what each text is for. Before a colon and a
// question mark stands a no-break space (U+00A0), as French typesetting
// wants.
#pragma once

#define LUMIVER_RESOURCE_LANGUAGE 0x0C, 0x01
#define LUMIVER_RESOURCE_STRING_BLOCK "040C04E4"
#define LUMIVER_RESOURCE_TRANSLATION 0x040C, 1252
#define LUMIVER_RESOURCE_DESCRIPTION "Module de langue française de Lumiver"

#define LUMIVER_TEXT_LANGUAGE_CODE "FRA"
#define LUMIVER_TEXT_ABOUT \
    "Le module externe Orvanne Lumiver permet aux utilisateurs de voir dans leur navigateur Web les résultats de recherches sur le Web surlignés dans les fichiers PDF."
#define LUMIVER_TEXT_REQUIRED_PLUGINS "Modules externes requis pour le chargement : TQN"
#define LUMIVER_TEXT_VERSION_LINE "Module externe Orvanne Lumiver version 7.0.0"
#define LUMIVER_TEXT_PREV_TOOLTIP "Passe au surlignage précédent"
#define LUMIVER_TEXT_NEXT_TOOLTIP "Passe au surlignage suivant"
#define LUMIVER_TEXT_QUESTION_YES "Oui"
#define LUMIVER_TEXT_QUESTION_NO "Non"
#define LUMIVER_TEXT_QUESTION \
    "Les surlignages de ce document sont peut-être incorrects, car la version d’Orvanne n’est pas compatible. Afficher quand même les surlignages ?"
#define LUMIVER_TEXT_ALL_FILES "Tous les fichiers"
