// The viewer's main toolbar, as far as plug-ins have used it so far: it is
// handed out and told to bring its buttons up to date, which it counts.
#pragma once

#include "host/kernel/violations.h"
#include "orvanne/tables.h"

namespace orvhost {

ORVANNE_USE_CONTRACT_NAMES

class ToolbarRecord {
public:
    explicit ToolbarRecord(Violations& violations) : violations_(violations) {}

    Toolbar handle() { return reinterpret_cast<Toolbar>(this); }
    unsigned updates() const { return updates_; }

    // The work of ViewerToolbarUpdateButtons: the code to raise, 0 for none.
    ErrorCode updateButtons(Toolbar toolbar);

private:
    Violations& violations_;
    unsigned updates_ = 0;
};

}  // namespace orvhost
