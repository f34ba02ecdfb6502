// The one door into the core for the tools: the highlight file's vocabulary,
// which their writers and reports are made from, and for those that link the
// core, lumiver-view's `explain`, the core started in a reference viewer of
// the tool's own by that viewer's load sequence (host/loader/load_sequence.h)
// as the module is started, to read a file with the reader's trace
// installed; and the plug-in's resource list (its version, its buttons'
// names). Nothing else under src/ is the tools' to include: the build gives
// them this folder alone, so the headers it hands out are named by their
// place from here.
#pragma once

#include "../hlfile/reader_trace.h"            // the notes a traced reading reports
#include "../hlfile/vocabulary.h"              // the format's names and limits, for the tools' writers and reports
#include "../resources/lumiver_resources.h"    // the plug-in's version and button names
#include "../test_control.h"                   // SetReaderTrace
#include "orvanne/tables.h"

namespace lumiver::tool {

// The linked core's PlugInMain, the procedure the module exports: a viewer
// runs its load sequence with it in place of a module's own, on that
// module's instance, so that the core in this program is set up, shakes
// hands and runs its phases as the module's copy would, and takes its texts
// from the module's resources.
orvanne::PlugInMainProc LinkedPlugInMain();

// Back to the state at load. What the linked core's start and its readings
// left points into the viewer that started it: called before a start and
// once that viewer is done with the core.
void ResetLinkedCore();

}  // namespace lumiver::tool
