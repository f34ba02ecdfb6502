// The language modules that ship beside the plug-in, and what a reader of
// each language sees of them: the button tooltips and the buttons of the
// version question, as the module hands them out, in code page 1252.
#pragma once

#include <string>

namespace lumiver_test {

struct ShippedLanguage {
    const char* code;
    const char* prevTooltip;
    const char* nextTooltip;
    const char* yes;
    const char* no;
};

inline constexpr ShippedLanguage kShippedLanguages[] = {
    {"DEU", "Springt zur vorherigen Markierung", "Springt zur n\xE4" "chsten Markierung", "Ja", "Nein"},
    {"FRA", "Passe au surlignage pr\xE9" "c\xE9" "dent", "Passe au surlignage suivant", "Oui", "Non"},
    {"ESP", "Salta al resaltado anterior", "Salta al resaltado siguiente", "S\xED", "No"},
    {"ITA", "Passa all'evidenziazione precedente", "Passa all'evidenziazione successiva", "S\xEC", "No"},
    {"NLD", "Gaat naar de vorige markering", "Gaat naar de volgende markering", "Ja", "Nee"},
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

}  // namespace lumiver_test
