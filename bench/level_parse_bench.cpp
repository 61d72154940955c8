// Level parsing throughput: bytes of level JSON turned into LevelData per second, for each
// fixture level, every packaged level under assets/Levels, and all of them together.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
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
                e.path().string().find(".solution.json") == std::string::npos)  // solutions are not levels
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

}  // namespace

int main(int argc, char** argv) {
    static const std::vector<Input> inputs = collect();
    static std::vector<std::vector<Input>> singles;
    singles.reserve(inputs.size());
    for (const Input& in : inputs) {
        singles.push_back({in});
        benchmark::RegisterBenchmark(("parse/" + in.name).c_str(), parseAll, &singles.back());
    }
    if (!inputs.empty()) benchmark::RegisterBenchmark("parse/all", parseAll, &inputs);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
