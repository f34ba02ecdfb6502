/*
 * Keeps two lists of buttons: `created_` owns every record for the toolbar's lifetime, while
 * `buttons_` holds plain pointers to records in display order. A record comes from create, add
 * places it, and remove undoes only the placing. Handles are the records' own addresses, which
 * find looks up among those created. A refresh stores on each placed record the answers AskButton
 * gets from its procedures.
 */
#include "host/model/toolbar.h"

#include <algorithm>

#include "host/kernel/frames.h"

namespace orvhost {

ToolButtonRecord::ToolButtonRecord(std::string name, const IconBundle* icons)
    : name_(std::move(name)) {
    if (icons != nullptr) icons_ = *icons;
}

ToolbarRecord::ToolbarRecord(Violations& violations, Kernel& kernel)
    : violations_(violations), kernel_(kernel) {
    buttons_.push_back(create(kFindButtonName, nullptr));
    // The find button is already counted here, so the capacity starts at 1 + 8 = 9.
    setRoom(kDefaultToolbarRoom);
}

std::vector<std::string> ToolbarRecord::names() const {
    std::vector<std::string> out;
    for (const ToolButtonRecord* button : buttons_) out.push_back(button->name());
    return out;
}

ToolButtonRecord* ToolbarRecord::onToolbar(const std::string& name) const {
    for (ToolButtonRecord* button : buttons_) {
        if (button->name() == name) return button;
    }
    return nullptr;
}

// The capacity is a fixed total, not a moving allowance: taking a button off later frees one more
// place.
void ToolbarRecord::setRoom(std::size_t count) { capacity_ = buttons_.size() + count; }

void ToolbarRecord::removeFindButton() {
    if (ToolButtonRecord* find = onToolbar(kFindButtonName)) remove(find);
}

bool ToolbarRecord::hasRoom(std::uint32_t count) const {
    return buttons_.size() + count <= capacity_;
}

ToolButtonRecord* ToolbarRecord::create(const std::string& name, const IconBundle* icons) {
    created_.push_back(std::make_unique<ToolButtonRecord>(name, icons));
    return created_.back().get();
}

ToolButtonRecord* ToolbarRecord::find(ToolButton button) const {
    for (const auto& record : created_) {
        // Compares addresses only, so an unknown handle is never dereferenced.
        if (record.get() == reinterpret_cast<ToolButtonRecord*>(button)) return record.get();
    }
    return nullptr;
}

void ToolbarRecord::add(ToolButtonRecord* button, ToolButtonRecord* anchor) {
    if (std::find(buttons_.begin(), buttons_.end(), button) != buttons_.end()) {
        violations_.note("ViewerToolbarAddButton of a button already on the toolbar");
        return;
    }
    auto at = std::find(buttons_.begin(), buttons_.end(), anchor);
    // With A, B, C on the toolbar and A as the anchor, the order becomes A, new, B, C.
    buttons_.insert(at == buttons_.end() ? at : at + 1, button);
}

void ToolbarRecord::remove(ToolButtonRecord* button) {
    buttons_.erase(std::remove(buttons_.begin(), buttons_.end(), button), buttons_.end());
}

void ToolbarRecord::refresh() {
    // A procedure may change the toolbar; the buttons asked are those on it
    // when the refresh began.
    const std::vector<ToolButtonRecord*> asked = buttons_;
    for (ToolButtonRecord* button : asked) {
        // The copied pointers stay valid if a procedure takes a button off, since `created_` keeps
        // the record.
        button->isEnabled = button->enabled.proc == nullptr || AskButton(kernel_, button->enabled);
        button->conditionMet =
            button->condition.proc == nullptr || AskButton(kernel_, button->condition);
    }
}

bool AskButton(Kernel& kernel, const ButtonProc& proc) {
    auto query = reinterpret_cast<ButtonQueryProc>(proc.proc);
    std::optional<Bool16> answer = CallPlugin(kernel, query, proc.clientData);
    return answer.has_value() && *answer != 0;
}

}  // namespace orvhost
