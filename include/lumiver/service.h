/* The "OrvaKIV" table: what another plug-in needs to drive Lumiver's
 * highlighting. Depends on nothing of ours but the viewer's side of the
 * boundary (include/orvanne/). A C header (C99) with a C++ layer: C names are
 * prefixed Lumiver / LUMIVER_, the C++ ones live in namespace lumiver.
 *
 * How to use it
 *
 *   1. In your initialization phase (not earlier: Lumiver publishes the table
 *      in its export phase, and the viewer runs every plug-in's export phase
 *      before any initialization), ask the kernel for the table:
 *
 *        C:    OrvanneTable orvakiv = kernel.KernelGetTable(
 *                  kernel.KernelAtomFromString(LUMIVER_SERVICE_TABLE_NAME),
 *                  LUMIVER_SERVICE_TABLE_VERSION);
 *        C++:  Table orvakiv = KernelGetTable(KernelAtomFromString(lumiver::kServiceTableName),
 *                                             lumiver::kServiceTableVersion);
 *
 *      (kernel is your OrvanneKernelEntries, bound at set-up with
 *      OrvanneKernelBind: see orvanne/tables.h.) Null means Lumiver is not
 *      loaded, or serves no table of that version. Any version up to
 *      LUMIVER_SERVICE_TABLE_VERSION is served with the same table.
 *
 *   2. Call an entry through the table:
 *
 *        C: bind the table once to a record of typed entries, then call
 *           through the record.
 *
 *          LumiverServiceEntries kiv;
 *          LumiverServiceBind(&kiv, orvakiv);
 *          LumiverHighlightList* list = kiv.HighlightListCreate(myValue);
 *          kiv.HighlightListAddHit(list, page, position, length);
 *          kiv.HighlightsShowWords(view, list, notify, release, ORVANNE_TRUE, NULL, 2);
 *          kiv.HighlightListFree(list);
 *
 *        C++: call the typed accessor with the table.
 *
 *          using namespace lumiver::client;
 *          HighlightList* list = HighlightListCreate(orvakiv, myValue);
 *          HighlightListAddHit(orvakiv, list, page, position, length);
 *          HighlightsShowWords(orvakiv, view, list, notify, release, kTrue, nullptr, 2);
 *          HighlightListFree(orvakiv, list);
 *
 *   3. Ownership. A list you create is yours: free it with HighlightListFree
 *      whenever you like, also right after showing it, since the view keeps
 *      its own copy. The list HighlightStateGetList gives is the view's copy:
 *      read it, pass it to HighlightsRemove to take the highlighting off, but
 *      never free it.
 *
 *   4. Your notify and release procedures are host callbacks you make with
 *      KernelCallbackCreate (your extension id, your procedure), with the
 *      signatures LumiverHighlightNotifyProc and LumiverHighlightReleaseProc
 *      below. Notify hears every step taken on the view (after the position
 *      has moved); release hears, once, that the view's copy of your list is
 *      about to be freed (it is still intact during the call).
 *
 * Everything runs on the viewer's user-interface thread; nothing is locked.
 * An entry given a null list does nothing and answers 0, null or false.
 * examples/client-c/ (C) and examples/client/ (C++) are whole clients. */
#ifndef LUMIVER_SERVICE_H
#define LUMIVER_SERVICE_H

#include "orvanne/tables.h"

#define LUMIVER_SERVICE_TABLE_NAME "OrvaKIV"
#define LUMIVER_SERVICE_TABLE_VERSION 0x00050000u

/* A hit list: hits grouped by page, pages in the order of their first hit.
 * Opaque to clients; read it through the list entries. (In C++ it is
 * lumiver::HighlightList, which the plug-in defines.) */
#ifdef __cplusplus
namespace lumiver {
struct HighlightList;
}
typedef lumiver::HighlightList LumiverHighlightList;
#else
typedef struct LumiverHighlightList LumiverHighlightList;
#endif

/* Client values are 32-bit on the 32-bit viewer; a client may keep a
 * pointer there, so the value is pointer-sized elsewhere. */
typedef uintptr_t LumiverClientValue;

/* What hits count: X(name, value). */
#define LUMIVER_HIGHLIGHT_UNITS(X)                                    \
    X(UnitsWords, 0) /* so is any value other than UnitsCharacters */ \
    X(UnitsCharacters, 1)

/* How the current hits are shown and stepped through: X(name, value). */
#define LUMIVER_STEP_MODES(X)                                                               \
    X(ModeByPage, 0)   /* all hits of the current page drawn; steps go page by page */      \
    X(ModeByHit, 1)    /* the current hit alone drawn; steps go hit by hit, across pages */ \
    X(ModePageOnly, 2) /* nothing drawn, the current page shown; steps go page by page */

/* A step asked of HighlightsStep, and what a notify procedure is told:
 * X(name, value). */
#define LUMIVER_STEP_CODES(X)                                                          \
    X(StepNext, 0)                                                                     \
    X(StepBeyondEnd, 1) /* forward past the end: the client is told, nothing moves */  \
    X(StepPrevious, 2)                                                                 \
    X(StepBeforeStart, 3) /* back past the start: the client is told, nothing moves */ \
    X(StepFirst, 4)                                                                    \
    X(StepLast, 5)

/* In C: LumiverUnitsWords, LumiverModeByHit, LumiverStepNext, ... */
#define LUMIVER_C_CONSTANT(name, value) Lumiver##name = value,
enum LumiverHighlightUnits { LUMIVER_HIGHLIGHT_UNITS(LUMIVER_C_CONSTANT) };
enum LumiverStepMode { LUMIVER_STEP_MODES(LUMIVER_C_CONSTANT) };
enum LumiverStepCode { LUMIVER_STEP_CODES(LUMIVER_C_CONSTANT) };
#undef LUMIVER_C_CONSTANT

/* The procedures a client may hand to the show entries, as host callbacks. */
typedef void(ORVANNE_CALL* LumiverHighlightNotifyProc)(OrvanneDocView view,
                                                       LumiverHighlightList* list, uint32_t step,
                                                       LumiverClientValue clientData);
typedef void(ORVANNE_CALL* LumiverHighlightReleaseProc)(OrvanneDocView view,
                                                        LumiverHighlightList* list,
                                                        LumiverClientValue clientData);

/* The entries, in table order: X(selector, name, result, (arguments)).
 * Lumiver fills its table from this list and clients call through it, so the
 * two cannot disagree. Entries are numbered 1, 2, 3, ... in list order
 * (checked below), and new entries are only ever added at the end: a client
 * built against an older list keeps working with a newer table. */
#define LUMIVER_SERVICE_ENTRIES(X)                                                                 \
    /* A new empty list holding the client value, or null without memory. */                       \
    X(1, HighlightListCreate, LumiverHighlightList*, (LumiverClientValue))                         \
    /* A new list with the same client value, pages and hits, or null. */                          \
    X(2, HighlightListCopy, LumiverHighlightList*, (const LumiverHighlightList*))                  \
    X(3, HighlightListFree, void, (LumiverHighlightList*))                                         \
    /* Shows a copy of the list on the view, hits counted in units; scroll flag, colour */         \
    /* (null: the default colour). 1 when the view holds the highlighting. */                      \
    X(4, HighlightsShowInUnits, OrvanneBool16,                                                     \
      (OrvanneDocView, const LumiverHighlightList*, uint32_t, OrvanneHostCallback,                 \
       OrvanneHostCallback, OrvanneBool16, const OrvanneViewerColor*))                             \
    /* Takes the highlighting off the view; the list must be HighlightStateGetList's. */           \
    X(5, HighlightsRemove, void, (OrvanneDocView, LumiverHighlightList*))                          \
    /* The view's step mode, 0 without highlighting. */                                            \
    X(6, HighlightStateGetMode, uint32_t, (OrvanneDocView))                                        \
    /* Stored as given (one of the step modes); takes effect at the next step. */                  \
    X(7, HighlightStateSetMode, void, (OrvanneDocView, uint32_t))                                  \
    /* The view's own copy of the list, or null. Never free it. */                                 \
    X(8, HighlightStateGetList, LumiverHighlightList*, (OrvanneDocView))                           \
    /* 1 and the current page entry and hit, or 0 and both left as they were. */                   \
    X(9, HighlightStateGetPosition, OrvanneBool16, (OrvanneDocView, uint32_t*, uint16_t*))         \
    /* Makes (page entry, hit) current and shows it, scrolled or drawn; 0 if not in the */         \
    /* list. */                                                                                    \
    X(10, HighlightsGoToHit, OrvanneBool16, (OrvanneDocView, uint32_t, uint16_t, OrvanneBool16))   \
    /* One of the step codes. */                                                                   \
    X(11, HighlightsStep, void, (OrvanneDocView, uint32_t))                                        \
    X(12, HighlightListGetClientData, LumiverClientValue, (const LumiverHighlightList*))           \
    X(13, HighlightListSetClientData, void, (LumiverHighlightList*, LumiverClientValue))           \
    X(14, HighlightListGetTotalHits, uint32_t, (const LumiverHighlightList*))                      \
    X(15, HighlightListGetPageCount, uint32_t, (const LumiverHighlightList*))                      \
    /* Page entry i, hit j: 1 and page, position, length; or 0 and nothing written. */             \
    X(16, HighlightListGetHit, OrvanneBool16,                                                      \
      (const LumiverHighlightList*, uint32_t, uint16_t, int32_t*, uint16_t*, uint16_t*))           \
    /* Page, position, length. 1 when the hit is in the list afterwards. */                        \
    X(17, HighlightListAddHit, OrvanneBool16,                                                      \
      (LumiverHighlightList*, int32_t, uint16_t, uint16_t))                                        \
    /* 1 and the index of the page's entry, or 0 and the index left as it was. */                  \
    X(18, HighlightListFindPage, OrvanneBool16, (const LumiverHighlightList*, int32_t, uint32_t*)) \
    /* Copies the view's colour out; without highlighting the record is left as it was. */         \
    X(19, HighlightStateGetColor, void, (OrvanneDocView, OrvanneViewerColor*))                     \
    /* Takes effect at the next display of the view. */                                            \
    X(20, HighlightStateSetColor, void, (OrvanneDocView, const OrvanneViewerColor*))               \
    /* Puts Prev and Next on the toolbar (after the anchor, or the find button when null) */       \
    /* or takes them off. 0 when there is no toolbar or no room on it. */                          \
    X(21, ToolbarShowButtons, OrvanneBool16, (OrvanneBool16, OrvanneToolButton))                   \
    /* As entry 4 with hits counted in words by the word finder of the given version. */           \
    X(22, HighlightsShowWords, OrvanneBool16,                                                      \
      (OrvanneDocView, const LumiverHighlightList*, OrvanneHostCallback, OrvanneHostCallback,      \
       OrvanneBool16, const OrvanneViewerColor*, uint16_t))

/* Slots of the table: the entries plus the unused slot 0. */
#define LUMIVER_COUNT_ENTRY(sel, name, result, args) +1
enum { LumiverServiceTableSlots = 1 LUMIVER_SERVICE_ENTRIES(LUMIVER_COUNT_ENTRY) };
#undef LUMIVER_COUNT_ENTRY

/* Selector n is the n-th entry of the list, as for the viewer's tables. */
#define LUMIVER_ENTRY_PLACE(sel, name, result, args) LumiverPlaceInService_##name,
#define LUMIVER_ENTRY_IN_ORDER(sel, name, result, args)            \
    ORVANNE_STATIC_ASSERT(sel == LumiverPlaceInService_##name + 1, \
                          name##_is_not_numbered_by_its_place_in_the_list);
enum { LUMIVER_SERVICE_ENTRIES(LUMIVER_ENTRY_PLACE) LumiverPlaceInService_End_ };
LUMIVER_SERVICE_ENTRIES(LUMIVER_ENTRY_IN_ORDER)
#undef LUMIVER_ENTRY_IN_ORDER
#undef LUMIVER_ENTRY_PLACE

/* ---- C: the entries as a record of typed procedure pointers --------------- */

/* One member per entry, named as the entry. LumiverServiceBind (entries,
 * orvakiv) fills it from the table KernelGetTable gave (not null); call
 * through the record afterwards: kiv.HighlightsStep(view, LumiverStepNext). */
#define LUMIVER_ENTRY_MEMBER(sel, name, result, args) result(ORVANNE_CALL* name) args;
#define LUMIVER_ENTRY_BIND(sel, name, result, args) \
    bound->name = ORVANNE_PROC_CAST(result(ORVANNE_CALL*) args, orvakiv[sel]);
typedef struct LumiverServiceEntries {
    LUMIVER_SERVICE_ENTRIES(LUMIVER_ENTRY_MEMBER)
} LumiverServiceEntries;
static inline void LumiverServiceBind(LumiverServiceEntries* bound, OrvanneTable orvakiv) {
    LUMIVER_SERVICE_ENTRIES(LUMIVER_ENTRY_BIND)
}
#undef LUMIVER_ENTRY_BIND
#undef LUMIVER_ENTRY_MEMBER

/* ---- C++: namespace lumiver ---------------------------------------------- */
#ifdef __cplusplus

namespace lumiver {

using orvanne::Bool16;
using orvanne::DocView;
using orvanne::HostCallback;
using orvanne::Table;
using orvanne::ToolButton;
using orvanne::ViewerColor;

inline constexpr char kServiceTableName[] = LUMIVER_SERVICE_TABLE_NAME;
inline constexpr std::uint32_t kServiceTableVersion = LUMIVER_SERVICE_TABLE_VERSION;
inline constexpr std::uint32_t kServiceTableSlots = LumiverServiceTableSlots;

using ClientValue = ::LumiverClientValue;

#define LUMIVER_CXX_CONSTANT(name, value) name = value,
enum HighlightUnits : std::uint32_t { LUMIVER_HIGHLIGHT_UNITS(LUMIVER_CXX_CONSTANT) };
enum StepMode : std::uint32_t { LUMIVER_STEP_MODES(LUMIVER_CXX_CONSTANT) };
enum StepCode : std::uint32_t { LUMIVER_STEP_CODES(LUMIVER_CXX_CONSTANT) };
#undef LUMIVER_CXX_CONSTANT

using HighlightNotifyProc = ::LumiverHighlightNotifyProc;
using HighlightReleaseProc = ::LumiverHighlightReleaseProc;

// ---- Typed access for clients -------------------------------------------------

namespace client {

// One callable per entry, called with the table: HighlightsStep(orvakiv, view, StepNext).
#define LUMIVER_CLIENT_ENTRY(sel, name, result, args) \
    inline constexpr orvanne::TableEntry<sel, result args> name{};
LUMIVER_SERVICE_ENTRIES(LUMIVER_CLIENT_ENTRY)
#undef LUMIVER_CLIENT_ENTRY

}  // namespace client
}  // namespace lumiver

#endif /* __cplusplus */
#endif /* LUMIVER_SERVICE_H */
