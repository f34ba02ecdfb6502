// The viewer entries of the reference viewer: toolbar and tool buttons (the
// toolbar itself is in host/model/toolbar.h).
//
// An entry that fails raises with nothing of its own alive: the records do
// the work, and a misuse is noted as a violation before the raise.
#include <string>

#include "host/entries/entries.h"
#include "host/model/toolbar.h"

namespace orvhost {
namespace {

// Toolbar and button handles from the plug-in are resolved here to the Host's records, and each
// entry then works on the record it got. The two lookup helpers note a violation and raise
// kErrorBadArgument for an unknown handle, so code after them can rely on a valid reference.
// Raises jump past frames without running destructors, so the text built for a note must be gone
// before EntryRaise is called. Procedures pass through a shared setter that checks them against
// the kernel's wrapper record.
ToolbarRecord& ToolbarOrRaise(Toolbar toolbar, const char* entry) {
    Host& host = Host::current();
    if (!host.toolbarPresent() || toolbar != host.toolbar().handle()) {
        host.violations().note(std::string(entry) + " with a toolbar the viewer does not know");
        entries::EntryRaise(kErrorBadArgument);
    }
    return host.toolbar();
}

// Looks the button up among the toolbar's records without asking whether a toolbar is present, so
// this check alone does not stop button entries while ViewerGetToolbar returns null.
ToolButtonRecord& ButtonOrRaise(ToolButton button, const char* entry) {
    Host& host = Host::current();
    ToolButtonRecord* record = host.toolbar().find(button);
    if (record == nullptr) {
        host.violations().note(std::string(entry) + " with a tool button the viewer does not know");
        entries::EntryRaise(kErrorBadArgument);
    }
    return *record;
}

// An unwrapped procedure is noted but still stored, together with its client data. Null is stored
// without a note, replacing whatever procedure the slot held.
void SetProc(ButtonProc& slot, HostCallback proc, void* clientData, const char* entry) {
    Host& host = Host::current();
    if (proc != nullptr &&
        !host.kernel().wrapperOf(reinterpret_cast<ProcAddress>(proc)).has_value()) {
        host.violations().note(std::string(entry) + " with a procedure no extension wrapped");
    }
    slot = {proc, clientData};
}

}  // namespace

// Null means that no toolbar is present. ToolbarOrRaise then rejects every handle, so passing this
// null on to a toolbar entry raises.
Toolbar ORVANNE_CALL entries::ViewerGetToolbar() {
    Host& host = Host::current();
    return host.toolbarPresent() ? host.toolbar().handle() : nullptr;
}

Bool16 ORVANNE_CALL entries::ViewerToolbarHasRoom(Toolbar toolbar, std::uint32_t count,
                                                  std::uint32_t) {
    return ToolbarOrRaise(toolbar, "ViewerToolbarHasRoom").hasRoom(count) ? kTrue : kFalse;
}

ToolButton ORVANNE_CALL entries::ViewerToolbarGetButtonByName(Toolbar toolbar, Atom name) {
    ToolbarRecord& record = ToolbarOrRaise(toolbar, "ViewerToolbarGetButtonByName");
    // Fetched only after ToolbarOrRaise has succeeded, so no string is alive if that raises. A
    // name that is no atom gives null, just as a name with no button on the toolbar does.
    std::optional<std::string> text = Host::current().kernel().atomText(name);
    ToolButtonRecord* button = text.has_value() ? record.onToolbar(*text) : nullptr;
    return button != nullptr ? button->handle() : nullptr;
}

void ORVANNE_CALL entries::ViewerToolbarAddButton(Toolbar toolbar, ToolButton button, Bool16,
                                                  ToolButton anchor) {
    // All handles are resolved before add runs, so an unknown button or anchor raises with the
    // toolbar unchanged. A null anchor is allowed and reaches add as a null record; any other
    // anchor must be a known button.
    ToolbarRecord& record = ToolbarOrRaise(toolbar, "ViewerToolbarAddButton");
    ToolButtonRecord& added = ButtonOrRaise(button, "ViewerToolbarAddButton");
    ToolButtonRecord* after =
        anchor != nullptr ? &ButtonOrRaise(anchor, "ViewerToolbarAddButton") : nullptr;
    record.add(&added, after);
}

void ORVANNE_CALL entries::ViewerToolbarUpdateButtons(Toolbar toolbar) {
    ToolbarRecord& record = ToolbarOrRaise(toolbar, "ViewerToolbarUpdateButtons");
    // Noted first, so the request is on record even if refresh does not return normally.
    record.noteUpdate();
    record.refresh();
}

ToolButton ORVANNE_CALL entries::ViewerToolButtonCreate(Atom name, const IconBundle* icons,
                                                        std::uint32_t, std::uint32_t) {
    Host& host = Host::current();
    // The text is fetched once for this test and again for create, rather than kept in a local: a
    // local string would still be alive at the raise below.
    if (!host.kernel().atomText(name).has_value()) {
        host.violations().note("ViewerToolButtonCreate with a name that is no atom");
        EntryRaise(kErrorBadArgument);
    }
    return host.toolbar().create(*host.kernel().atomText(name), icons)->handle();
}

void ORVANNE_CALL entries::ViewerToolButtonRemove(ToolButton button) {
    ToolButtonRecord& record = ButtonOrRaise(button, "ViewerToolButtonRemove");
    Host::current().toolbar().remove(&record);
}

void ORVANNE_CALL entries::ViewerToolButtonSetExecuteProc(ToolButton button, HostCallback proc,
                                                          void* clientData) {
    // The button is resolved while the arguments are evaluated, so an unknown handle raises before
    // SetProc can note anything about the procedure.
    SetProc(ButtonOrRaise(button, "ViewerToolButtonSetExecuteProc").execute, proc, clientData,
            "ViewerToolButtonSetExecuteProc");
}

void ORVANNE_CALL entries::ViewerToolButtonSetEnabledProc(ToolButton button, HostCallback proc,
                                                          void* clientData) {
    SetProc(ButtonOrRaise(button, "ViewerToolButtonSetEnabledProc").enabled, proc, clientData,
            "ViewerToolButtonSetEnabledProc");
}

void ORVANNE_CALL entries::ViewerToolButtonSetConditionProc(ToolButton button, HostCallback proc,
                                                            void* clientData) {
    SetProc(ButtonOrRaise(button, "ViewerToolButtonSetConditionProc").condition, proc, clientData,
            "ViewerToolButtonSetConditionProc");
}

void ORVANNE_CALL entries::ViewerToolButtonSetHelpText(ToolButton button, const char* text) {
    ToolButtonRecord& record = ButtonOrRaise(button, "ViewerToolButtonSetHelpText");
    // Tested after the button lookup, so an unknown button with a null text is noted as an unknown
    // button. The raise leaves the earlier help text in place.
    if (text == nullptr) {
        Host::current().violations().note("ViewerToolButtonSetHelpText without a text");
        EntryRaise(kErrorBadArgument);
    }
    record.helpText = text;
}

// Replaces the whole value rather than adding bits: setting 1 and then 2 leaves 2, not 3.
void ORVANNE_CALL entries::ViewerToolButtonSetFlags(ToolButton button, std::uint32_t flags) {
    ButtonOrRaise(button, "ViewerToolButtonSetFlags").flags = flags;
}

}  // namespace orvhost
