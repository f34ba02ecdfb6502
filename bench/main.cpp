// Runs the benchmarks and then prints one table of ratios between figures
// measured in this same run. Absolute times on shared machines are noise;
// what is compared is each figure against its baseline of the same run.
// With repetitions, each figure is the median of its repetitions.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <thread>
#include <vector>

namespace {

struct Figure {
    double secondsPerIteration = 0;
    std::map<std::string, double> counters;
};

// Keeps one figure per benchmark: its median when there are repetitions,
// else its only run. It prints nothing itself; the full results go where
// --benchmark_out says.
class TableReporter : public benchmark::BenchmarkReporter {
public:
    bool ReportContext(const Context&) override { return true; }

    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            if (run.error_occurred) {
                std::fprintf(stderr, "%s: %s\n", run.benchmark_name().c_str(), run.error_message.c_str());
                continue;
            }
            const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
            const bool single = run.run_type == Run::RT_Iteration && run.repetitions <= 1;
            if (!median && !single) continue;
            Figure figure;
            figure.secondsPerIteration =
                run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit);
            for (const auto& [name, counter] : run.counters) figure.counters[name] = counter.value;
            figures[run.run_name.str()] = figure;
        }
    }

    std::map<std::string, Figure> figures;
};

class Table {
public:
    explicit Table(const std::map<std::string, Figure>& figures) : figures_(figures) {}

    const Figure* Find(const std::string& name) const {
        auto found = figures_.find(name);
        return found == figures_.end() ? nullptr : &found->second;
    }
    double Counter(const Figure* figure, const char* name) const {
        auto found = figure->counters.find(name);
        return found == figure->counters.end() ? 0 : found->second;
    }

    // Throughput of `name` against `baseline`, in MB/s, and how many times
    // faster `name` is (below 1: slower).
    void Throughput(const std::string& what, const std::string& name, const std::string& baseline,
                    const std::string& baselineLabel) const {
        const Figure* a = Find(name);
        const Figure* b = Find(baseline);
        if (a == nullptr || b == nullptr) return;
        const double rateA = Counter(a, "bytes_per_second") / 1e6;
        const double rateB = Counter(b, "bytes_per_second") / 1e6;
        std::printf("  %-34s %9.1f MB/s  %-9s %9.1f MB/s  %8.3f\n", what.c_str(), rateA, baselineLabel.c_str(),
                    rateB, rateA / rateB);
    }

    // Time per item of `name` against that of `baseline`, and the first over
    // the second.
    void PerItem(const std::string& what, const std::string& name, const std::string& baseline,
                 const std::string& baselineLabel) const {
        const Figure* a = Find(name);
        const Figure* b = Find(baseline);
        if (a == nullptr || b == nullptr) return;
        const double nsA = 1e9 / Counter(a, "items_per_second");
        const double nsB = 1e9 / Counter(b, "items_per_second");
        std::printf("  %-34s %9.2f ns/hit %-9s %9.2f ns/hit %8.3f\n", what.c_str(), nsA, baselineLabel.c_str(),
                    nsB, nsA / nsB);
    }

    void Value(const std::string& what, const std::string& name, const char* counter, const char* unit) const {
        const Figure* a = Find(name);
        if (a == nullptr) return;
        std::printf("  %-34s %9.2f %s\n", what.c_str(), Counter(a, counter), unit);
    }

private:
    const std::map<std::string, Figure>& figures_;
};

const char* const kSizes[][2] = {{"1024", "1 KB"}, {"32768", "32 KB"}, {"1048576", "1 MB"}, {"10485760", "10 MB"}};

void PrintTable(const std::map<std::string, Figure>& figures) {
    const Table table(figures);
    std::printf("\nRatios measured side by side in this run (%u hardware threads)\n",
                std::thread::hardware_concurrency());

    std::printf("\n  %-34s %14s  %-9s %14s  %8s\n", "bytes per second", "figure", "baseline", "", "ratio");
    std::printf("  (ratio: figure over baseline; above 1 is faster than the baseline)\n");
    for (const auto& size : kSizes) {
        const std::string at = std::string("/") + size[0];
        table.Throughput(std::string("tokenizer, ") + size[1], "TokenizeFile" + at, "MemchrFile" + at, "memchr");
    }
    for (const auto& size : kSizes) {
        const std::string at = std::string("/") + size[0];
        table.Throughput(std::string("reader, ") + size[1], "ReadHighlightFile" + at, "PugixmlFile" + at,
                         "pugixml");
        table.Throughput(std::string("reader, ") + size[1], "ReadHighlightFile" + at, "ExpatFile" + at, "expat");
    }
    for (const auto& size : kSizes) {
        const std::string at = std::string("/") + size[0];
        table.Throughput(std::string("reader and display, ") + size[1], "OpenWithHighlightFile" + at,
                         "PugixmlFile" + at, "pugixml");
    }

    std::printf("\n  %-34s %14s  %-9s %14s  %8s\n", "time per hit", "figure", "baseline", "", "ratio");
    std::printf("  (ratio: figure over baseline; below 1 is quicker than the baseline)\n");
    for (const char* order : {"ascending", "random"}) {
        const std::string stem = std::string("AddHitOnePage/") + order + "/";
        for (const char* n : {"1000", "10000", "65519"}) {
            table.PerItem(std::string("AddHit, ") + order + ", " + n + " hits", stem + n, stem + "100", "100 hits");
        }
    }
    table.PerItem("copy of a full page", "CopyFullPage", "AddHitOnePage/random/65519", "AddHit");
    table.PerItem("showing a full page", "ShowFullPage", "AddHitOnePage/random/65519", "AddHit");

    std::printf("\n  %-34s\n", "memory beyond the hit array");
    for (const char* order : {"ascending", "random"}) {
        for (const char* n : {"100", "65519"}) {
            table.Value(std::string("AddHit, ") + order + ", " + n + " hits",
                        std::string("AddHitOnePage/") + order + "/" + n, "extra_bytes_per_hit", "bytes/hit");
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    TableReporter reporter;
    std::fprintf(stderr, "running the benchmarks...\n");
    benchmark::RunSpecifiedBenchmarks(&reporter);
    PrintTable(reporter.figures);
    benchmark::Shutdown();
    return 0;
}
