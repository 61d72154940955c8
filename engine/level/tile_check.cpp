// The tile grid checker.
#include "engine/level/tile_check.h"

#include <fmt/format.h>

#include <cstdint>

#include "platform/json_form.h"

namespace zelvane::level {

// Finds what is wrong with a level's tile grid and words each fault as one line of text.
// validateTiles runs findTileProblems and throws its first line, so the order of the checks
// decides which fault is named. findTileProblems asks this function first and multiplies the
// extents only when it answers with an empty string. An extent of 0 passes here, and 1024 x 1024 x
// 2 fails on the product though each extent is within its limit.
std::string boundsSizeProblem(const platform::Vec3Int& size) {
    if (size.x < 0 || size.y < 0 || size.z < 0)
        return fmt::format("bounds.m_Size ({}, {}, {}) has a negative extent", size.x, size.y,
                           size.z);
    // Each extent first: only then does the product fit 64 bits, whatever the file says.
    if (size.x > MAX_GRID_EXTENT || size.y > MAX_GRID_EXTENT || size.z > MAX_GRID_EXTENT ||
        std::int64_t{size.x} * size.y * size.z > MAX_GRID_CELLS)
        return fmt::format(
            "bounds.m_Size ({}, {}, {}) is larger than a level's grid may be ({} x {} cells)",
            size.x, size.y, size.z, MAX_GRID_EXTENT, MAX_GRID_EXTENT);
    return {};
}

// A refused size skips only the position and length checks; the entries and names are still
// checked, as neither needs the bounds.
std::vector<std::string> findTileProblems(const LevelData& data, const Palette* palette) {
    std::vector<std::string> problems;
    const platform::Vec3Int size = data.bounds.size;
    if (std::string problem = boundsSizeProblem(size); !problem.empty()) {
        problems.push_back(std::move(problem));
    } else {
        const std::int64_t cells = std::int64_t{size.x} * size.y * size.z;
        const platform::Vec3Int at = data.bounds.position;
        // Works in 64 bits, so a position near the int limit cannot overflow. From 4194300, an
        // extent of 5 ends on 4194304 and passes, while 6 ends one cell beyond CELL_LIMIT.
        auto outside = [](std::int64_t first, std::int64_t extent) {
            return first < -CELL_LIMIT || first + extent - 1 > CELL_LIMIT;
        };
        // A grid without cells may have any position, since it holds no cell that could lie
        // outside.
        if (cells > 0 && (outside(at.x, size.x) || outside(at.y, size.y) || outside(at.z, size.z)))
            problems.push_back(fmt::format(
                "bounds from ({}, {}, {}) of size ({}, {}, {}) hold cells outside {} to {}", at.x,
                at.y, at.z, size.x, size.y, size.z, -CELL_LIMIT, CELL_LIMIT));
        if (cells != static_cast<std::int64_t>(data.tiles.size()))
            problems.push_back(fmt::format("tiles has {} entries but bounds cover {} cells",
                                           data.tiles.size(), cells));
    }

    // Signed, to compare directly with the signed entries; with no tile types, -1 is the only
    // entry that passes.
    const auto typeCount = static_cast<std::int64_t>(data.tileTypes.size());
    size_t firstBad = 0;
    size_t badCount = 0;
    for (size_t i = 0; i < data.tiles.size(); ++i) {
        const std::int32_t t = data.tiles[i];
        if (t == -1 || (t >= 0 && t < typeCount)) continue;
        if (badCount++ == 0) firstBad = i;
    }
    // One line stands for all bad entries, however many: with two names, {0, 5, -1, -2} reports
    // tiles[1] and 1 more.
    if (badCount > 0) {
        std::string text =
            fmt::format("tiles[{}] is {}, neither -1 nor an index into tileTypes ({} names)",
                        firstBad, data.tiles[firstBad], typeCount);
        if (badCount > 1) text += fmt::format(", and {} more such entries", badCount - 1);
        problems.push_back(std::move(text));
    }

    if (palette != nullptr) {
        // Every name is looked up, even one that no tile uses, and a repeated unknown name gives a
        // line each time.
        for (size_t i = 0; i < data.tileTypes.size(); ++i)
            if (!findKind(*palette, data.tileTypes[i]))
                problems.push_back(
                    fmt::format("tileTypes[{}] \"{}\" is no tile kind of the palette", i,
                                platform::json_form::printable(data.tileTypes[i])));
    }
    return problems;
}

void validateTiles(const LevelData& data, const Palette& palette) {
    const std::vector<std::string> problems = findTileProblems(data, &palette);
    if (problems.empty()) return;
    // Falls back from path to id to a fixed word; the const reference keeps the temporary string
    // alive until the message is built.
    const std::string& who = !data.path.empty() ? data.path
                             : !data.id.empty() ? data.id
                                                : std::string("level");
    throw TileGridError(
        fmt::format("{}: {}", platform::json_form::printable(who), problems.front()));
}

}  // namespace zelvane::level
