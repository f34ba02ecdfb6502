// Reading documents for the index, in a process of its own
// (lumiver-search-reader): the only part of the search tool that opens PDF
// files, so that the verbs that search start without loading the PDF
// library, and a crash in it costs one document, not the run.
//
// The index's process sends the reader a task at a time (path, size, time
// and the content hash stored) on its standard input, and the reader answers
// each with its outcome on its standard output; each message is its length
// in bytes, then its body. The reader ends at the end of its input.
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
std::string OutcomeAsBytes(const Outcome& outcome);  // a whole message
// A message of the body, and the next message's body on the stream
// (nothing at its end).
std::string Message(const std::string& body);
std::optional<std::string> ReceiveMessage(int fd);
// The next outcome on the stream, for `task`, and the size of its message;
// nothing at its end. Throws std::runtime_error for bytes that are no
// outcome.
std::optional<Outcome> ReceiveOutcome(int fd, const Task& task, std::size_t* size = nullptr);

bool WriteAll(int fd, const std::string& bytes);
bool ReadExactly(int fd, char* into, std::size_t size);

}  // namespace lumiver_search
