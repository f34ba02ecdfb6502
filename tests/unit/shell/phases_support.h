// What the phase suites share: a viewer prepared as the phases expect to
// find it.
#pragma once

#include "display/toolbar.h"
#include "host/host.h"
#include "lumiver_test.h"
#include "service/table.h"
#include "shell/phases.h"

namespace lumiver::test {

// The viewer's main toolbar with its find button and room for more, and the
// built module opened (not loaded) to serve as the plug-in's own module, so
// that the core finds its file name, its strings and its icons. The module
// is closed with the viewer.
inline void PreparePhaseViewer(orvhost::Host& host) {
    orvhost::PluginModule* module = host.openModule(lumiver_test::ModulePath());
    ASSERT_NE(module, nullptr) << host.loadError();
    gState.moduleInstance = module->instance();
}

}  // namespace lumiver::test
