// The baselines of the reader: RapidXML (in situ), pugixml and expat
// parsing the same generated highlight files, which are well-formed XML,
// and collecting page, position and length of every hit into a vector, as
// the reader collects them into its hit list.
#include <expat.h>

#include <cstdlib>
#include <cstring>
#include <pugixml.hpp>
#include <rapidxml/rapidxml.hpp>
#include <string>
#include <vector>

#include "bench_viewer.h"

namespace lumiver::bench {
namespace {

// Walks the tree pugixml builds, following XML, Body, highlights and loc by name. Only the last
// pass's hits are compared with the generated ones, after the loop, so the check adds nothing to
// the timing.
void PugixmlFile(benchmark::State& state) {
    std::vector<GeneratedHit> expected;
    const std::string text = GenerateHighlightFile(static_cast<std::size_t>(state.range(0)), &expected);
    std::vector<GeneratedHit> hits;
    for (auto _ : state) {
        hits = {};
        // Declared inside the loop, so building the tree and freeing it both count in every pass.
        pugi::xml_document document;
        // load_buffer copies the text, as the reader copies the parameter value.
        if (!document.load_buffer(text.data(), text.size())) {
            state.SkipWithError("pugixml refused the file");
            break;
        }
        // No null checks are needed: a missing child is an empty handle whose children form an
        // empty range, and a missing attribute reads as 0.
        for (pugi::xml_node body : document.child("XML").children("Body")) {
            for (pugi::xml_node section : body.children("highlights")) {
                for (pugi::xml_node loc : section.children("loc")) {
                    hits.push_back({loc.attribute("pg").as_int(),
                                    static_cast<std::uint16_t>(loc.attribute("pos").as_uint()),
                                    static_cast<std::uint16_t>(loc.attribute("len").as_uint())});
                }
            }
        }
        benchmark::DoNotOptimize(hits.data());
    }
    if (!SameHits(hits, expected)) state.SkipWithError("pugixml collected other hits");
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
}
// The multiplier has to be set before Range, which works out the sizes from it at once.
BENCHMARK(PugixmlFile)->RangeMultiplier(32)->Range(kSmallestFile, kLargestFile);

// In situ, as RapidXML is meant to be used: it parses a copy of the text
// (the reader works on a copy of the parameter value too) and leaves the
// names and values in place, terminated there.
void RapidxmlFile(benchmark::State& state) {
    std::vector<GeneratedHit> expected;
    const std::string text = GenerateHighlightFile(static_cast<std::size_t>(state.range(0)), &expected);
    std::vector<GeneratedHit> hits;
    std::vector<char> copy;
    bool parsed = true;
    for (auto _ : state) {
        hits = {};
        // The parse writes into this buffer, so every pass needs a fresh copy. The extra byte is
        // the terminating NUL, by which RapidXML finds the end: 1000 characters of text make a
        // copy of 1001.
        copy.assign(text.c_str(), text.c_str() + text.size() + 1);
        // Its nodes point into the copy rather than owning their text, so the copy must outlive it
        // and stay unchanged until the walk is done.
        rapidxml::xml_document<> document;
        try {
            document.parse<rapidxml::parse_default>(copy.data());
        } catch (const rapidxml::parse_error&) {
            parsed = false;
            break;
        }
        using Node = rapidxml::xml_node<>;
        Node* root = document.first_node("XML");
        for (Node* body = root != nullptr ? root->first_node("Body") : nullptr; body != nullptr;
             body = body->next_sibling("Body")) {
            for (Node* section = body->first_node("highlights"); section != nullptr;
                 section = section->next_sibling("highlights")) {
                for (Node* loc = section->first_node("loc"); loc != nullptr; loc = loc->next_sibling("loc")) {
                    // RapidXML gives a null pointer for an absent attribute; it counts as 0 below,
                    // as in the other two baselines.
                    const auto* pg = loc->first_attribute("pg");
                    const auto* pos = loc->first_attribute("pos");
                    const auto* len = loc->first_attribute("len");
                    // strtol can run on the values because the default parse terminates them in
                    // place. The 16-bit casts wrap: a pos of 65537 would be stored as 1.
                    hits.push_back({pg != nullptr ? static_cast<std::int32_t>(std::strtol(pg->value(), nullptr, 10)) : 0,
                                    pos != nullptr ? static_cast<std::uint16_t>(std::strtoul(pos->value(), nullptr, 10)) : std::uint16_t{0},
                                    len != nullptr ? static_cast<std::uint16_t>(std::strtoul(len->value(), nullptr, 10)) : std::uint16_t{0}});
                }
            }
        }
        benchmark::DoNotOptimize(hits.data());
    }
    if (!parsed) state.SkipWithError("RapidXML refused the file");
    else if (!SameHits(hits, expected)) state.SkipWithError("RapidXML collected other hits");
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
}
BENCHMARK(RapidxmlFile)->RangeMultiplier(32)->Range(kSmallestFile, kLargestFile);

// Called by expat at each start tag. It matches loc at any depth, where the tree walks require the
// path down from XML.
void XMLCALL ExpatStart(void* data, const XML_Char* name, const XML_Char** attributes) {
    if (std::strcmp(name, "loc") != 0) return;
    GeneratedHit hit{0, 0, 0};
    // Names and values alternate up to a null pointer, hence the step of two: pg, 3, pos, 14, len,
    // 2 gives the hit {3, 14, 2}, in whatever order the pairs come.
    for (const XML_Char** a = attributes; *a != nullptr; a += 2) {
        if (std::strcmp(a[0], "pg") == 0) {
            hit.page = static_cast<std::int32_t>(std::strtol(a[1], nullptr, 10));
        } else if (std::strcmp(a[0], "pos") == 0) {
            hit.position = static_cast<std::uint16_t>(std::strtoul(a[1], nullptr, 10));
        } else if (std::strcmp(a[0], "len") == 0) {
            hit.length = static_cast<std::uint16_t>(std::strtoul(a[1], nullptr, 10));
        }
    }
    // The cast must match the pointer type given to XML_SetUserData.
    static_cast<std::vector<GeneratedHit>*>(data)->push_back(hit);
}

void ExpatFile(benchmark::State& state) {
    std::vector<GeneratedHit> expected;
    const std::string text = GenerateHighlightFile(static_cast<std::size_t>(state.range(0)), &expected);
    std::vector<GeneratedHit> hits;
    for (auto _ : state) {
        hits = {};
        // A parser that has taken its final chunk cannot start another document without a reset,
        // so each pass makes its own.
        XML_Parser parser = XML_ParserCreate(nullptr);
        XML_SetUserData(parser, &hits);
        XML_SetStartElementHandler(parser, ExpatStart);
        // The last argument marks the text as complete, so an element left open is an error
        // instead of a wait for more input.
        const bool parsed = XML_Parse(parser, text.data(), static_cast<int>(text.size()), 1) == XML_STATUS_OK;
        // Freed before the result is looked at, so a refused file does not leak the parser.
        XML_ParserFree(parser);
        if (!parsed) {
            state.SkipWithError("expat refused the file");
            break;
        }
        benchmark::DoNotOptimize(hits.data());
    }
    if (!SameHits(hits, expected)) state.SkipWithError("expat collected other hits");
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
}
BENCHMARK(ExpatFile)->RangeMultiplier(32)->Range(kSmallestFile, kLargestFile);

}  // namespace
}  // namespace lumiver::bench
