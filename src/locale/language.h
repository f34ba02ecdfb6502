// The language module: the module the plug-in's texts are loaded from. It is
// chosen once, at initialization, from the viewer's language code (which the
// preference "General", "Language" can override): a library beside the
// plug-in named like it, with the code as its extension, when its file
// version is 7.x; otherwise the plug-in's own module.
#pragma once

#include <cstdint>

#include "boundary/viewer.h"

namespace lumiver {

// The size of the buffer the module's file path is read into, and the
// candidate built in.
inline constexpr std::uint32_t kModulePathSize = 260;
// The language of the plug-in's own module: no file is looked for.
inline constexpr char kOwnLanguageCode[] = "ENU";
inline constexpr std::uint32_t kAcceptedMajorVersion = 7;

// 1 once a module is chosen (at once when it already was), 0 when the
// plug-in's file name cannot be had; a later call then tries again.
Bool16 LanguageModuleChoose();

// 1 when the file at path carries version information with major version 7.
Bool16 LanguageModuleAcceptable(const char* path);

// Replaces the 4-byte code with the preference "General", "Language" when it
// has a value, cut to three bytes.
void LanguageOverride(char* code);

// String id into the buffer of size characters, from the language module or
// else from the plug-in's own module: the buffer, or null when neither has it
// (or the buffer holds no character).
char* ResourceStringLoad(std::uint16_t id, char* buffer, std::uint16_t size);

// Turns the module path in `path` (a buffer of kModulePathSize bytes) into
// the candidate for code: its extension, or the end of a name without one,
// replaced by the code. 0, and the path untouched, when the code is not
// exactly three ASCII letters or digits or the candidate would not fit.
Bool16 LanguageCandidatePath(char* path, const char* code);

}  // namespace lumiver
