// Whether an indexed document's PDF may be served, and its bytes. A document
// is served only by its id in the index, only from the path stored there, and
// only while the file is the one indexed: the same size and modification
// time, and its real path (symbolic links followed) inside the real folder
// that holds the stored path.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "../database.h"

namespace lumiver_serve {

enum class FileState {
    kServable,
    kGone,     // no file at the stored path any more: 410
    kChanged,  // another file than the one indexed (size or time): 410
    kOutside,  // a link that leads out of its folder, or not a regular file: 404
};

struct CheckedFile {
    FileState state = FileState::kGone;
    std::string why;   // for a state other than kServable, in a reader's words
    int descriptor = -1;  // kServable: the file, open for reading (the caller closes it)
    std::int64_t size = 0;
};

// Opens the document's file and checks it, on the open file itself (so that
// a file swapped in between the check and the reading is not served).
CheckedFile CheckDocumentFile(const lumiver_search::DocumentRow& document);

}  // namespace lumiver_serve
