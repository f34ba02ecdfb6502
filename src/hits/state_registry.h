// The highlighting of each document view, kept in a plug-in-wide registry of
// byte records keyed by the view and two atoms.
//
// The registry stores bytes, not objects: a store copies the caller's record,
// a lookup hands out a pointer into the entry's own copy, through which
// callers read and change the record in place until it is replaced or
// removed.
#pragma once

#include <cstdint>

#include "boundary/viewer.h"
#include "hits/highlight_list.h"
#include "lumiver/service.h"  // the units and step modes, shared with clients

namespace lumiver {

struct StateRegistryEntry {
    DocView key;  // compared for equality only
    Atom keyAtom1;
    Atom keyAtom2;
    void* data;
    std::uint32_t dataSize;
    StateRegistryEntry* next;
};

// The first entry is gState.stateRegistry (null when there is none); new
// entries go in at the head.

// Null when no entry has all three parts of the key.
void* StateRegistryLookup(DocView key, Atom atom1, Atom atom2);
// 1 when the registry holds a copy of the size bytes under the key. An entry
// that exists keeps its place and gets the new bytes; if they cannot be
// allocated that entry is dropped, old bytes and all, and the result is 0.
Bool16 StateRegistryStore(DocView key, Atom atom1, Atom atom2, const void* bytes,
                          std::uint32_t size);
// 1 when an entry was found and removed.
Bool16 StateRegistryRemove(DocView key, Atom atom1, Atom atom2);

// Every user keys a view's state by this atom, twice.
inline constexpr char kStateAtomName[] = "KIV";

struct HighlightState {
    // The state's own copy, freed with the state; never the client's list.
    HighlightList* hitList;
    std::uint32_t units;
    std::uint32_t currentEntry;
    std::uint16_t currentHit;
    std::uint32_t stepMode;
    ViewerColor color;
    HostCallback notifyProc;   // (DocView, hitList, step code, clientData) after a step
    HostCallback releaseProc;  // (DocView, hitList, clientData) before hitList is freed
    std::uint16_t wordFinderVersion;
    // Which showing of highlights made this state: a number no other state
    // of this plug-in has had. Client procedures may remove or replace the
    // state they are told about, and a new record can land on the address
    // of the one just freed, so after calling a client this number, not the
    // address, tells whether the state is still the one being worked on
    // (gState.lastStateSerial counts them).
    std::uint32_t serial;
};

// The colour of a state whose client gave none.
inline constexpr ViewerColor kDefaultHighlightColor = {1, 0, {kFixedOne, 0, 0, 0}};

// The state of a view: the record under (view, "KIV", "KIV"), or null.
HighlightState* HighlightStateLookup(DocView view);
// The state's hitList, or null without a state. It belongs to the state.
HighlightList* ORVANNE_CALL HighlightStateGetList(DocView view);

}  // namespace lumiver
