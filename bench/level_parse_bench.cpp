// Level parsing throughput: bytes of level JSON turned into LevelData per second, for each
// fixture level, every packaged level under assets/Levels, and all of them together; beside
// it a plain DOM parse of all of them (nlohmann::json::parse, no LevelData), and at the end
// the ratio of the two medians.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "engine/level/level_file.h"

namespace {

namespace fs = std::filesystem;

struct Input {
    std::string name;
    std::string text;
};

std::vector<Input> collect() {
    std::vector<Input> out;
    auto add = [&out](const fs::path& file) {
        std::ifstream in(file, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        try {
            zelvane::level::parseLevel(text.str(), file.string());
        } catch (const zelvane::level::LevelFormatError&) {
            return;  // the broken fixtures of the error tests
        }
        out.push_back({file.filename().string(), text.str()});
    };
    std::vector<fs::path> files;
    const fs::path fixtures = fs::path(ZELVANE_FIXTURE_DIR) / "levels";
    if (fs::is_directory(fixtures))
        for (const auto& e : fs::directory_iterator(fixtures))
            if (e.path().extension() == ".json") files.push_back(e.path());
    const fs::path assets = fs::path(ZELVANE_ASSET_DIR) / "Levels";
    if (fs::is_directory(assets))
        for (const auto& e : fs::recursive_directory_iterator(assets))
            if (e.is_regular_file() && e.path().extension() == ".json" &&
                e.path().string().find(".solution.json") ==
                    std::string::npos)  // solutions are not levels
                files.push_back(e.path());
    std::sort(files.begin(), files.end());
    for (const auto& f : files) add(f);
    return out;
}

void parseAll(benchmark::State& state, const std::vector<Input>* inputs) {
    int64_t bytes = 0;
    for (auto _ : state) {
        for (const Input& in : *inputs) {
            auto level = zelvane::level::parseLevel(in.text, in.name);
            benchmark::DoNotOptimize(level);
            bytes += static_cast<int64_t>(in.text.size());
        }
    }
    state.SetBytesProcessed(bytes);
}

void domParseAll(benchmark::State& state, const std::vector<Input>* inputs) {
    int64_t bytes = 0;
    for (auto _ : state) {
        for (const Input& in : *inputs) {
            auto doc = nlohmann::json::parse(in.text);
            benchmark::DoNotOptimize(doc);
            bytes += static_cast<int64_t>(in.text.size());
        }
    }
    state.SetBytesProcessed(bytes);
}

// The console table, then the reader's median throughput over all files against the DOM
// parse's (runs of --benchmark_repetitions, or the single run).
class RatioReporter : public benchmark::ConsoleReporter {
public:
    RatioReporter() : ConsoleReporter(isatty(fileno(stdout)) != 0 ? OO_ColorTabular : OO_Tabular) {}
    void ReportRuns(const std::vector<Run>& reports) override {
        ConsoleReporter::ReportRuns(reports);
        for (const Run& r : reports) {
            const auto rate = r.counters.find("bytes_per_second");
            if (r.error_occurred || rate == r.counters.end()) continue;
            // The median of the repetitions when there are several, else the one run.
            const bool median = r.run_type == Run::RT_Aggregate && r.aggregate_name == "median";
            if (median || (r.run_type == Run::RT_Iteration && r.repetitions <= 1))
                rates_[r.run_name.function_name] = {rate->second.value,
                                                    std::max<int64_t>(1, r.repetitions)};
        }
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        const auto reader = rates_.find("parse/all"), dom = rates_.find("dom/all");
        if (reader == rates_.end() || dom == rates_.end() || dom->second.first <= 0) return;
        const int64_t n = reader->second.second;
        std::printf(
            "\nall files, %s: level reader %.0f MB/s, DOM parse %.0f MB/s: the reader is %.2fx the "
            "DOM parse\n",
            n == 1 ? "one run" : ("median of " + std::to_string(n) + " runs").c_str(),
            reader->second.first / 1e6, dom->second.first / 1e6,
            reader->second.first / dom->second.first);
    }

private:
    std::map<std::string, std::pair<double, int64_t>> rates_;  // bytes per second, runs
};

}  // namespace

int main(int argc, char** argv) {
    static const std::vector<Input> inputs = collect();
    static std::vector<std::vector<Input>> singles;
    singles.reserve(inputs.size());
    for (const Input& in : inputs) {
        singles.push_back({in});
        benchmark::RegisterBenchmark(("parse/" + in.name).c_str(), parseAll, &singles.back());
    }
    if (!inputs.empty()) {
        benchmark::RegisterBenchmark("parse/all", parseAll, &inputs);
        benchmark::RegisterBenchmark("dom/all", domParseAll, &inputs);
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
