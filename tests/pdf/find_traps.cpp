#include "find_traps.h"

#include <gtest/gtest.h>

#include "pdf_support.h"
#include "text_pdf.h"

namespace pdf_test {

std::string WriteTrapsPdf() {
    lumiver_tools::TextPdf document;
    document.pages = {
        // A line break in the text is a line break on the page, so the
        // hyphens of "co-", "decompres-", "well-", "option-", "notam-" and
        // "GNU-" end their lines, and "pre-" does not.
        "A point of view in total: a print out of it.\n"
        "And then other types, pre- and post-war.\n"
        "The MIME type. (MIME type) “MIME type,” mimetype: MIME-type\n"
        "The user’s home directory, the user's files.\n"
        "café cafe\u0301 CAFÉ\n"
        "Its co-\n"
        "efficients in decompres-\n"
        "sion, a well-\n"
        "known result, into it. ﬁne Straße\n"
        "les modules option-\n"
        "nels, notam-\n"
        "ment GNU-\n"
        "PLOT l\u2019option th\u00e8se",
        "Spaced out",
    };
    // Wide enough that each letter of the second page is a word of its own.
    document.letterSpacing = {0, 6};
    const std::string path = TestFolder() + "/traps.pdf";
    std::string error;
    EXPECT_TRUE(lumiver_tools::WriteTextPdf(document, path, &error)) << error;
    return path;
}

const std::vector<Trap>& Traps() {
    static const std::vector<Trap> traps = {
        // Across the gaps: "pointof", "intotal" and "printout" hold "into".
        {"into", false, "characters", {{0, "into"}}},
        {"into", true, "characters", {{0, "into"}}},
        {"into", false, "words", {{0, "into"}}},
        {"in to", false, "words", {}},
        {"in to", true, "words", {{0, "in total:"}}},
        {"in to", true, "characters", {{0, "into"}}},
        {"dthe", true, "characters", {}},  // "And then"
        {"mimetype", false, "characters", {{0, "mimetype"}}},
        {"mimetype", false, "words", {{0, "mimetype:"}}},
        {"preand", false, "characters", {}},  // "pre-" does not end its line
        {"pre", false, "words", {{0, "pre-"}}},
        // Punctuation at the ends of words, on the page and in the phrase.
        {"MIME type", false, "words", {{0, "MIME type."}, {0, "(MIME type)"}, {0, "“MIME type,”"}}},
        {"MIME type", false, "characters", {{0, "MIMEtype"}, {0, "MIMEtype"}, {0, "MIMEtype"}}},
        {"(mime type.)", false, "words", {{0, "MIME type."}, {0, "(MIME type)"}, {0, "“MIME type,”"}}},
        {"mime-type", false, "words", {{0, "MIME-type"}}},
        {"total", false, "characters", {{0, "total"}}},
        // Whole words, and words inside longer ones.
        {"type", false, "words", {{0, "type."}, {0, "type)"}, {0, "type,”"}}},
        {"type",
         true,
         "words",
         {{0, "types,"}, {0, "type."}, {0, "type)"}, {0, "type,”"}, {0, "mimetype:"}, {0, "MIME-type"}}},
        {"the", false, "words", {{0, "The"}, {0, "The"}, {0, "the"}}},
        {"the", true, "words", {{0, "then"}, {0, "other"}, {0, "The"}, {0, "The"}, {0, "the"}}},
        {"the", true, "characters", {{0, "the"}, {0, "the"}, {0, "The"}, {0, "The"}, {0, "the"}}},
        {"ime typ", true, "characters", {{0, "IMEtyp"}, {0, "IMEtyp"}, {0, "IMEtyp"}}},
        {"ime typ", false, "words", {}},
        // Apostrophes, and the spaces a phrase may be written with.
        {"user's home directory", false, "words", {{0, "user’s home directory,"}}},
        {"user's home directory", false, "characters", {{0, "user’shomedirectory"}}},
        {"User’s files", false, "words", {{0, "user's files."}}},
        {"user's", false, "words", {{0, "user’s"}, {0, "user's"}}},
        {"home\u00A0directory", false, "words", {{0, "home directory,"}}},
        {"home\u2009directory", false, "characters", {{0, "homedirectory"}}},
        {"\u2003home \t directory\u00A0", false, "words", {{0, "home directory,"}}},
        // Accents precomposed and decomposed, ligatures, case folding.
        {"café", false, "words", {{0, "café"}, {0, "cafe\u0301"}, {0, "CAFÉ"}}},
        {"cafe\u0301", false, "characters", {{0, "café"}, {0, "cafe\u0301"}, {0, "CAFÉ"}}},
        {"cafe", true, "words", {}},
        {"fine", false, "characters", {{0, "ﬁne"}}},
        {"STRASSE", false, "words", {{0, "Straße"}}},
        // Hyphens at line ends: the two halves are one word, joined without
        // the hyphen or with it, and neither half is a word alone.
        {"coefficients", false, "words", {{0, "co- efficients"}}},
        {"coefficients", false, "characters", {{0, "co-efficients"}}},
        {"decompression", false, "characters", {{0, "decompres-sion"}}},
        {"well-known", false, "words", {{0, "well- known"}}},
        {"wellknown", false, "characters", {{0, "well-known"}}},
        {"optionnels", false, "words", {{0, "option- nels,"}}},
        {"notamment", false, "characters", {{0, "notam-ment"}}},
        {"gnuplot", false, "words", {{0, "GNU- PLOT"}}},
        {"gnu-plot", false, "characters", {{0, "GNU-PLOT"}}},
        {"co", false, "words", {}},
        {"sion", false, "characters", {}},
        {"well", false, "words", {}},
        {"ment", false, "words", {}},
        {"plot", false, "characters", {}},
        {"option nels", false, "words", {}},
        {"option nels", false, "characters", {}},
        {"nels notam", false, "words", {}},
        // A phrase begins, ends and goes on through joined words.
        {"its coefficients", false, "words", {{0, "Its co- efficients"}}},
        {"coefficients in decompression", false, "words", {{0, "co- efficients in decompres- sion,"}}},
        {"coefficients in decompression", false, "characters", {{0, "co-efficientsindecompres-sion"}}},
        {"efficients in decompression", false, "words", {}},
        {"a well-known result", false, "words", {{0, "a well- known result,"}}},
        {"known result", false, "words", {}},
        {"modules optionnels notamment gnuplot", false, "words", {{0, "modules option- nels, notam- ment GNU- PLOT"}}},
        // Substrings lie in the joined word; in characters a hit across the
        // line's end takes the hyphen in.
        {"co", true, "words", {{0, "co- efficients"}, {0, "decompres- sion,"}}},
        {"ssi", true, "characters", {{0, "s-si"}}},
        {"ion", true, "characters", {{0, "ion"}, {0, "ion"}, {0, "ion"}}},
        {"in decompres", true, "characters", {{0, "indecompres"}}},
        {"tionnel", true, "words", {{0, "option- nels,"}}},
        // Letter-spaced text: each letter a word.
        {"spaced", false, "words", {}},
        {"spaced", true, "characters", {}},
        {"s p a c e d", false, "words", {{1, "S p a c e d"}}},
        {"s p a c e d", false, "characters", {{1, "Spaced"}}},
        {"absent", false, "words", {}},
        // A find bar's options.
        {"option", false, "words", {}},
        {"option", false, "words", {{0, "l\u2019option"}}, {"--after-elision"}},
        {"option", false, "characters", {{0, "option"}}, {"--after-elision"}},
        {"these", false, "words", {}},
        {"these", false, "words", {{0, "th\u00e8se"}}, {"--ignore-diacritics"}},
        {"cafe", false, "characters", {{0, "caf\u00e9"}, {0, "cafe\u0301"}, {0, "CAF\u00c9"}}, {"--ignore-diacritics"}},
        {"caf\u00e9", false, "words", {{0, "caf\u00e9"}, {0, "cafe\u0301"}}, {"--match-case"}},
        {"CAFE", false, "words", {{0, "CAF\u00c9"}}, {"--match-case", "--ignore-diacritics"}},
        {"mime type",
         false,
         "words",
         {{0, "MIME"}, {0, "type."}, {0, "(MIME"}, {0, "type)"}, {0, "“MIME"}, {0, "type,”"}},
         {"--any"}},
        {"gnu plot", false, "words", {}, {"--any"}},
        {"co efficients", true, "characters", {{0, "co"}, {0, "efficients"}, {0, "co"}}, {"--any"}},
    };
    return traps;
}

}  // namespace pdf_test
