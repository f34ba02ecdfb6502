#include "tool_entry.h"

#include "boundary/state.h"
#include "shell/handshake.h"

namespace lumiver::tool {

orvanne::PlugInMainProc LinkedPlugInMain() { return &PluginMain; }

void ResetLinkedCore() { ResetPluginState(); }

}  // namespace lumiver::tool
