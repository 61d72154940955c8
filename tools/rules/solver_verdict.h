// SolverVerdict: whether the level being edited can be won, asked without ever stalling a
// frame. On the desktop the solver runs on a worker thread and the frame only collects its
// answer; where there are no threads (the browser) the same question is answered by a
// resumable search played a slice at a time, `step(budget)` once a frame. Either way the
// answer is the solver's: solvable (proved the shortest in N turns, or not), unsolvable, or
// given up at a time or node limit, with the winning moves to play out.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/level/level_data.h"
#include "engine/level/palette.h"

namespace zelvane::rules {

enum class VerdictState : std::uint8_t {
    Idle,        // nothing asked yet, or the search was cancelled
    Searching,   // a search is running
    Solved,      // a win was found (Verdict::optimal: proved the shortest)
    Unsolvable,  // every move string up to the turn limit was searched without a win
    GaveUp,      // the time or node limit ran out before an answer
    Invalid,     // the level cannot be searched (Verdict::error says why)
};

struct VerdictLimits {
    int maxTurns = 60;            // no win longer than this is looked for
    double timeLimit = 20;        // seconds of search at most
    std::uint64_t nodeLimit = 0;  // turns played at most (0: no limit)
    size_t tableMegabytes = 16;   // the worker's table of searched positions
};

struct Verdict {
    VerdictState state = VerdictState::Idle;
    bool optimal = false;       // Solved: no shorter win exists
    bool unreachable = false;   // Unsolvable: an exit cannot be reached at all
    int turns = 0;              // Solved: the win's length
    int provedNoneUpTo = 0;     // no win takes this many turns or fewer
    std::string moves, moves2;  // Solved: each hero's moves (U, R, D, L, W)
    std::string error;          // Invalid: the problem, in English (for the log)
    std::uint64_t nodes = 0;    // turns the search played
    double seconds = 0;         // time the search took (as the driver counted it)
};

struct VerdictProgress {
    std::uint64_t nodes = 0;  // turns played so far (the worker reports about once a second)
    double seconds = 0;       // elapsed, from the seconds given to step()
    int depth = 0;            // the turn bound being searched (0 before the proof starts)
    float fraction = 0;       // how much of the time or node limit is used, 0 to 1
};

class SolverVerdict {
public:
    enum class Mode : std::uint8_t {
        Thread,  // a worker thread runs the solver
        Slices,  // step() plays the search in slices on the caller's thread
    };
    // Slices where the build has no threads (the browser), Thread elsewhere.
    static Mode defaultMode();

    // `palette` compiles the levels (the game's tile palette). Main thread only.
    explicit SolverVerdict(level::Palette palette, VerdictLimits limits = {},
                           Mode mode = defaultMode());
    // Cancels any search. Never waits: a worker still running is left to stop by itself (it
    // notices within about a second and touches nothing but its own copy of the level).
    ~SolverVerdict();
    SolverVerdict(const SolverVerdict&) = delete;
    SolverVerdict& operator=(const SolverVerdict&) = delete;

    // Cancels any running search and starts one on a copy of `level`. A level that cannot be
    // compiled gives Invalid at once.
    void start(const level::LevelData& level);
    // Stops the running search and forgets the last verdict: the state goes back to Idle.
    // Never blocks.
    void cancel();
    // Called once a frame with the real seconds since the last call: in Slices mode plays up
    // to `budget` turns of the search; in Thread mode picks up the worker's answer. Applies
    // the time limit to a slice search. Never blocks.
    void step(std::uint64_t budget, double seconds);

    VerdictState state() const { return verdict_.state; }
    const Verdict& verdict() const { return verdict_; }
    VerdictProgress progress() const;
    Mode mode() const { return mode_; }
    const VerdictLimits& limits() const { return limits_; }
    // Counts the searches started: a verdict belongs to the level given to that start().
    std::uint64_t generation() const { return generation_; }

    class Slicer;  // the resumable search (solver_verdict.cpp)
    struct Worker;

private:
    void reapWorkers();  // joins the cancelled workers that have finished

    level::Palette palette_;
    VerdictLimits limits_;
    Mode mode_;
    Verdict verdict_;
    double elapsed_ = 0;
    std::uint64_t generation_ = 0;
    std::unique_ptr<Slicer> slicer_;
    std::shared_ptr<Worker> worker_;                // the running worker
    std::vector<std::shared_ptr<Worker>> retired_;  // cancelled, still winding down
};

}  // namespace zelvane::rules
