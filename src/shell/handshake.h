// Set-up and handshake: binding the viewer's tables and naming the plug-in
// with its three phases.
#pragma once

#include "boundary/viewer.h"

namespace lumiver {

inline constexpr char kPluginName[] = "OrvaKIV";

// What the module's exported PlugInMain does: keeps the module's instance,
// agrees on the lower of the two handshake versions and hands over set-up.
Bool16 ORVANNE_CALL PluginMain(std::uint32_t viewerVersion, std::uint32_t* agreed, SetupProc* setup,
                               LoadRecord* record);
Bool16 ORVANNE_CALL PluginSetup(std::uint32_t version, SetupRecord* record);
Bool16 ORVANNE_CALL HandshakeProc(std::uint32_t version, HandshakeRecord* record);

}  // namespace lumiver
