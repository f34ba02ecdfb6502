// What tests and tools see of the core and steer in it, beside what the
// plug-in does: the platform's counts and failures (platform/test_control.h)
// and the reader's two hooks. Nothing the module itself does sets these.
//
// The reader reads its hooks at every line, so they are plain variables,
// read where they are used; tests and tools set them through the setters.
#pragma once

#include <cstddef>

#include "platform/test_control.h"

namespace lumiver {

struct ReaderTrace;  // hlfile/reader_trace.h

// The trace the reader reports to; null (none) unless a tool installs one.
extern const ReaderTrace* gReaderTrace;
void SetReaderTrace(const ReaderTrace* trace);

// How far ahead of the reading the working copy is filled, kCopyFillStep
// (hlfile/reading.h) unless a test makes it small, so that the end of the
// filled part falls anywhere in a short file.
extern std::size_t gCopyFillStep;
void SetCopyFillStep(std::size_t step);

}  // namespace lumiver
