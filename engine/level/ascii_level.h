// Levels drawn as text, for tests and tools. Rows are listed top to bottom; the last row is
// y = origin.y (y grows upward) and column 0 is x = origin.x. Legend:
//   ' ' no tile    '.' floor    '#' wall    'H' holo    '%' decoration    '~' echo
// and, each standing on a floor tile:
//   'S' start   '2' second start   'E' exit   'F' second exit   'c' capsule   'k' key
//   'M' Doc M's first waypoint (the route itself comes with the options)
//   't' 'u' 'v' 'w' door triggers, 'T' 'U' 'V' 'W' door leaves of the same letter
//   'p' 'q' 'r' teleport pads, one disassembler per letter
// Objects sit on cell centres (x + 0.5, y + 0.5, 0).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/level/level_data.h"

namespace zelvane::level {

// Doc M's route by cells: waypoint i is at the centre of cells[i] (a cell with z > 0 gives a
// waypoint with that z: a teleport segment starts there).
struct AsciiDocMRoute {
    std::vector<platform::Vec3Int> waypoints;
    std::vector<Orientation> orientations;
    std::int32_t offset = 0;
};

struct AsciiLevelOptions {
    platform::Vec3Int origin;  // the cell of the bottom row's first character
    std::string chapter;
    std::string level;
    std::int32_t bestScore = 0;
    // Required exactly when the picture holds an 'M', whose cell must be the first waypoint.
    std::optional<AsciiDocMRoute> docM;
};

// The level of a picture, in the exact encoding of a level file: bounds shrunk to the cells
// holding tiles, tileTypes in first-occurrence order of the cell order, -1 for empty cells
// inside the bounds. Capsules, keys and door leaves come in reading order (top-left first);
// each leaf is one Door with the first trigger of its letter; disassemblers in letter order
// with their pads in reading order. docM is always present (empty without a route), as in
// a level read from a file. Throws std::invalid_argument on an unknown character, a second
// 'S', '2', 'E', 'F' or 'M', a door letter with no trigger or no leaf, or a route that does not
// match the 'M'.
LevelData levelFromAscii(const std::vector<std::string>& rows,
                         const AsciiLevelOptions& options = {});

// A picture of the level's z = bounds.position.z layer and its objects, for debugging and
// round trips: rows top to bottom covering the tiles and every object, trailing blanks
// trimmed; the bottom-left character is the lowest x and y of that area. Tile names outside
// the legend show as '?'; door letters follow the distinct triggers in list order and pad
// letters the disassemblers (both cycling when there are more than the legend has).
std::vector<std::string> levelToAscii(const LevelData& data);

}  // namespace zelvane::level
