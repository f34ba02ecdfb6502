#include "shell/phases.h"

namespace lumiver {

// The work of each phase arrives with the subsystems it starts (toolbar,
// exported table, language module, hooks and open-parameter handler). Until
// then each phase succeeds without touching the viewer.
Bool16 ORVANNE_CALL ExportPhase() { return kTrue; }

Bool16 ORVANNE_CALL InitPhase() { return kTrue; }

Bool16 ORVANNE_CALL UnloadPhase() { return kTrue; }

}  // namespace lumiver
