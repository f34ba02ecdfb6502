// The plug-in module's resources outside Windows: the same list as
// resources/lumiver.rc, laid out as the resource note the platform stand-in
// reads. Linked into the module only. Its texts are those of
// resources/strings_enu.h in code page 1252, as the build writes them
// (resources/make_cp1252.py), as the language modules' are.
#include "strings_enu_cp1252.h"
#include "resources/lumiver_resources.h"
#include "resources/resource_note.h"
