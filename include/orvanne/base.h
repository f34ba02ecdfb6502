// The viewer's side of the plug-in boundary: base types, opaque handles and the
// records exchanged with the viewer. Written from what the plug-in passes and
// expects; every layout that the viewer shares is checked on the 32-bit build.
#pragma once

#include <csetjmp>
#include <cstddef>
#include <cstdint>

// One calling convention for everything that crosses the boundary.
#if defined(_WIN32) && defined(__i386__)
#define ORVANNE_CALL __cdecl
#else
#define ORVANNE_CALL
#endif

#if defined(__i386__) || defined(_M_IX86)
#define ORVANNE_LAYOUT_32 1
#endif

namespace orvanne {

using Bool16 = std::uint16_t;       // 1 true, 0 false
using Atom = std::uint16_t;         // one number per distinct string
using ExtensionId = std::uint32_t;  // given to the plug-in at set-up
using ErrorCode = std::int32_t;     // the code a raise carries
using Fixed = std::int32_t;         // 16.16 fixed point; 0x00010000 is 1.0

inline constexpr Bool16 kTrue = 1;
inline constexpr Bool16 kFalse = 0;
inline constexpr Fixed kFixedOne = 0x00010000;

// A procedure address of any signature. Cast to the real signature to call it.
using ProcAddress = void(ORVANNE_CALL*)();
// A plug-in procedure after the kernel has wrapped it; callable directly with
// the procedure's real signature.
using HostCallback = ProcAddress;

// A function table is an array of slots indexed by selector. Selectors start
// at 1; slot 0 is never used, so a table of n entries has n + 1 slots.
using TableSlot = ProcAddress;
using Table = const TableSlot*;

// Opaque viewer objects. The viewer owns every one it hands out.
struct DocViewObject;
struct DocumentObject;
struct PageViewObject;
struct PageObject;
struct WordFinderObject;
struct TextSelectionObject;
struct ToolbarObject;
struct ToolButtonObject;
struct TableServerObject;
using DocView = DocViewObject*;
using Document = DocumentObject*;
using PageView = PageViewObject*;
using Page = PageObject*;
using WordFinder = WordFinderObject*;
using TextSelection = TextSelectionObject*;
using Toolbar = ToolbarObject*;
using ToolButton = ToolButtonObject*;
using TableServer = TableServerObject*;

// The operating system's handle of a loaded module (its instance), and of an
// icon. Both are pointer-sized.
using ModuleHandle = void*;
using IconHandle = void*;

// ---- Records of the load-time exchange -------------------------------------

inline constexpr std::uint32_t kHandshakeVersion = 0x00020000;

// Fourth argument of PlugInMain.
struct LoadRecord {
    std::uint32_t viewerValue;    // the viewer's; not used by the plug-in
    ModuleHandle moduleInstance;  // the plug-in's own module
};

// Second argument of the set-up procedure.
struct SetupRecord {
    std::uint32_t handshakeVersion;  // written by the viewer
    ExtensionId extensionId;         // written by the viewer
    Table kernelTable;               // written by the viewer
    HostCallback handshake;          // written by set-up
};

// Second argument of the handshake procedure.
struct HandshakeRecord {
    std::uint32_t viewerWord0;   // the viewer's; untouched by the plug-in
    std::uint16_t viewerHalf4;   // the viewer's; untouched by the plug-in
    Atom pluginName;             // written by the handshake
    HostCallback exportPhase;    // written by the handshake
    std::uint32_t viewerWord12;  // the viewer's; untouched by the plug-in
    HostCallback initPhase;      // written by the handshake
    HostCallback unloadPhase;    // written by the handshake
};

using SetupProc = Bool16(ORVANNE_CALL*)(std::uint32_t version, SetupRecord* record);
using PlugInMainProc = Bool16(ORVANNE_CALL*)(std::uint32_t viewerVersion, std::uint32_t* agreed,
                                             SetupProc* setup, LoadRecord* record);
using HandshakeProc = Bool16(ORVANNE_CALL*)(std::uint32_t version, HandshakeRecord* record);
using PhaseProc = Bool16(ORVANNE_CALL*)();

// ---- Failures --------------------------------------------------------------

// A guarded stretch of the plug-in pushes one of these with a restore
// procedure; a raise calls the restore procedure of the innermost frame, which
// jumps back through the buffer. The viewer never looks inside the record.
struct ExceptionFrame {
    std::jmp_buf jumpBuffer;
};
using RestoreProc = void(ORVANNE_CALL*)(ExceptionFrame* frame);

// ---- Records shared with viewer operations ---------------------------------

// A colour: a colour space number and four 16.16 values.
struct ViewerColor {
    std::uint16_t space;
    std::uint16_t reserved;  // zero
    Fixed values[4];
};

// One hit: its first word or character on the page and how many there are.
// A page's hits travel to the document model as one array of these.
struct HitRange {
    std::uint16_t position;
    std::uint16_t length;
};

// Page-space rectangle (x0, y0) - (x1, y1) in 16.16 fixed point, y up:
// x0 left, y0 bottom, x1 right, y1 top.
struct FixedRect {
    Fixed x0, y0, x1, y1;
};

// Page-to-device transformation: x' = a x + c y + h, y' = b x + d y + v.
struct FixedMatrix {
    Fixed a, b, c, d, h, v;
};

// Device rectangle in pixels, y down.
struct DeviceRect {
    std::int32_t left, top, right, bottom;
};

// Read by the viewer when a tool button is created.
struct IconBundle {
    std::uint32_t tag[2];   // 0x514D4943, 0x4F4E4255
    std::uint32_t version;  // 0x00050000
    IconHandle firstIcon;
    IconHandle secondIcon;
};

// Handed to the viewer by address when an open-parameter handler is
// registered; kept by the plug-in for its whole life.
struct OpenParamHandlerRecord {
    std::uint32_t size;  // 8
    HostCallback handler;
};

// Procedures the viewer calls back.
using OpenParamHandlerProc = Bool16(ORVANNE_CALL*)(Atom key, const char* text, std::uint32_t length,
                                                   DocView view);
using NotificationProc = void(ORVANNE_CALL*)(DocView view, void* clientData);
using PageViewProc = void(ORVANNE_CALL*)(PageView pageView, void* clientData);
using ButtonExecuteProc = void(ORVANNE_CALL*)(void* clientData);
using ButtonQueryProc = Bool16(ORVANNE_CALL*)(void* clientData);
using TableProvideProc = Table(ORVANNE_CALL*)(TableServer server, std::uint32_t version,
                                              void* clientData);
using TableDestroyProc = void(ORVANNE_CALL*)(TableServer server, Table table, void* clientData);

#if ORVANNE_LAYOUT_32
static_assert(sizeof(LoadRecord) == 8 && offsetof(LoadRecord, moduleInstance) == 4);
static_assert(sizeof(SetupRecord) == 16);
static_assert(offsetof(SetupRecord, extensionId) == 4);
static_assert(offsetof(SetupRecord, kernelTable) == 8);
static_assert(offsetof(SetupRecord, handshake) == 12);
static_assert(sizeof(HandshakeRecord) == 24);
static_assert(offsetof(HandshakeRecord, viewerHalf4) == 4);
static_assert(offsetof(HandshakeRecord, pluginName) == 6);
static_assert(offsetof(HandshakeRecord, exportPhase) == 8);
static_assert(offsetof(HandshakeRecord, viewerWord12) == 12);
static_assert(offsetof(HandshakeRecord, initPhase) == 16);
static_assert(offsetof(HandshakeRecord, unloadPhase) == 20);
static_assert(sizeof(ViewerColor) == 20 && offsetof(ViewerColor, values) == 4);
static_assert(sizeof(HitRange) == 4 && offsetof(HitRange, length) == 2);
static_assert(sizeof(IconBundle) == 20);
static_assert(offsetof(IconBundle, version) == 8);
static_assert(offsetof(IconBundle, firstIcon) == 12);
static_assert(offsetof(IconBundle, secondIcon) == 16);
static_assert(sizeof(OpenParamHandlerRecord) == 8 &&
              offsetof(OpenParamHandlerRecord, handler) == 4);
#endif
static_assert(sizeof(HitRange) == 4, "a page's hits go to the viewer as packed 4-byte ranges");
static_assert(sizeof(ViewerColor) == 20, "colours are exchanged as 20-byte records");

}  // namespace orvanne
