// Atoms asked of the viewer once and then kept. An atom stands for its name
// for the whole session, so the names the plug-in looks up on every read and
// every show (the state registry's atom, the open-parameter keys) need not
// be turned into atoms again each time.
#pragma once

#include "boundary/state.h"
#include "boundary/viewer.h"

namespace lumiver {

// The atom of name, asked of the viewer the first time. A failure the viewer
// raises while it is asked for leaves nothing kept, so the next call asks
// again.
inline orvanne::Atom AtomOnce(KnownAtom* known, const char* name) {
    if (known->known == 0) {
        known->atom = KernelAtomFromString(name);
        known->known = orvanne::kTrue;
    }
    return known->atom;
}

}  // namespace lumiver
