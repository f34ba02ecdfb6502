// The plug-in module's resources outside Windows: the same list as
// resources/lumiver.rc, laid out as the resource note the platform stand-in
// reads. Linked into the module only; compiled with code page 1252 as the
// execution character set, as the language modules are.
#include "resources/strings_enu.h"
#include "resources/lumiver_resources.h"
#include "resources/resource_note.h"
