// Set-up and handshake: binding the viewer's tables and naming the plug-in
// with its three phases.
#pragma once

#include "boundary/viewer.h"

namespace lumiver {

inline constexpr char kPluginName[] = "OrvaKIV";

Bool16 ORVANNE_CALL PluginSetup(std::uint32_t version, SetupRecord* record);
Bool16 ORVANNE_CALL HandshakeProc(std::uint32_t version, HandshakeRecord* record);

}  // namespace lumiver
