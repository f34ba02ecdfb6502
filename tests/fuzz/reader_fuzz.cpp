// The highlight file reader on arbitrary files, through the handler exactly
// as the viewer calls it when it opens a document with the parameter. The
// first byte chooses the key, the word finders the document can make, how
// the viewer refuses another version, and the user's answer to the question
// (yes, no, a raise, or none); the rest is the file. Besides the session's
// checks: a handled key always gives 1, and the only failures that may reach
// the viewer are the alert's own and the page change to a page the document
// does not have, which the display leaves to its caller.
#include "reader_session.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    lumiver_fuzz::Bytes in(data, size);
    lumiver_fuzz::ReaderViewer session(in.byte());
    const std::string file = in.rest();
    orvhost::ParameterOpen opened = session.open(file);
    FUZZ_CHECK(opened.handlerCalled, "the handler was not called");
    if (opened.result.has_value()) {
        FUZZ_CHECK(*opened.result == 1, "the handler answered %u", *opened.result);
    } else {
        const orvanne::ErrorCode code = session.host().kernel().escapedFailures().back();
        FUZZ_CHECK(code == lumiver_fuzz::kAlertRaise || code == orvhost::kErrorNoSuchPage,
                   "a failure of code 0x%x escaped", static_cast<unsigned>(code));
    }
    session.checkAndDrop(opened.view, false);
    return 0;
}
