/* What the layout test measures, the same in a C and a C++ translation unit:
 * every record's size and every field's offset, each entry record's members,
 * and the constants both languages generate from the lists. */
#ifndef LUMIVER_TEST_LAYOUT_H
#define LUMIVER_TEST_LAYOUT_H

#include <stddef.h>

#include "lumiver/service.h"
#include "orvanne/tables.h"

/* The records of the boundary with their fields: X(record, field), the
 * record named as in C++ (orvanne::NAME) and in C (OrvanneNAME). */
#define LAYOUT_FIELDS(X)                     \
    X(LoadRecord, viewerValue)               \
    X(LoadRecord, moduleInstance)            \
    X(SetupRecord, handshakeVersion)         \
    X(SetupRecord, extensionId)              \
    X(SetupRecord, kernelTable)              \
    X(SetupRecord, handshake)                \
    X(HandshakeRecord, viewerWord0)          \
    X(HandshakeRecord, viewerHalf4)          \
    X(HandshakeRecord, pluginName)           \
    X(HandshakeRecord, exportPhase)          \
    X(HandshakeRecord, viewerWord12)         \
    X(HandshakeRecord, initPhase)            \
    X(HandshakeRecord, unloadPhase)          \
    X(ExceptionFrame, jumpBuffer)            \
    X(ViewerColor, space)                    \
    X(ViewerColor, reserved)                 \
    X(ViewerColor, values)                   \
    X(HitRange, position)                    \
    X(HitRange, length)                      \
    X(FixedRect, x0)                         \
    X(FixedRect, y0)                         \
    X(FixedRect, x1)                         \
    X(FixedRect, y1)                         \
    X(FixedMatrix, a)                        \
    X(FixedMatrix, b)                        \
    X(FixedMatrix, c)                        \
    X(FixedMatrix, d)                        \
    X(FixedMatrix, h)                        \
    X(FixedMatrix, v)                        \
    X(DeviceRect, left)                      \
    X(DeviceRect, top)                       \
    X(DeviceRect, right)                     \
    X(DeviceRect, bottom)                    \
    X(IconBundle, tag)                       \
    X(IconBundle, version)                   \
    X(IconBundle, firstIcon)                 \
    X(IconBundle, secondIcon)                \
    X(OpenParamHandlerRecord, size)          \
    X(OpenParamHandlerRecord, handler)

#define LAYOUT_RECORDS(X)      \
    X(LoadRecord)              \
    X(SetupRecord)             \
    X(HandshakeRecord)         \
    X(ExceptionFrame)          \
    X(ViewerColor)             \
    X(HitRange)                \
    X(FixedRect)               \
    X(FixedMatrix)             \
    X(DeviceRect)              \
    X(IconBundle)              \
    X(OpenParamHandlerRecord)

/* One figure: what was measured, and its value. */
typedef struct LayoutFigure {
    const char* name;
    unsigned long value;
} LayoutFigure;

#ifdef __cplusplus
extern "C" {
#endif
/* The figures of each translation unit, ended by a null name. */
extern const LayoutFigure kLayoutOfC[];
extern const LayoutFigure kLayoutOfCxx[];
#ifdef __cplusplus
}
#endif

#endif
