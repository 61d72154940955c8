// What the solver and the editor's verdict share, so that both prove the same way: the
// admissible bound on the turns a position still needs, and the key of a position in the
// table of positions already searched.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "tools/rules/board.h"
#include "tools/rules/rules_model.h"

namespace zelvane::rules {

// A bound that no win can beat.
inline constexpr int UNREACHABLE = 1 << 20;

// The least number of turns a position still needs: each hero's walking distance to its exit
// (walls only, every door and exit open, pads as in the level), on levels with Doc M turn by
// turn around the cells where his fixed schedule surely catches a hero, and the detour through
// every capsule that only a hero can take. Never more than the truth.
class SolverBound {
public:
    // For positions up to `maxTurns` (Doc M's schedule is looked at that far).
    SolverBound(const Board& board, int maxTurns);

    // The bound of a position; UNREACHABLE or more when no win can follow in time.
    int of(const GameState& s) const;
    // Whether the exits can be reached at all from the start (walls only, Doc M aside).
    bool reachable() const;

private:
    struct Detour {
        std::uint64_t bit = 0;
        std::vector<int> toCapsule;
        std::array<int, 2> onward{UNREACHABLE, UNREACHABLE};
    };
    int walk(const GameState& s, bool aroundDocM) const;

    const Board* b_;
    int maxTurns_ = 0;
    size_t cells_ = 0;
    std::array<std::vector<int>, 2> exitDist_;
    // The same by turn, around Doc M's sure catches (levels with Doc M only); never less.
    bool aroundDocM_ = false;
    std::array<std::vector<int>, 2> exitDistAroundDocM_;
    std::vector<Detour> detours_;
};

// Position keys. prefix[t] hashes the recordings up to turn t along the line of play:
// prefix[0] = keySeed(board), prefix[t] = nextPrefix(prefix[t - 1], game, t) once turn t is
// played.
std::uint64_t keySeed(const Board& board);
std::uint64_t nextPrefix(std::uint64_t before, const Game& game, int t);
// Everything of the game's position that the rest of the game can depend on within a search
// bound of `depth` turns (echoes never replay a turn later than depth - L + 1); `prefix` holds
// the entries 0 .. the game's turn.
std::uint64_t positionKey(const Game& game, const std::uint64_t* prefix, int depth);

}  // namespace zelvane::rules
