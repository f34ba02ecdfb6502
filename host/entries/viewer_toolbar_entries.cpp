// The viewer entries of the reference viewer: toolbar and tool buttons.
//
// An entry whose behaviour the reference viewer does not have yet raises
// kErrorNotProvided, so no test can pass on an invented answer.
#include "host/entries/entries.h"

namespace orvhost {

Toolbar ORVANNE_CALL entries::ViewerGetToolbar() { return Host::current().toolbar().handle(); }
Bool16 ORVANNE_CALL entries::ViewerToolbarHasRoom(Toolbar, std::uint32_t, std::uint32_t) {
    NotProvided();
}
ToolButton ORVANNE_CALL entries::ViewerToolbarGetButtonByName(Toolbar, Atom) { NotProvided(); }
void ORVANNE_CALL entries::ViewerToolbarAddButton(Toolbar, ToolButton, Bool16, ToolButton) {
    NotProvided();
}
void ORVANNE_CALL entries::ViewerToolbarUpdateButtons(Toolbar toolbar) {
    if (ErrorCode failure = Host::current().toolbar().updateButtons(toolbar)) Raise(failure);
}
ToolButton ORVANNE_CALL entries::ViewerToolButtonCreate(Atom, const IconBundle*, std::uint32_t,
                                                        std::uint32_t) {
    NotProvided();
}
void ORVANNE_CALL entries::ViewerToolButtonRemove(ToolButton) { NotProvided(); }
void ORVANNE_CALL entries::ViewerToolButtonSetExecuteProc(ToolButton, HostCallback, void*) {
    NotProvided();
}
void ORVANNE_CALL entries::ViewerToolButtonSetEnabledProc(ToolButton, HostCallback, void*) {
    NotProvided();
}
void ORVANNE_CALL entries::ViewerToolButtonSetConditionProc(ToolButton, HostCallback, void*) {
    NotProvided();
}
void ORVANNE_CALL entries::ViewerToolButtonSetHelpText(ToolButton, const char*) { NotProvided(); }
void ORVANNE_CALL entries::ViewerToolButtonSetFlags(ToolButton, std::uint32_t) { NotProvided(); }

}  // namespace orvhost
