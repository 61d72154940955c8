// The content index reader and the add-on merge. The input is an add-on index merged into the
// shipped "index.json" as the content store does after a download; with a NUL byte in it, the
// part before is the packaged index and the part after the add-on one. Every path that the
// merge keeps then goes through the rules that read paths (mode lists, ids, chapter guess).
#include <cstddef>
#include <cstdint>
#include <regex>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_set>

#include "content/game_mode.h"
#include "content/stream_data.h"
#include "engine/level/level_data.h"
#include "platform/files.h"

namespace {

using namespace zelvane;
using content::StreamData;
using content::StreamDataIndex;

void check(bool ok) {
    if (!ok) __builtin_trap();
}

// Parsed, or nothing; a refusal names the file in printable text.
std::optional<StreamDataIndex> read(std::string_view text, std::string_view file) {
    try {
        return content::parseIndex(text, file);
    } catch (const std::runtime_error& e) {
        const std::string_view what = e.what();
        check(what.substr(0, file.size() + 2) == std::string(file) + ": ");
        for (unsigned char c : what) check(c >= 0x20 && c < 0x7F);  // fit for a log line
        return std::nullopt;
    }
}

// `merged` holds each path of a and b once, and a's distinct paths first, in a's order.
void checkMerged(const std::vector<std::string>& merged, const std::vector<std::string>& a,
                 const std::vector<std::string>& b) {
    std::unordered_set<std::string> seen;
    for (const auto& p : merged) check(seen.insert(p).second);
    std::unordered_set<std::string> all(a.begin(), a.end());
    all.insert(b.begin(), b.end());
    check(all == seen);
    std::unordered_set<std::string> firstSeen;
    size_t at = 0;
    for (const auto& p : a)
        if (firstSeen.insert(p).second) check(at < merged.size() && merged[at++] == p);
}

// The chapter guess against the pattern it stands for, on paths short enough for std::regex.
void checkGuess(const std::string& path) {
    const auto guess = level::LevelData::guessChapterAndLevel(path);
    if (path.size() > 96) return;
    static const std::regex pattern(R"([a-z]+/([0-9]+)_[a-zA-Z]+([0-9][\s\S]+)\.)");
    std::smatch m;
    if (std::regex_search(path, m, pattern)) {
        check(guess && guess->chapter == m[1].str() && guess->level == m[2].str());
    } else {
        check(!guess);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string shipped =
        platform::Files::readText(ZELVANE_ASSET_DIR "/index.json").value_or("{}");
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const size_t nul = input.find('\0');
    const std::string_view packagedText =
        nul == std::string_view::npos ? shipped : input.substr(0, nul);
    const std::string_view addonText =
        nul == std::string_view::npos ? input : input.substr(nul + 1);

    const auto packaged = read(packagedText, StreamData::INDEX_FILE);
    const auto addons = read(addonText, StreamData::ADDONS_INDEX_FILE);
    if (!packaged) return 0;
    StreamDataIndex merged = *packaged;
    if (addons) {
        StreamData::mergeIndexes(merged, *addons);
        checkMerged(merged.levels, packaged->levels, addons->levels);
        checkMerged(merged.langs, packaged->langs, addons->langs);
        // What the content store would keep reads back the same after a write.
        check(content::parseIndex(content::writeIndex(*addons, true), "again") == *addons);
    }
    for (int m = 0; m <= static_cast<int>(content::GameMode::infinte); ++m) {
        const auto mode = static_cast<content::GameMode>(m);
        const auto paths = StreamData::getModeLevels(merged.levels, mode);
        for (const auto& p : paths) {
            check(p.find(content::modeName(mode)) != std::string::npos);
            check(StreamData::getLevelIdx(merged.levels, p) >= 0);
        }
    }
    for (const auto& p : merged.levels) {
        const std::string id = level::LevelData::AssetPathToId(p);
        check(id.find('/') == std::string::npos);
        checkGuess(p);
    }
    return 0;
}
