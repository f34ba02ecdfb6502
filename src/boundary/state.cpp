/*
 * Holds the plug-in's single state record and its reset.
 */
#include "boundary/state.h"

namespace lumiver {

PluginState gState;

// Assigning a whole fresh record leaves no field out.
void ResetPluginState() { gState = PluginState{}; }

}  // namespace lumiver
