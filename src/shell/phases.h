// The three procedures the handshake registers: export, initialization, unload.
#pragma once

#include "boundary/viewer.h"

namespace lumiver {

Bool16 ORVANNE_CALL ExportPhase();
Bool16 ORVANNE_CALL InitPhase();
Bool16 ORVANNE_CALL UnloadPhase();

}  // namespace lumiver
