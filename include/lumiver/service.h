// The "OrvaKIV" table: what another plug-in needs to drive Lumiver's
// highlighting. Depends on nothing of ours but the viewer's side of the
// boundary (include/orvanne/).
//
// How to use it
//
//   1. In your initialization phase (not earlier: Lumiver publishes the table
//      in its export phase, and the viewer runs every plug-in's export phase
//      before any initialization), ask the kernel for the table:
//
//          Table orvakiv = KernelGetTable(KernelAtomFromString(lumiver::kServiceTableName),
//                                         lumiver::kServiceTableVersion);
//
//      Null means Lumiver is not loaded, or serves no table of that version.
//      Any version up to kServiceTableVersion is served with the same table.
//
//   2. Call an entry through the table with its typed accessor:
//
//          using namespace lumiver::client;
//          HighlightList* list = HighlightListCreate(orvakiv, myValue);
//          HighlightListAddHit(orvakiv, list, page, position, length);
//          HighlightsShowWords(orvakiv, view, list, notify, release, kTrue, nullptr, 2);
//          HighlightListFree(orvakiv, list);
//
//   3. Ownership. A list you create is yours: free it with HighlightListFree
//      whenever you like, also right after showing it, since the view keeps
//      its own copy. The list HighlightStateGetList gives is the view's copy:
//      read it, pass it to HighlightsRemove to take the highlighting off, but
//      never free it.
//
//   4. Your notify and release procedures are HostCallbacks you make with
//      KernelCallbackCreate (your extension id, your procedure), with the
//      signatures HighlightNotifyProc and HighlightReleaseProc below. Notify
//      hears every step taken on the view (after the position has moved);
//      release hears, once, that the view's copy of your list is about to be
//      freed (it is still intact during the call).
//
// Everything runs on the viewer's user-interface thread; nothing is locked.
// An entry given a null list does nothing and answers 0, null or false.
#pragma once

#include <cstdint>

#include "orvanne/tables.h"

namespace lumiver {

using orvanne::Bool16;
using orvanne::DocView;
using orvanne::HostCallback;
using orvanne::Table;
using orvanne::ToolButton;
using orvanne::ViewerColor;

inline constexpr char kServiceTableName[] = "OrvaKIV";
inline constexpr std::uint32_t kServiceTableVersion = 0x00050000;

// A hit list: hits grouped by page, pages in the order of their first hit.
// Opaque to clients; read it through the list entries.
struct HighlightList;

// Client values are 32-bit on the 32-bit viewer; a client may keep a
// pointer there, so the value is pointer-sized elsewhere.
using ClientValue = std::uintptr_t;

// What hits count.
enum HighlightUnits : std::uint32_t {
    UnitsWords = 0,  // so is any value other than UnitsCharacters
    UnitsCharacters = 1,
};

// How the current hits are shown and stepped through.
enum StepMode : std::uint32_t {
    ModeByPage = 0,    // all hits of the current page drawn; steps go page by page
    ModeByHit = 1,     // the current hit alone drawn; steps go hit by hit, across pages
    ModePageOnly = 2,  // nothing drawn, the current page shown; steps go page by page
};

// A step asked of HighlightsStep, and what a notify procedure is told.
enum StepCode : std::uint32_t {
    StepNext = 0,
    StepBeyondEnd = 1,  // forward past the end: the client is told, nothing moves
    StepPrevious = 2,
    StepBeforeStart = 3,  // back past the start: the client is told, nothing moves
    StepFirst = 4,
    StepLast = 5,
};

// The procedures a client may hand to the show entries, as HostCallbacks.
using HighlightNotifyProc = void(ORVANNE_CALL*)(DocView view, HighlightList* list,
                                                std::uint32_t step, ClientValue clientData);
using HighlightReleaseProc = void(ORVANNE_CALL*)(DocView view, HighlightList* list,
                                                 ClientValue clientData);

// The entries, in table order: X(selector, name, result, (arguments)).
// Lumiver fills its table from this list and clients call through it, so the
// two cannot disagree.
#define LUMIVER_SERVICE_ENTRIES(X)                                                               \
    /* A new empty list holding the client value, or null without memory. */                     \
    X(1, HighlightListCreate, HighlightList*, (ClientValue))                                     \
    /* A new list with the same client value, pages and hits, or null. */                        \
    X(2, HighlightListCopy, HighlightList*, (const HighlightList*))                              \
    X(3, HighlightListFree, void, (HighlightList*))                                              \
    /* Shows a copy of the list on the view, hits counted in units; scroll flag, colour */       \
    /* (null: the default colour). 1 when the view holds the highlighting. */                    \
    X(4, HighlightsShowInUnits, Bool16,                                                          \
      (DocView, const HighlightList*, std::uint32_t, HostCallback, HostCallback, Bool16,         \
       const ViewerColor*))                                                                      \
    /* Takes the highlighting off the view; the list must be HighlightStateGetList's. */         \
    X(5, HighlightsRemove, void, (DocView, HighlightList*))                                      \
    /* The view's step mode, 0 without highlighting. */                                          \
    X(6, HighlightStateGetMode, std::uint32_t, (DocView))                                        \
    /* Stored as given (one of the StepMode values); takes effect at the next step. */           \
    X(7, HighlightStateSetMode, void, (DocView, std::uint32_t))                                  \
    /* The view's own copy of the list, or null. Never free it. */                               \
    X(8, HighlightStateGetList, HighlightList*, (DocView))                                       \
    /* 1 and the current page entry and hit, or 0 and both left as they were. */                 \
    X(9, HighlightStateGetPosition, Bool16, (DocView, std::uint32_t*, std::uint16_t*))           \
    /* Makes (page entry, hit) current and shows it, scrolled or drawn; 0 if not in the list. */ \
    X(10, HighlightsGoToHit, Bool16, (DocView, std::uint32_t, std::uint16_t, Bool16))            \
    /* One of the StepCode values. */                                                            \
    X(11, HighlightsStep, void, (DocView, std::uint32_t))                                        \
    X(12, HighlightListGetClientData, ClientValue, (const HighlightList*))                       \
    X(13, HighlightListSetClientData, void, (HighlightList*, ClientValue))                       \
    X(14, HighlightListGetTotalHits, std::uint32_t, (const HighlightList*))                      \
    X(15, HighlightListGetPageCount, std::uint32_t, (const HighlightList*))                      \
    /* Page entry i, hit j: 1 and page, position, length; or 0 and nothing written. */           \
    X(16, HighlightListGetHit, Bool16,                                                           \
      (const HighlightList*, std::uint32_t, std::uint16_t, std::int32_t*, std::uint16_t*,        \
       std::uint16_t*))                                                                          \
    /* Page, position, length. 1 when the hit is in the list afterwards. */                      \
    X(17, HighlightListAddHit, Bool16,                                                           \
      (HighlightList*, std::int32_t, std::uint16_t, std::uint16_t))                              \
    /* 1 and the index of the page's entry, or 0 and the index left as it was. */                \
    X(18, HighlightListFindPage, Bool16, (const HighlightList*, std::int32_t, std::uint32_t*))   \
    /* Copies the view's colour out; without highlighting the record is left as it was. */       \
    X(19, HighlightStateGetColor, void, (DocView, ViewerColor*))                                 \
    /* Takes effect at the next display of the view. */                                          \
    X(20, HighlightStateSetColor, void, (DocView, const ViewerColor*))                           \
    /* Puts Prev and Next on the toolbar (after the anchor, or the find button when null) */     \
    /* or takes them off. 0 when there is no toolbar or no room on it. */                        \
    X(21, ToolbarShowButtons, Bool16, (Bool16, ToolButton))                                      \
    /* As entry 4 with hits counted in words by the word finder of the given version. */         \
    X(22, HighlightsShowWords, Bool16,                                                           \
      (DocView, const HighlightList*, HostCallback, HostCallback, Bool16, const ViewerColor*,    \
       std::uint16_t))

// Slots of the table: the entries plus the unused slot 0.
#define LUMIVER_COUNT_ENTRY(sel, name, result, args) +1
inline constexpr std::uint32_t kServiceTableSlots = 1 LUMIVER_SERVICE_ENTRIES(LUMIVER_COUNT_ENTRY);
#undef LUMIVER_COUNT_ENTRY

// ---- Typed access for clients ------------------------------------------------

namespace client {

template <std::uint32_t Selector, typename Signature>
struct ServiceEntry;

template <std::uint32_t Selector, typename Result, typename... Args>
struct ServiceEntry<Selector, Result(Args...)> {
    static constexpr std::uint32_t selector = Selector;
    Result operator()(Table orvakiv, Args... args) const {
        return orvanne::TableEntry<Selector, Result(Args...)>::call(orvakiv, args...);
    }
};

// One callable per entry: HighlightsStep(orvakiv, view, StepNext).
#define LUMIVER_CLIENT_ENTRY(sel, name, result, args) \
    inline constexpr ServiceEntry<sel, result args> name{};
LUMIVER_SERVICE_ENTRIES(LUMIVER_CLIENT_ENTRY)
#undef LUMIVER_CLIENT_ENTRY

}  // namespace client
}  // namespace lumiver
