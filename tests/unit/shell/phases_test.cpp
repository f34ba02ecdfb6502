// The three phases in the core, against the reference viewer: what the
// export phase makes, what initialization registers and in which order, the
// one handler record behind both open-parameter keys, the answer when the
// viewer refuses a key, and what unload takes back.
#include <cstring>
#include <string>
#include <vector>

#include "boundary/empty_proc.h"
#include "display/navigation.h"
#include "hlfile/reader.h"
#include "host/model/documents.h"
#include "host/model/open_params.h"
#include "host/model/views.h"
#include "host/open_document.h"
#include "locale/language.h"
#include "lumiver_test.h"
#include "phases_support.h"
#include "platform/platform.h"
#include "test_control.h"

namespace lumiver::test {
namespace {

// Two hits of length 1, on pages 2 and 5. The reader test opens a document of six pages, so page 5
// exists there whether numbers start at 0 or 1, and it expects a total of 2.
constexpr char kFile[] =
    "<XML>\n<Body>\n<highlights>\n<loc pg=2 pos=1 len=1>\n<loc pg=5 pos=3 "
    "len=1>\n</highlights>\n</Body>\n";

// Drives the phases in the order they depend on: Export makes the records in gState, Init
// registers with them, Unload gives them back. Each test calls Unload itself, since this class has
// no TearDown of its own to do it.
class Phases : public lumiver_test::CoreTest {
protected:
    void SetUp() override {
        // The base set-up goes first because PreparePhaseViewer opens a module in the host. A
        // failed ASSERT in that helper returns from the helper alone, but GoogleTest then skips
        // the test body, as set-up had a fatal failure.
        CoreTest::SetUp();
        PreparePhaseViewer(host);
    }

    // An empty optional equals neither kTrue nor kFalse, so a phase call that yields no answer
    // fails either expectation.
    std::optional<Bool16> Export() { return orvhost::CallPlugin(host.kernel(), &ExportPhase); }
    std::optional<Bool16> Init() { return orvhost::CallPlugin(host.kernel(), &InitPhase); }
    std::optional<Bool16> Unload() { return orvhost::CallPlugin(host.kernel(), &UnloadPhase); }

    // The calls to `entry` from the log, their arguments only.
    std::vector<std::string> ArgumentsTo(const std::string& entry) const {
        // Keeps the order of the log, so an index into the result tells which call came first.
        std::vector<std::string> out;
        for (const orvhost::CallRecord& call : host.log().callsTo(entry)) out.push_back(call.arguments);
        return out;
    }
    // Expected arguments are compared as strings, so a pointer must be spelled here exactly as the
    // log spells it; what %p prints differs between C libraries.
    static std::string Text(const void* pointer) {
        char text[32];
        std::snprintf(text, sizeof text, "%p", pointer);
        return text;
    }
    static std::string Text(HostCallback callback) {
        // %p takes an object pointer, so a callback has to be converted before it can be printed.
        return Text(reinterpret_cast<const void*>(callback));
    }
};

TEST_F(Phases, ExportMakesTheToolbarRecordAndTheTableServer) {
    ASSERT_EQ(Export(), kTrue);
    ASSERT_NE(gState.toolbar, nullptr);
    EXPECT_TRUE(host.allocator().isLive(gState.toolbar));
    const ToolbarState zero{};
    EXPECT_EQ(std::memcmp(gState.toolbar, &zero, sizeof zero), 0) << "zero-filled";
    EXPECT_NE(gState.serviceServer, nullptr);
    std::vector<std::string> order;
    for (const orvhost::CallRecord& call : host.log().calls()) order.push_back(call.entry);
    // The whole log is compared, not just the two entries of interest: an extra viewer call or the
    // reverse order fails here.
    EXPECT_EQ(order, (std::vector<std::string>{"UtilityAlloc", "UtilityNewTableServer"}));
    EXPECT_EQ(Unload(), kTrue);
}

TEST_F(Phases, ExportWithoutMemoryAnswersZeroAndMakesNoServer) {
    // The first allocation is the toolbar record, as the order checked in the test above shows, so
    // this failure strikes before the table server is asked for.
    host.allocator().failAt(1);
    EXPECT_EQ(Export(), kFalse);
    EXPECT_EQ(gState.toolbar, nullptr);
    EXPECT_TRUE(host.log().callsTo("UtilityNewTableServer").empty());
    // Drops what Export logged, so that the check for UtilityFree sees the calls of Unload alone.
    host.clearLog();
    EXPECT_EQ(Unload(), kTrue);
    EXPECT_TRUE(host.log().callsTo("UtilityFree").empty()) << "no toolbar record to free";
}

TEST_F(Phases, InitializationRegistersTheHooksThenBothKeysWithOneRecord) {
    ASSERT_EQ(Export(), kTrue);
    host.clearLog();
    ASSERT_EQ(Init(), kTrue);

    std::vector<std::string> registrations;
    for (const orvhost::CallRecord& call : host.log().calls()) {
        // rfind with position 0 can only match at the start, so this is a prefix test:
        // ViewerRegisterNotification passes, ViewerUnregisterOpenParamHandler does not.
        if (call.entry.rfind("ViewerRegister", 0) == 0) registrations.push_back(call.entry);
    }
    EXPECT_EQ(registrations, (std::vector<std::string>{
                                 "ViewerRegisterNotification", "ViewerRegisterNotification",
                                 "ViewerRegisterPageViewProc", "ViewerRegisterOpenParamHandler",
                                 "ViewerRegisterOpenParamHandler"}));
    const std::string extension = std::to_string(gState.extensionId);
    const std::vector<std::string> events = ArgumentsTo("ViewerRegisterNotification");
    ASSERT_EQ(events.size(), 2u);
    // The log joins arguments with a comma and a space. With extension id 7 this one reads "4, 7,
    // ADDRESS, null", ADDRESS being that of EmptyProc.
    EXPECT_EQ(events[0], "4, " + extension + ", " +
                             Text(reinterpret_cast<HostCallback>(&EmptyProc)) + ", null");
    EXPECT_EQ(events[1], "8, " + extension + ", " +
                             Text(reinterpret_cast<HostCallback>(&DocViewEventHook)) + ", null");
    EXPECT_EQ(
        ArgumentsTo("ViewerRegisterPageViewProc"),
        std::vector<std::string>{Text(reinterpret_cast<HostCallback>(&PageShownHook)) + ", null"});
    // Every procedure handed to the viewer must have its wrapper made under the plug-in's own
    // extension id, the parameter handler included, though its address reaches the viewer inside a
    // record.
    for (ProcAddress proc : {reinterpret_cast<ProcAddress>(&EmptyProc),
                             reinterpret_cast<ProcAddress>(&DocViewEventHook),
                             reinterpret_cast<ProcAddress>(&PageShownHook),
                             reinterpret_cast<ProcAddress>(&HighlightParamHandler)}) {
        EXPECT_EQ(host.kernel().wrapperOf(proc), gState.extensionId);
    }

    const orvhost::OpenParamRegistration* orvakiv = host.openParams().find(host.kernel().atom("orvakiv"));
    const orvhost::OpenParamRegistration* xml = host.openParams().find(host.kernel().atom("xml"));
    ASSERT_NE(orvakiv, nullptr);
    ASSERT_NE(xml, nullptr);
    // Addresses are compared, not contents: a copy with equal fields would fail. The registration
    // keeps the pointer, so the record has to stay in place until Unload.
    EXPECT_EQ(orvakiv->record, &gState.openParamHandler);
    EXPECT_EQ(xml->record, &gState.openParamHandler) << "one record for both keys";
    EXPECT_EQ(gState.openParamHandler.size, 8u);
    EXPECT_EQ(gState.openParamHandler.handler,
              reinterpret_cast<HostCallback>(&HighlightParamHandler));
    EXPECT_EQ(gState.toolbar->shown, kTrue) << "the buttons are shown last";

    EXPECT_EQ(Unload(), kTrue);
    // Both keys must be gone, not just the one whose answer Unload returns.
    EXPECT_TRUE(host.openParams().registrations().empty());
}

TEST_F(Phases, ADocumentOpenedWithEitherKeyReachesTheReader) {
    ASSERT_EQ(Export(), kTrue);
    ASSERT_EQ(Init(), kTrue);
    orvhost::SyntheticDocument pages;
    for (int page = 0; page < 6; ++page) pages.pages.push_back(orvhost::NumberedWords(20));
    Document document = host.documents().open(pages);
    for (const char* key : {"orvakiv", "xml"}) {
        SCOPED_TRACE(key);
        // Each key gets a view of its own on the same document, and the state is looked up by that
        // view.
        orvhost::ParameterOpen opened = orvhost::OpenWithParameter(host, document, key, kFile);
        EXPECT_TRUE(opened.handlerCalled);
        EXPECT_EQ(opened.result, kTrue);
        const HighlightState* state = HighlightStateLookup(opened.view);
        ASSERT_NE(state, nullptr) << "the file's hits are set on the view";
        // One hit for each of the two loc lines in kFile.
        EXPECT_EQ(HighlightListGetTotalHits(state->hitList), 2u);
        // A view closing: the viewer's event 8 takes the highlighting off.
        orvhost::CallPluginVoid(host.kernel(), &DocViewEventHook, opened.view, static_cast<void*>(nullptr));
        EXPECT_EQ(HighlightStateLookup(opened.view), nullptr);
    }
    EXPECT_EQ(Unload(), kTrue);
}

// The answer is that of the "xml" registration alone: refused while
// "orvakiv" took, initialization answers 0, with the buttons shown all the
// same; the unload then gives back the key it holds and answers 0 for the
// one another extension holds.
TEST_F(Phases, AViewerRefusingXmlMakesTheAnswerZero) {
    // The registration keeps the address of this local record, which is why the last line of the
    // test takes it back before the record goes out of scope.
    OpenParamHandlerRecord others = {8, nullptr};
    const ExtensionId other = host.kernel().newExtensionId();
    // Taken before Init runs, so that the plug-in finds "xml" already held while "orvakiv" is
    // still free.
    ASSERT_EQ(host.openParams().registerHandler(other, host.kernel().atom("xml"), &others), kTrue);
    ASSERT_EQ(Export(), kTrue);
    EXPECT_EQ(Init(), kFalse);
    EXPECT_NE(host.openParams().find(host.kernel().atom("orvakiv")), nullptr);
    EXPECT_EQ(gState.toolbar->shown, kTrue);

    EXPECT_EQ(Unload(), kFalse) << "the last unregistration, of a key held by another, failed";
    EXPECT_EQ(host.openParams().find(host.kernel().atom("orvakiv")), nullptr);
    const orvhost::OpenParamRegistration* xml = host.openParams().find(host.kernel().atom("xml"));
    ASSERT_NE(xml, nullptr);
    // Finding the key is not enough; its owner must be unchanged, which shows that Unload did not
    // remove the registration by key alone.
    EXPECT_EQ(xml->extension, other) << "another extension's key stays";
    host.openParams().unregisterHandler(other, host.kernel().atom("xml"), &others);
}

TEST_F(Phases, UnloadWithNeitherKeyRegisteredOnlyFreesTheToolbarRecord) {
    ASSERT_EQ(Export(), kTrue);
    // Saved now because Unload sets gState.toolbar to null, and the address is needed afterwards
    // to check what was freed.
    const void* toolbar = gState.toolbar;
    host.clearLog();
    EXPECT_EQ(Unload(), kTrue);
    EXPECT_TRUE(host.log().callsTo("ViewerUnregisterOpenParamHandler").empty());
    EXPECT_EQ(ArgumentsTo("UtilityFree"), std::vector<std::string>{Text(toolbar)});
    // Unload asks once for each key before it unregisters. Here Init never ran, so both answers
    // are no and no unregistration follows.
    EXPECT_EQ(ArgumentsTo("ViewerHasOpenParamHandler").size(), 2u);
    EXPECT_EQ(gState.toolbar, nullptr);
}

TEST_F(Phases, UnloadDestroysTheIconBundlesOfButtonsThatWereMade) {
    ASSERT_EQ(Export(), kTrue);
    ASSERT_EQ(Init(), kTrue);
    // Both bundle pointers live in the toolbar record that Unload frees, so they are copied out
    // first.
    const IconBundle* prev = gState.toolbar->prevIcon;
    const IconBundle* next = gState.toolbar->nextIcon;
    ASSERT_NE(prev, nullptr);
    ASSERT_NE(next, nullptr);
#if !defined(_WIN32)
    // The two buttons hold four icons between them; the count must fall from 4 to 0 over Unload.
    // It is checked only outside Windows.
    EXPECT_EQ(platform::IconsLive(), 4u);
#endif
    const void* toolbar = gState.toolbar;
    host.clearLog();
    EXPECT_EQ(Unload(), kTrue);
    // The order matters: the bundles go before the record that points to them, since they could
    // not be reached through it once it was freed.
    EXPECT_EQ(ArgumentsTo("UtilityFree"),
              (std::vector<std::string>{Text(prev), Text(next), Text(toolbar)}));
    EXPECT_TRUE(host.log().callsTo("ViewerToolButtonRemove").empty())
        << "the buttons stay on the toolbar";
#if !defined(_WIN32)
    EXPECT_EQ(platform::IconsLive(), 0u);
#endif
}

// A failure while the language preference is read: initialization goes on,
// the strings come from the plug-in's own module, and the preference
// reader's context is freed (the fixture finds no block left).
TEST_F(Phases, ALanguageChoiceTheViewerFailsLeavesTheOwnModuleAndGoesOn) {
    // A language is set so that the fallback can be told apart from a choice that worked: the
    // English tooltip below can then only follow from the failed read.
    host.settings().setLanguage("DEU");
    ASSERT_EQ(Export(), kTrue);
    host.log().raiseAtEntry("ViewerGetPreferenceText", 0x33);
    EXPECT_EQ(Init(), kTrue);
    // An empty list means that the raised failure was caught inside the phase and did not pass out
    // to the viewer.
    EXPECT_TRUE(host.kernel().escapedFailures().empty());
    EXPECT_EQ(gState.languageChosen, kFalse);
    EXPECT_NE(host.openParams().find(host.kernel().atom("xml")), nullptr) << "initialization went on";
    EXPECT_EQ(gState.toolbar->shown, kTrue);
    char tooltip[130] = "";
    ASSERT_NE(ResourceStringLoad(11, tooltip, sizeof tooltip), nullptr);
    EXPECT_STREQ(tooltip, "Jumps to the previous highlight");
    EXPECT_EQ(Unload(), kTrue);
}

}  // namespace
}  // namespace lumiver::test
