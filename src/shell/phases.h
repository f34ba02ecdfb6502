// The three procedures the handshake registers: export, initialization,
// unload.
//
// The export phase makes the toolbar record and publishes the "OrvaKIV"
// table; initialization chooses the language module, ties the plug-in to the
// viewer's events and page views, registers the open-parameter handler for
// both keys and shows the toolbar buttons; unload takes the handlers back and
// frees the toolbar record. The hooks, the callbacks, the table server, the
// language module and the highlighting states still registered stay: the
// viewer offers no way to take the hooks back, and a state's release
// procedure may belong to a plug-in that is gone already.
#pragma once

#include "boundary/viewer.h"

namespace lumiver {

// The viewer events the plug-in registers for: one it takes no notice of,
// and the one after which a document view's highlighting is removed.
inline constexpr std::uint32_t kIgnoredEvent = 4;
inline constexpr std::uint32_t kDocViewEvent = 8;

// The size field of the handler record handed to the viewer for both keys
// (gState.openParamHandler), as the viewer expects it.
inline constexpr std::uint32_t kOpenParamHandlerRecordSize = 8;

// 0 when the toolbar record cannot be allocated; 1 otherwise, whether or not
// the viewer made the table server.
Bool16 ORVANNE_CALL ExportPhase();
// The result of registering the "xml" key; nothing else changes it. The
// language choice always succeeds: a failure raised while choosing leaves
// the plug-in's own module serving the strings.
Bool16 ORVANNE_CALL InitPhase();
// The result of the last unregistration made, 1 when none was.
Bool16 ORVANNE_CALL UnloadPhase();

}  // namespace lumiver
