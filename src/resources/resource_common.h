// What every module's version resource says about the file itself, shared by
// the resource script and the resource note. Preprocessor definitions only.
#pragma once

#define LUMIVER_RC_FILE_FLAGS_MASK 0x3F
#define LUMIVER_RC_FILE_FLAGS 0
#define LUMIVER_RC_FILE_OS 0x40004  // 32-bit Windows on NT
#define LUMIVER_RC_FILE_TYPE 2      // a dynamic library
#define LUMIVER_RC_FILE_SUBTYPE 0

#define LUMIVER_RC_TEXT_OF(tokens) #tokens
#define LUMIVER_RC_TEXT(tokens) LUMIVER_RC_TEXT_OF(tokens)
