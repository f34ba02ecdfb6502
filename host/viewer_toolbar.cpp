// The viewer entries of the reference viewer: toolbar and tool buttons.
//
// An entry whose behaviour the reference viewer does not have yet raises
// kErrorNotProvided, so no test can pass on an invented answer.
#include "host/entries.h"

namespace orvhost::entries {

Toolbar ORVANNE_CALL ViewerGetToolbar() { NotProvided(); }
Bool16 ORVANNE_CALL ViewerToolbarHasRoom(Toolbar, std::uint32_t, std::uint32_t) { NotProvided(); }
ToolButton ORVANNE_CALL ViewerToolbarGetButtonByName(Toolbar, Atom) { NotProvided(); }
void ORVANNE_CALL ViewerToolbarAddButton(Toolbar, ToolButton, Bool16, ToolButton) { NotProvided(); }
void ORVANNE_CALL ViewerToolbarUpdateButtons(Toolbar) { NotProvided(); }
ToolButton ORVANNE_CALL ViewerToolButtonCreate(Atom, const IconBundle*, std::uint32_t, std::uint32_t) { NotProvided(); }
void ORVANNE_CALL ViewerToolButtonRemove(ToolButton) { NotProvided(); }
void ORVANNE_CALL ViewerToolButtonSetExecuteProc(ToolButton, HostCallback, void*) { NotProvided(); }
void ORVANNE_CALL ViewerToolButtonSetEnabledProc(ToolButton, HostCallback, void*) { NotProvided(); }
void ORVANNE_CALL ViewerToolButtonSetConditionProc(ToolButton, HostCallback, void*) { NotProvided(); }
void ORVANNE_CALL ViewerToolButtonSetHelpText(ToolButton, const char*) { NotProvided(); }
void ORVANNE_CALL ViewerToolButtonSetFlags(ToolButton, std::uint32_t) { NotProvided(); }

}  // namespace orvhost::entries
