// Reading documents for the index, in a process of its own
// (lumiver-search-reader): the only part of the search tool that opens PDF
// files, so that the verbs that search start without loading the PDF
// library, and a crash in it costs one document, not the run.
//
// The index's process writes the reader the tasks (path, size, time and the
// content hash stored, each a length and its bytes) on its standard input and
// closes it; the reader reads them all, then writes one outcome a task, in
// order, on its standard output.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "host/pdf/stored_document.h"

namespace lumiver_search {

struct Task {
    std::string path;
    std::int64_t size = 0;
    std::int64_t modified = 0;
    std::string storedHash;  // of the content stored under the path, "" when none
};

// A document read and ready to be stored.
struct ReadDocument {
    std::string path;
    std::int64_t size = 0;
    std::int64_t modified = 0;
    std::string hash;
    std::string error;  // not empty: it could not be read, and why
    std::string title;
    std::vector<std::string> labels;
    std::vector<orvhost::StoredPage> pages;
    std::vector<std::string> terms;  // each page's, for the full-text index (terms.h)
};

struct Outcome {
    ReadDocument document;
    bool sameContent = false;  // as stored: only its size or time changed
};

// The most pages a document of the index may have.
inline constexpr std::int64_t kMostPages = std::int64_t{1} << 20;

// Reads the document (in the reader).
Outcome Read(const Task& task);

std::string TasksAsBytes(const std::vector<Task>& tasks);
std::optional<std::vector<Task>> TasksFromBytes(const std::string& bytes);
std::string OutcomeAsBytes(const Outcome& outcome);
// The next outcome on the stream, for `task`; nothing at its end. Throws
// std::runtime_error for bytes that are no outcome.
std::optional<Outcome> ReceiveOutcome(int fd, const Task& task);

bool WriteAll(int fd, const std::string& bytes);
bool ReadExactly(int fd, char* into, std::size_t size);

}  // namespace lumiver_search
