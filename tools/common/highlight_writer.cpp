#include "highlight_writer.h"

#include <set>

namespace lumiver_tools {

WrittenHighlights WriteHighlightFile(const std::vector<orvhost::PhraseHit>& hits, const HighlightFileForm& form) {
    WrittenHighlights out;
    std::string body = std::string("<Body Units=") + (form.words ? "words" : "characters");
    if (!form.color.empty()) body += " color=#" + form.color;
    if (!form.mode.empty()) body += " mode=" + form.mode;
    body += " version=2>";
    out.text = "<XML>\n" + body + "\n<highlights>\n";
    std::set<std::int32_t> pages;
    for (const orvhost::PhraseHit& hit : hits) {
        if (hit.position > kLastPosition || hit.length > kLongestLength) {
            ++out.leftOut;
            continue;
        }
        out.text += "<loc pg=" + std::to_string(hit.page) + " pos=" + std::to_string(hit.position) +
                    " len=" + std::to_string(hit.length) + " />\n";
        ++out.hits;
        pages.insert(hit.page);
    }
    out.pages = pages.size();
    out.text += "</highlights>\n</Body>\n</XML>\n";
    return out;
}

std::string AsOpenParameter(const std::string& key, std::string file) {
    for (char& c : file) {
        if (c == '\n') c = ' ';
    }
    return key + "=" + file + "\n";
}

}  // namespace lumiver_tools
