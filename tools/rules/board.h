// Board: the unchanging part of a level as the compact rules model sees it — a padded grid of
// cells with their walk and sight properties, doors, exits, pads and pickups by cell, the
// heroes' starts and exits, and Doc M's whole schedule worked out turn by turn in advance
// (his instances follow a fixed route, so nothing the heroes do changes where they are).
// Compiled once from a LevelData and the tile palette; read-only afterwards.
#pragma once

#include <array>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/level/level_data.h"
#include "engine/level/palette.h"

namespace zelvane::rules {

using level::Orientation;

// Facing as a small index: the Orientation values UP 0, RIGHT 1, LEFT 2, DOWN 3, and 4 for
// "no direction" (a walker that looks at its own cell only).
inline constexpr std::uint8_t NO_DIR = 4;

// A level the model cannot represent (too many doors or pickups, a grid far too large).
class BoardError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct Cell {
    int x = 0, y = 0;
    friend bool operator==(const Cell&, const Cell&) = default;
};

struct Board {
    static constexpr int MAX_DOORS = 32;
    static constexpr int MAX_PICKUPS = 64;
    // Cells further than this outside the level's tiles and objects are all one far cell.
    static constexpr int MARGIN = 3;

    // Per-cell flags.
    enum : std::uint8_t {
        WALK = 1,          // ground or holographic wall: a hero may step here
        GROUND = 2,        // white tile without collider (the initial facing looks for it)
        BLOCKS_SIGHT = 4,  // the tile has a collider
        EXIT_LOCKED = 8,   // an exit gate that opens once no capsule remains
        EXIT_SHUT = 16,    // an exit gate that never opens (a second exit without second hero)
        HOLO = 32,
        LEAF = 64,  // a door leaf lies on the cell
    };

    // One step of Doc M's schedule for one instance in one turn.
    struct DocMStep {
        std::int32_t cell;      // where it ends the turn
        std::int32_t previous;  // where it started the turn
        bool walker;            // still in play during the turn step (doors, pickups)
        bool spotter;           // still in play at the turn's checks
        std::uint8_t look[2];   // facing at the first and at the second check
    };

    struct DoorCells {
        std::int32_t trigger, leaf;
    };

    // --- the grid -----------------------------------------------------------------------
    int originX = 0, originY = 0;  // world cell of index 0
    int width = 0, height = 0;
    int far = 0;                          // index of the far cell (== width * height)
    std::array<int, 4> delta{};           // index step of UP, RIGHT, LEFT, DOWN
    std::vector<std::uint8_t> flags;      // width * height + 1 entries
    std::vector<std::int32_t> teleport;   // destination pad of a pad cell, else -1
    std::vector<std::uint64_t> pickupAt;  // pickups lying on the cell (bit i: pickup i)
    // The doors whose leaf is on cell c: leafDoors[leafFirst[c] .. leafFirst[c + 1]).
    std::vector<std::int32_t> leafFirst;
    std::vector<std::int32_t> leafDoors;

    // --- objects --------------------------------------------------------------------------
    std::vector<DoorCells> doors;
    int capsuleCount = 0;  // pickups 0 .. capsuleCount - 1 are capsules, the rest keys
    int keyCount = 0;
    std::vector<std::int32_t> pickupCells;
    std::uint64_t capsuleBits = 0;

    // --- heroes -------------------------------------------------------------------------
    int playerCount = 1;
    std::array<std::int32_t, 2> start{};
    std::array<std::int32_t, 2> exit{};
    std::int32_t exitOne = 0;        // hero one's exit: no meeting or sight there, for either hero
    std::uint8_t initialFacing = 3;  // new echoes face this way (DOWN by default)
    int turnBeforeLoop = 6;
    int maxTurns = 0;

    // --- Doc M --------------------------------------------------------------------------
    bool hasDocM = false;
    std::vector<std::int32_t> docMFirst;       // per turn 0..maxTurns: first entry in docMSteps
    std::vector<DocMStep> docMSteps;           // the instances of each turn, oldest first
    std::vector<std::int32_t> docMRouteCells;  // every cell of his route (for the solver)

    // Compiles a level. `maxTurns` bounds how far the model may play (Doc M's schedule is
    // worked out that far). Throws BoardError, or level::TileGridError for a bad tile grid.
    static Board compile(const level::LevelData& data, const level::Palette& palette, int maxTurns,
                         int turnBeforeLoop = 6);

    // The index of a world cell; the far cell when it lies outside the grid.
    std::int32_t index(int x, int y) const;
    Cell cellOf(std::int32_t index) const;
    bool walkable(std::int32_t i) const { return (flags[static_cast<size_t>(i)] & WALK) != 0; }

    // Doc M's instances during turn `turn` (1 .. maxTurns), oldest first.
    const DocMStep* docMBegin(int turn) const {
        return docMSteps.data() + docMFirst[static_cast<size_t>(turn)];
    }
    const DocMStep* docMEnd(int turn) const {
        return docMSteps.data() + docMFirst[static_cast<size_t>(turn) + 1];
    }
};

// The move characters: 'U', 'R', 'L', 'D' and 'W' (wait).
char moveChar(Orientation o);
// The move of a character, or false when it is none of the five.
bool moveOf(char c, Orientation& out);

}  // namespace zelvane::rules
