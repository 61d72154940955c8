// The level record: one small puzzle grid (a block of tiles plus its placed objects), field
// for field the content of one level file, and the two conversions between the record and the
// live playing field (fromMap reads the grid, updateMap lays a record onto it).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/math.h"

namespace zelvane::platform {
class Tilemap;
}

namespace zelvane::level {

// Facing of heroes, echoes and Doc M; the numbering is not clockwise. Other values may
// appear in files and are carried unchanged.
enum class Orientation : std::int32_t { UP = 0, RIGHT = 1, LEFT = 2, DOWN = 3, NONE = 4 };

// The unit step of a facing: UP (0, 1), RIGHT (1, 0), LEFT (-1, 0), DOWN (0, -1), else 0.
inline platform::Vec3 stepOf(Orientation o) {
    switch (o) {
        case Orientation::UP:
            return {0, 1, 0};
        case Orientation::RIGHT:
            return {1, 0, 0};
        case Orientation::LEFT:
            return {-1, 0, 0};
        case Orientation::DOWN:
            return {0, -1, 0};
        default:
            return {0, 0, 0};
    }
}

// Designer flags; carried through loads, edits and saves, never acted upon. Stored as the sum
// of the flag values (no flag uses 1); unknown bits are kept.
enum class DesignTags : std::int32_t {
    None = 0,
    OO = 2,
    Doc2 = 4,
    Win = 8,
    Door = 16,
    Holo = 32,
    Rel = 64,
    DM = 128,
    TL = 256,
    PLS = 512,
    BOSS = 1024,
};

constexpr DesignTags operator|(DesignTags a, DesignTags b) {
    return static_cast<DesignTags>(static_cast<std::int32_t>(a) | static_cast<std::int32_t>(b));
}
constexpr DesignTags operator&(DesignTags a, DesignTags b) {
    return static_cast<DesignTags>(static_cast<std::int32_t>(a) & static_cast<std::int32_t>(b));
}
// True when every flag of `flag` is set in `tags`.
constexpr bool hasFlag(DesignTags tags, DesignTags flag) { return (tags & flag) == flag; }

// One door and the floor trigger that holds it open (world positions).
struct Door {
    platform::Vec3 door;
    platform::Vec3 trigger;
    friend bool operator==(const Door&, const Door&) = default;
};

// One molecular disassembler: its teleport pads' world positions, in pad order.
struct MDContainer {
    std::vector<platform::Vec3> list;
    friend bool operator==(const MDContainer&, const MDContainer&) = default;
};

// Doc M's route: waypoints (z > 0 marks a teleport segment), one facing per waypoint, and the
// number of turns his schedule is shifted against the level's turn count.
struct DocMData {
    std::vector<platform::Vec3> path;
    std::vector<Orientation> orientations;
    std::int32_t offset = 0;

    DocMData() = default;
    DocMData(std::vector<platform::Vec3> path, std::vector<Orientation> orientations,
             std::int32_t offset)
        : path(std::move(path)), orientations(std::move(orientations)), offset(offset) {}
    friend bool operator==(const DocMData&, const DocMData&) = default;
};

struct LevelData {
    // Members in file order.
    std::int32_t version = 1;    // 1 for every level this game writes; nothing reads it
    std::string chapter;         // two digits, e.g. "01"
    std::string level;           // two digits within the chapter
    std::int32_t bestScore = 0;  // the designers' lowest turn count
    DesignTags designTags = DesignTags::None;
    platform::BoundsInt bounds;          // the block of cells that `tiles` covers
    std::vector<std::string> tileTypes;  // tile kind names, in first-occurrence order
    platform::Vec3 start;
    platform::Vec3 start2;  // exactly (0, 0, 0): no second hero
    platform::Vec3 end;
    platform::Vec3 end2;  // exactly (0, 0, 0): no second exit
    // One entry per cell of `bounds`, x fastest, then y, then z: an index into `tileTypes`,
    // or -1 for no tile.
    std::vector<std::int32_t> tiles;
    std::vector<platform::Vec3> collectibles;
    std::vector<platform::Vec3> keys;
    std::vector<Door> doors;
    std::vector<MDContainer> molecularDisassemblers;
    // Absent in a new record; always present (possibly empty) once read from a file.
    std::optional<DocMData> docM;
    std::string path;  // where the level was loaded from; empty if never loaded
    std::string id;    // AssetPathToId(path); keys of the level's texts begin with it

    struct ChapterAndLevel {
        std::string chapter;
        std::string level;
        friend bool operator==(const ChapterAndLevel&, const ChapterAndLevel&) = default;
    };

    friend bool operator==(const LevelData&, const LevelData&) = default;

    // Reads the level off the playing field: the tilemap's cells (its bounds are shrunk to
    // the cells holding tiles first) and its tagged child objects. `assetPath` only gives the
    // id; path, chapter, level, bestScore and designTags stay unset.
    static LevelData fromMap(platform::Tilemap& tilemap, std::string_view assetPath);

    // Lays `data` onto the playing field, replacing everything there: the tilemap's children
    // are destroyed at once, the level's objects created under the tilemap's object from the
    // templates that AssetProvider::shared() supplies (missing ones are skipped), then the
    // tiles set in one batch. `matrix` maps every position, cell and orientation (callers pass
    // the identity). Throws TileGridError (tile_check.h) at the tile step when the grid
    // cannot be laid; the objects are then in place and no tile is set.
    static void updateMap(const LevelData& data, platform::Tilemap& tilemap,
                          const platform::Matrix4x4& matrix);

    // The level id rule: every "Assets/StreamingAssets/" and then every ".json" removed, '/'
    // made '.', ASCII lower-cased: "Assets/StreamingAssets/Levels/Story/02_Door10.json" gives
    // "levels.story.02_door10".
    static std::string AssetPathToId(std::string_view path);

    // Chapter and level numbers from a path such as "Levels/story/01_intro05.json"
    // (chapter "01", level "05"); nothing when the path does not have that shape.
    static std::optional<ChapterAndLevel> guessChapterAndLevel(std::string_view path);

    // A quarter turn counter-clockwise; NONE and unknown values are returned unchanged.
    static Orientation Rotate(Orientation orientation);

    // One line for logs: "LevelData<1>@Levels/story/x.json;tiles:[0,1,-1]".
    std::string ToString() const;
};

// The cell of entry i of `tiles` (the cell order of the level format). Size must be positive.
platform::Vec3Int cellOfTile(const platform::BoundsInt& bounds, std::int64_t i);

}  // namespace zelvane::level
