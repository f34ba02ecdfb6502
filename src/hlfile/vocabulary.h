// The highlight file's vocabulary: the words the reader acts on, the names
// its tags take with their aliases, and the limits of a hit's values.
//
// Each list is written once. The reader's readings (the word-by-word one and
// the fast ones), explain's account of a reading, find's writer and the
// generators of the tests and the benchmark all take their words from here,
// so that a rule of the format is changed in one place. The lists are
// X-lists: each takes a macro X and expands to one X(...) per entry.
//
// Header-only and free of the plug-in's other headers, so that the tools
// can include it as it is.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

// A hit tag's own word, short and long; either ends in ">" when the tag has
// no attributes. The fast readings look for the short one followed by a
// space: the line search engines write.
#define LUMIVER_HIT_TAG_WORD "<loc"
#define LUMIVER_HIT_TAG_LONG_WORD "<location"

// Every word the reading acts on outside a tag, apart from the case of its
// letters, with what it is to the reader: X(kind, text). No two are alike,
// so the order only decides how soon a word is found: the hit tags, of which
// a file holds the most, come first. Every keyword starts with "<".
#define LUMIVER_KEYWORDS(X)                  \
    X(HitTag, LUMIVER_HIT_TAG_WORD)          \
    X(HitTag, LUMIVER_HIT_TAG_LONG_WORD)     \
    X(HitTag, LUMIVER_HIT_TAG_WORD ">")      \
    X(HitTag, LUMIVER_HIT_TAG_LONG_WORD ">") \
    X(Header, "<XML>")                       \
    X(Header, "<?XML")                       \
    X(BodyTag, "<Body>")                     \
    X(BodyTag, "<Body")                      \
    X(SectionOpen, "<highlights>")           \
    X(SectionOpen, "<highlight>")            \
    X(SectionClose, "</highlights>")         \
    X(SectionClose, "</highlight>")          \
    X(BodyEnd, "</Body>")                    \
    X(FileEnd, "</XML>")

// The names a body tag takes, apart from case: X(identifier, name). Each is
// followed, as the next word, by its value.
#define LUMIVER_BODY_NAMES(X) \
    X(Units, "Units")         \
    X(Color, "color")         \
    X(Mode, "mode")           \
    X(Version, "version")

// The names a hit tag takes, apart from case, each with its alias:
// X(identifier, name, alias). The value follows as the next word, a decimal
// number. Every name is written in lower-case letters alone, at most eight
// of them (the fast readings compare a name as one eight-byte number).
#define LUMIVER_HIT_NAMES(X)           \
    X(Page, "page", "pg")              \
    X(Position, "position", "pos")     \
    X(Length, "length", "len")

namespace lumiver {

// The values of the body tag's names the reader tells apart.
inline constexpr char kUnitsCharacters[] = "characters";  // else words
inline constexpr char kUnitsWords[] = "words";
inline constexpr char kModeActive[] = "active";  // scroll the first hits into view

// How much of a "Units" and a "version" value counts.
inline constexpr std::size_t kUnitsTextLength = 14;
inline constexpr std::size_t kVersionTextLength = 9;

// A position or length that does not fit its 16-bit field adds no hit: cut
// to its low 16 bits it would highlight other text. 65535 is no position.
inline constexpr std::int32_t kLastPosition = 65534;
inline constexpr std::int32_t kLastLength = 65535;

// Each name's place in its list: kBodyUnits, ..., kHitPage, ...
#define LUMIVER_BODY_NAME_PLACE(id, name) kBody##id,
enum BodyTagNamePlace { LUMIVER_BODY_NAMES(LUMIVER_BODY_NAME_PLACE) };
#undef LUMIVER_BODY_NAME_PLACE
#define LUMIVER_HIT_NAME_PLACE(id, name, alias) kHit##id,
enum HitTagNamePlace { LUMIVER_HIT_NAMES(LUMIVER_HIT_NAME_PLACE) };
#undef LUMIVER_HIT_NAME_PLACE

// The hit tag's names with their aliases, in the order of LUMIVER_HIT_NAMES.
struct HitTagName {
    std::string_view name;
    std::string_view alias;
};

#define LUMIVER_HIT_NAME_ENTRY(id, name, alias) HitTagName{name, alias},
inline constexpr HitTagName kHitTagNames[] = {LUMIVER_HIT_NAMES(LUMIVER_HIT_NAME_ENTRY)};
#undef LUMIVER_HIT_NAME_ENTRY

#define LUMIVER_BODY_NAME_ENTRY(id, name) std::string_view{name},
inline constexpr std::string_view kBodyTagNames[] = {LUMIVER_BODY_NAMES(LUMIVER_BODY_NAME_ENTRY)};
#undef LUMIVER_BODY_NAME_ENTRY

namespace vocabulary_checks {
// The fast readings compare a hit tag's name in lower case.
constexpr bool LettersAlone(std::string_view name) {
    if (name.empty() || name.size() > 8) return false;
    for (char c : name) {
        if (c < 'a' || c > 'z') return false;
    }
    return true;
}
constexpr bool HitNamesFit() {
    for (const HitTagName& n : kHitTagNames) {
        if (!LettersAlone(n.name) || !LettersAlone(n.alias)) return false;
    }
    return true;
}
static_assert(HitNamesFit(), "a hit tag's name is lower-case letters alone, at most eight");
}  // namespace vocabulary_checks

}  // namespace lumiver
