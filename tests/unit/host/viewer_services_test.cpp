// The reference viewer's open-parameter handlers, word finders, alerts and
// toolbar as a plug-in meets them through the viewer's entries: registration
// by key, unregistration of exactly what was registered, opening a document
// with a parameter, finders made by version and destroyed once, alerts
// recorded and answered as scripted, button updates counted.
#include <string>

#include "host/entries/entries.h"
#include "host/model/documents.h"
#include "host/model/views.h"
#include "host/open_document.h"
#include "lumiver_test.h"

namespace {

using namespace orvanne;
using lumiver_test::HostTest;
namespace entries = orvhost::entries;

// What Listen was last called with, and how often it was called.
struct Heard {
    Atom key = 0;
    std::string value;
    DocView view = nullptr;
    int calls = 0;
};
// Global, because a handler is a plain function whose parameters leave no room for a test's own
// data; SetUp resets it for each test.
Heard gHeard;

int gOtherCalls = 0;

// Answers 0 where Listen answers 1 and keeps its own count, so that both the result and the
// counters tell which of the two ran.
Bool16 ORVANNE_CALL Decline(Atom, const char*, std::uint32_t, DocView) {
    ++gOtherCalls;
    return 0;
}

// Copies the text by its length and not up to a zero byte, so that a NUL inside the value is kept,
// and so that the test can look at the value after the call has ended.
Bool16 ORVANNE_CALL Listen(Atom key, const char* text, std::uint32_t length, DocView view) {
    gHeard.key = key;
    gHeard.value.assign(text, length);
    gHeard.view = view;
    ++gHeard.calls;
    return 1;
}

// Two records under one extension, differing in their handlers. The members below are initialised
// before SetUp runs, so the extension id exists by the time the handlers are wrapped for it.
class ViewerServices : public HostTest {
protected:
    void SetUp() override {
        gHeard = Heard{};
        gOtherCalls = 0;
        record.size = 8;
        // The record holds the wrapped callback, not Listen's own address;
        // AnUnwrappedHandlerIsAViolation shows what a bare address leads to.
        record.handler =
            entries::KernelCallbackCreate(extension, reinterpret_cast<ProcAddress>(&Listen));
        other.size = 8;
        other.handler =
            entries::KernelCallbackCreate(extension, reinterpret_cast<ProcAddress>(&Decline));
    }
    ExtensionId extension = host.kernel().newExtensionId();
    OpenParamHandlerRecord record{};
    OpenParamHandlerRecord other{};
    Document document = host.documents().open(orvhost::SyntheticDocument{{"one two"}});
};

// The key goes from free to taken and back to free. Neither a second registration nor an
// unregistration that does not match may disturb the handler in place.
TEST_F(ViewerServices, AKeyHasOneHandlerUntilExactlyItsRegistrationIsTakenBack) {
    const Atom xml = host.kernel().atom("xml");
    EXPECT_EQ(entries::ViewerHasOpenParamHandler(xml), 0);
    EXPECT_EQ(entries::ViewerRegisterOpenParamHandler(extension, xml, &record), 1);
    EXPECT_EQ(entries::ViewerHasOpenParamHandler(xml), 1);
    EXPECT_EQ(entries::ViewerHasOpenParamHandler(host.kernel().atom("XML")), 0)
        << "keys are atoms, case and all";
    // Refused even for the same extension: there is no replacing, the first record stays.
    EXPECT_EQ(entries::ViewerRegisterOpenParamHandler(extension, xml, &other), 0)
        << "the key is taken";

    // Each row gets one of the two parts wrong, so a check of the extension alone or of the record
    // alone would let one of them through.
    const struct {
        const char* what;
        ExtensionId extension;
        OpenParamHandlerRecord* record;
    } wrong[] = {
        {"another extension", extension + 1, &record},
        {"another record", extension, &other},
    };
    for (const auto& w : wrong) {
        SCOPED_TRACE(w.what);
        EXPECT_EQ(entries::ViewerUnregisterOpenParamHandler(w.extension, xml, w.record), 0);
        EXPECT_EQ(entries::ViewerHasOpenParamHandler(xml), 1);
    }
    EXPECT_EQ(entries::ViewerUnregisterOpenParamHandler(extension, xml, &record), 1);
    EXPECT_EQ(entries::ViewerHasOpenParamHandler(xml), 0);
    // The key is free again, so a repeated unregistration finds nothing and answers 0.
    EXPECT_EQ(entries::ViewerUnregisterOpenParamHandler(extension, xml, &record), 0);
}

TEST_F(ViewerServices, OpeningWithAParameterCallsTheHandlerReadFromTheRecordNow) {
    const Atom xml = host.kernel().atom("xml");
    ASSERT_EQ(entries::ViewerRegisterOpenParamHandler(extension, xml, &record), 1);
    // The length is given because the literal has a NUL inside: 5 bytes of "<XML>", the NUL and 11
    // more make 17. Without it the string would end after 5.
    const std::string value("<XML>\0 with a NUL", 17);
    orvhost::ParameterOpen opened = orvhost::OpenWithParameter(host, document, "xml", value);
    EXPECT_TRUE(opened.handlerCalled);
    EXPECT_EQ(opened.result, std::optional<Bool16>(1));
    EXPECT_EQ(gHeard.calls, 1);
    EXPECT_EQ(gHeard.key, xml);
    EXPECT_EQ(gHeard.value, value) << "all the bytes, by their length";
    EXPECT_EQ(gHeard.view, opened.view);
    EXPECT_NE(host.views().find(opened.view), nullptr);

    // No handler is registered for "pdf", so none is called and Listen's count stays at 1.
    orvhost::ParameterOpen unknown = orvhost::OpenWithParameter(host, document, "pdf", value);
    EXPECT_FALSE(unknown.handlerCalled);
    EXPECT_EQ(gHeard.calls, 1);

    // The viewer holds the record by address: the handler it names when the
    // parameter comes is the one called.
    record.handler = other.handler;
    // The record was changed without registering again, and the answer 0 comes from Decline. A
    // viewer that had copied the handler at registration would have called Listen a second time.
    EXPECT_EQ(orvhost::OpenWithParameter(host, document, "xml", value).result,
              std::optional<Bool16>(0));
    EXPECT_EQ(gOtherCalls, 1);
    EXPECT_EQ(gHeard.calls, 1);
}

TEST_F(ViewerServices, AnUnwrappedHandlerIsAViolation) {
    // A procedure address no extension wrapped.
    OpenParamHandlerRecord bare{
        8, reinterpret_cast<HostCallback>(
               +[](Atom, const char*, std::uint32_t, DocView) -> Bool16 { return 0; })};
    // The registration itself succeeds; the bare address is reported beside it as a violation.
    EXPECT_EQ(entries::ViewerRegisterOpenParamHandler(extension, host.kernel().atom("orvakiv"), &bare), 1);
    ASSERT_EQ(host.violations().lines().size(), 1u);
    host.violations().clear();
}

// Versions 1 and 2 each give a finder of their own, version 3 gives null. The finders are counted
// while they live, and the list of those made outlasts their destruction.
TEST_F(ViewerServices, WordFindersAreMadeForTheDocumentsVersionsAndDestroyedOnce) {
    orvhost::WordFinders& finders = host.documents().wordFinders();
    EXPECT_EQ(entries::DocModelCreateWordFinder(document, 0, 0, 0, 3, 8, 0), nullptr);
    WordFinder one = entries::DocModelCreateWordFinder(document, 0, 0, 0, 1, 8, 0);
    WordFinder two = entries::DocModelCreateWordFinder(document, 0, 0, 0, 2, 8, 0);
    ASSERT_NE(one, nullptr);
    ASSERT_NE(two, nullptr);
    EXPECT_NE(one, two);
    EXPECT_EQ(finders.live(), 2u);
    entries::DocModelDestroyWordFinder(one);
    entries::DocModelDestroyWordFinder(two);
    EXPECT_EQ(finders.live(), 0u);
    // Two, not three: the refused request for version 3 is not listed as made.
    ASSERT_EQ(finders.made().size(), 2u);
    EXPECT_EQ(finders.made()[1].version, 2u);
    EXPECT_EQ(finders.made()[1].document, document);

    // Destroying one again raises, as a misuse.
    struct Context {
        // Carries the finder into the function below, which has no captures and so gets its data
        // through the pointer that RunGuarded passes on.
        WordFinder finder;
    } context{one};
    EXPECT_FALSE(orvhost::RunGuarded(host.kernel(),
        [](void* c) { entries::DocModelDestroyWordFinder(static_cast<Context*>(c)->finder); },
        &context));
    EXPECT_EQ(host.violations().lines().size(), 1u);
    host.violations().clear();

    // From here an unsupported version raises instead of giving null, so the request for version 7
    // has to run under RunGuarded.
    finders.setRefusal(orvhost::WordFinders::Refusal::kRaise);
    struct Make {
        Document document;
    } make{document};
    EXPECT_FALSE(orvhost::RunGuarded(host.kernel(),
        [](void* c) {
            static_cast<void>(entries::DocModelCreateWordFinder(static_cast<Make*>(c)->document, 0,
                                                                0, 0, 7, 8, 0));
        },
        &make));
    ASSERT_FALSE(host.kernel().escapedFailures().empty());
    // The last failure is the one to look at, since destroying the finder twice has already left
    // one in the list.
    EXPECT_EQ(host.kernel().escapedFailures().back(), orvhost::kErrorNoWordFinder);
}

TEST_F(ViewerServices, AlertsAreRecordedAndAnsweredAsScripted) {
    // The script is used up in order, one step for each alert: the first answers 1, the second
    // raises, and the third finds nothing left.
    host.alerts().answerWith(1);
    host.alerts().raiseWith(0x0A1E);
    EXPECT_EQ(entries::ViewerShowAlert(2, "Go?", "Yes", "No", nullptr, 0), 1);
    struct Context {
        std::int32_t answer;
    } context{0};
    // The raise leaves the function before the assignment, so no answer is stored.
    EXPECT_FALSE(orvhost::RunGuarded(host.kernel(),
        [](void* c) {
            static_cast<Context*>(c)->answer =
                entries::ViewerShowAlert(1, "Stop", "OK", nullptr, nullptr, 4);
        },
        &context));
    EXPECT_EQ(host.kernel().escapedFailures().back(), 0x0A1E);
    // Nothing scripted: the second button, the one that declines.
    EXPECT_EQ(entries::ViewerShowAlert(2, "Again?", "Yes", "No", "Maybe", 0), 2);

    const std::vector<orvhost::AlertShown>& shown = host.alerts().shown();
    // The alert that raised is recorded too, since recording does not depend on how an alert is
    // answered.
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_EQ(shown[0].kind, 2u);
    EXPECT_EQ(shown[0].message, "Go?");
    EXPECT_EQ(shown[0].buttons[1], std::optional<std::string>("No"));
    // A button passed as null is kept as nullopt, which tells it apart from a button with an empty
    // label.
    EXPECT_EQ(shown[0].buttons[2], std::nullopt);
    EXPECT_EQ(shown[1].buttons[1], std::nullopt);
    EXPECT_EQ(shown[1].flags, 4u);
    EXPECT_EQ(shown[2].buttons[2], std::optional<std::string>("Maybe"));
}

TEST_F(ViewerServices, TheToolbarCountsUpdatesOfItsButtons) {
    Toolbar toolbar = entries::ViewerGetToolbar();
    // Asking again gives the same handle, so a plug-in may ask each time instead of keeping it.
    EXPECT_EQ(entries::ViewerGetToolbar(), toolbar);
    entries::ViewerToolbarUpdateButtons(toolbar);
    entries::ViewerToolbarUpdateButtons(toolbar);
    EXPECT_EQ(host.toolbar().updates(), 2u);

    // The handle is the address of this object itself: not null, and certain to differ from the
    // toolbar the viewer gave.
    struct Context {
        Toolbar toolbar;
    } context{reinterpret_cast<Toolbar>(&context)};
    EXPECT_FALSE(orvhost::RunGuarded(host.kernel(),
        [](void* c) { entries::ViewerToolbarUpdateButtons(static_cast<Context*>(c)->toolbar); },
        &context));
    // Still 2: the unknown toolbar is turned down without being counted as an update.
    EXPECT_EQ(host.toolbar().updates(), 2u);
    EXPECT_EQ(host.violations().lines().size(), 1u) << "a toolbar the viewer did not hand out";
    host.violations().clear();
}

}  // namespace
