// The reader's messages: tasks in, outcomes out (reading.h).
#include "reading.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <stdexcept>

namespace lumiver_search {
namespace {

// A length of eight bytes, then the bytes: "abc" takes 11 bytes, an empty text 8. The length is in
// the machine's own byte order, so both ends must share it.
void Put(std::string& out, std::string_view bytes) {
    const std::uint64_t size = bytes.size();
    out.append(reinterpret_cast<const char*>(&size), sizeof size);
    out.append(bytes);
}

void PutNumber(std::string& out, std::int64_t value) {
    out.append(reinterpret_cast<const char*>(&value), sizeof value);
}

// Takes the fields back in the order they were put. at_ never passes the end, which keeps the
// subtractions of what is left from wrapping; a field that does not fit throws.
class Parser {
public:
    explicit Parser(std::string bytes) : bytes_(std::move(bytes)) {}
    bool done() const { return at_ == bytes_.size(); }
    std::int64_t number() {
        std::int64_t value = 0;
        take(reinterpret_cast<char*>(&value), sizeof value);
        return value;
    }
    std::string text() {
        std::uint64_t size = 0;
        take(reinterpret_cast<char*>(&size), sizeof size);
        // The length is compared with what is left, not added to at_, since a huge length would
        // wrap the sum. With 12 bytes left, a length of 13 throws and 12 passes.
        if (size > bytes_.size() - at_) throw std::runtime_error("a reader's message is cut short");
        std::string out = bytes_.substr(at_, static_cast<std::size_t>(size));
        at_ += static_cast<std::size_t>(size);
        return out;
    }

private:
    void take(char* into, std::size_t size) {
        if (size > bytes_.size() - at_) throw std::runtime_error("a reader's message is cut short");
        std::memcpy(into, bytes_.data() + at_, size);
        at_ += size;
    }
    std::string bytes_;
    std::size_t at_ = 0;
};

}  // namespace

// The tasks follow each other with no count, so TasksFromBytes must read the same four fields in
// this order until the bytes end. No length is put around them, unlike in OutcomeAsBytes.
std::string TasksAsBytes(const std::vector<Task>& tasks) {
    std::string out;
    for (const Task& task : tasks) {
        Put(out, task.path);
        PutNumber(out, task.size);
        PutNumber(out, task.modified);
        Put(out, task.storedHash);
    }
    return out;
}

// Empty bytes are an empty list; nothing is returned when a field is cut short, and the tasks
// parsed before it are dropped with it.
std::optional<std::vector<Task>> TasksFromBytes(const std::string& bytes) {
    std::vector<Task> tasks;
    try {
        Parser in(bytes);
        while (!in.done()) {
            Task task;
            task.path = in.text();
            task.size = in.number();
            task.modified = in.number();
            task.storedHash = in.text();
            tasks.push_back(std::move(task));
        }
    } catch (const std::runtime_error&) {
        return std::nullopt;
    }
    return tasks;
}

// Path, size and time are left out: ReceiveOutcome fills them from the task it is given, so each
// outcome must be received with the task it answers.
std::string OutcomeAsBytes(const Outcome& outcome) {
    const ReadDocument& d = outcome.document;
    std::string body;
    PutNumber(body, outcome.sameContent ? 1 : 0);
    Put(body, d.hash);
    Put(body, d.error);
    Put(body, d.title);
    PutNumber(body, static_cast<std::int64_t>(d.pages.size()));
    for (std::size_t i = 0; i < d.pages.size(); ++i) {
        Put(body, d.labels[i]);
        Put(body, orvhost::EncodeStoredPage(d.pages[i]));
        Put(body, d.terms[i]);
    }
    std::string out;
    // This outer length is what ReceiveMessage reads first.
    Put(out, body);
    return out;
}

// Reads exactly `size` bytes; false at the end of the stream or on failure.
bool ReadExactly(int fd, char* into, std::size_t size) {
    // A read may give fewer bytes than asked: of 8, a read of 5 leaves 3 for the next turn. One
    // interrupted by a signal is tried again.
    while (size > 0) {
        const ssize_t got = ::read(fd, into, size);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return false;
        into += got;
        size -= static_cast<std::size_t>(got);
    }
    return true;
}

bool WriteAll(int fd, const std::string& bytes) {
    const char* at = bytes.data();
    std::size_t left = bytes.size();
    // A write may take only part, so the rest is offered again from where it stopped; empty bytes
    // succeed without a call.
    while (left > 0) {
        const ssize_t put = ::write(fd, at, left);
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) return false;
        at += put;
        left -= static_cast<std::size_t>(put);
    }
    return true;
}

std::string Message(const std::string& body) {
    std::string out;
    Put(out, body);
    return out;
}

// A stream that ends within the length or the body gives nothing, just as one that ends before
// them; a length of 0 gives an empty text.
std::optional<std::string> ReceiveMessage(int fd) {
    std::uint64_t size = 0;
    if (!ReadExactly(fd, reinterpret_cast<char*>(&size), sizeof size)) return std::nullopt;
    std::string body(static_cast<std::size_t>(size), '\0');
    if (!ReadExactly(fd, body.data(), body.size())) return std::nullopt;
    return body;
}

std::optional<Outcome> ReceiveOutcome(int fd, const Task& task, std::size_t* size) {
    std::optional<std::string> body = ReceiveMessage(fd);
    if (!body) return std::nullopt;
    // Counts the body without the eight bytes of its length, and is set before parsing, so it
    // holds even if that throws.
    if (size != nullptr) *size = body->size();
    Parser in(std::move(*body));
    Outcome outcome;
    outcome.sameContent = in.number() != 0;
    ReadDocument& d = outcome.document;
    d.path = task.path;
    d.size = task.size;
    d.modified = task.modified;
    d.hash = in.text();
    d.error = in.text();
    d.title = in.text();
    const std::int64_t pages = in.number();
    // A count larger than the pages that follow ends in the parser's throw, not in a short
    // outcome.
    for (std::int64_t i = 0; i < pages; ++i) {
        d.labels.push_back(in.text());
        std::optional<orvhost::StoredPage> page = orvhost::DecodeStoredPage(in.text());
        if (!page) throw std::runtime_error("a reader's outcome is damaged");
        d.pages.push_back(std::move(*page));
        d.terms.push_back(in.text());
    }
    return outcome;
}

}  // namespace lumiver_search
