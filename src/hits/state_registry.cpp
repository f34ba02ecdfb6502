#include "hits/state_registry.h"

#include <cstring>

#include "boundary/alloc.h"
#include "boundary/atoms.h"

namespace lumiver {

namespace {

// The link that points at the matching entry (the head or the previous
// entry's next), so that an entry can be unlinked where it is found; null
// when there is no match.
StateRegistryEntry** FindLink(DocView key, Atom atom1, Atom atom2) {
    for (StateRegistryEntry** link = &gState.stateRegistry; *link != nullptr; link = &(*link)->next) {
        const StateRegistryEntry* entry = *link;
        if (entry->key == key && entry->keyAtom1 == atom1 && entry->keyAtom2 == atom2) return link;
    }
    return nullptr;
}

void UnlinkAndFree(StateRegistryEntry** link) {
    StateRegistryEntry* entry = *link;
    *link = entry->next;
    if (entry->data != nullptr) UtilityFree(entry->data);
    UtilityFree(entry);
}

void* CopyBytes(const void* bytes, std::uint32_t size) {
    void* copy = UtilityAlloc(size);
    if (copy != nullptr && size != 0) std::memcpy(copy, bytes, size);
    return copy;
}

}  // namespace

void* StateRegistryLookup(DocView key, Atom atom1, Atom atom2) {
    StateRegistryEntry** link = FindLink(key, atom1, atom2);
    return link != nullptr ? (*link)->data : nullptr;
}

Bool16 StateRegistryStore(DocView key, Atom atom1, Atom atom2, const void* bytes,
                          std::uint32_t size) {
    StateRegistryEntry** link = FindLink(key, atom1, atom2);
    if (link != nullptr) {
        StateRegistryEntry* entry = *link;
        // The new copy is made before the old one is freed: a caller may store
        // the very record a lookup gave it, changed in place.
        void* copy = CopyBytes(bytes, size);
        if (copy == nullptr) {
            UnlinkAndFree(link);
            return kFalse;
        }
        if (entry->data != nullptr) UtilityFree(entry->data);
        entry->data = copy;
        entry->dataSize = size;
        return kTrue;
    }

    auto* entry = static_cast<StateRegistryEntry*>(ZeroAlloc(1, sizeof(StateRegistryEntry)));
    if (entry == nullptr) return kFalse;
    entry->key = key;
    entry->keyAtom1 = atom1;
    entry->keyAtom2 = atom2;
    entry->data = CopyBytes(bytes, size);
    if (entry->data == nullptr) {
        UtilityFree(entry);
        return kFalse;
    }
    entry->dataSize = size;
    entry->next = gState.stateRegistry;
    gState.stateRegistry = entry;
    return kTrue;
}

Bool16 StateRegistryRemove(DocView key, Atom atom1, Atom atom2) {
    StateRegistryEntry** link = FindLink(key, atom1, atom2);
    if (link == nullptr) return kFalse;
    UnlinkAndFree(link);
    return kTrue;
}

HighlightState* HighlightStateLookup(DocView view) {
    const Atom atom = AtomOnce(&gState.stateAtom, kStateAtomName);
    return static_cast<HighlightState*>(StateRegistryLookup(view, atom, atom));
}

HighlightList* ORVANNE_CALL HighlightStateGetList(DocView view) {
    HighlightState* state = HighlightStateLookup(view);
    return state != nullptr ? state->hitList : nullptr;
}

}  // namespace lumiver
