/*
 * Builds one HTML page from an OpenReport in a string stream and hands the finished text to
 * WriteWholeFile. BoxCell and HitOutlines return markup that goes out as it is, while StepLabel
 * and PositionText return plain text that the caller must pass through Escape. The steps are
 * walked twice, once for the pictures and once for the table of presses. The hits are walked in
 * the same order for the outlines and for the table of hits, so that an outline's data-row is the
 * index of its row in the table body.
 */
#include "html_report.h"

#include <cstdio>
#include <filesystem>
#include <sstream>

#include "common/html_text.h"
#include "common/output.h"

namespace lumiver_view {
namespace {

std::string Escape(const std::string& text) { return lumiver_tools::EscapeHtml(text); }

// Two decimals, cut to 31 characters at most because snprintf keeps within the buffer. The style
// percentages in HitOutlines need a point as decimal separator, which snprintf takes from the C
// locale in force.
std::string Number(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", value);
    return text;
}

// An unknown box still yields a cell, so the row keeps its columns.
std::string BoxCell(const std::optional<ReportBox>& box) {
    if (!box) return "<td class=\"none\">none</td>";
    return "<td>" + Number((*box)[0]) + ", " + Number((*box)[1]) + ", " + Number((*box)[2]) + ", " +
           Number((*box)[3]) + "</td>";
}

std::string PositionText(const std::optional<ReportPosition>& position) {
    if (!position) return "none";
    return "entry " + std::to_string(position->entry) + ", hit " + std::to_string(position->hit) + " (page " +
           std::to_string(position->page) + ")";
}

const char* OnOff(bool enabled) { return enabled ? "enabled" : "disabled"; }

// Step 0 is the state before any press, so its press fields are not looked at. Step 2 with press
// "Next" and shift held gives "Press 2: Next with shift".
std::string StepLabel(std::size_t index, const ReportStep& step) {
    if (index == 0) return "Start";
    std::string label = "Press " + std::to_string(index) + ": " + step.press;
    if (step.shift) label += " with shift";
    if (!step.pressed) label += " (disabled, not pressed)";
    return label;
}

// The outlines of the hits on the page a step shows, placed in percent of
// the picture so that they stay on their words whatever size it is shown at.
std::string HitOutlines(const OpenReport& report, const ReportStep& step) {
    std::string out;
    if (!step.view) return out;
    const double width = step.view->pageSize[0];
    const double height = step.view->pageSize[1];
    // Both sizes are divisors below; a page without extent gets no outlines.
    if (width <= 0 || height <= 0) return out;
    std::size_t row = 0;
    for (const ReportPage& page : report.pages) {
        for (const ReportHit& hit : page.hits) {
            // Counted before the skip below, so hits on other pages and hits without a box use up
            // a number too. With two hits on page 1 and one on page 3, the outline on page 3 gets
            // data-row 2, the third row of the table.
            const std::size_t number = row++;
            if (page.page != step.pageShown || !hit.box) continue;
            const ReportBox& b = *hit.box;
            const bool current = step.current && step.current->page == page.page;
            // Box coordinates grow upwards from the bottom of the page, CSS offsets downwards from
            // the top, hence height - b[1]. On a 600 by 800 page the box 60, 700, 180, 680 gives
            // left 10%, top 12.5%, width 20% and height 2.5%.
            out += "<div class=\"hit" + std::string(current ? " current" : "") + "\" data-row=\"" +
                   std::to_string(number) + "\" title=\"" + Escape(hit.text.value_or("")) + "\" style=\"left:" +
                   Number(b[0] / width * 100) + "%;top:" + Number((height - b[1]) / height * 100) +
                   "%;width:" + Number((b[2] - b[0]) / width * 100) + "%;height:" +
                   Number((b[1] - b[3]) / height * 100) + "%\"></div>";
        }
    }
    return out;
}

// The relative position of .page makes it the frame that the outlines' percentages refer to. Its
// zero line height keeps the browser from adding a text line's gap under the picture, which would
// make the frame taller than the picture and shift the outlines.
constexpr char kStyle[] = R"(
body { font-family: sans-serif; margin: 1.5em; color: #222; }
h1 { font-size: 1.4em; } h2 { font-size: 1.15em; margin-top: 1.5em; }
.summary { background: #f3f3f3; padding: 0.6em 1em; border-left: 4px solid #888; }
.summary.shown { border-color: #3a3; } .summary.nothing { border-color: #c33; }
table { border-collapse: collapse; } td, th { border: 1px solid #ccc; padding: 0.2em 0.5em; text-align: left; }
td.none { color: #888; }
.stepper { margin: 0.5em 0; } .stepper button { font-size: 1em; }
.page { position: relative; display: inline-block; border: 1px solid #999; line-height: 0; }
.page img { max-width: 100%; }
.hit { position: absolute; outline: 2px solid #06c; }
.hit.current { outline: 2px solid #d00; }
.swatch { display: inline-block; width: 1em; height: 1em; vertical-align: middle; border: 1px solid #444; }
)";

// Left and Right (or the buttons) step through the pictures; Home and End
// go to the first and the last.
constexpr char kScript[] = R"(
(function () {
  var steps = document.querySelectorAll('.step');
  var shown = 0;
  function show(i) {
    if (i < 0 || i >= steps.length) return;
    steps[shown].hidden = true;
    shown = i;
    steps[shown].hidden = false;
    document.getElementById('where').textContent = (shown + 1) + ' of ' + steps.length;
    document.getElementById('earlier').disabled = shown === 0;
    document.getElementById('later').disabled = shown === steps.length - 1;
  }
  document.getElementById('earlier').addEventListener('click', function () { show(shown - 1); });
  document.getElementById('later').addEventListener('click', function () { show(shown + 1); });
  document.addEventListener('keydown', function (e) {
    if (e.key === 'ArrowLeft') show(shown - 1);
    else if (e.key === 'ArrowRight') show(shown + 1);
    else if (e.key === 'Home') show(0);
    else if (e.key === 'End') show(steps.length - 1);
  });
  show(0);
})();
)";

}  // namespace

// The disk is not touched until the last statement, so the result and `error` come from
// WriteWholeFile alone.
bool WriteHtmlReport(const OpenReport& report, const std::string& folder, std::string* error) {
    std::ostringstream page;
    std::size_t hitCount = 0;
    for (const ReportPage& p : report.pages) hitCount += p.hits.size();
    const std::string name = std::filesystem::path(report.document).filename().string();

    // The policy refuses whatever it does not list. The inline allowances are needed for kStyle,
    // kScript and the style attributes of the outlines and the color swatch.
    page << "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
         // Nothing from elsewhere: the pictures beside the page and what
         // the page holds itself.
         << "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; img-src file: data:; "
            "style-src 'unsafe-inline'; script-src 'unsafe-inline'\">\n"
         << "<title>Lumiver: " << Escape(name) << "</title>\n<style>" << kStyle << "</style>\n</head>\n<body>\n"
         << "<h1>Lumiver: " << Escape(report.document) << "</h1>\n";

    // The class picks the border color in kStyle.
    page << "<div class=\"summary " << (report.read ? "shown" : "nothing") << "\" id=\"summary\">\n";
    page << "<p>" << report.pageCount << (report.pageCount == 1 ? " page" : " pages") << "; open parameter \""
         << Escape(report.key) << "\".</p>\n";
    if (report.read) {
        page << "<p><strong>Highlights shown: " << hitCount << (hitCount == 1 ? " hit" : " hits") << " on "
             << report.pages.size() << (report.pages.size() == 1 ? " page" : " pages") << "</strong>, counted in "
             << Escape(report.units.value_or("a unit not shown"));
        if (report.wordFinderVersion) page << " (word finder version " << *report.wordFinderVersion << ")";
        // The scroll setting has three states. The test for an unset one has to come first, since
        // the value may be read only when there is one.
        page << "; color <span class=\"swatch\" style=\"background:rgb(" << report.color[0] << ","
             << report.color[1] << "," << report.color[2] << ")\"></span> " << report.color[0] << ", "
             << report.color[1] << ", " << report.color[2] << "; "
             << (!report.scroll ? "scrolling not shown" : *report.scroll ? "scrolled to the first hits" : "not scrolled") << ".</p>\n";
    } else {
        page << "<p><strong>No highlights shown</strong>: " << Escape(report.nothingShownBecause) << "</p>\n";
    }
    if (report.question) {
        page << "<p>The viewer asked: \"" << Escape(report.question->message) << "\" [" << Escape(report.question->yes)
             << "] [" << Escape(report.question->no) << "]</p>\n";
    }
    if (report.escapedFailures != 0) {
        page << "<p>Failures that escaped the plug-in: " << report.escapedFailures << "</p>\n";
    }
    for (const std::string& violation : report.violations) page << "<p>Violation: " << Escape(violation) << "</p>\n";
    page << "</div>\n";

    page << "<h2>Pictures</h2>\n<div class=\"stepper\"><button id=\"earlier\" type=\"button\">&#9664; Earlier</button> "
            "<span id=\"where\"></span> <button id=\"later\" type=\"button\">Later &#9654;</button> "
            "(or the arrow keys)</div>\n";
    for (std::size_t i = 0; i < report.steps.size(); ++i) {
        const ReportStep& step = report.steps[i];
        // Only step 0 starts visible, which matches the script's initial shown = 0: show() hides
        // just the step it leaves, so a second visible one would stay on screen until stepped
        // through.
        page << "<div class=\"step\" data-step=\"" << i << "\"" << (i == 0 ? "" : " hidden") << ">\n<p>"
             << Escape(StepLabel(i, step)) << ": page " << step.pageShown << " shown, current "
             << Escape(PositionText(step.current)) << ", Prev " << OnOff(step.buttons.prev) << ", Next "
             << OnOff(step.buttons.next) << "</p>\n<div class=\"page\">";
        if (!step.htmlPicture.empty()) {
            page << "<img src=\"" << Escape(step.htmlPicture) << "\" alt=\"page " << step.pageShown << "\">";
        }
        page << HitOutlines(report, step) << "</div>\n</div>\n";
    }

    page << "<h2>Presses</h2>\n<table id=\"presses\">\n<tr><th>step</th><th>press</th><th>page shown</th>"
            "<th>current</th><th>Prev</th><th>Next</th><th>page area shown</th><th>scrolled to</th></tr>\n";
    for (std::size_t i = 0; i < report.steps.size(); ++i) {
        const ReportStep& step = report.steps[i];
        page << "<tr><td>" << i << "</td><td>" << Escape(StepLabel(i, step)) << "</td><td>" << step.pageShown
             << "</td><td>" << Escape(PositionText(step.current)) << "</td><td>" << OnOff(step.buttons.prev)
             << "</td><td>" << OnOff(step.buttons.next) << "</td>";
        // Both branches write two cells, which with the six before them fill the eight columns of
        // the heading.
        if (step.view) {
            page << BoxCell(step.view->visible) << "<td>";
            // Scroll targets are joined with semicolons, as in "0, 700; 0, 350"; with none the
            // cell stays empty.
            for (std::size_t s = 0; s < step.view->scrolledTo.size(); ++s) {
                page << (s == 0 ? "" : "; ") << step.view->scrolledTo[s][0] << ", " << step.view->scrolledTo[s][1];
            }
            page << "</td>";
        } else {
            page << "<td class=\"none\">none</td><td></td>";
        }
        page << "</tr>\n";
    }
    page << "</table>\n";

    page << "<h2>Hits</h2>\n<table id=\"hits\">\n<thead><tr><th>page</th><th>position</th><th>length</th>"
            "<th>text</th><th>box (left, top, right, bottom; points)</th><th>fate of its tag</th></tr></thead>\n"
            "<tbody>\n";
    // Keep this order the same as in HitOutlines and write one row for each hit, even one without
    // a page or box; otherwise the data-row numbers point to the wrong rows.
    for (const ReportPage& p : report.pages) {
        for (const ReportHit& hit : p.hits) {
            page << "<tr><td>" << p.page << "</td><td>" << hit.position << "</td><td>" << hit.length << "</td><td>"
                 << (hit.pageMissing ? "<span class=\"none\">no such page</span>" : Escape(hit.text.value_or(""))) << "</td>" << BoxCell(hit.box) << "<td>" << Escape(hit.fate) << "</td></tr>\n";
        }
    }
    page << "</tbody>\n</table>\n";
    if (hitCount == 0) page << "<p>No hits.</p>\n";
    // The script looks up its buttons and steps as soon as it runs, so it has to stand after them
    // in the body. It is written unescaped and therefore must not contain a closing script tag.
    page << "<script>" << kScript << "</script>\n</body>\n</html>\n";

    // Put in place only once written whole.
    return lumiver_tools::WriteWholeFile((std::filesystem::path(folder) / kHtmlReportName).string(), page.str(), error);
}

}  // namespace lumiver_view
