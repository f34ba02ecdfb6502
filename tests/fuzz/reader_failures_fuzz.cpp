// The reader with the viewer failing where the input says: the n-th block
// refused (once, or it and every one after it), and the m-th viewer call
// raising instead of running. Whatever fails, no frame, misuse or block may
// be left, and the failure is either caught where the reader or the display
// catches it or reaches the viewer's frame with a code the viewer raised.
#include "reader_session.h"
#include "boundary/alloc.h"
#include "host/entries/entries.h"

namespace {

constexpr orvanne::ErrorCode kInjected = 0x0BAD;

// A call the viewer did not run leaves what it was to release to the viewer.
bool LeavesToViewer(const std::string& entry) {
    return entry == "DocModelReleasePage" || entry == "ViewerPageViewEndUpdate" || entry == "KernelPushFrame" ||
           entry == "DocModelDestroyWordFinder";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    lumiver_fuzz::Bytes in(data, size);
    lumiver_fuzz::ReaderViewer session(in.byte());
    const std::uint8_t injection = in.byte();
    const std::uint16_t refused = in.byte();
    const std::uint16_t raised = in.u16();
    const std::string file = in.rest();
    orvhost::Host& host = session.host();
    if (refused != 0 && (injection & 1) != 0) host.allocator().failAt(refused, (injection & 2) != 0);
    const std::uint64_t mark = host.log().callCount();
    if (raised != 0 && (injection & 4) != 0) host.log().raiseAtCall(mark + raised, kInjected);

    orvhost::ParameterOpen opened = session.open(file);
    host.allocator().stopFailing();
    host.log().stopRaising();
    // The call that raised, if the injected raise came.
    std::string raisedAt;
    for (const orvhost::CallRecord& call : host.log().calls()) {
        if ((injection & 4) != 0 && call.number == mark + raised) raisedAt = call.entry;
    }
    if (opened.result.has_value()) {
        FUZZ_CHECK(*opened.result == 1, "the handler answered %u", *opened.result);
    } else {
        const orvanne::ErrorCode code = host.kernel().escapedFailures().back();
        FUZZ_CHECK(code == kInjected || code == lumiver::kErrorNoMemory || code == lumiver_fuzz::kAlertRaise ||
                       code == orvhost::kErrorNoSuchPage,
                   "a failure of code 0x%x escaped", static_cast<unsigned>(code));
    }
    // A raise injected at an entry that never raises (a block whose free
    // raised stays the plug-in's, and what was to follow it too) is only
    // checked for frames and misuse.
    if (!orvhost::EntryMayRaise(raisedAt)) {
        FUZZ_CHECK(host.kernel().frameDepth() == 0, "%zu frame(s) left pushed", host.kernel().frameDepth());
        FUZZ_CHECK(host.violations().empty(), "violation: %s",
                   host.violations().lines().empty() ? "" : host.violations().lines()[0].c_str());
    } else {
        session.checkAndDrop(opened.view, LeavesToViewer(raisedAt));
    }
    if (!raisedAt.empty()) lumiver_fuzz::ReaderViewer::DiscardViewer();
    return 0;
}
