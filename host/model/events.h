// The reference viewer's events: notifications plug-ins register for, and
// the page-view procedures it calls once a page view has come to show a
// page. Both are called from the viewer's own event handling, after the
// call of the plug-in that caused them has returned, never from inside it:
// a page-view procedure that draws on the page view is not called again
// for its own drawing, and one that changes the page view is called once
// more, from the next round of handling.
#pragma once

#include <cstdint>
#include <set>
#include <vector>

#include "host/kernel/kernel.h"
#include "host/kernel/violations.h"
#include "orvanne/tables.h"

namespace orvhost {

ORVANNE_USE_CONTRACT_NAMES

// Rounds of handling after which page-view procedures that keep changing
// the page views they are called with count as a violation.
inline constexpr int kMaxHandlingRounds = 16;

struct NotificationRecord {
    std::uint32_t event;
    ExtensionId extension;
    HostCallback proc;
    void* clientData;
};

struct PageViewProcRecord {
    HostCallback proc;
    void* clientData;
};

class ViewerEvents {
public:
    // The procedures run in frames of `kernel`.
    ViewerEvents(Violations& violations, Kernel& kernel)
        : violations_(violations), kernel_(kernel) {}
    ViewerEvents(const ViewerEvents&) = delete;
    ViewerEvents& operator=(const ViewerEvents&) = delete;

    const std::vector<NotificationRecord>& notifications() const { return notifications_; }
    const std::vector<PageViewProcRecord>& pageViewProcs() const { return pageViewProcs_; }
    void addNotification(const NotificationRecord& record) { notifications_.push_back(record); }
    void addPageViewProc(const PageViewProcRecord& record) { pageViewProcs_.push_back(record); }

    // The event happens to `view`: every procedure registered for it is
    // called, in order of registration, then the viewer handles what they
    // caused.
    void raise(std::uint32_t event, DocView view);

    // A page view has come to show a page: another page, a scroll, or an
    // area to redraw. Its page-view procedures run when the viewer next
    // handles its events.
    void pageViewChanged(PageView pageView) { changed_.insert(pageView); }
    bool pending() const { return !changed_.empty(); }
    // Forgets the page views waiting, as when a test starts afresh.
    void dropPending() { changed_.clear(); }

    // The viewer's event handling: the page-view procedures for every page
    // view that changed, round after round until none changes.
    void handle();

    // A page view that goes away is not handed to any procedure.
    void forget(PageView pageView) {
        changed_.erase(pageView);
        gone_.insert(pageView);
    }

private:
    Violations& violations_;
    Kernel& kernel_;
    std::vector<NotificationRecord> notifications_;
    std::vector<PageViewProcRecord> pageViewProcs_;
    std::set<PageView> changed_;
    std::set<PageView> gone_;  // closed while a round was being handled
    bool handling_ = false;
};

}  // namespace orvhost
