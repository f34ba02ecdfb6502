// The reader as the viewer reaches it: a fresh reference viewer with the core
// bound to it, the handler registered for both keys as start-up registers
// it, and a small synthetic document opened with the open parameter. After
// every open the session checks what no file and no failure may leave: a
// frame pushed, a misuse of the viewer, a page acquired, a bracket open, a
// word finder alive, or a hit in the view's list that breaks the format's
// rules; then it drops the view's highlighting and checks that no block is
// left.
#pragma once

#include <set>
#include <string>
#include <utility>

#include "boundary/guarded.h"
#include "fuzz_support.h"
#include "highlight_states.h"
#include "hits/highlight_list.h"
#include "hits/state_registry.h"
#include "hlfile/reader.h"
#include "host/model/alerts.h"
#include "host/model/documents.h"
#include "host/model/views.h"
#include "host/model/word_finders.h"
#include "host/open_document.h"
#include "locale/language.h"

namespace lumiver_fuzz {

using orvanne::Document;
using orvanne::DocView;
using orvanne::ErrorCode;
using orvanne::OpenParamHandlerRecord;

// What the question raises when the input makes the alert fail.
inline constexpr ErrorCode kAlertRaise = 0x0A1E;

// Four pages of forty words, laid out once for every input: laying out is
// most of what a fresh document costs.
class SharedLayout : public orvhost::DocumentSource {
public:
    std::int32_t pageCount() const override { return layout().pageCount(); }
    const orvhost::PageLayout& page(std::int32_t number) const override { return layout().page(number); }

private:
    static const orvhost::DocumentSource& layout() {
        static const std::unique_ptr<orvhost::DocumentSource> source = [] {
            orvhost::SyntheticDocument description;
            for (int page = 0; page < 4; ++page) {
                description.pages.push_back(orvhost::NumberedWords(40, "p" + std::to_string(page) + "w"));
            }
            return orvhost::LayOutSynthetic(description);
        }();
        return *source;
    }
};

// The word finders the document can make, the viewer's way of refusing
// another version, and the user's answer to the question: all from one byte.
//
// Making a viewer and binding the core to it costs more than most files, so
// one viewer serves a few thousand inputs in turn; each input gets its own
// document and view, and everything an input may change is reset before
// the next (the log, injections, answers, the reader's callbacks, which are
// made again so that every input makes the same calls). The plug-in's state
// starts from load with every fresh viewer (BoundViewer). A fresh viewer now
// and then keeps what the viewer records of every input (word finders made,
// failures escaped) from growing without end.
class ReaderViewer {
public:
    explicit ReaderViewer(std::uint8_t choices) {
        using namespace lumiver;
        static unsigned inputs = 0;
        if (shared_ == nullptr || ++inputs % 4096 == 0) {
            shared_.reset();
            shared_ = std::make_unique<BoundViewer>();
            record_.size = 8;
            record_.handler = WrapProc(&HighlightParamHandler);
            for (const char* name : {kParamKeyOrvakiv, kParamKeyXml}) {
                FUZZ_CHECK(ViewerRegisterOpenParamHandler(gState.extensionId, KernelAtomFromString(name), &record_) == 1,
                           "the handler could not be registered");
            }
        }
        viewer_ = shared_.get();
        gState.readerNotifyCallback = nullptr;
        gState.readerReleaseCallback = nullptr;
        orvhost::Host& host = viewer_->host();
        host.clearLog();
        host.log().stopRaising();
        host.alerts().clearAnswers();

        const std::set<std::uint16_t> versions = (choices & 1) != 0 ? std::set<std::uint16_t>{1}
                                                                    : std::set<std::uint16_t>{1, 2};
        document = host.documents().open(std::make_unique<SharedLayout>(), versions);
        host.documents().wordFinders().setRefusal((choices & 2) != 0 ? orvhost::WordFinders::Refusal::kRaise
                                                                     : orvhost::WordFinders::Refusal::kNull);
        switch (choices >> 2 & 3) {
            case 0: host.alerts().answerWith(1); break;
            case 1: host.alerts().answerWith(2); break;
            case 2: host.alerts().raiseWith(kAlertRaise); break;
            default: break;  // unanswered: the viewer declines
        }
        key = (choices & 16) != 0 ? kParamKeyOrvakiv : kParamKeyXml;
    }

    ~ReaderViewer() {
        if (view_ != nullptr) host().views().close(view_);
        host().documents().close(document);
        if (discard_) shared_.reset();
        discard_ = false;
    }

    // The next input gets a fresh viewer: this one holds what a call that
    // raised instead of running left to it (a word finder, a block).
    static void DiscardViewer() { discard_ = true; }

    orvhost::Host& host() { return viewer_->host(); }

    orvhost::ParameterOpen open(const std::string& file) {
        orvhost::ParameterOpen opened = orvhost::OpenWithParameter(host(), document, key, file);
        view_ = opened.view;
        return opened;
    }

    // The hits a state holds must obey the format: a page, a position, and
    // no position twice on one page.
    void checkState(DocView view) {
        const lumiver::HighlightState* state = lumiver::HighlightStateLookup(view);
        if (state == nullptr) return;
        const lumiver::HighlightList* list = state->hitList;
        FUZZ_CHECK(list != nullptr && lumiver::HighlightListGetTotalHits(list) > 0, "a state without hits");
        std::set<std::int32_t> pages;
        std::uint32_t total = 0;
        for (std::uint32_t i = 0; i < lumiver::HighlightListGetPageCount(list); ++i) {
            std::set<std::uint16_t> positions;
            std::int32_t page = 0;
            std::uint16_t position = 0;
            std::uint16_t length = 0;
            for (std::uint16_t j = 0; lumiver::HighlightListGetHit(list, i, j, &page, &position, &length) == 1; ++j) {
                FUZZ_CHECK(page != -1, "a hit on page -1");
                FUZZ_CHECK(position != 0xFFFF, "a hit at position 65535");
                FUZZ_CHECK(positions.insert(position).second, "position %u twice on page %d", position, page);
                ++total;
            }
            FUZZ_CHECK(pages.insert(page).second || positions.empty(), "page %d twice", page);
        }
        FUZZ_CHECK(total == lumiver::HighlightListGetTotalHits(list), "%u hits counted as %u", total,
                   lumiver::HighlightListGetTotalHits(list));
    }

    // What the viewer itself would have cleaned up: a page or bracket the
    // plug-in could not release because the call to release it raised.
    void checkAndDrop(DocView view, bool mayLeaveToViewer) {
        orvhost::Host& h = host();
        FUZZ_CHECK(h.kernel().frameDepth() == 0, "%zu frame(s) left pushed", h.kernel().frameDepth());
        FUZZ_CHECK(h.violations().lines().empty(), "violation: %s", h.violations().lines().empty() ? "" : h.violations().lines()[0].c_str());
        if (!mayLeaveToViewer) {
            FUZZ_CHECK(h.documents().acquiredPages() == 0, "pages left acquired");
            FUZZ_CHECK(h.views().openBrackets() == 0, "update brackets left open");
            FUZZ_CHECK(h.documents().wordFinders().live() == 0, "word finders left");
        }
        checkState(view);
        lumiver::test::DropStates();
        FUZZ_CHECK(h.allocator().liveBlocks() == 0, "%zu blocks left", h.allocator().liveBlocks());
    }

    Document document = nullptr;
    const char* key = nullptr;

private:
    BoundViewer* viewer_ = nullptr;
    DocView view_ = nullptr;
    static inline std::unique_ptr<BoundViewer> shared_;
    static inline bool discard_ = false;
    static inline OpenParamHandlerRecord record_{};
};

}  // namespace lumiver_fuzz
