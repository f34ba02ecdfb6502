// The language modules that ship beside the plug-in, and what a reader of
// each language sees of them: the button tooltips and the version question
// with its buttons, as the module hands them out, in code page 1252.
#pragma once

#include <string>
#include <vector>

namespace lumiver_test {

struct ShippedLanguage {
    const char* code;
    const char* prevTooltip;
    const char* nextTooltip;
    const char* yes;
    const char* no;
    const char* question;
};

inline constexpr ShippedLanguage kShippedLanguages[] = {
    {"DEU", "Springt zur vorherigen Markierung", "Springt zur n\xE4" "chsten Markierung", "Ja", "Nein",
     "Die Markierungen in diesem Dokument sind m\xF6glicherweise falsch, weil die Orvanne-Version nicht "
     "kompatibel ist. Markierungen trotzdem anzeigen?"},
    {"FRA", "Passe au surlignage pr\xE9" "c\xE9" "dent", "Passe au surlignage suivant", "Oui", "Non",
     "Les surlignages de ce document sont peut-\xEAtre incorrects, car la version d\x92Orvanne n\x92" "est pas "
     "compatible. Afficher quand m\xEAme les surlignages\xA0?"},
    {"ESP", "Salta al resaltado anterior", "Salta al resaltado siguiente", "S\xED", "No",
     "Es posible que los resaltados de este documento no sean correctos porque la versi\xF3n de Orvanne no es "
     "compatible. \xBF" "Desea mostrar los resaltados de todos modos?"},
    {"ITA", "Passa all'evidenziazione precedente", "Passa all'evidenziazione successiva", "S\xEC", "No",
     "Le evidenziazioni di questo documento potrebbero non essere corrette perch\xE9 la versione di Orvanne "
     "non \xE8 compatibile. Visualizzare comunque le evidenziazioni?"},
    {"NLD", "Gaat naar de vorige markering", "Gaat naar de volgende markering", "Ja", "Nee",
     "De markeringen voor dit document zijn mogelijk onjuist, omdat de versie van Orvanne niet compatibel "
     "is. Markeringen toch weergeven?"},
};

// The plug-in's own texts of the same strings.
inline constexpr char kEnglishPrevTooltip[] = "Jumps to the previous highlight";
inline constexpr char kEnglishNextTooltip[] = "Jumps to the next highlight";
inline constexpr char kEnglishQuestion[] =
    "The highlights for this document may be incorrect because of incompatible version of Orvanne. Display "
    "highlights anyway?";

// Whether string `id` of the module of `code` is rightly the plug-in's
// English text: the build tag (0) and the plug-in's name (2) are the same in
// every language, and Spanish and Italian say "No" (14) as English does.
inline bool SameAsEnglish(const std::string& code, unsigned id) {
    return id == 0 || id == 2 || (id == 14 && (code == "ESP" || code == "ITA"));
}

// One way the language can come to be chosen, and what it must be: every
// shipped language by the viewer's code and by the preference over English,
// a viewer language no module ships for, and the preference "ENU" over
// `overriddenCode`, a shipped language; the last two must be `english`.
struct LanguageChoiceCase {
    std::string what;
    std::string viewerCode;
    std::string preference;  // empty for none
    const ShippedLanguage* expected;
};

inline std::vector<LanguageChoiceCase> LanguageChoiceCases(const ShippedLanguage* english,
                                                           const char* overriddenCode) {
    std::vector<LanguageChoiceCase> cases;
    for (const ShippedLanguage& language : kShippedLanguages) {
        cases.push_back({std::string("viewer ") + language.code, language.code, "", &language});
        cases.push_back({std::string("preference ") + language.code + " over ENU", "ENU", language.code, &language});
    }
    cases.push_back({"a viewer language without a module", "SVE", "", english});
    cases.push_back({std::string("the preference ENU over ") + overriddenCode, overriddenCode, "ENU", english});
    return cases;
}

}  // namespace lumiver_test
