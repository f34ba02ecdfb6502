// lumiver-view explain: what became of every tag of a highlight file and
// why. The file is read by the plug-in's own reader with its trace
// installed (traced_reading.h), never by a parser of our own; the hits are
// then checked against the document, and the module is run on the same file
// as `open` runs it, so that what is explained is what the plug-in did.
//
// A file may be tens of megabytes: its bytes are held once at a time. They
// are read for the traced reading, again for the module, and a third time
// for the rows as they are printed; standard input is kept in a temporary
// file for that.
#include <nlohmann/json.hpp>

#include <cstdarg>
#include <cstdio>
#include <filesystem>
#include <limits>
#include <unordered_map>

#include "commands.h"
#include "common/output.h"
#include "explanation.h"
#include "host/pdf/pdf_document.h"
#include "module_file.h"
#include "tool_common.h"
#include "traced_reading.h"
#include "verbs.h"
#include "viewer_session.h"
#include "words.h"

namespace lumiver_view {
namespace {

using json = nlohmann::ordered_json;
using lumiver_tools::WriteStandardOutput;

// The highlight file's bytes, to be had more than once.
class HighlightBytes {
public:
    ~HighlightBytes() {
        if (file_ != nullptr) std::fclose(file_);
    }

    // False, with the reason reported, when the bytes cannot be had.
    bool open(const std::string& path) {
        path_ = path;
        if (path == "-") {
            // Standard input is read once, into a file of our own.
            file_ = std::tmpfile();
            if (file_ == nullptr) {
                ReportMessage("standard input: cannot be kept in a temporary file");
                return false;
            }
            char chunk[1 << 16];
            std::size_t got = 0;
            while ((got = std::fread(chunk, 1, sizeof chunk, stdin)) > 0) {
                if (std::fwrite(chunk, 1, got, file_) != got) {
                    ReportMessage("standard input: cannot be kept in a temporary file");
                    return false;
                }
            }
        } else {
            std::error_code failure;
            const std::filesystem::file_status status = std::filesystem::status(path, failure);
            if (!std::filesystem::exists(status)) {
                ReportMessage(path + ": no such file");
                return false;
            }
            if (std::filesystem::is_directory(status)) {
                ReportMessage(path + ": a folder, not a highlight file");
                return false;
            }
            file_ = std::fopen(path.c_str(), "rb");
        }
        if (file_ == nullptr || std::fseek(file_, 0, SEEK_END) != 0) return cannotBeRead();
        const long size = std::ftell(file_);
        if (size < 0) return cannotBeRead();
        size_ = static_cast<std::size_t>(size);
        // The viewer hands a parameter's value over with a 32-bit length.
        if (size_ > std::numeric_limits<std::uint32_t>::max()) {
            ReportMessage(path + ": larger than an open parameter can be (4 GiB)");
            return false;
        }
        return true;
    }

    std::size_t size() const { return size_; }

    // The bytes into `to`, which holds size() of them.
    bool readInto(char* to) {
        if (std::fseek(file_, 0, SEEK_SET) != 0 || std::fread(to, 1, size_, file_) != size_) return cannotBeRead();
        return true;
    }

    std::unique_ptr<char[]> block() {
        std::unique_ptr<char[]> bytes(new char[size_ == 0 ? 1 : size_]);
        if (!readInto(bytes.get())) return nullptr;
        return bytes;
    }

    std::optional<std::string> text() {
        std::string bytes(size_, '\0');
        if (!readInto(bytes.data())) return std::nullopt;
        return bytes;
    }

private:
    bool cannotBeRead() {
        ReportMessage((path_ == "-" ? std::string("standard input") : path_) + ": cannot be read");
        return false;
    }

    std::string path_;
    std::FILE* file_ = nullptr;
    std::size_t size_ = 0;
};

// The module's hits as it reads them back through its table, page by page
// in list order, against the hits the traced reading added: the same list
// in the same order. Pages stand in the order of their first hits, each
// page's hits in the order they were added.
class ListCheck final : public ReportHits {
public:
    explicit ListCheck(const CompactExplanation& e) : e_(e) {}

    void begin(const OpenReport&) override {
        // The hits the rows added, grouped by page in the order of the
        // pages' first hits, in file order within a page. The module's
        // reading is over by now: its text is gone.
        std::unordered_map<std::int32_t, std::uint32_t> rank;
        std::vector<std::size_t> perRank;
        e_.rows.forEach([&](std::size_t, const TagRow& row) {
            if (!e_.hasHit(row)) return;
            const auto [at, made] = rank.emplace(row.page, static_cast<std::uint32_t>(perRank.size()));
            if (made) perRank.push_back(0);
            ++perRank[at->second];
        });
        std::vector<std::size_t> next(perRank.size(), 0);
        for (std::size_t r = 1; r < perRank.size(); ++r) next[r] = next[r - 1] + perRank[r - 1];
        expected_.assign(next.empty() ? 0 : next.back() + perRank.back(), Hit{});
        e_.rows.forEach([&](std::size_t i, const TagRow& row) {
            if (!e_.hasHit(row)) return;
            // An added hit's position and length fit 16 bits.
            const ExplainedHit hit = e_.hitOf(i, row);
            expected_[next[rank[row.page]]++] =
                Hit{hit.page, static_cast<std::uint16_t>(hit.position), static_cast<std::uint16_t>(hit.length)};
        });
    }
    void page(std::int32_t number) override { page_ = number; }
    void hit(const ReportHit& hit) override {
        const std::size_t k = kept_++;
        if (!difference_.empty()) return;
        const std::string theirs = HitText(page_, static_cast<std::int32_t>(hit.position),
                                           static_cast<std::int32_t>(hit.length));
        if (k >= expected_.size()) {
            difference_ = "hit " + std::to_string(k) + " of its list, " + theirs + ", is not here";
            return;
        }
        const Hit& ours = expected_[k];
        if (ours.page != page_ || ours.position != hit.position || ours.length != hit.length) {
            difference_ = "hit " + std::to_string(k) + " of its list is " + theirs + ", here " +
                          HitText(ours.page, ours.position, ours.length);
        }
    }
    void end() override {
        if (difference_.empty() && kept_ < expected_.size()) {
            const Hit& ours = expected_[kept_];
            difference_ = "its list ends before hit " + std::to_string(kept_) + ", here " +
                          HitText(ours.page, ours.position, ours.length);
        }
    }

    std::size_t kept() const { return kept_; }
    // Where the two lists first part, or "" when they are the same.
    const std::string& difference() const { return difference_; }

private:
    static std::string HitText(std::int32_t page, std::int32_t position, std::int32_t length) {
        return "page " + std::to_string(page) + ", position " + std::to_string(position) + ", length " +
               std::to_string(length);
    }

    struct Hit {
        std::int32_t page;
        std::uint16_t position, length;
    };

    const CompactExplanation& e_;
    std::vector<Hit> expected_;  // in list order
    std::int32_t page_ = 0;
    std::size_t kept_ = 0;
    std::string difference_;
};

// Standard output, gathered into writes of a useful size.
class Output {
public:
    ~Output() { flush(); }
    void put(std::string_view text) {
        buffer_ += text;
        if (buffer_.size() >= kChunk) flush();
    }
    void flush() {
        WriteStandardOutput(buffer_);
        buffer_.clear();
    }

private:
    static constexpr std::size_t kChunk = 1 << 16;
    std::string buffer_;
};

std::string FateCounts(const std::map<std::string, std::size_t>& fates) {
    std::string out;
    for (const auto& [fate, count] : fates) out += (out.empty() ? "" : ", ") + std::to_string(count) + " " + fate;
    return out;
}

// A value laid out as it stands `depth` levels deep in the whole object.
std::string Nested(const json& value, int depth) {
    std::string text = value.dump(2, ' ', false, json::error_handler_t::replace);
    const std::string indent(static_cast<std::size_t>(2 * depth), ' ');
    std::string out;
    out.reserve(text.size() + 64);
    for (const char c : text) {
        out += c;
        // No line break stands inside a dumped string: each is a layout's.
        if (c == '\n') out += indent;
    }
    return out;
}

void PrintJson(const CompactExplanation& e, std::string_view text, const ExplainOptions& options,
               std::int32_t pageCount) {
    Output out;
    // The object as dump(2) lays it out, with the rows written one at a time.
    out.put("{\n  \"document\": " + json(options.document).dump(-1, ' ', false, json::error_handler_t::replace));
    out.put(",\n  \"highlights\": " + json(options.highlights).dump(-1, ' ', false, json::error_handler_t::replace));
    out.put(",\n  \"tags\": [");
    LineCounter lines(text);
    e.rows.forEach([&](std::size_t i, const TagRow& compact) {
        const ExplainedTag tag = RenderTag(e, i, compact, text, lines);
        json row = {{"line", tag.line}, {"column", tag.column}, {"text", tag.text},
                    {"fate", tag.fate}, {"detail", tag.detail}};
        if (!tag.then.empty()) row["then"] = tag.then;
        row["hit"] = tag.hit ? json{{"page", tag.hit->page}, {"position", tag.hit->position},
                                    {"length", tag.hit->length}}
                             : json(nullptr);
        out.put(i == 0 ? "\n    " : ",\n    ");
        out.put(Nested(row, 2));
    });
    out.put(e.rows.size() == 0 ? "]" : "\n  ]");
    const json summary = {{"tags", e.rows.size()},
                          {"fates", e.fates()},
                          {"hitsAdded", e.hitsAdded},
                          {"units", e.characters ? "characters" : "words"},
                          {"pageCount", pageCount},
                          {"faults", e.faultFound()}};
    const json end = {{"shown", e.shown},
                      {"reason", e.shown ? json(nullptr) : json(e.endFate)},
                      {"detail", e.shown ? json(nullptr) : json(e.endDetail)}};
    out.put(",\n  \"summary\": " + Nested(summary, 1) + ",\n  \"end\": " + Nested(end, 1) + "\n}\n");
}

std::string Printed(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string Printed(const char* format, ...) {
    char text[512];
    va_list arguments;
    va_start(arguments, format);
    const int length = std::vsnprintf(text, sizeof text, format, arguments);
    va_end(arguments);
    if (length < 0) return "";
    if (static_cast<std::size_t>(length) < sizeof text) return text;
    std::string long_(static_cast<std::size_t>(length) + 1, '\0');
    va_start(arguments, format);
    std::vsnprintf(long_.data(), long_.size(), format, arguments);
    va_end(arguments);
    long_.pop_back();
    return long_;
}

void PrintText(const CompactExplanation& e, std::string_view text, std::int32_t pageCount) {
    Output out;
    out.put(Printed("%6s %6s  %-42s %-16s %s\n", "line", "column", "tag", "fate", "detail"));
    LineCounter lines(text);
    e.rows.forEach([&](std::size_t i, const TagRow& row) {
        const ExplainedTag tag = RenderTag(e, i, row, text, lines);
        out.put(Printed("%6u %6u  %-42s %-16s ", tag.line, tag.column, tag.text.c_str(), tag.fate.c_str()));
        out.put(tag.detail);
        out.put("\n");
    });
    const std::map<std::string, std::size_t> fates = e.fates();
    out.put("summary: " + Count(e.rows.size(), "tag") + " (" + (fates.empty() ? "none" : FateCounts(fates)) + "); " +
            std::to_string(e.hitsAdded) + " in the hit list, counted in " + (e.characters ? "characters" : "words") +
            "; the document has " + Count(static_cast<std::uint64_t>(pageCount), "page") + "\n");
    if (e.shown) {
        out.put("end: shown\n");
    } else {
        out.put("end: nothing shown (" + e.endFate + "): " + e.endDetail + "\n");
    }
}

// Why --strict finds the file not clean, in one line: the tags of other
// fates by line (the first few), and whether nothing was shown.
std::string StrictReason(const CompactExplanation& e, std::string_view text) {
    constexpr std::size_t kNamed = 5;
    std::string tags;
    std::size_t faulty = 0;
    LineCounter lines(text);
    e.rows.forEach([&](std::size_t i, const TagRow& row) {
        const Fate fate = e.fateOf(i, row);
        if (IsFineFate(fate)) return;
        if (++faulty <= kNamed) {
            tags += (tags.empty() ? "" : ", ") + std::string("line ") + std::to_string(lines.at(row.offset).first) +
                    " " + FateName(fate);
        }
    });
    if (faulty > kNamed) tags += ", and " + std::to_string(faulty - kNamed) + " more";
    std::string why;
    if (faulty != 0) why = Count(faulty, "tag") + " not clean (" + tags + ")";
    if (!e.shown) why += (why.empty() ? "" : "; ") + std::string("nothing shown (") + e.endFate + ")";
    return why;
}

}  // namespace

int Explain(const ExplainOptions& options) {
    std::string error;
    std::unique_ptr<orvhost::PdfDocument> traced = orvhost::PdfDocument::Open(options.document, &error);
    if (!traced) {
        ReportMessage(options.document + ": " + error);
        return kExitBadInput;
    }
    std::unique_ptr<orvhost::PdfDocument> shown = orvhost::PdfDocument::Open(options.document, &error);
    HighlightBytes bytes;
    if (!shown || !bytes.open(options.highlights)) return kExitBadInput;
    if (const std::optional<std::string> why = WhyNotAModule(options.module)) {
        Complain(options.module, *why);
        return kExitBadInput;
    }
    const std::int32_t pageCount = traced->pageCount();
    const bool yes = options.answer == "yes";

    // The traced reading, each note taken into the account as it comes.
    CompactExplanation explanation;
    {
        std::unique_ptr<char[]> value = bytes.block();
        if (!value) return kExitBadInput;
        ExplanationBuilder builder(std::string_view(value.get(), bytes.size()), CountPages(*traced));
        auto take = [](void* context, const lumiver::ReaderNote& note) {
            static_cast<ExplanationBuilder*>(context)->note(note);
        };
        const lumiver::ReaderTrace trace{take, &builder};
        if (!ReadTracedInto(std::move(traced), options.key, std::move(value), bytes.size(), options.module, yes, trace,
                            &error)) {
            ReportMessage(error);
            return kExitFault;
        }
        explanation = builder.finish();
    }
    if (!explanation.rows.ok()) {
        ReportMessage("the account of the tags cannot be kept in a temporary file");
        return kExitBadInput;
    }

    // The module on the same file: the hits it keeps are the ones the
    // reading added, in the same order, and it shows them when the reading
    // did.
    {
        ViewerSession session;
        if (!session.load(options.module, &error)) {
            ReportMessage(error);
            return session.loaded() ? kExitFault : kExitBadInput;
        }
        std::unique_ptr<char[]> value = bytes.block();
        if (!value) return kExitBadInput;
        OpenReport report;
        ListCheck check(explanation);
        session.open(std::move(shown), options.key, std::move(value), bytes.size(), yes, report, check);
        session.unload(report);
        if (report.read != explanation.shown || (report.read && !check.difference().empty())) {
            std::string why = "read the file otherwise than the reader explained here (" +
                              Count(check.kept(), "hit") + " against " + std::to_string(explanation.hitsAdded);
            if (report.read != explanation.shown) {
                why += std::string("; it ") + (report.read ? "showed them" : "showed nothing");
            } else {
                why += "; " + check.difference();
            }
            // The traced reading and the module's are one reader: on a
            // module of this build they cannot differ but by a fault.
            Complain(options.module, why + "): a fault of the plug-in or of lumiver-view if the module is of this "
                                           "build (please report it), else a module of another build");
            return kExitFault;
        }
    }

    const std::optional<std::string> text = bytes.text();
    if (!text) return kExitBadInput;
    if (options.json) {
        PrintJson(explanation, *text, options, pageCount);
    } else {
        PrintText(explanation, *text, pageCount);
    }
    if (!explanation.rows.ok()) {
        ReportMessage("the account of the tags cannot be read back from its temporary file");
        return lumiver_tools::FinishStandardOutput(kExitBadInput);
    }
    int status = kExitDone;
    if (options.strict && explanation.faultFound()) {
        Complain(options.highlights == "-" ? "standard input" : options.highlights,
                 "--strict: " + StrictReason(explanation, *text));
        status = kExitFault;
    }
    return lumiver_tools::FinishStandardOutput(status);
}

namespace {
ExplainOptions gOptions;
}  // namespace

void DeclareExplain(CLI::App& command) {
    gOptions.module = LUMIVER_BUILT_MODULE;
    AddOpenParameterOptions(command, gOptions);
    command.add_flag("--json", gOptions.json, "print the explanation as one JSON object");
    command.add_flag(
        "--strict", gOptions.strict,
        "exit with status 1 when any tag is not a hit as written, a setting fell back, or "
        "nothing was shown");
}

int RunExplain() { return FinishStandardOutput(Explain(gOptions)); }

}  // namespace lumiver_view
