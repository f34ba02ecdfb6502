#include "host/model/events.h"

#include "host/kernel/frames.h"

namespace orvhost {

void ViewerEvents::raise(std::uint32_t event, DocView view) {
    // A procedure may register more; those hear the next event.
    const std::vector<NotificationRecord> registered = notifications_;
    for (const NotificationRecord& record : registered) {
        if (record.event != event) continue;
        CallPluginVoid(kernel_, reinterpret_cast<NotificationProc>(record.proc), view,
                       record.clientData);
    }
    handle();
}

void ViewerEvents::handle() {
    // Handling is not re-entered: what the procedures cause waits for the
    // next round.
    if (handling_) return;
    handling_ = true;
    for (int round = 0; !changed_.empty(); ++round) {
        if (round == kMaxHandlingRounds) {
            violations_.note("page-view procedures keep changing the page views they are shown");
            changed_.clear();
            break;
        }
        const std::set<PageView> shown = std::move(changed_);
        changed_.clear();
        gone_.clear();
        for (PageView pageView : shown) {
            for (const PageViewProcRecord& record : pageViewProcs_) {
                // A procedure may have closed the view.
                if (gone_.count(pageView) != 0) break;
                CallPluginVoid(kernel_, reinterpret_cast<PageViewProc>(record.proc), pageView,
                               record.clientData);
            }
        }
    }
    handling_ = false;
}

}  // namespace orvhost
