// Levels drawn as text.
#include "engine/level/ascii_level.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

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

}  // namespace
}  // namespace zelvane::level
