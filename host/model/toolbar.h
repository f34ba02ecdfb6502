// The reference viewer's main toolbar: buttons in order, found by name, with
// room for a set number more; tool buttons with the icons read at creation,
// execute, enabled and condition procedures, help text and flags. The
// viewer refreshes the toolbar by asking every button's enabled and
// condition procedures, and a test presses a button as a user would.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/kernel/kernel.h"
#include "host/kernel/violations.h"
#include "orvanne/tables.h"

namespace orvhost {

ORVANNE_USE_CONTRACT_NAMES

// The viewer's own find button, on the toolbar unless a test takes it off.
inline constexpr char kFindButtonName[] = "FindAgainDialog";
// Room for this many more buttons unless a test sets another number.
inline constexpr std::size_t kDefaultToolbarRoom = 8;

struct ButtonProc {
    HostCallback proc = nullptr;
    void* clientData = nullptr;
};

class ToolButtonRecord {
public:
    ToolButtonRecord(std::string name, const IconBundle* icons);
    ToolButton handle() { return reinterpret_cast<ToolButton>(this); }
    const std::string& name() const { return name_; }
    // The bundle as it was when the button was created; none for a null one.
    const std::optional<IconBundle>& icons() const { return icons_; }

    ButtonProc execute;
    ButtonProc enabled;
    ButtonProc condition;
    std::optional<std::string> helpText;
    std::optional<std::uint32_t> flags;

    // What the last refresh asked the procedures; a button without an
    // enabled or condition procedure counts as enabled, its condition as met.
    bool isEnabled = true;
    bool conditionMet = true;

private:
    std::string name_;
    std::optional<IconBundle> icons_;
};

class ToolbarRecord {
public:
    // The button procedures a refresh asks run in frames of `kernel`.
    ToolbarRecord(Violations& violations, Kernel& kernel);
    ToolbarRecord(const ToolbarRecord&) = delete;
    ToolbarRecord& operator=(const ToolbarRecord&) = delete;
    Toolbar handle() { return reinterpret_cast<Toolbar>(this); }

    // ---- For tests ------------------------------------------------------
    // Names of the buttons on the toolbar, in order.
    std::vector<std::string> names() const;
    // A button on the toolbar by name, or null.
    ToolButtonRecord* onToolbar(const std::string& name) const;
    // Room for `count` more buttons from now on.
    void setRoom(std::size_t count);
    void removeFindButton();
    // How often the plug-in asked for a refresh (ViewerToolbarUpdateButtons).
    unsigned updates() const { return updates_; }
    // Every button created, on the toolbar or not, in order of creation.
    const std::vector<std::unique_ptr<ToolButtonRecord>>& created() const { return created_; }

    // ---- The entries' work -----------------------------------------------
    bool hasRoom(std::uint32_t count) const;
    ToolButtonRecord* create(const std::string& name, const IconBundle* icons);
    // Null for a handle the viewer did not give out.
    ToolButtonRecord* find(ToolButton button) const;
    // Puts the button right after the anchor, or at the end for a null
    // anchor or one not on the toolbar. A button already on it is a
    // violation and stays where it is.
    void add(ToolButtonRecord* button, ToolButtonRecord* anchor);
    // Takes the button off; a button not on the toolbar stays off.
    void remove(ToolButtonRecord* button);
    // Asks every button on the toolbar its enabled and condition procedures.
    void refresh();
    void noteUpdate() { ++updates_; }

private:
    Violations& violations_;
    Kernel& kernel_;
    std::vector<std::unique_ptr<ToolButtonRecord>> created_;
    std::vector<ToolButtonRecord*> buttons_;
    std::size_t capacity_ = 0;
    unsigned updates_ = 0;
};

// What the button procedures answer, asked from the viewer's own frame; a
// procedure from which a failure escaped answers false.
bool AskButton(Kernel& kernel, const ButtonProc& proc);

}  // namespace orvhost
