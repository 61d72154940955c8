// The level record's small rules: ids from paths, chapter and level guessed from paths,
// quarter turns of orientations, the log line.
#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <regex>
#include <string>

#include "engine/level/level_data.h"

namespace zelvane::level {
namespace {

using CL = LevelData::ChapterAndLevel;

TEST(LevelRulesTest, AssetPathToId) {
    const std::pair<const char*, const char*> cases[] = {
        {"Levels/story/debut.json", "levels.story.debut"},
        {"Assets/StreamingAssets/Levels/Story/02_Door10.json", "levels.story.02_door10"},
        {"level_001.json", "level_001"},
        {"", ""},
        {"Levels/a.json.json", "levels.a"},
        {"Assets/StreamingAssets/Assets/StreamingAssets/a.json", "a"},
        // One pass, as a text replace: what the removal joins up stays.
        {".js.jsonon", ".json"},
        // Case-sensitive removal, lower-casing afterwards.
        {"x/assets/streamingassets/Y.JSON", "x.assets.streamingassets.y.json"},
    };
    for (const auto& [path, id] : cases) EXPECT_EQ(LevelData::AssetPathToId(path), id) << path;
}

TEST(LevelRulesTest, GuessChapterAndLevel) {
    const std::pair<const char*, std::optional<CL>> cases[] = {
        {"Levels/story/01_intro05.json", CL{"01", "05"}},
        {"Assets/StreamingAssets/Levels/Story/02_Door10.json", CL{"02", "10"}},
        {"level_001.json", std::nullopt},               // no folder part
        {"Levels/story/01_intro5.json", std::nullopt},  // the level needs two characters
        {"Levels/story/01_intro05", std::nullopt},
        {"A/01_x22.json", std::nullopt},
        {"a/1_b22.x.y", CL{"1", "22.x"}},                           // greedy: up to the last '.'
        {"a/1_b2\n3.json", CL{"1", "2\n3"}},                        // '.' matches a line break
        {"x/1_a23.json/y/2_b45.json", CL{"1", "23.json/y/2_b45"}},  // the first match
        {"x/_a23.json/y/2_b45.json", CL{"2", "45"}},
    };
    for (const auto& [path, expected] : cases)
        EXPECT_EQ(LevelData::guessChapterAndLevel(path), expected) << path;
}

TEST(LevelRulesTest, GuessChapterAndLevelAgreesWithTheRegularExpression) {
    // '.' also matching line breaks is [\s\S] in ECMAScript.
    const std::regex rule(R"([a-z]+/([0-9]+)_[a-zA-Z]+([0-9][\s\S]+)\.)");
    const std::string alphabet = "ab/_1.Z0\n";
    std::mt19937 rng(7);
    int matches = 0;
    for (int i = 0; i < 20000; ++i) {
        std::string path(1 + rng() % 14, ' ');
        for (char& c : path) c = alphabet[rng() % alphabet.size()];
        if (i % 3 == 0) path = "ab/1_a" + path;  // make matches common
        std::smatch m;
        std::optional<CL> expected;
        if (std::regex_search(path, m, rule)) expected = CL{m[1].str(), m[2].str()};
        matches += expected.has_value();
        ASSERT_EQ(LevelData::guessChapterAndLevel(path), expected) << path;
    }
    EXPECT_GT(matches, 500);
}

TEST(LevelRulesTest, RotateIsAQuarterTurnCounterClockwise) {
    using O = Orientation;
    EXPECT_EQ(LevelData::Rotate(O::UP), O::LEFT);
    EXPECT_EQ(LevelData::Rotate(O::LEFT), O::DOWN);
    EXPECT_EQ(LevelData::Rotate(O::DOWN), O::RIGHT);
    EXPECT_EQ(LevelData::Rotate(O::RIGHT), O::UP);
    for (O o : {O::UP, O::RIGHT, O::LEFT, O::DOWN, O::NONE, static_cast<O>(9)}) {
        O turned = o;
        for (int i = 0; i < 4; ++i) turned = LevelData::Rotate(turned);
        EXPECT_EQ(turned, o);
    }
    EXPECT_EQ(LevelData::Rotate(O::NONE), O::NONE);
    EXPECT_EQ(LevelData::Rotate(static_cast<O>(9)), static_cast<O>(9));
}

TEST(LevelRulesTest, ToStringNamesVersionPathAndTiles) {
    LevelData d;
    d.path = "Levels/story/x.json";
    EXPECT_EQ(d.ToString(), "LevelData<1>@Levels/story/x.json;tiles:[]");
    d.version = 2;
    d.tiles = {0, 1, -1};
    EXPECT_EQ(d.ToString(), "LevelData<2>@Levels/story/x.json;tiles:[0,1,-1]");
}

}  // namespace
}  // namespace zelvane::level
