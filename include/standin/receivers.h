/* The receivers of the Linux stand-in: what it tells the process it runs in.
 * On Windows the system itself is watched (the debugger text arrives as an
 * exception), so nothing here is used there.
 *
 * The process provides one record of receiver procedures under the name
 * PlatformReceivers, the only symbol it exports: a module loaded with dlopen
 * carries its own copy of the stand-in and can reach the process through an
 * exported symbol only, and the copy linked into the program itself finds the
 * same record the same way. A null procedure, or no record, receives nothing.
 *
 * Part of the contract between the stand-in (src/platform/) and the process
 * that runs it (the reference viewer, host/), so it lives in include/ where
 * both include it. A C header first (C99), like the rest of include/; behind
 * __cplusplus the record under its short name in lumiver::platform and the
 * stand-in's lookup of it. */
#ifndef STANDIN_RECEIVERS_H
#define STANDIN_RECEIVERS_H

#include <stdint.h>

typedef struct StandinReceivers {
    /* Text sent with OutputDebugStringA; without a receiver it goes to
     * standard error. */
    void (*debuggerOutput)(const char* text);
    /* An icon LoadImageA made from resource `id` of `module`, at its size,
     * and the handle it gave. */
    void (*iconMade)(void* module, uint16_t id, int width, int height, void* icon);
    /* An icon DestroyIcon took back. */
    void (*iconDestroyed)(void* icon);
} StandinReceivers;

#if defined(__cplusplus)
extern "C" {
#endif
/* Defined by the process (the reference viewer) and exported by name. */
extern const StandinReceivers PlatformReceivers;
#if defined(__cplusplus)
}

namespace lumiver::platform {

using Receivers = StandinReceivers;

// The process's record, looked up once; null when the process has none.
const Receivers* ProcessReceivers();

}  // namespace lumiver::platform
#endif

#endif
