// The shipped levels. Kept apart so that it can switch to the content store's own index
// reader without touching the tools.
#include "tools/rules/level_list.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <stdexcept>

namespace zelvane::rules {

namespace fs = std::filesystem;

namespace {
// Only the tail is compared: "Levels/a.solution.json" is a solution, "Levels/a.json" is not. The
// length test comes first because the subtraction would wrap on a shorter path.
bool isSolution(const std::string& path) {
    constexpr std::string_view SUFFIX = ".solution.json";
    return path.size() >= SUFFIX.size() &&
           path.compare(path.size() - SUFFIX.size(), SUFFIX.size(), SUFFIX) == 0;
}
}  // namespace

std::vector<std::string> shippedLevels(const std::string& assetRoot) {
    std::vector<std::string> out;
    const fs::path index = fs::path(assetRoot) / "index.json";
    if (fs::exists(index)) {
        std::ifstream in(index);
        std::stringstream text;
        text << in.rdbuf();
        try {
            const auto root = nlohmann::json::parse(text.str());
            for (const auto& level : root.at("levels"))
                if (!isSolution(level.get<std::string>())) out.push_back(level.get<std::string>());
        } catch (const nlohmann::json::exception& e) {
            // Bad syntax, a missing "levels" member and an entry that is not text all end here, as
            // does an index that cannot be opened, since it reads as empty text.
            throw std::runtime_error(index.string() + ": " + e.what());
        }
        // An index that lists no levels gives an empty result; the folder is not searched instead.
        return out;
    }
    const fs::path levels = fs::path(assetRoot) / "Levels";
    if (!fs::exists(levels)) return out;
    for (const auto& entry : fs::recursive_directory_iterator(levels)) {
        if (!entry.is_regular_file() || entry.path().extension() != ".json") continue;
        // Forward slashes on every platform.
        const std::string rel = fs::relative(entry.path(), assetRoot).generic_string();
        if (!isSolution(rel)) out.push_back(rel);
    }
    // Directory iteration has no fixed order, so sorting keeps the result repeatable.
    std::sort(out.begin(), out.end());
    return out;
}

}  // namespace zelvane::rules
