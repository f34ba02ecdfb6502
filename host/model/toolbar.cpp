#include "host/model/toolbar.h"

#include "host/kernel/errors.h"

namespace orvhost {

ErrorCode ToolbarRecord::updateButtons(Toolbar toolbar) {
    if (toolbar != handle()) {
        violations_.note("ViewerToolbarUpdateButtons on a toolbar the viewer did not hand out");
        return kErrorBadArgument;
    }
    ++updates_;
    return 0;
}

}  // namespace orvhost
