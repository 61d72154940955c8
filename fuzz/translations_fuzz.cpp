// The translation file reader and the lookups over what it gave. The input is the base
// language file; with a NUL byte in it, the part before is the base file and the part after
// the chosen language's file, put into the dictionary in that order as a reload does. Then
// every key is looked up, and the level and chapter text families of the keys are gathered.
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "content/game_mode.h"
#include "content/localisation.h"
#include "content/stream_data.h"
#include "platform/log.h"

namespace {

using namespace zelvane;
using content::LocalizationItem;
using content::StreamData;

void check(bool ok) {
    if (!ok) __builtin_trap();
}

std::optional<std::vector<LocalizationItem>> read(std::string_view text, std::string_view file) {
    try {
        auto items = content::parseTranslations(text, file);
        // The one-pass reader agrees with the document reader it falls back on.
        check(content::parseTranslationsTree(text, file) == items);
        // What was read is written and read back unchanged (the editor and downloads write
        // this form).
        check(content::parseTranslations(content::writeTranslations(items, false), "again") ==
              items);
        return items;
    } catch (const std::runtime_error& e) {
        const std::string_view what = e.what();
        try {
            content::parseTranslationsTree(text, file);
            check(false);
        } catch (const std::runtime_error& tree) {
            check(what == tree.what());
        }
        check(what.substr(0, file.size() + 2) == std::string(file) + ": ");
        for (unsigned char c : what) check(c >= 0x20 && c < 0x7F);  // fit for a log line
        return std::nullopt;
    }
}

// "levels.<mode>.chapter<NN>-title" -> the mode and NN.
std::optional<std::pair<content::GameMode, std::string>> chapterOf(const std::string& key) {
    constexpr std::string_view PREFIX = "levels.", MIDDLE = ".chapter", SUFFIX = "-title";
    if (key.size() < PREFIX.size() + MIDDLE.size() + SUFFIX.size() ||
        key.compare(0, PREFIX.size(), PREFIX) != 0 ||
        key.compare(key.size() - SUFFIX.size(), SUFFIX.size(), SUFFIX) != 0)
        return std::nullopt;
    const size_t middle = key.find(MIDDLE, PREFIX.size());
    if (middle == std::string::npos) return std::nullopt;
    const std::string name = key.substr(PREFIX.size(), middle - PREFIX.size());
    const auto mode = content::parseGameMode(name);
    if (!mode || content::modeName(*mode) != name) return std::nullopt;
    const size_t number = middle + MIDDLE.size();
    return std::pair{*mode, key.substr(number, key.size() - SUFFIX.size() - number)};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    platform::LogCapture quiet;
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const size_t nul = input.find('\0');
    using Items = std::optional<std::vector<LocalizationItem>>;
    const Items base = read(input.substr(0, nul), "Lang/en.json");
    Items chosen;
    if (nul != std::string_view::npos) chosen = read(input.substr(nul + 1), "Lang/fr.json");

    // As a reload fills the dictionary: the base file, then the chosen one over it.
    StreamData::translationDict.clear();
    std::map<std::string, std::string> expected;
    for (const auto* list : {&base, static_cast<const Items*>(&chosen)})
        if (*list)
            for (const auto& item : **list) {
                StreamData::translationDict[item.key] = item.value;
                expected[item.key] = item.value;
            }

    size_t families = 0;
    for (const auto& [key, value] : expected) {
        check(StreamData::T(key) == value);
        check(StreamData::T(key, "fallback") == value);
        if (families++ >= 32) continue;  // keep one execution short on big files
        if (key.size() >= 2) {
            const std::string id = key.substr(0, key.size() - 2);
            std::vector<std::string> want;  // the family by brute force, in key order
            for (const auto& [k, v] : expected)
                if (k.size() == id.size() + 2 && k.compare(0, id.size(), id) == 0)
                    want.push_back(v);
            check(StreamData::GetLevelTexts(id) == want);
        }
        if (const auto chapter = chapterOf(key)) {
            const auto texts = StreamData::GetChapterTexts(chapter->first, chapter->second);
            check(texts[0] && *texts[0] == value);
        }
    }
    const std::string absent = "\x01 no such key " + std::to_string(expected.size());
    if (!expected.count(absent)) {
        check(StreamData::T(absent) == absent);
        check(StreamData::T(absent, "fallback") == "fallback");
    }
    return 0;
}
