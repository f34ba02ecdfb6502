// The commands of lumiver-view. Each returns the program's exit status
// (status.h: 0 done, 1 a fault found, 2 unusable input or usage).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "tool_common.h"

namespace lumiver_view {

struct FindOptions {
    std::string document;
    std::string phrase;                // the phrase given as an argument, if any
    bool phraseGiven = false;          // (an empty one included)
    std::vector<std::string> phrases;  // and those given with --phrase, in order
    std::string units = "characters";  // or "words"
    bool substring = false;            // phrase words may be parts of page words at the phrase's ends
    bool matchCase = false;
    bool ignoreDiacritics = false;
    bool anyWord = false;       // each word of a phrase on its own
    bool afterElision = false;  // "option" finds "l'option"
    std::string color;          // six hexadecimal digits, or empty for the viewer's default
    std::string mode = "active";  // scroll to the first hits, or "passive"
    std::string key;              // "xml" or "orvakiv": print the open parameter; empty: the file
    bool json = false;            // the counts and the file as one JSON object
};
int Find(const FindOptions& options);

// The pictures' resolutions, in dots per inch.
inline constexpr double kLeastDpi = 10;
inline constexpr double kMostDpi = 600;

// How long `open` may take unless the command line says otherwise.
inline constexpr unsigned kOpenTimeoutSeconds = 600;

struct OpenOptions {
    std::string document;
    std::string highlights;  // a file, or "-" for standard input
    std::string module;      // the plug-in module
    std::vector<std::string> with;    // modules loaded beside it, after it, in this order
    std::vector<std::string> params;  // KEY=FILE: open parameters passed after the highlight file, in order
    std::string key = "xml";      // or "orvakiv"
    std::string answer = "yes";   // to the viewer's word-finder question, or "no"
    // "page", "hit" or "page-only": set through the plug-in's table before
    // the presses; empty leaves the mode the plug-in starts with (page).
    std::string stepMode;
    std::vector<std::string> presses;  // "prev" or "next", in order
    bool shift = false;                // modifier bit 0 held for every press
    bool json = false;
    std::string pictures;  // a folder for PNG pictures, or empty for none
    double dpi = 100;
    std::string html;  // a folder for the HTML report and its pictures, or empty for none
    unsigned timeout = kOpenTimeoutSeconds;  // for the whole run, in its child process
};
int Open(const OpenOptions& options);
// `open` as the command line runs it: Open in a child of this program
// started with `arguments` (the command line without the program), with the
// time limit, so that a module that crashes, ends the process or hangs is
// "lumiver-view: open: crashed (signal 11) in the initialization phase" and
// status 1.
int OpenInChild(const OpenOptions& options, const std::vector<std::string>& arguments);

struct TextOptions {
    std::string document;
    std::string page = "0";       // as given: a decimal number, checked against the document's pages
    std::string units = "words";  // or "characters"
    bool json = false;
};
int Text(const TextOptions& options);

struct ExplainOptions {
    std::string document;
    std::string highlights;  // a file, or "-" for standard input
    std::string module;
    std::string key = "xml";
    std::string answer = "yes";
    bool json = false;
    bool strict = false;
};
int Explain(const ExplainOptions& options);

// The highlight file's bytes, from a file or, for "-", standard input;
// nothing, with the reason reported after `command` ("" or "explain: "), when
// they cannot be had.
std::optional<std::string> ReadHighlightFile(const std::string& path, const std::string& command);

}  // namespace lumiver_view
