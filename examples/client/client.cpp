// A sample client of Lumiver: a plug-in of its own that drives highlighting
// through the "OrvaKIV" table. Copy it to start yours.
//
// It is written against the viewer's boundary (include/orvanne/) and
// Lumiver's public header (include/lumiver/) and nothing else. At
// initialization it asks the kernel for the table and registers a handler
// for the open parameter "sample". The parameter's value is a short script,
// one command a line, each command one use of the table on the document view
// being opened:
//
//   list VALUE             a new list of ours with that client value (entry 1)
//   hit PAGE POS LEN       add a hit to it (17)
//   value VALUE            change its client value (13)
//   copy                   replace it by a copy of itself (2, then 3)
//   describe               its client value, pages, hits, and every hit (12, 15, 14, 16)
//   find PAGE              the index of the page's entry (18)
//   show [VERSION]         show it, hits counted in words (22), with our notify and
//                          release procedures, scrolled into view
//   show-chars             show it, hits counted in characters (4)
//   free                   free our list (3); the view keeps its own copy
//   held                   pages and hits of the view's copy (8)
//   mode [MODE]            set the step mode (7), or tell it (6)
//   color R G B            set the colour, 16.16 values in hexadecimal (20)
//   color                  tell the colour (19)
//   position               tell the current page entry and hit (9)
//   step CODE              take a step (11)
//   goto ENTRY HIT SCROLL  make a hit current (10)
//   remove                 take the highlighting off the view (8, then 5)
//   buttons SHOW           show (1) or hide (0) Lumiver's Prev and Next (21)
//
// What each command answers, and what our notify and release procedures
// hear, goes into a transcript that the viewer is asked to show in an alert
// when the script is done.
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "lumiver/service.h"
#include "orvanne/tables.h"

#if defined(_WIN32)
#define SAMPLE_EXPORT extern "C"
#else
#define SAMPLE_EXPORT extern "C" __attribute__((visibility("default")))
#endif

namespace sample {
namespace {

using namespace orvanne;
namespace kiv = lumiver::client;
using lumiver::HighlightList;

// ---- The viewer's tables ------------------------------------------------------

Table gKernel;
Table gViewer;
Table gOrvakiv;  // null when Lumiver is not loaded
ExtensionId gExtension;

// One callable per viewer entry, calling through the table bound at set-up
// (those this client does not call are there all the same).
#define SAMPLE_BIND(bound, sel, name, raising, result, args) \
    [[maybe_unused]] constexpr TableEntry<sel, result args, TableAt<&bound>> name{};
ORVANNE_KERNEL_ENTRIES(SAMPLE_BIND, gKernel)
ORVANNE_VIEWER_ENTRIES(SAMPLE_BIND, gViewer)
#undef SAMPLE_BIND

template <typename Proc>
HostCallback Wrap(Proc proc) {
    return KernelCallbackCreate(gExtension, reinterpret_cast<ProcAddress>(proc));
}

// ---- The transcript -----------------------------------------------------------

char gTranscript[4096];
std::size_t gTranscriptLength;

void Say(const char* format, ...) {
    if (gTranscriptLength >= sizeof gTranscript - 1) return;
    va_list args;
    va_start(args, format);
    int n = std::vsnprintf(gTranscript + gTranscriptLength, sizeof gTranscript - gTranscriptLength,
                           format, args);
    va_end(args);
    if (n > 0) gTranscriptLength += static_cast<std::size_t>(n);
    if (gTranscriptLength > sizeof gTranscript - 1) gTranscriptLength = sizeof gTranscript - 1;
}

// ---- Our procedures for the highlighting we set -----------------------------

void ORVANNE_CALL Notified(DocView, HighlightList*, std::uint32_t step,
                           lumiver::ClientValue value) {
    Say("  notified: step %u, value %lu\n", step, static_cast<unsigned long>(value));
}

void ORVANNE_CALL Released(DocView, HighlightList* list, lumiver::ClientValue value) {
    Say("  released: value %lu, %u hits\n", static_cast<unsigned long>(value),
        kiv::HighlightListGetTotalHits(gOrvakiv, list));
}

HostCallback gNotify;
HostCallback gRelease;

// ---- The script ---------------------------------------------------------------

HighlightList* gList;  // ours: we free it

void Run(DocView view, const char* command) {
    const Table t = gOrvakiv;
    char verb[16] = "";
    long a = 0, b = 0, c = 0;
    int n = std::sscanf(command, "%15s %li %li %li", verb, &a, &b, &c) - 1;
    Say("%s:", command);

    if (std::strcmp(verb, "list") == 0) {
        gList = kiv::HighlightListCreate(t, static_cast<lumiver::ClientValue>(a));
        Say(" %s\n", gList != nullptr ? "made" : "no memory");
    } else if (std::strcmp(verb, "hit") == 0) {
        Say(" %u\n",
            kiv::HighlightListAddHit(t, gList, static_cast<std::int32_t>(a),
                                     static_cast<std::uint16_t>(b), static_cast<std::uint16_t>(c)));
    } else if (std::strcmp(verb, "value") == 0) {
        kiv::HighlightListSetClientData(t, gList, static_cast<lumiver::ClientValue>(a));
        Say(" set\n");
    } else if (std::strcmp(verb, "copy") == 0) {
        HighlightList* copy = kiv::HighlightListCopy(t, gList);
        kiv::HighlightListFree(t, gList);
        gList = copy;
        Say(" %s\n", copy != nullptr ? "copied" : "no memory");
    } else if (std::strcmp(verb, "describe") == 0 || std::strcmp(verb, "held") == 0) {
        const HighlightList* list = verb[0] == 'h' ? kiv::HighlightStateGetList(t, view) : gList;
        Say(" value %lu, %u pages, %u hits\n",
            static_cast<unsigned long>(kiv::HighlightListGetClientData(t, list)),
            kiv::HighlightListGetPageCount(t, list), kiv::HighlightListGetTotalHits(t, list));
        std::int32_t page;
        std::uint16_t position, length;
        for (std::uint32_t i = 0; i < kiv::HighlightListGetPageCount(t, list); ++i) {
            for (std::uint16_t j = 0;
                 kiv::HighlightListGetHit(t, list, i, j, &page, &position, &length); ++j) {
                Say("  page %d: %u, %u\n", page, position, length);
            }
        }
    } else if (std::strcmp(verb, "find") == 0) {
        std::uint32_t index = 0;
        if (kiv::HighlightListFindPage(t, gList, static_cast<std::int32_t>(a), &index)) {
            Say(" entry %u\n", index);
        } else {
            Say(" none\n");
        }
    } else if (std::strcmp(verb, "show") == 0) {
        std::uint16_t version = n >= 1 ? static_cast<std::uint16_t>(a) : 2;
        Say(" %u\n",
            kiv::HighlightsShowWords(t, view, gList, gNotify, gRelease, kTrue, nullptr, version));
    } else if (std::strcmp(verb, "show-chars") == 0) {
        Say(" %u\n", kiv::HighlightsShowInUnits(t, view, gList, lumiver::UnitsCharacters, gNotify,
                                                gRelease, kTrue, nullptr));
    } else if (std::strcmp(verb, "free") == 0) {
        kiv::HighlightListFree(t, gList);
        gList = nullptr;
        Say(" freed\n");
    } else if (std::strcmp(verb, "mode") == 0 && n >= 1) {
        kiv::HighlightStateSetMode(t, view, static_cast<std::uint32_t>(a));
        Say(" set\n");
    } else if (std::strcmp(verb, "mode") == 0) {
        Say(" %u\n", kiv::HighlightStateGetMode(t, view));
    } else if (std::strcmp(verb, "color") == 0 && n >= 3) {
        const ViewerColor color = {
            1, 0, {static_cast<Fixed>(a), static_cast<Fixed>(b), static_cast<Fixed>(c), 0}};
        kiv::HighlightStateSetColor(t, view, &color);
        Say(" set\n");
    } else if (std::strcmp(verb, "color") == 0) {
        ViewerColor color{};
        kiv::HighlightStateGetColor(t, view, &color);
        Say(" space %u, %x %x %x %x\n", color.space, static_cast<unsigned>(color.values[0]),
            static_cast<unsigned>(color.values[1]), static_cast<unsigned>(color.values[2]),
            static_cast<unsigned>(color.values[3]));
    } else if (std::strcmp(verb, "position") == 0) {
        std::uint32_t entry = 0;
        std::uint16_t hit = 0;
        if (kiv::HighlightStateGetPosition(t, view, &entry, &hit)) {
            Say(" entry %u, hit %u\n", entry, hit);
        } else {
            Say(" no highlighting\n");
        }
    } else if (std::strcmp(verb, "step") == 0) {
        Say("\n");
        kiv::HighlightsStep(t, view, static_cast<std::uint32_t>(a));
    } else if (std::strcmp(verb, "goto") == 0) {
        Say(" %u\n", kiv::HighlightsGoToHit(t, view, static_cast<std::uint32_t>(a),
                                            static_cast<std::uint16_t>(b), static_cast<Bool16>(c)));
    } else if (std::strcmp(verb, "remove") == 0) {
        Say("\n");
        kiv::HighlightsRemove(t, view, kiv::HighlightStateGetList(t, view));
    } else if (std::strcmp(verb, "buttons") == 0) {
        Say(" %u\n", kiv::ToolbarShowButtons(t, static_cast<Bool16>(a), nullptr));
    } else {
        Say(" not a command\n");
    }
}

// The handler of the open parameter "sample": runs the script in text (length
// bytes, not terminated) on the view, then shows the transcript.
Bool16 ORVANNE_CALL ScriptHandler(Atom, const char* text, std::uint32_t length, DocView view) {
    gTranscriptLength = 0;
    gTranscript[0] = '\0';
    if (gOrvakiv == nullptr) {
        Say("Lumiver's table is not there\n");
    } else {
        char line[128];
        std::uint32_t at = 0;
        while (at < length) {
            std::size_t used = 0;
            while (at < length && text[at] != '\n') {
                if (used < sizeof line - 1) line[used++] = text[at];
                ++at;
            }
            ++at;  // the line's end
            line[used] = '\0';
            if (used > 0) Run(view, line);
        }
    }
    ViewerShowAlert(0, gTranscript, "OK", nullptr, nullptr, 0);
    return kTrue;
}

OpenParamHandlerRecord gHandler;

// ---- The phases -----------------------------------------------------------------

Bool16 ORVANNE_CALL ExportPhase() { return kTrue; }

Bool16 ORVANNE_CALL InitPhase() {
    // Every plug-in has published its tables by now: export phases come first.
    gOrvakiv = KernelGetTable(KernelAtomFromString(lumiver::kServiceTableName),
                              lumiver::kServiceTableVersion);
    gNotify = Wrap(&Notified);
    gRelease = Wrap(&Released);
    gHandler = {8, Wrap(&ScriptHandler)};
    return ViewerRegisterOpenParamHandler(gExtension, KernelAtomFromString("sample"), &gHandler);
}

Bool16 ORVANNE_CALL UnloadPhase() {
    // Our list, if the script left one; the view's copy is Lumiver's.
    if (gList != nullptr && gOrvakiv != nullptr) kiv::HighlightListFree(gOrvakiv, gList);
    gList = nullptr;
    return ViewerUnregisterOpenParamHandler(gExtension, KernelAtomFromString("sample"), &gHandler);
}

// ---- Load: set-up and handshake -------------------------------------------------

Bool16 ORVANNE_CALL Handshake(std::uint32_t version, HandshakeRecord* record) {
    if (version != kHandshakeVersion) return kFalse;
    record->pluginName = KernelAtomFromString("LumiverSample");
    record->exportPhase = Wrap(&ExportPhase);
    record->initPhase = Wrap(&InitPhase);
    record->unloadPhase = Wrap(&UnloadPhase);
    return kTrue;
}

Bool16 ORVANNE_CALL Setup(std::uint32_t version, SetupRecord* record) {
    if (version != kHandshakeVersion || record->handshakeVersion != kHandshakeVersion)
        return kFalse;
    gExtension = record->extensionId;
    gKernel = record->kernelTable;
    gViewer = KernelGetTable(KernelAtomFromString("Viewer"), 0x00060000);
    if (gViewer == nullptr) return kFalse;
    record->handshake = Wrap(&Handshake);
    return kTrue;
}

}  // namespace
}  // namespace sample

SAMPLE_EXPORT orvanne::Bool16 ORVANNE_CALL PlugInMain(std::uint32_t viewerVersion,
                                                      std::uint32_t* agreed,
                                                      orvanne::SetupProc* setup,
                                                      orvanne::LoadRecord*) {
    *agreed =
        viewerVersion < orvanne::kHandshakeVersion ? viewerVersion : orvanne::kHandshakeVersion;
    *setup = &sample::Setup;
    return orvanne::kTrue;
}
