// The checker of a level's tile grid, shared by updateMap (which refuses to lay a bad grid)
// and the level validator: bounds sizes, the length of `tiles`, its entries, and the names of
// `tileTypes` against the palette.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/level/level_data.h"
#include "engine/level/palette.h"

namespace zelvane::level {

// A tile grid that cannot be laid; the message starts with the level's path (or id).
class TileGridError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Cells of a level lie within ±CELL_LIMIT on every axis, so that a cell's centre is an exact
// float and the cell of any world position on the grid fits an int.
constexpr std::int32_t CELL_LIMIT = 1 << 22;

// The largest grid a level may have: at most MAX_GRID_EXTENT cells along each axis and
// MAX_GRID_CELLS cells in all (1,024 x 1,024). A larger one is refused before anything is
// built for it: no level that can be played comes near it, and a hostile size must not cost
// gigabytes.
constexpr std::int32_t MAX_GRID_EXTENT = 1024;
constexpr std::int64_t MAX_GRID_CELLS = std::int64_t{MAX_GRID_EXTENT} * MAX_GRID_EXTENT;

// The problem of a bounds size, or empty when the size can be played: a negative extent, or
// one beyond the grid limit. Safe for any three values (no arithmetic that could overflow).
std::string boundsSizeProblem(const platform::Vec3Int& size);

// Every problem of the grid, one line each, in this order: a negative bounds extent or one
// beyond the grid limit, or bounds that hold cells beyond CELL_LIMIT; a `tiles` length that differs
// from the bounds' cell count; entries that are neither -1 nor an index into `tileTypes` (the first
// one named, the rest counted); each name of `tileTypes` that no kind of `palette` bears (skipped
// when palette is null; the name quoted in printable ASCII). Empty: the grid is fine.
std::vector<std::string> findTileProblems(const LevelData& data, const Palette* palette);

// Throws TileGridError naming the first problem that findTileProblems reports.
void validateTiles(const LevelData& data, const Palette& palette);

}  // namespace zelvane::level
