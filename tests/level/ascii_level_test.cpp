// Levels drawn as text.
#include "engine/level/ascii_level.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/level/level_file.h"
#include "tests/level/pictures.h"

namespace zelvane::level {
namespace {

using platform::Vec3;
using platform::Vec3Int;
using Rows = std::vector<std::string>;

TEST(AsciiLevelTest, TilesUseTheLevelFileEncoding) {
    // Bottom row first, x fastest; names in order of first occurrence; holes are -1.
    const LevelData d = levelFromAscii({" .#", "H~%"}, {.origin = {2, -1, 0}});
    EXPECT_EQ(d.bounds, (platform::BoundsInt{{2, -1, 0}, {3, 2, 1}}));
    EXPECT_EQ(d.tileTypes,
              (std::vector<std::string>{"holo", "echo", "decoration", "floor", "wall"}));
    EXPECT_EQ(d.tiles, (std::vector<std::int32_t>{0, 1, 2, -1, 3, 4}));

    // Bounds shrink to the tiles; short rows are blank to the right.
    const LevelData e = levelFromAscii({"   ", " #", "", " . "}, {});
    EXPECT_EQ(e.bounds, (platform::BoundsInt{{1, 0, 0}, {1, 3, 1}}));
    EXPECT_EQ(e.tiles, (std::vector<std::int32_t>{0, -1, 1}));

    const LevelData empty = levelFromAscii({"  ", ""}, {});
    EXPECT_EQ(empty.bounds, platform::BoundsInt{});
    EXPECT_TRUE(empty.tiles.empty());
    EXPECT_TRUE(levelToAscii(empty).empty());
}

TEST(AsciiLevelTest, ObjectsSitOnCellCentresOfFloor) {
    const LevelData d = levelFromAscii(
        {
            "S2ck",
            "tTuU",
            "pqTp",
            "EFkq",
        },
        {});
    for (std::int32_t t : d.tiles) EXPECT_EQ(d.tileTypes[static_cast<size_t>(t)], "floor");
    EXPECT_EQ(d.start, (Vec3{0.5f, 3.5f, 0}));
    EXPECT_EQ(d.start2, (Vec3{1.5f, 3.5f, 0}));
    EXPECT_EQ(d.end, (Vec3{0.5f, 0.5f, 0}));
    EXPECT_EQ(d.end2, (Vec3{1.5f, 0.5f, 0}));
    EXPECT_EQ(d.collectibles, (std::vector<Vec3>{{2.5f, 3.5f, 0}}));
    EXPECT_EQ(d.keys, (std::vector<Vec3>{{3.5f, 3.5f, 0}, {2.5f, 0.5f, 0}}));  // reading order
    // One door per leaf, in reading order, each with the first trigger of its letter.
    EXPECT_EQ(d.doors, (std::vector<Door>{{{1.5f, 2.5f, 0}, {0.5f, 2.5f, 0}},
                                          {{3.5f, 2.5f, 0}, {2.5f, 2.5f, 0}},
                                          {{2.5f, 1.5f, 0}, {0.5f, 2.5f, 0}}}));
    // One disassembler per letter, pads top-left first.
    EXPECT_EQ(d.molecularDisassemblers,
              (std::vector<MDContainer>{MDContainer{{{0.5f, 1.5f, 0}, {3.5f, 1.5f, 0}}},
                                        MDContainer{{{1.5f, 1.5f, 0}, {3.5f, 0.5f, 0}}}}));
    EXPECT_EQ(d.docM, DocMData{});  // present and empty, as after reading a file
}

TEST(AsciiLevelTest, DocMRouteComesFromTheOptionsAndStartsOnTheM) {
    const LevelData d = levelFromAscii(test::DOC_M, test::docMOptions());
    ASSERT_TRUE(d.docM.has_value());
    EXPECT_EQ(d.docM->path, (std::vector<Vec3>{{1.5f, 1.5f, 0}, {4.5f, 1.5f, 0}, {4.5f, 3.5f, 0}}));
    EXPECT_EQ(d.docM->offset, 4);
    EXPECT_EQ(d.docM->orientations.size(), 3u);
    // A waypoint cell with z > 0 keeps it: a teleport starts there.
    const LevelData e = levelFromAscii(test::EVERYTHING, test::everythingOptions());
    EXPECT_EQ(e.docM->path[1], (Vec3{3.5f, 4.5f, 1}));
}

TEST(AsciiLevelTest, RefusesPicturesItCannotRead) {
    const AsciiDocMRoute route{{{0, 0, 0}}, {Orientation::NONE}, 0};
    const std::pair<Rows, AsciiLevelOptions> cases[] = {
        {{"S.x"}, {}},
        {{"S.S"}, {}},
        {{"E", "E"}, {}},
        {{"2.2"}, {}},
        {{"F.F"}, {}},
        {{"t.."}, {}},               // a trigger with no door
        {{"..U"}, {}},               // a door with no trigger
        {{"M.."}, {}},               // Doc M without a route
        {{"..."}, {.docM = route}},  // a route without an 'M'
        {{".M."}, {.docM = route}},  // a route that starts elsewhere
        {{"M.M"}, {.docM = route}},
    };
    for (const auto& [rows, options] : cases)
        EXPECT_THROW(levelFromAscii(rows, options), std::invalid_argument) << rows[0];
}

TEST(AsciiLevelTest, PicturesComeBackFromTheirLevels) {
    for (const Rows* rows : {&test::EVERYTHING, &test::TWO_HEROES}) {
        AsciiLevelOptions options =
            rows == &test::EVERYTHING ? test::everythingOptions() : AsciiLevelOptions{};
        const LevelData d = levelFromAscii(*rows, options);
        EXPECT_EQ(levelToAscii(d), *rows);
        options.origin = d.bounds.position;
        EXPECT_EQ(levelFromAscii(levelToAscii(d), options), d);
    }
    LevelData odd = levelFromAscii({"..", ".."}, {});
    odd.tileTypes[0] = "lava";
    odd.keys.push_back({5.5f, -1.5f, 0});  // outside the tiles: the picture grows
    EXPECT_EQ(levelToAscii(odd), (Rows{"??", "??", "", "     k"}));
}

// The level tools (tools/levels/level_ascii.py) draw levels with the same legend: a picture
// holding every character must give the same level file there as here, and both must refuse
// the same characters.
TEST(AsciiLevelTest, TheLevelToolsReadPicturesTheSameWay) {
    const Rows rows = {"#########", "#S2EFckM#", "#tuvwTUV#",
                       "#W.pqrpq#", "#Hr%~   #", "#########"};
    const std::string script = R"(import sys
sys.path.insert(0, sys.argv[1] + "/tools/levels")
import json, level_ascii as la
rows = json.loads(sys.argv[2])
lv = la.Level(name="legend", rows=rows, origin=(0, 0), docm=la.DocM([(7, 1), (6, 1)], "LL"))
print(json.dumps(la.build(lv)))
unknown = ""
for code in range(32, 127):
    try:
        la.build(la.Level(name="one", rows=["SE", chr(code)], origin=(0, 0)))
    except ValueError as e:
        if "unknown character" in str(e):
            unknown += chr(code)
print(json.dumps(unknown))
)";
    const std::string file = ::testing::TempDir() + "ascii_legend_check.py";
    std::ofstream(file) << script;
    std::string rowsJson = "[";
    for (const auto& r : rows) rowsJson += (rowsJson.size() > 1 ? ",\"" : "\"") + r + "\"";
    rowsJson += "]";
    const std::string command =
        "python3 '" + file + "' '" + ZELVANE_SOURCE_DIR + "' '" + rowsJson + "'";
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string out;
    char buffer[4096];
    for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
    ASSERT_EQ(pclose(pipe), 0) << out;
    const size_t newline = out.find('\n');
    ASSERT_NE(newline, std::string::npos) << out;

    AsciiDocMRoute route;
    route.waypoints = {{7, 4, 0}, {6, 4, 0}};
    route.orientations = {Orientation::LEFT, Orientation::LEFT};
    const LevelData here = levelFromAscii(rows, {.docM = route});
    const LevelData there = parseLevel(out.substr(0, newline), "level_ascii.py");
    EXPECT_EQ(writeLevel(there, false), writeLevel(here, false));

    std::string unknown = "\"";
    for (char c = 32; c < 127; ++c) {
        try {
            levelFromAscii({"SE", std::string(1, c)});
        } catch (const std::invalid_argument& e) {
            if (std::string(e.what()).find("unknown character") != std::string::npos) {
                if (c == '"' || c == '\\') unknown += '\\';
                unknown += c;
            }
        }
    }
    EXPECT_EQ(out.substr(newline + 1), unknown + "\"\n");
}

}  // namespace
}  // namespace zelvane::level
