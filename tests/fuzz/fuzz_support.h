// Shared by the fuzz targets: a property check that stops the run with the
// input saved, a reader of the fuzzer's bytes, and the reference viewer with
// the core bound to it, fresh for every input.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>

#include "host/host.h"
#include "boundary/state.h"
#include "shell/handshake.h"

// A property that does not hold is a finding like a crash: libFuzzer keeps
// the input that broke it.
#define FUZZ_CHECK(condition, ...)                                                    \
    do {                                                                              \
        if (!(condition)) {                                                           \
            std::fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #condition); \
            std::fprintf(stderr, "" __VA_ARGS__);                                     \
            std::fputc('\n', stderr);                                                 \
            std::abort();                                                             \
        }                                                                             \
    } while (0)

namespace lumiver_fuzz {

// The fuzzer's bytes taken from the front; once they run out every read is 0,
// so any input is a complete program.
class Bytes {
public:
    Bytes(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

    std::uint8_t byte() { return at_ < size_ ? data_[at_++] : 0; }
    std::uint16_t u16() { return static_cast<std::uint16_t>(byte() | byte() << 8); }
    std::uint32_t u32() { return static_cast<std::uint32_t>(u16() | static_cast<std::uint32_t>(u16()) << 16); }
    bool empty() const { return at_ >= size_; }
    // Up to `limit` bytes, fewer when the input ends first.
    std::string take(std::size_t limit) {
        std::size_t count = size_ - at_ < limit ? size_ - at_ : limit;
        std::string out(reinterpret_cast<const char*>(data_ + at_), count);
        at_ += count;
        return out;
    }
    std::string rest() { return take(size_ - at_); }

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t at_ = 0;
};

// A reference viewer with the statically linked core bound to it the way
// set-up binds the module. Made for one input and gone with it, so that no
// input sees what an earlier one left.
class BoundViewer {
public:
    BoundViewer() : host_(std::make_unique<orvhost::Host>()) {
        using namespace orvanne;
        // What an earlier input left points into its viewer, which is gone.
        lumiver::ResetPluginState();
        SetupRecord record{kHandshakeVersion, host_->kernel().newExtensionId(),
                           host_->registry().builtinTable("Kernel", kHandshakeVersion), nullptr};
        std::optional<Bool16> bound = orvhost::CallPlugin(host_->kernel(), &lumiver::PluginSetup, kHandshakeVersion, &record);
        FUZZ_CHECK(bound.has_value() && *bound == 1, "set-up refused the reference viewer");
        host_->clearLog();
    }

    orvhost::Host& host() { return *host_; }

    // What every input must leave behind: no frame pushed, no misuse of the
    // boundary, and no block beyond those the target still holds.
    void expectClean(std::size_t blocksHeld = 0) const {
        FUZZ_CHECK(host_->kernel().frameDepth() == 0, "%zu frame(s) left pushed", host_->kernel().frameDepth());
        FUZZ_CHECK(host_->violations().empty(), "violation: %s",
                   host_->violations().lines().empty() ? "" : host_->violations().lines()[0].c_str());
        FUZZ_CHECK(host_->allocator().liveBlocks() == blocksHeld, "%zu blocks live, %zu expected", host_->allocator().liveBlocks(),
                   blocksHeld);
    }

private:
    std::unique_ptr<orvhost::Host> host_;
};

// An exact copy of `text` in a block of its own with `padding` zero bytes
// after it and nothing more, so that reading one byte beyond trips the
// address sanitizer.
inline std::unique_ptr<char[]> ExactCopy(const std::string& text, std::size_t padding = 1) {
    std::unique_ptr<char[]> copy(new char[text.size() + padding]);
    std::copy(text.begin(), text.end(), copy.get());
    std::fill(copy.get() + text.size(), copy.get() + text.size() + padding, '\0');
    return copy;
}

}  // namespace lumiver_fuzz
