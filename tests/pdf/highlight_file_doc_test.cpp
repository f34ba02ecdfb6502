// docs/highlight-file.md, the reference for people who write highlight
// files, run as its reader would run it, block by block in one folder:
// - console: each "$ " line run by the shell, the built lumiver-view and
//   lumiver-make-pdf on the PATH; its standard output must be the lines
//   after it, to the letter (the commands run first, the first of them
//   writing the document sample.pdf);
// - highlight-file: the file opened on sample.pdf with `lumiver-view open
//   --json`; what the plug-in showed, in the form of a shown block, must be
//   the shown block after it;
// - link: the value of its parameter xml, percent-decoded, opened the same
//   way; and the value must be the file encoded as the reference says.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "markdown_blocks.h"
#include "pdf_support.h"

namespace {

using nlohmann::json;
namespace fs = std::filesystem;

// What the plug-in showed, as the reference's shown blocks say it: the unit
// (and the word finder's version), the colour, the scrolling, then each hit
// with its text; or "nothing shown".
std::string Shown(const json& report) {
    if (report.is_discarded()) return "(no report)";
    if (!report["read"].get<bool>()) return "nothing shown\n";
    std::string out = report["units"].is_null() ? "unit not seen" : report["units"].get<std::string>();
    if (report["wordFinderVersion"].is_number()) {
        out += ", word finder version " + std::to_string(report["wordFinderVersion"].get<int>());
    }
    const json& color = report["color"];
    out += ", color " + std::to_string(color[0].get<int>()) + " " + std::to_string(color[1].get<int>()) + " " +
           std::to_string(color[2].get<int>());
    out += report["scroll"].is_null() ? ", scroll not seen" : report["scroll"].get<bool>() ? ", scrolled" : ", not scrolled";
    out += "\n";
    for (const json& page : report["pages"]) {
        for (const json& hit : page["hits"]) {
            out += "page " + std::to_string(page["page"].get<int>()) + ", position " +
                   std::to_string(hit["position"].get<int>()) + ", length " + std::to_string(hit["length"].get<int>()) +
                   ": " + (hit["text"].is_null() ? std::string("no such page") : "\"" + hit["text"].get<std::string>() + "\"") +
                   "\n";
        }
    }
    return out;
}

std::string ShownByOpening(const std::string& folder, const std::string& file) {
    const pdf_test::Run run = pdf_test::RunViewIn(folder, {"open", "sample.pdf", file, "--json"});
    EXPECT_EQ(run.status, 0) << run.err;
    return Shown(json::parse(run.out, nullptr, false));
}

// Percent-encoding as the reference has it: every byte but the letters, the
// digits and - . _ ~ as % and two capital hexadecimal digits.
std::string PercentEncoded(const std::string& bytes) {
    std::string out;
    for (const char c : bytes) {
        const unsigned char byte = static_cast<unsigned char>(c);
        if (std::isalnum(byte) != 0 || c == '-' || c == '.' || c == '_' || c == '~') {
            out += c;
        } else {
            char escaped[4];
            std::snprintf(escaped, sizeof escaped, "%%%02X", byte);
            out += escaped;
        }
    }
    return out;
}

std::string PercentDecoded(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size() && std::isxdigit(static_cast<unsigned char>(text[i + 1])) != 0 &&
            std::isxdigit(static_cast<unsigned char>(text[i + 2])) != 0) {
            out += static_cast<char>(std::stoi(text.substr(i + 1, 2), nullptr, 16));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

TEST(HighlightFileReference, EveryExampleShowsWhatItSays) {
    const std::string reference = pdf_test::ReadFile(std::string(LUMIVER_SOURCE_DIR) + "/docs/highlight-file.md");
    ASSERT_FALSE(reference.empty());
    const std::string folder = pdf_test::TestFolder();
    const std::string path = fs::path(LUMIVER_VIEW_PATH).parent_path().string() + ":" +
                             fs::path(LUMIVER_MAKE_PDF_PATH).parent_path().string() + ":" + std::getenv("PATH");
    setenv("PATH", path.c_str(), 1);

    // The commands first, in order: the first writes the document that the
    // examples, wherever they stand, are opened on.
    const std::vector<pdf_test::FencedBlock> blocks = pdf_test::FencedBlocks(reference);
    std::map<std::string, int> seen;
    for (const pdf_test::FencedBlock& block : blocks) {
        ++seen[block.info];
        SCOPED_TRACE("the block at line " + std::to_string(block.line) + " (" + block.info + ")");
        if (block.info == "console") {
            const std::vector<std::string> lines = pdf_test::Lines(block.body);
            ASSERT_FALSE(lines.empty());
            for (std::size_t at = 0; at < lines.size();) {
                ASSERT_EQ(lines[at].rfind("$ ", 0), 0u) << lines[at];
                const std::string command = lines[at].substr(2);
                std::string expected;
                for (++at; at < lines.size() && lines[at].rfind("$ ", 0) != 0; ++at) expected += lines[at] + "\n";
                SCOPED_TRACE(command);
                const pdf_test::Run run = pdf_test::RunProgram("/bin/sh", {"-c", command}, "", folder);
                EXPECT_EQ(run.status, 0) << run.err;
                EXPECT_EQ(run.out, expected);
            }
        }
    }
    ASSERT_TRUE(fs::is_regular_file(folder + "/sample.pdf"));
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        const pdf_test::FencedBlock& block = blocks[i];
        SCOPED_TRACE("the block at line " + std::to_string(block.line) + " (" + block.info + ")");
        if (block.info == "console") continue;
        if (block.info != "highlight-file" && block.info != "link") {
            // A shown block belongs to the example before it, read there.
            EXPECT_EQ(block.info, "shown") << "a block of a kind no test reads";
            EXPECT_TRUE(i > 0 && (blocks[i - 1].info == "highlight-file" || blocks[i - 1].info == "link"))
                << "a shown block after no example";
            continue;
        }
        ASSERT_LT(i + 1, blocks.size());
        ASSERT_EQ(blocks[i + 1].info, "shown") << "an example without its shown block";
        std::string file = block.body;
        if (block.info == "link") {
            const std::string link = pdf_test::Lines(block.body).at(0);
            const std::string key = "#xml=";
            const std::size_t at = link.find(key);
            ASSERT_NE(at, std::string::npos) << link;
            std::string value = link.substr(at + key.size());
            value = value.substr(0, value.find('&'));
            file = PercentDecoded(value);
            EXPECT_EQ(PercentEncoded(file), value) << "encoded otherwise than the reference says";
            EXPECT_NE(reference.find("`" + file.substr(0, 20)), std::string::npos) << "the decoded file is given";
        }
        const std::string name = "example-" + std::to_string(block.line) + ".xml";
        pdf_test::WriteFile(name, file);
        EXPECT_EQ(ShownByOpening(folder, name), blocks[i + 1].body);
    }
    // The kinds of example the reference promises are there.
    EXPECT_GE(seen["console"], 3);
    EXPECT_GE(seen["highlight-file"], 4);
    EXPECT_EQ(seen["link"], 1);
    EXPECT_EQ(seen["shown"], seen["highlight-file"] + seen["link"]);
}

}  // namespace
