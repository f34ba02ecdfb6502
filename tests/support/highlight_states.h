// The highlight states the plug-in leaves registered, freed as their owners
// would free them: the plug-in keeps its states to the end of the session
// (it frees none at unload), so every case, fuzz run and benchmark that
// shows highlights gives them back itself before it checks the viewer's
// blocks.
#pragma once

#include "boundary/state.h"
#include "hits/highlight_list.h"
#include "hits/state_registry.h"

namespace lumiver::test {

// Frees every state's list and the states.
inline void DropStates() {
    while (gState.stateRegistry != nullptr) {
        StateRegistryEntry* entry = gState.stateRegistry;
        HighlightListFree(static_cast<HighlightState*>(entry->data)->hitList);
        StateRegistryRemove(entry->key, entry->keyAtom1, entry->keyAtom2);
    }
}

}  // namespace lumiver::test
