// Runs the benchmarks in rounds and prints one table of ratios between
// figures measured side by side. Each round runs every benchmark of the
// table once, in an order shuffled anew for the round; each row's ratio is
// taken within a round (figure and baseline of the same round), and the
// row shows the median of those per-round ratios with the lowest and the
// highest. Absolute times on shared machines are noise; the ratios are
// what to compare.
//
// Before anything runs, the allocator is told to keep what is freed: no
// trimming of the heap's top and no separate mappings for large blocks, so
// that a benchmark's next iteration finds its memory mapped and no figure
// pays for page faults that another does not. The same holds for every
// figure and baseline.
//
// Besides the table: build/bench/ratios.json, the rows as a list of
// { "figure", "baseline", "size", "ratio", "low", "high" }, and
// build/bench/results.json, every benchmark's figure in every round.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <random>
#include <regex>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

// Blocks up to this size come from the heap, not a mapping of their own:
// the largest the allocator accepts (twice the largest generated file, and
// more than any block a benchmark asks for).
constexpr int kLargestHeapBlock = 32 << 20;

void KeepFreedMemoryMapped() {
    if (mallopt(M_MMAP_THRESHOLD, kLargestHeapBlock) != 1 || mallopt(M_TRIM_THRESHOLD, -1) != 1) {
        std::fprintf(stderr, "lumiver-bench: allocator: cannot keep freed memory mapped\n");
        std::exit(2);
    }
}

struct Figure {
    double secondsPerIteration = 0;
    std::map<std::string, double> counters;
};

// Keeps the figure of each benchmark run, by name. It prints nothing itself.
class FigureReporter : public benchmark::BenchmarkReporter {
public:
    bool ReportContext(const Context&) override { return true; }

    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            if (run.error_occurred) {
                std::fprintf(stderr, "lumiver-bench: %s: %s\n", run.benchmark_name().c_str(),
                             run.error_message.c_str());
                failed = true;
                continue;
            }
            if (run.run_type != Run::RT_Iteration) continue;
            Figure figure;
            figure.secondsPerIteration = run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit);
            for (const auto& [name, counter] : run.counters) figure.counters[name] = counter.value;
            figures[run.run_name.str()] = figure;
        }
    }

    std::map<std::string, Figure> figures;
    bool failed = false;
};

double Counter(const Figure& figure, const char* name) {
    auto found = figure.counters.find(name);
    return found == figure.counters.end() ? 0 : found->second;
}

enum class Kind {
    kThroughput,  // bytes per second; ratio figure over baseline, above 1 is faster
    kPerHit,      // time per item; ratio figure over baseline, below 1 is quicker
    kMemory,      // a counter of the figure alone, no baseline
};

struct Row {
    Kind kind;
    std::string figureLabel;
    std::string baselineLabel;
    std::string size;
    std::string figure;    // benchmark names
    std::string baseline;
};

const char* const kSizes[][2] = {{"1024", "1 KB"}, {"32768", "32 KB"}, {"1048576", "1 MB"}, {"10485760", "10 MB"}};

std::vector<Row> TableRows() {
    std::vector<Row> rows;
    for (const auto& [bytes, size] : kSizes) {
        const std::string at = std::string("/") + bytes;
        rows.push_back({Kind::kThroughput, "tokenizer", "memchr", size, "TokenizeFile" + at, "MemchrFile" + at});
    }
    for (const auto& [bytes, size] : kSizes) {
        const std::string at = std::string("/") + bytes;
        const std::string reader = "ReadHighlightFile" + at;
        rows.push_back({Kind::kThroughput, "reader", "memchr", size, reader, "MemchrFile" + at});
        rows.push_back({Kind::kThroughput, "reader", "hand-written", size, reader, "HandParserFile" + at});
        rows.push_back({Kind::kThroughput, "reader", "RapidXML", size, reader, "RapidxmlFile" + at});
        rows.push_back({Kind::kThroughput, "reader", "pugixml", size, reader, "PugixmlFile" + at});
        rows.push_back({Kind::kThroughput, "reader", "expat", size, reader, "ExpatFile" + at});
    }
    for (const auto& [bytes, size] : kSizes) {
        const std::string at = std::string("/") + bytes;
        rows.push_back({Kind::kThroughput, "reader and display", "pugixml", size, "OpenWithHighlightFile" + at,
                        "PugixmlFile" + at});
    }
    for (const char* order : {"ascending", "random"}) {
        const std::string stem = std::string("AddHitOnePage/") + order + "/";
        for (const char* n : {"1000", "10000", "65519"}) {
            rows.push_back({Kind::kPerHit, std::string("AddHit, ") + order, "100 hits", std::string(n) + " hits",
                            stem + n, stem + "100"});
        }
    }
    rows.push_back({Kind::kPerHit, "AddHit, page by page", "10 pages", "4000 pages", "AddHitPages/bypage/4000",
                    "AddHitPages/bypage/10"});
    rows.push_back({Kind::kPerHit, "AddHit, round robin", "page by page", "4000 pages",
                    "AddHitPages/roundrobin/4000", "AddHitPages/bypage/4000"});
    rows.push_back({Kind::kPerHit, "copy of a full page", "AddHit", "65519 hits", "CopyFullPage",
                    "AddHitOnePage/random/65519"});
    rows.push_back({Kind::kPerHit, "showing a full page", "AddHit", "65519 hits", "ShowFullPage",
                    "AddHitOnePage/random/65519"});
    rows.push_back({Kind::kPerHit, "showing a page", "its copy", "600 words", "ShowPage", "CopyPage"});
    for (const char* order : {"ascending", "random"}) {
        for (const char* n : {"100", "65519"}) {
            rows.push_back({Kind::kMemory, std::string("AddHit, ") + order, "", std::string(n) + " hits",
                            std::string("AddHitOnePage/") + order + "/" + n, ""});
        }
    }
    rows.push_back({Kind::kMemory, "AddHit, page by page", "", "4000 pages", "AddHitPages/bypage/4000", ""});
    rows.push_back({Kind::kMemory, "AddHit, round robin", "", "4000 pages", "AddHitPages/roundrobin/4000", ""});
    return rows;
}

struct Result {
    double ratio = 0, low = 0, high = 0;
    double figureValue = 0, baselineValue = 0;  // medians, for the table
    bool complete = false;
};

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// The row's value of one figure: MB/s, ns a hit, or bytes a hit.
double Value(const Row& row, const Figure& figure) {
    switch (row.kind) {
        case Kind::kThroughput:
            return Counter(figure, "bytes_per_second") / 1e6;
        case Kind::kPerHit: {
            const double items = Counter(figure, "items_per_second");
            return items > 0 ? 1e9 / items : 0;
        }
        case Kind::kMemory:
            return Counter(figure, "extra_bytes_per_hit");
    }
    return 0;
}

Result Evaluate(const Row& row, const std::vector<std::map<std::string, Figure>>& rounds) {
    std::vector<double> ratios, figures, baselines;
    for (const auto& round : rounds) {
        auto a = round.find(row.figure);
        if (a == round.end()) return {};
        figures.push_back(Value(row, a->second));
        if (row.kind == Kind::kMemory) continue;
        auto b = round.find(row.baseline);
        if (b == round.end()) return {};
        baselines.push_back(Value(row, b->second));
        ratios.push_back(figures.back() / baselines.back());
    }
    if (figures.empty()) return {};
    Result result;
    result.complete = true;
    result.figureValue = Median(figures);
    if (row.kind == Kind::kMemory) return result;
    result.baselineValue = Median(baselines);
    result.ratio = Median(ratios);
    result.low = *std::min_element(ratios.begin(), ratios.end());
    result.high = *std::max_element(ratios.begin(), ratios.end());
    return result;
}

void PrintTable(const std::vector<Row>& rows, const std::vector<Result>& results, std::size_t roundCount) {
    std::printf("\nRatios of figures measured side by side, median of %zu rounds (low-high); %u hardware threads\n",
                roundCount, std::thread::hardware_concurrency());
    const char* headings[] = {"bytes per second (ratio above 1: faster than the baseline)",
                              "time per hit (ratio below 1: quicker than the baseline)",
                              "memory beyond the hit arrays"};
    for (Kind kind : {Kind::kThroughput, Kind::kPerHit, Kind::kMemory}) {
        std::printf("\n  %s\n", headings[static_cast<int>(kind)]);
        for (std::size_t k = 0; k < rows.size(); ++k) {
            const Row& row = rows[k];
            const Result& result = results[k];
            if (row.kind != kind || !result.complete) continue;
            const std::string what = row.figureLabel + ", " + row.size;
            if (kind == Kind::kMemory) {
                std::printf("  %-34s %8.2f bytes/hit\n", what.c_str(), result.figureValue);
                continue;
            }
            const char* unit = kind == Kind::kThroughput ? "MB/s" : "ns/hit";
            std::printf("  %-34s %9.2f %-6s %-12s %9.2f %-6s %7.3f  (%.3f-%.3f)\n", what.c_str(), result.figureValue,
                        unit, row.baselineLabel.c_str(), result.baselineValue, unit, result.ratio, result.low,
                        result.high);
        }
    }
}

std::string JsonString(const std::string& text) {
    std::string out = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    return out + "\"";
}

bool WriteRatios(const char* path, const std::vector<Row>& rows, const std::vector<Result>& results) {
    std::FILE* file = std::fopen(path, "w");
    if (file == nullptr) return false;
    std::fprintf(file, "[");
    const char* separator = "\n";
    for (std::size_t k = 0; k < rows.size(); ++k) {
        const Row& row = rows[k];
        if (row.kind == Kind::kMemory || !results[k].complete) continue;
        std::fprintf(file, "%s  { \"figure\": %s, \"baseline\": %s, \"size\": %s, \"ratio\": %.6g, \"low\": %.6g, "
                           "\"high\": %.6g }",
                     separator, JsonString(row.figureLabel).c_str(), JsonString(row.baselineLabel).c_str(),
                     JsonString(row.size).c_str(), results[k].ratio, results[k].low, results[k].high);
        separator = ",\n";
    }
    std::fprintf(file, "\n]\n");
    return std::fclose(file) == 0;
}

bool WriteResults(const char* path, const std::vector<std::map<std::string, Figure>>& rounds) {
    std::FILE* file = std::fopen(path, "w");
    if (file == nullptr) return false;
    std::fprintf(file, "[");
    const char* separator = "\n";
    for (std::size_t r = 0; r < rounds.size(); ++r) {
        for (const auto& [name, figure] : rounds[r]) {
            std::fprintf(file, "%s  { \"round\": %zu, \"name\": %s, \"seconds_per_iteration\": %.9g", separator, r,
                         JsonString(name).c_str(), figure.secondsPerIteration);
            for (const auto& [counter, value] : figure.counters) {
                std::fprintf(file, ", %s: %.9g", JsonString(counter).c_str(), value);
            }
            std::fprintf(file, " }");
            separator = ",\n";
        }
    }
    std::fprintf(file, "\n]\n");
    return std::fclose(file) == 0;
}

// Takes --rounds=N and --out=DIRECTORY out of the arguments; the rest are
// Google Benchmark's.
struct Options {
    std::size_t rounds = 7;
    std::string out = ".";
};

bool TakeOptions(int* argc, char** argv, Options* options) {
    int kept = 1;
    for (int k = 1; k < *argc; ++k) {
        if (std::strncmp(argv[k], "--rounds=", 9) == 0) {
            const long rounds = std::strtol(argv[k] + 9, nullptr, 10);
            if (rounds < 1) return false;
            options->rounds = static_cast<std::size_t>(rounds);
        } else if (std::strncmp(argv[k], "--out=", 6) == 0) {
            options->out = argv[k] + 6;
        } else {
            argv[kept++] = argv[k];
        }
    }
    *argc = kept;
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    KeepFreedMemoryMapped();
    Options options;
    if (!TakeOptions(&argc, argv, &options)) {
        std::fprintf(stderr, "lumiver-bench: --rounds: give a whole number of rounds, 1 or more\n");
        return 2;
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 2;

    // The rows whose figure or baseline the filter (--benchmark_filter)
    // names, and the benchmarks they take.
    const std::regex filter(benchmark::GetBenchmarkFilter() == "all" ? "." : benchmark::GetBenchmarkFilter());
    std::vector<Row> rows;
    std::set<std::string> names;
    for (const Row& row : TableRows()) {
        if (!std::regex_search(row.figure, filter) && (row.baseline.empty() || !std::regex_search(row.baseline, filter)))
            continue;
        rows.push_back(row);
        names.insert(row.figure);
        if (!row.baseline.empty()) names.insert(row.baseline);
    }
    std::vector<std::string> order(names.begin(), names.end());

    std::mt19937 random(std::random_device{}());
    std::vector<std::map<std::string, Figure>> rounds;
    FigureReporter reporter;
    for (std::size_t r = 0; r < options.rounds; ++r) {
        std::fprintf(stderr, "round %zu of %zu: %zu benchmarks\n", r + 1, options.rounds, order.size());
        std::shuffle(order.begin(), order.end(), random);
        reporter.figures.clear();
        for (const std::string& name : order) benchmark::RunSpecifiedBenchmarks(&reporter, "^" + name + "$");
        rounds.push_back(reporter.figures);
    }

    std::vector<Result> results;
    for (const Row& row : rows) results.push_back(Evaluate(row, rounds));
    PrintTable(rows, results, rounds.size());
    const std::string ratios = options.out + "/ratios.json";
    const std::string all = options.out + "/results.json";
    if (!WriteRatios(ratios.c_str(), rows, results) || !WriteResults(all.c_str(), rounds)) {
        std::fprintf(stderr, "lumiver-bench: %s: cannot write the figures\n", options.out.c_str());
        return 2;
    }
    benchmark::Shutdown();
    return reporter.failed ? 1 : 0;
}
