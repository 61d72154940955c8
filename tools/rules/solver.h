// The solver: the shortest winning move strings of a level over the compact rules model.
// First a quick beam search looks for any win (a fifth of the time at most); then iterative
// deepening proves, bound after bound, that nothing shorter exists. The bound is admissible
// (each hero's walking distance to its exit through walls-only terrain and pads, turn by turn
// around the cells where Doc M's fixed schedule surely catches a hero, and the detour through
// every capsule that only a hero can take), so a win found by the deepening is
// the shortest; positions where a hero is caught are dropped at once, and a table of
// positions already searched (keyed on all the future can depend on, including the part of
// the recordings that echoes will still replay) skips repeats. Two-hero levels search both
// heroes' moves together. With several threads, each long bound's first turns are cut into
// subtrees searched side by side over one shared table; the first win in search order is kept,
// so the moves do not depend on the threads' timing.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "tools/rules/board.h"

namespace zelvane::rules {

struct SolveProgress {
    int depth = 0;            // the turn bound being searched
    std::uint64_t nodes = 0;  // turns played so far
    double seconds = 0;
};

struct SolveOptions {
    int maxTurns = 60;      // no solution longer than this is looked for
    double timeLimit = 60;  // seconds; the search stops (unproved) when they are up
    // Turns played at most (0: no limit); stops like the time (on several threads, checked
    // every 20 ms or so, so a few more may be played).
    std::uint64_t nodeLimit = 0;
    // Memory for the table of positions already searched (0: none).
    size_t tableMegabytes = 64;
    // Threads for the long bounds (1: all on the calling thread; always 1 in the browser).
    // The answer is the same for any count: the length, whether it is proved, and the moves.
    int threads = 1;
    // A bound is searched on several threads once the bound before it played this many turns
    // (below, the split costs more than it saves).
    std::uint64_t splitFrom = std::uint64_t{1} << 17;
    // Positions the quick first search keeps each turn (0: none, the proof alone).
    size_t beamWidth = 256;
    // Called about once a second during the search, always on the calling thread; what it
    // throws stops the search (every thread) and comes out of solve().
    std::function<void(const SolveProgress&)> progress;
};

struct SolveResult {
    bool solved = false;
    // The win is the shortest there is (every shorter bound was searched to the end).
    bool optimal = false;
    // Every bound up to maxTurns was searched to the end without a win.
    bool exhausted = false;
    // The exits cannot be reached at all, whatever happens.
    bool unreachable = false;
    int turns = 0;
    // The longest bound searched to the end without a win (0 if none).
    int provedNoneUpTo = 0;
    // The length of the quick first search's win (0 if it found none).
    int quickTurns = 0;
    std::string moves, moves2;  // each hero's moves, up to the turn it reaches its exit
    std::uint64_t nodes = 0;
    double seconds = 0;
};

// Searches `board` (built for at least options.maxTurns turns).
SolveResult solve(const Board& board, const SolveOptions& options);

// The solver's lower bound on the turns still needed from the level's start (for tests and
// reports); a large value when the exits cannot be reached.
int startBound(const Board& board);

}  // namespace zelvane::rules
