// Walks the story in the content index's order and checks that every mechanic a level uses
// (the echoes, capsules, doors, keys, holographic walls, teleporters, Doc M: read from the
// level file) is named, in both languages, by the texts the player has met by then: the
// lines of this level and of the earlier ones, and the chapter introductions so far.
#include <gtest/gtest.h>

#include <cctype>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "engine/level/level_data.h"

namespace zelvane::testing {
namespace {

using nlohmann::json;

json readJson(const std::string& relative) {
    std::ifstream in(std::string(ZELVANE_ASSET_DIR) + "/" + relative);
    std::stringstream s;
    s << in.rdbuf();
    return json::parse(s.str());
}

std::map<std::string, std::string> translations(const char* lang) {
    std::map<std::string, std::string> out;
    const json file = readJson(std::string("Lang/") + lang + ".json");
    for (const json& e : file.at("data"))
        out[e.at("key").get<std::string>()] = e.at("value").get<std::string>();
    return out;
}

std::string lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// `word` at the start of a word of `text` (both lower case).
bool names(const std::string& text, const std::string& word) {
    for (size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1))
        if (at == 0 || !std::isalpha(static_cast<unsigned char>(text[at - 1]))) return true;
    return false;
}

struct Mechanic {
    const char* name;
    std::vector<std::string> en, fr;  // words that introduce it
};

const std::vector<Mechanic> MECHANICS = {
    {"echo", {"echo"}, {"écho"}},
    {"capsule", {"capsule"}, {"capsule"}},
    {"door", {"door"}, {"porte"}},
    {"key", {"key"}, {"clé", "clef"}},
    {"holographic wall",
     {"glowing wall", "holographic", "glass"},
     {"mur lumineux", "holographique", "verre"}},
    {"teleporter", {"pad", "disassembler"}, {"plateforme", "désassembleur"}},
    {"Doc M", {"doc m"}, {"doc m"}},
};

std::set<std::string> mechanicsOf(const json& level) {
    std::set<std::string> used{"echo"};  // every level loops
    if (!level.at("collectibles").empty()) used.insert("capsule");
    if (!level.at("doors").empty()) used.insert("door");
    if (!level.at("keys").empty()) used.insert("key");
    for (const json& t : level.at("tileTypes"))
        if (t.get<std::string>() == "holo") used.insert("holographic wall");
    if (!level.at("molecularDisassemblers").empty()) used.insert("teleporter");
    if (!level.at("docM").at("path").empty()) used.insert("Doc M");
    return used;
}

TEST(StoryMechanics, EveryMechanicIsIntroducedByTheFirstLevelThatUsesIt) {
    const std::map<std::string, std::string> texts[2] = {translations("en"), translations("fr")};
    std::string met[2];  // what the player has read so far, lower case
    int levels = 0;
    std::set<std::string> seen;
    const json index = readJson("index.json");
    for (const json& p : index.at("levels")) {
        const std::string path = p.get<std::string>();
        if (path.find("story") == std::string::npos) continue;
        ++levels;
        const json level = readJson(path);
        const std::string id = level::LevelData::AssetPathToId(path);
        const std::string chapter =
            "levels.story.chapter" + level.at("chapter").get<std::string>() + "-text";
        for (int l = 0; l < 2; ++l) {
            if (auto it = texts[l].find(chapter);
                it != texts[l].end() && met[l].find(lower(it->second)) == std::string::npos)
                met[l] += "\n" + lower(it->second);
            for (const auto& [key, value] : texts[l])
                if (key.size() == id.size() + 2 && key.compare(0, id.size(), id) == 0)
                    met[l] += "\n" + lower(value);
        }
        for (const std::string& used : mechanicsOf(level)) {
            seen.insert(used);
            for (const Mechanic& m : MECHANICS) {
                if (used != m.name) continue;
                for (int l = 0; l < 2; ++l) {
                    bool found = false;
                    for (const std::string& w : l == 0 ? m.en : m.fr)
                        found = found || names(met[l], w);
                    EXPECT_TRUE(found)
                        << path << " uses " << m.name << " before any text introduces it ("
                        << (l == 0 ? "en" : "fr") << ")";
                }
            }
        }
    }
    EXPECT_GT(levels, 30);
    EXPECT_EQ(seen.size(), MECHANICS.size()) << "the story uses every mechanic";
}

}  // namespace
}  // namespace zelvane::testing
