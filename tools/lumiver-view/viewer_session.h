// One run of the plug-in in the reference viewer, as `open` drives it: the
// module loaded and started, one PDF document opened with an open parameter,
// buttons pressed, the module unloaded.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "host/host.h"
#include "host/model/views.h"
#include "host/pdf/page_picture.h"
#include "host/pdf/pdf_document.h"
#include "open_report.h"
#include "tool_common.h"

namespace lumiver_view {

using orvanne::DocView;
using orvanne::Document;
using orvanne::Table;

class ViewerSession {
public:
    ViewerSession() = default;
    ViewerSession(const ViewerSession&) = delete;
    ViewerSession& operator=(const ViewerSession&) = delete;
    ~ViewerSession();

    // Loads the module as the viewer does and runs its export and
    // initialization phases, each step told (TellStep) in a told child;
    // false with the reason in `error` when it does not get through.
    bool load(const std::string& modulePath, std::string* error) {
        return load(std::vector<std::string>{modulePath}, error);
    }
    // The same for several, the plug-in first, as the viewer loads them:
    // each through its handshake in turn, then every export phase, then
    // every initialization phase, in this order. What each registered goes
    // to the report of the document opened next.
    bool load(const std::vector<std::string>& modulePaths, std::string* error);
    // Whether the viewer took the modules (though their start-up may have failed).
    bool loaded() const { return !modules_.empty(); }

    // Where reading the hits back says how far it is; null for nowhere.
    void reportProgressTo(Progress* progress) { progress_ = progress; }

    // Opens the document in a new document view, the front one, with the
    // open parameter `key` = the `size` bytes of `value`, the user answering
    // the viewer's question with its first button (`answerYes`) or its
    // second; then hands each of `more` to its handler for the same view, in
    // order, and lets the viewer handle its events. Fills in what the
    // plug-in set, what the modules did, and hands the hits it shows, with
    // their texts, to `hits`.
    struct Parameter {
        std::string key;
        std::string file;   // where the value was read from, for the report
        std::string value;
    };
    void open(std::unique_ptr<orvhost::PdfDocument> document, const std::string& key,
              std::unique_ptr<char[]> value, std::size_t size, bool answerYes, OpenReport& report,
              ReportHits& hits, const std::vector<Parameter>& more = {});
    // The same with the value copied from `value`, the hits kept in the
    // report's pages.
    void open(std::unique_ptr<orvhost::PdfDocument> document, const std::string& key, const std::string& value,
              bool answerYes, OpenReport& report);

    // Sets the step mode of the document view's highlighting through the
    // plug-in's table (HighlightStateSetMode), as a client plug-in sets it.
    void setStepMode(std::uint32_t mode);

    // Presses the toolbar button "prev" or "next", with modifier bit 0 when
    // `shift`, then lets the viewer handle its events. False when the viewer
    // did not let the user press it (not on the toolbar, or disabled).
    bool press(const std::string& button, bool shift);

    // The position, the buttons' states and the page shown now.
    ReportStep now();
    // What the plug-in drew on the page shown since the viewer last redrew
    // it, in the colours it drew in.
    std::vector<orvhost::PaintedSelection> drawnOnScreen();

    // Runs every module's unload phase, in load order, and lets them go;
    // notes in the report what went wrong at the boundary over the whole run.
    void unload(OpenReport& report);

private:
    void readHits(OpenReport& report, ReportHits& hits);
    const orvhost::PageViewRecord* pageView();
    // Brings what is on the screen up to date with the page view's record.
    void noteScreen();
    // The plug-in's own table, asked of the kernel as a client plug-in asks
    // for it; null when the plug-in serves none.
    Table serviceTable();

    orvhost::Host host_;
    std::vector<orvhost::PluginModule*> modules_;  // in load order, the plug-in first
    std::vector<ReportModule> loadedModules_;        // and what each did while it loaded
    Document document_ = nullptr;
    DocView view_ = nullptr;
    Table orvakiv_ = nullptr;
    Progress* progress_ = nullptr;
    // How much of the page view's record had been seen at the last step.
    struct Seen {
        std::int32_t page = -1;
        std::size_t scrolls = 0, invalidations = 0, drawn = 0;
    } seen_;
    std::vector<orvhost::DrawnSelection> onScreen_;
    // The page view's scrolls already reported.
    std::size_t scrollsReported_ = 0;
};

}  // namespace lumiver_view
