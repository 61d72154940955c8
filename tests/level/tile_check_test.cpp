// The tile grid checker.
#include "engine/level/tile_check.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zelvane::level {
namespace {

using platform::TileKind;

// Checks a level's tile grid against its bounds, its own list of type names and a palette. One
// test compares the full list of problems found for each grid in a table; the other checks the
// exception, which carries only the first problem and says which level it is about. Both build
// their grids with the small helper below, and this palette knows just two kinds, "floor" and
// "wall", so other names count as unknown.
Palette palette() {
    Palette out;
    for (const char* name : {"floor", "wall"}) {
        TileKind k;
        k.name = name;
        out.push_back(std::make_shared<const TileKind>(std::move(k)));
    }
    return out;
}

LevelData grid(platform::Vec3Int size, std::vector<std::string> types,
               std::vector<std::int32_t> tiles) {
    LevelData d;
    // The grid starts away from the origin, so the cases also cover bounds whose corner is not
    // zero. The id and path stay unset.
    d.bounds = {{4, -2, 0}, size};
    d.tileTypes = std::move(types);
    // Moved because one case passes 1024 x 1024 = 1048576 entries.
    d.tiles = std::move(tiles);
    return d;
}

TEST(TileCheckTest, ReportsEveryKindOfProblem) {
    using namespace std::string_literals;
    // A grid and the problems expected for it, in the order they are reported; an empty list means
    // the grid is accepted.
    struct Case {
        LevelData data;
        std::vector<std::string> problems;
    };
    // An entry of -1 is an empty cell, and other entries index tileTypes. In {0, 5, -2, -1} with
    // one name, 5 and -2 are both wrong: the first is quoted and the other only counted. Grids
    // refused for their extents get that one message, with none about the number of tiles.
    const std::vector<Case> cases = {
        {grid({3, 1, 1}, {"wall", "floor"}, {0, -1, 1}), {}},
        {grid({0, 0, 0}, {}, {}), {}},
        {grid({2, -1, 1}, {}, {}), {"bounds.m_Size (2, -1, 1) has a negative extent"}},
        {grid({3, 1, 1}, {"wall"}, {0, 0}), {"tiles has 2 entries but bounds cover 3 cells"}},
        // Found by fuzzing: the cell centre 2147483647.5 has no int cell.
        {LevelData{.bounds = {{2147483647, 0, 0}, {2, 1, 1}}, .tiles = {-1, -1}},
         {"bounds from (2147483647, 0, 0) of size (2, 1, 1) hold cells outside -4194304 to "
          "4194304"}},
        {LevelData{.bounds = {{4194304, -4194304, 0}, {1, 1, 1}}, .tiles = {-1}}, {}},
        // A 32-bit product would wrap to 0 and match; a 64-bit one wraps at 2^64 (and is
        // undefined near 2^31 cubed): each extent is checked before any product.
        {grid({65536, 65536, 1}, {}, {}),
         {"bounds.m_Size (65536, 65536, 1) is larger than a level's grid may be (1024 x 1024 "
          "cells)"}},
        {grid({4194304, 2097152, 2097152}, {}, {}),
         {"bounds.m_Size (4194304, 2097152, 2097152) is larger than a level's grid may be "
          "(1024 x 1024 cells)"}},
        {grid({2147483647, 2147483647, 2147483647}, {}, {}),
         {"bounds.m_Size (2147483647, 2147483647, 2147483647) is larger than a level's grid "
          "may be (1024 x 1024 cells)"}},
        {grid({1024, 1024, 2}, {}, {}),
         {"bounds.m_Size (1024, 1024, 2) is larger than a level's grid may be (1024 x 1024 "
          "cells)"}},
        {grid({1024, 1025, 1}, {}, {}),
         {"bounds.m_Size (1024, 1025, 1) is larger than a level's grid may be (1024 x 1024 "
          "cells)"}},
        // The largest grid there is.
        {grid({1024, 1024, 1}, {}, std::vector<std::int32_t>(1024 * 1024, -1)), {}},
        {grid({4, 1, 1}, {"wall"}, {0, 5, -2, -1}),
         {"tiles[1] is 5, neither -1 nor an index into tileTypes (1 names), and 1 more such "
          "entries"}},
        {grid({1, 1, 1}, {}, {0}),
         {"tiles[0] is 0, neither -1 nor an index into tileTypes (0 names)"}},
        {grid({2, 1, 1}, {"floor", "lava", "Wall"}, {0, 2}),
         {"tileTypes[1] \"lava\" is no tile kind of the palette",
          "tileTypes[2] \"Wall\" is no tile kind of the palette"}},
        // A file's bytes never reach a message raw: no colouring ESC, no forged line.
        {grid({1, 1, 1}, {"\x1b[31m\nzelvane: ok\0"s}, {0}),
         {"tileTypes[0] \"?[31m?zelvane: ok?\" is no tile kind of the palette"}},
        {grid({2, 1, 1}, {"lava"}, {0, 1}),
         {"tiles[1] is 1, neither -1 nor an index into tileTypes (1 names)",
          "tileTypes[0] \"lava\" is no tile kind of the palette"}},
    };
    const Palette kinds = palette();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.data.ToString());
        // The palette goes in as a pointer because null is a valid argument that switches the name
        // check off.
        EXPECT_EQ(findTileProblems(c.data, &kinds), c.problems);
    }
    // Without a palette the names are not checked.
    EXPECT_TRUE(findTileProblems(grid({1, 1, 1}, {"lava"}, {0}), nullptr).empty());
}

TEST(TileCheckTest, ValidateThrowsTheFirstProblemNamingTheLevel) {
    // Two faults at once, one entry for two cells and an unknown name, to show that only the count
    // is reported.
    LevelData d = grid({2, 1, 1}, {"lava"}, {0});
    // Captures the level by reference, so each call validates it as it stands after the edits in
    // between. Only TileGridError is caught; another exception would fail the test.
    auto message = [&] {
        try {
            validateTiles(d, palette());
        } catch (const TileGridError& e) {
            return std::string(e.what());
        }
        return std::string("no error");
    };
    EXPECT_EQ(message(), "level: tiles has 1 entries but bounds cover 2 cells");
    // The id replaces the plain word "level" in front of the message.
    d.id = "levels.story.x";
    EXPECT_EQ(message(), "levels.story.x: tiles has 1 entries but bounds cover 2 cells");
    // The path wins over the id, which is still set.
    d.path = "Levels/story/x.json";
    EXPECT_EQ(message(), "Levels/story/x.json: tiles has 1 entries but bounds cover 2 cells");
    // Mends both faults: a name the palette knows, and two entries for the two cells.
    d.tileTypes = {"wall"};
    d.tiles = {0, 0};
    EXPECT_EQ(message(), "no error");
}

}  // namespace
}  // namespace zelvane::level
