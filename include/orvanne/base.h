/* The viewer's side of the plug-in boundary: base types, opaque handles and
 * the records exchanged with the viewer. Written from what the plug-in passes
 * and expects; every layout that the viewer shares is checked on the 32-bit
 * build.
 *
 * A C header first (C99): every name is prefixed Orvanne (types) or ORVANNE_
 * (macros), and nothing here has linkage. Behind __cplusplus, the same types
 * under their short names in namespace orvanne (orvanne::Atom is
 * OrvanneAtom), with the constants as constexpr values. */
#ifndef ORVANNE_BASE_H
#define ORVANNE_BASE_H

#include <setjmp.h>
#include <stddef.h>
#include <stdint.h>

/* One calling convention for everything that crosses the boundary. */
#if defined(_WIN32) && defined(__i386__)
#define ORVANNE_CALL __cdecl
#else
#define ORVANNE_CALL
#endif

#if defined(__i386__) || defined(_M_IX86)
#define ORVANNE_LAYOUT_32 1
#endif

/* A compile-time check in either language: static_assert in C++,
 * _Static_assert in C11, and in C99 a typedef of an array whose size is -1
 * when the condition fails. name says what failed. */
#if defined(__cplusplus)
#define ORVANNE_STATIC_ASSERT(condition, name) static_assert(condition, #name)
#elif defined(__STDC_VERSION__) && __STDC_VERSION__ >= 201112L
#define ORVANNE_STATIC_ASSERT(condition, name) _Static_assert(condition, #name)
#else
#define ORVANNE_STATIC_ASSERT(condition, name) \
    typedef char orvanne_check_##name[(condition) ? 1 : -1]
#endif

/* A cast from one procedure address type to another, without C++'s warning
 * about C casts. */
#if defined(__cplusplus)
#define ORVANNE_PROC_CAST(type, proc) reinterpret_cast<type>(proc)
#else
#define ORVANNE_PROC_CAST(type, proc) ((type)(proc))
#endif

typedef uint16_t OrvanneBool16;      /* 1 true, 0 false */
typedef uint16_t OrvanneAtom;        /* one number per distinct string */
typedef uint32_t OrvanneExtensionId; /* given to the plug-in at set-up */
typedef int32_t OrvanneErrorCode;    /* the code a raise carries */
typedef int32_t OrvanneFixed;        /* 16.16 fixed point; 0x00010000 is 1.0 */

#define ORVANNE_TRUE 1
#define ORVANNE_FALSE 0
#define ORVANNE_FIXED_ONE 0x00010000

/* A procedure address of any signature. Cast to the real signature to call
 * it. */
typedef void(ORVANNE_CALL* OrvanneProcAddress)(void);
/* A plug-in procedure after the kernel has wrapped it; callable directly with
 * the procedure's real signature. */
typedef OrvanneProcAddress OrvanneHostCallback;

/* A function table is an array of slots indexed by selector. Selectors start
 * at 1; slot 0 is never used, so a table of n entries has n + 1 slots. */
typedef OrvanneProcAddress OrvanneTableSlot;
typedef const OrvanneTableSlot* OrvanneTable;

/* Opaque viewer objects. The viewer owns every one it hands out. */
typedef struct OrvanneDocViewObject* OrvanneDocView;
typedef struct OrvanneDocumentObject* OrvanneDocument;
typedef struct OrvannePageViewObject* OrvannePageView;
typedef struct OrvannePageObject* OrvannePage;
typedef struct OrvanneWordFinderObject* OrvanneWordFinder;
typedef struct OrvanneTextSelectionObject* OrvanneTextSelection;
typedef struct OrvanneToolbarObject* OrvanneToolbar;
typedef struct OrvanneToolButtonObject* OrvanneToolButton;
typedef struct OrvanneTableServerObject* OrvanneTableServer;

/* The operating system's handle of a loaded module (its instance), and of an
 * icon. Both are pointer-sized. */
typedef void* OrvanneModuleHandle;
typedef void* OrvanneIconHandle;

/* ---- Records of the load-time exchange ---------------------------------- */

#define ORVANNE_HANDSHAKE_VERSION 0x00020000u

/* Fourth argument of PlugInMain. */
typedef struct OrvanneLoadRecord {
    uint32_t viewerValue;               /* the viewer's; not used by the plug-in */
    OrvanneModuleHandle moduleInstance; /* the plug-in's own module */
} OrvanneLoadRecord;

/* Second argument of the set-up procedure. */
typedef struct OrvanneSetupRecord {
    uint32_t handshakeVersion;      /* written by the viewer */
    OrvanneExtensionId extensionId; /* written by the viewer */
    OrvanneTable kernelTable;       /* written by the viewer */
    OrvanneHostCallback handshake;  /* written by set-up */
} OrvanneSetupRecord;

/* Second argument of the handshake procedure. */
typedef struct OrvanneHandshakeRecord {
    uint32_t viewerWord0;            /* the viewer's; untouched by the plug-in */
    uint16_t viewerHalf4;            /* the viewer's; untouched by the plug-in */
    OrvanneAtom pluginName;          /* written by the handshake */
    OrvanneHostCallback exportPhase; /* written by the handshake */
    uint32_t viewerWord12;           /* the viewer's; untouched by the plug-in */
    OrvanneHostCallback initPhase;   /* written by the handshake */
    OrvanneHostCallback unloadPhase; /* written by the handshake */
} OrvanneHandshakeRecord;

typedef OrvanneBool16(ORVANNE_CALL* OrvanneSetupProc)(uint32_t version, OrvanneSetupRecord* record);
typedef OrvanneBool16(ORVANNE_CALL* OrvannePlugInMainProc)(uint32_t viewerVersion, uint32_t* agreed,
                                                           OrvanneSetupProc* setup,
                                                           OrvanneLoadRecord* record);
typedef OrvanneBool16(ORVANNE_CALL* OrvanneHandshakeProc)(uint32_t version,
                                                          OrvanneHandshakeRecord* record);
typedef OrvanneBool16(ORVANNE_CALL* OrvannePhaseProc)(void);

/* ---- Failures ------------------------------------------------------------ */

/* A guarded stretch of the plug-in pushes one of these with a restore
 * procedure; a raise calls the restore procedure of the innermost frame,
 * which jumps back through the buffer. The viewer never looks inside the
 * record. */
typedef struct OrvanneExceptionFrame {
    jmp_buf jumpBuffer;
} OrvanneExceptionFrame;
typedef void(ORVANNE_CALL* OrvanneRestoreProc)(OrvanneExceptionFrame* frame);

/* ---- Records shared with viewer operations ------------------------------ */

/* A colour: a colour space number and four 16.16 values. */
typedef struct OrvanneViewerColor {
    uint16_t space;
    uint16_t reserved; /* zero */
    OrvanneFixed values[4];
} OrvanneViewerColor;

/* One hit: its first word or character on the page and how many there are.
 * A page's hits travel to the document model as one array of these. */
typedef struct OrvanneHitRange {
    uint16_t position;
    uint16_t length;
} OrvanneHitRange;

/* Page-space rectangle (x0, y0) - (x1, y1) in 16.16 fixed point, y up:
 * x0 left, y0 bottom, x1 right, y1 top. */
typedef struct OrvanneFixedRect {
    OrvanneFixed x0, y0, x1, y1;
} OrvanneFixedRect;

/* Page-to-device transformation: x' = a x + c y + h, y' = b x + d y + v. */
typedef struct OrvanneFixedMatrix {
    OrvanneFixed a, b, c, d, h, v;
} OrvanneFixedMatrix;

/* Device rectangle in pixels, y down. */
typedef struct OrvanneDeviceRect {
    int32_t left, top, right, bottom;
} OrvanneDeviceRect;

/* Read by the viewer when a tool button is created. */
typedef struct OrvanneIconBundle {
    uint32_t tag[2];  /* 0x514D4943, 0x4F4E4255 */
    uint32_t version; /* 0x00050000 */
    OrvanneIconHandle firstIcon;
    OrvanneIconHandle secondIcon;
} OrvanneIconBundle;

/* Handed to the viewer by address when an open-parameter handler is
 * registered; kept by the plug-in for its whole life. */
typedef struct OrvanneOpenParamHandlerRecord {
    uint32_t size; /* 8 */
    OrvanneHostCallback handler;
} OrvanneOpenParamHandlerRecord;

/* Procedures the viewer calls back. */
typedef OrvanneBool16(ORVANNE_CALL* OrvanneOpenParamHandlerProc)(OrvanneAtom key, const char* text,
                                                                 uint32_t length,
                                                                 OrvanneDocView view);
typedef void(ORVANNE_CALL* OrvanneNotificationProc)(OrvanneDocView view, void* clientData);
typedef void(ORVANNE_CALL* OrvannePageViewProc)(OrvannePageView pageView, void* clientData);
typedef void(ORVANNE_CALL* OrvanneButtonExecuteProc)(void* clientData);
typedef OrvanneBool16(ORVANNE_CALL* OrvanneButtonQueryProc)(void* clientData);
typedef OrvanneTable(ORVANNE_CALL* OrvanneTableProvideProc)(OrvanneTableServer server,
                                                            uint32_t version, void* clientData);
typedef void(ORVANNE_CALL* OrvanneTableDestroyProc)(OrvanneTableServer server, OrvanneTable table,
                                                    void* clientData);

#if ORVANNE_LAYOUT_32
ORVANNE_STATIC_ASSERT(sizeof(OrvanneLoadRecord) == 8, load_record_size);
ORVANNE_STATIC_ASSERT(offsetof(OrvanneLoadRecord, moduleInstance) == 4, load_record_instance);
ORVANNE_STATIC_ASSERT(sizeof(OrvanneSetupRecord) == 16, setup_record_size);
ORVANNE_STATIC_ASSERT(offsetof(OrvanneSetupRecord, extensionId) == 4, setup_record_extension);
ORVANNE_STATIC_ASSERT(offsetof(OrvanneSetupRecord, kernelTable) == 8, setup_record_kernel);
ORVANNE_STATIC_ASSERT(offsetof(OrvanneSetupRecord, handshake) == 12, setup_record_handshake);
ORVANNE_STATIC_ASSERT(sizeof(OrvanneHandshakeRecord) == 24, handshake_record_size);
ORVANNE_STATIC_ASSERT(offsetof(OrvanneHandshakeRecord, viewerHalf4) == 4, handshake_record_half4);
ORVANNE_STATIC_ASSERT(offsetof(OrvanneHandshakeRecord, pluginName) == 6, handshake_record_name);
ORVANNE_STATIC_ASSERT(offsetof(OrvanneHandshakeRecord, exportPhase) == 8, handshake_record_export);
ORVANNE_STATIC_ASSERT(offsetof(OrvanneHandshakeRecord, viewerWord12) == 12,
                      handshake_record_word12);
ORVANNE_STATIC_ASSERT(offsetof(OrvanneHandshakeRecord, initPhase) == 16, handshake_record_init);
ORVANNE_STATIC_ASSERT(offsetof(OrvanneHandshakeRecord, unloadPhase) == 20, handshake_record_unload);
ORVANNE_STATIC_ASSERT(offsetof(OrvanneViewerColor, values) == 4, viewer_color_values);
ORVANNE_STATIC_ASSERT(offsetof(OrvanneHitRange, length) == 2, hit_range_length);
ORVANNE_STATIC_ASSERT(sizeof(OrvanneIconBundle) == 20, icon_bundle_size);
ORVANNE_STATIC_ASSERT(offsetof(OrvanneIconBundle, version) == 8, icon_bundle_version);
ORVANNE_STATIC_ASSERT(offsetof(OrvanneIconBundle, firstIcon) == 12, icon_bundle_first);
ORVANNE_STATIC_ASSERT(offsetof(OrvanneIconBundle, secondIcon) == 16, icon_bundle_second);
ORVANNE_STATIC_ASSERT(sizeof(OrvanneOpenParamHandlerRecord) == 8, open_param_record_size);
ORVANNE_STATIC_ASSERT(offsetof(OrvanneOpenParamHandlerRecord, handler) == 4,
                      open_param_record_handler);
#endif
/* A page's hits go to the viewer as packed 4-byte ranges, colours as
 * 20-byte records, in every build. */
ORVANNE_STATIC_ASSERT(sizeof(OrvanneHitRange) == 4, hit_range_is_4_bytes);
ORVANNE_STATIC_ASSERT(sizeof(OrvanneViewerColor) == 20, viewer_color_is_20_bytes);

/* ---- C++: the same types in namespace orvanne ---------------------------- */
#ifdef __cplusplus

#include <csetjmp>
#include <cstddef>
#include <cstdint>

/* The contract's type names, each orvanne::NAME for ::OrvanneNAME. The same
 * list gives ORVANNE_USE_CONTRACT_NAMES (tables.h). HandshakeProc is apart:
 * the plug-in's own handshake procedure has that name. */
#define ORVANNE_BASE_TYPE_NAMES(X) \
    X(Bool16)                      \
    X(Atom)                        \
    X(ExtensionId)                 \
    X(ErrorCode)                   \
    X(Fixed)                       \
    X(ProcAddress)                 \
    X(HostCallback)                \
    X(TableSlot)                   \
    X(Table)                       \
    X(DocViewObject)               \
    X(DocumentObject)              \
    X(PageViewObject)              \
    X(PageObject)                  \
    X(WordFinderObject)            \
    X(TextSelectionObject)         \
    X(ToolbarObject)               \
    X(ToolButtonObject)            \
    X(TableServerObject)           \
    X(DocView)                     \
    X(Document)                    \
    X(PageView)                    \
    X(Page)                        \
    X(WordFinder)                  \
    X(TextSelection)               \
    X(Toolbar)                     \
    X(ToolButton)                  \
    X(TableServer)                 \
    X(ModuleHandle)                \
    X(IconHandle)                  \
    X(LoadRecord)                  \
    X(SetupRecord)                 \
    X(HandshakeRecord)             \
    X(SetupProc)                   \
    X(PlugInMainProc)              \
    X(PhaseProc)                   \
    X(ExceptionFrame)              \
    X(RestoreProc)                 \
    X(ViewerColor)                 \
    X(HitRange)                    \
    X(FixedRect)                   \
    X(FixedMatrix)                 \
    X(DeviceRect)                  \
    X(IconBundle)                  \
    X(OpenParamHandlerRecord)      \
    X(OpenParamHandlerProc)        \
    X(NotificationProc)            \
    X(PageViewProc)                \
    X(ButtonExecuteProc)           \
    X(ButtonQueryProc)             \
    X(TableProvideProc)            \
    X(TableDestroyProc)

namespace orvanne {

#define ORVANNE_ALIAS(name) using name = ::Orvanne##name;
ORVANNE_BASE_TYPE_NAMES(ORVANNE_ALIAS)
#undef ORVANNE_ALIAS
using HandshakeProc = ::OrvanneHandshakeProc;

inline constexpr Bool16 kTrue = ORVANNE_TRUE;
inline constexpr Bool16 kFalse = ORVANNE_FALSE;
inline constexpr Fixed kFixedOne = ORVANNE_FIXED_ONE;
inline constexpr uint32_t kHandshakeVersion = ORVANNE_HANDSHAKE_VERSION;

}  // namespace orvanne

#endif /* __cplusplus */
#endif /* ORVANNE_BASE_H */
