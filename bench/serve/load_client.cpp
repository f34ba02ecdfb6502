// lumiver-serve-load: a load of requests on a running `lumiver-search serve`,
// from threads that each keep one connection (cpp-httplib's client), for
// scripts/bench-serve. Each request takes the next path of the list, in
// turn; a request fails when no response comes or its status is not 200.
//
//   lumiver-serve-load ADDRESS PATHS-FILE [--clients N] [--requests N]
//
// Prints the count, the failures, the rate, and the median, 90th and 99th
// percentile and longest latencies, for all requests and for each kind (the
// path's first part: /search, /highlights, /view...). Exit status 1 when any
// request failed.
#include <httplib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

struct Sample {
    std::size_t path;
    double milliseconds;
    bool failed;
};

double Percentile(std::vector<double> values, double share) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    const std::size_t at = std::min(values.size() - 1, static_cast<std::size_t>(share * static_cast<double>(values.size())));
    return values[at];
}

std::string KindOf(const std::string& path) {
    const std::size_t end = path.find_first_of("?", 1);
    std::string kind = path.substr(0, end);
    // A view's pictures are one kind, whatever the view.
    if (kind.rfind("/view/", 0) == 0) return "/view/picture";
    if (kind.rfind("/document/", 0) == 0) return "/document";
    return kind;
}

void Print(const std::string& what, const std::vector<Sample>& samples, double seconds) {
    std::vector<double> times;
    std::size_t failed = 0;
    for (const Sample& s : samples) {
        times.push_back(s.milliseconds);
        failed += s.failed ? 1 : 0;
    }
    std::printf("%-16s %7zu requests %5zu failed", what.c_str(), samples.size(), failed);
    if (seconds > 0) std::printf(" %8.0f/s", static_cast<double>(samples.size()) / seconds);
    else std::printf("          ");
    std::printf("   median %7.2f ms  p90 %7.2f ms  p99 %7.2f ms  max %7.2f ms\n", Percentile(times, 0.5),
                Percentile(times, 0.9), Percentile(times, 0.99), Percentile(times, 1.0));
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: lumiver-serve-load ADDRESS PATHS-FILE [--clients N] [--requests N]\n");
        return 2;
    }
    const std::string address = argv[1];
    std::size_t clients = 32, requests = 10000;
    for (int i = 3; i + 1 < argc; i += 2) {
        const std::string option = argv[i];
        if (option == "--clients") clients = std::stoul(argv[i + 1]);
        else if (option == "--requests") requests = std::stoul(argv[i + 1]);
        else {
            std::fprintf(stderr, "lumiver-serve-load: %s: unknown option\n", option.c_str());
            return 2;
        }
    }
    std::vector<std::string> paths;
    {
        std::ifstream in(argv[2]);
        for (std::string line; std::getline(in, line);) {
            if (!line.empty()) paths.push_back(line);
        }
    }
    if (paths.empty()) {
        std::fprintf(stderr, "lumiver-serve-load: %s: no paths\n", argv[2]);
        return 2;
    }
    std::atomic<std::size_t> next{0};
    std::mutex mutex;
    std::vector<Sample> samples;
    std::map<std::string, std::size_t> failures;  // a few, with their reason
    const auto started = std::chrono::steady_clock::now();
    std::vector<std::thread> threads;
    for (std::size_t c = 0; c < clients; ++c) {
        threads.emplace_back([&] {
            httplib::Client client(address);
            client.set_keep_alive(true);
            client.set_tcp_nodelay(true);
            client.set_url_encode(false);
            client.set_read_timeout(120, 0);
            std::vector<Sample> mine;
            for (std::size_t i = next++; i < requests; i = next++) {
                const std::size_t path = i % paths.size();
                const auto from = std::chrono::steady_clock::now();
                const httplib::Result res = client.Get(paths[path].c_str());
                const double ms =
                    std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - from).count();
                const bool failed = !res || res->status != 200;
                if (failed) {
                    const std::string why = !res ? httplib::to_string(res.error()) : "status " + std::to_string(res->status);
                    std::lock_guard<std::mutex> lock(mutex);
                    ++failures[KindOf(paths[path]) + ": " + why];
                }
                mine.push_back({path, ms, failed});
            }
            std::lock_guard<std::mutex> lock(mutex);
            samples.insert(samples.end(), mine.begin(), mine.end());
        });
    }
    for (std::thread& t : threads) t.join();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    std::printf("%zu clients, %zu requests in %.2f s\n", clients, samples.size(), seconds);
    Print("all", samples, seconds);
    std::map<std::string, std::vector<Sample>> byKind;
    for (const Sample& s : samples) byKind[KindOf(paths[s.path])].push_back(s);
    for (const auto& [kind, some] : byKind) Print(kind, some, 0);
    for (const auto& [why, count] : failures) std::printf("failed: %s (%zu)\n", why.c_str(), count);
    return failures.empty() ? 0 : 1;
}
