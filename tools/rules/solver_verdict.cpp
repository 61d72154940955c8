// SolverVerdict: the solver on a worker thread, or a resumable search in slices.
#include "tools/rules/solver_verdict.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <exception>
#include <system_error>
#include <utility>

#include "tools/rules/board.h"
#include "tools/rules/rules_model.h"
#include "tools/rules/solver.h"
#include "tools/rules/solver_bound.h"

#ifndef __EMSCRIPTEN__
#include <thread>
#endif

namespace zelvane::rules {

namespace {

// What a cancelled worker throws out of the solver's progress report to stop it.
struct Cancelled {};

Verdict verdictOf(const SolveResult& r, int maxTurns) {
    Verdict v;
    v.state = r.solved      ? VerdictState::Solved
              : r.exhausted ? VerdictState::Unsolvable
                            : VerdictState::GaveUp;
    v.optimal = r.solved && r.optimal;
    v.unreachable = r.unreachable;
    v.turns = r.solved ? r.turns : 0;
    v.provedNoneUpTo = r.unreachable ? maxTurns : r.provedNoneUpTo;
    v.moves = r.moves;
    v.moves2 = r.moves2;
    v.nodes = r.nodes;
    return v;
}

}  // namespace

// The solver's iterative deepening, on one thread, with its admissible bound and its position
// keys (the same functions, solver_bound.h), its recursion turned into an explicit stack so
// that it can stop after any turn and go on in the next frame. It finds the same shortest
// length as the solver, and proves it the same way, with a table of positions already
// searched. It has no quick first search, so a level whose proof runs out of time gives up
// instead of reporting an unproved win.
class SolverVerdict::Slicer {
public:
    Slicer(Board board, const VerdictLimits& limits)
        : board_(std::move(board)),
          limits_(limits),
          game_(board_),
          bound_(board_, limits.maxTurns) {
        for (auto& line : line_) line.resize(static_cast<size_t>(limits.maxTurns) + 1);
        prefix_.resize(static_cast<size_t>(limits.maxTurns) + 2);
        size_t entries = 1;
        while (entries * 2 * sizeof(Entry) <= limits.tableMegabytes * (size_t{1} << 20))
            entries *= 2;
        if (limits.tableMegabytes > 0) table_.assign(entries, Entry{});
        mask_ = entries - 1;
        game_.reset();
        depth_ = std::max(1, bound_.of(game_.state()));
        if (depth_ >= UNREACHABLE) {
            // No win in time around Doc M, or none at all.
            done_ = true;
            result_.exhausted = true;
            result_.unreachable = !bound_.reachable();
            result_.provedNoneUpTo = result_.unreachable ? 0 : limits.maxTurns;
        } else {
            result_.provedNoneUpTo = std::min(depth_ - 1, limits.maxTurns);
        }
    }

    // Plays up to `budget` turns; true once the search is over (result() holds the answer).
    bool advance(std::uint64_t budget) {
        for (std::uint64_t played = 0; !done_ && played < budget;) {
            if (frames_.empty()) {
                if (depth_ > limits_.maxTurns) {
                    result_.exhausted = true;
                    done_ = true;
                    break;
                }
                ++generation_;  // what the table knows holds for one bound only
                game_.reset();
                prefix_[0] = keySeed(board_);
                push();
            }
            Frame& f = frames_.back();
            if (f.next >= f.n0 * f.n1) {
                if (f.slot != nullptr) *f.slot = {f.key, f.budget, generation_};
                frames_.pop_back();
                if (frames_.empty()) result_.provedNoneUpTo = depth_++;
                continue;
            }
            const int a = f.next / f.n1, c = f.next % f.n1;
            ++f.next;
            game_.restore(f.here);
            const int g = game_.turn();
            const auto m0 = static_cast<Orientation>(f.n0 > 1 ? a : 4);
            const auto m1 = static_cast<Orientation>(f.n1 > 1 ? c : 4);
            ++played;
            ++result_.nodes;
            const Outcome out = game_.step(m0, m1);
            line_[0][static_cast<size_t>(g)] = m0;
            line_[1][static_cast<size_t>(g)] = m1;
            if (out == Outcome::Won) {
                win();
                break;
            }
            if (out == Outcome::Playing && g + 1 + bound_.of(game_.state()) <= depth_) push();
        }
        return done_;
    }

    const SolveResult& result() const { return result_; }
    int depth() const { return depth_; }

private:
    // "No win within `budget` more turns from the position of `key`", for one bound.
    struct Entry {
        std::uint64_t key = 0;
        std::int32_t budget = -1;
        std::uint32_t generation = 0;
    };
    struct Frame {
        GameState here;
        int next = 0, n0 = 1, n1 = 1;
        std::int32_t budget = 0;
        std::uint64_t key = 0;
        Entry* slot = nullptr;  // where to note that the position holds no win
    };

    // Enters the game's position as the next node, unless the table knows it holds no win
    // within the budget left.
    void push() {
        const GameState& s = game_.state();
        Frame f;
        const int g = game_.turn();
        if (g > 0)
            prefix_[static_cast<size_t>(g)] =
                nextPrefix(prefix_[static_cast<size_t>(g) - 1], game_, g);
        f.budget = depth_ - g;
        // A position one turn from the bound costs less to play out than to look up.
        if (g > 0 && f.budget >= 2 && !table_.empty()) {
            f.key = positionKey(game_, prefix_.data(), depth_);
            f.slot = &table_[f.key & mask_];
            if (f.slot->generation == generation_ && f.slot->key == f.key &&
                f.slot->budget >= f.budget)
                return;
        }
        f.here = s;
        f.n0 = s.hero[0].finished ? 1 : 5;
        f.n1 = board_.playerCount > 1 && !s.hero[1].finished ? 5 : 1;
        frames_.push_back(f);
    }

    void win() {
        result_.solved = result_.optimal = true;
        result_.turns = game_.turn();
        result_.provedNoneUpTo = depth_ - 1;
        for (int p = 0; p < board_.playerCount; ++p) {
            const HeroState& h = game_.state().hero[static_cast<size_t>(p)];
            const int n = h.finished ? h.finishTurn : result_.turns;
            std::string& out = p == 0 ? result_.moves : result_.moves2;
            for (int t = 0; t < n; ++t)
                out += moveChar(line_[static_cast<size_t>(p)][static_cast<size_t>(t)]);
        }
        done_ = true;
    }

    Board board_;
    VerdictLimits limits_;
    Game game_;
    const SolverBound bound_;
    std::vector<Frame> frames_;
    std::vector<std::uint64_t> prefix_;  // hash of the recordings up to each turn
    std::vector<Entry> table_;
    std::uint64_t mask_ = 0;
    std::uint32_t generation_ = 0;
    std::array<std::vector<Orientation>, 2> line_;
    int depth_ = 1;
    bool done_ = false;
    SolveResult result_;
};

// One solve on a worker thread. The thread owns a share of it, so a cancelled worker that is
// still winding down never touches freed memory.
struct SolverVerdict::Worker {
    Board board;
    SolveOptions options;
    std::atomic<bool> cancelled{false};
    std::atomic<bool> done{false};
    std::atomic<std::uint64_t> nodes{0};
    std::atomic<int> depth{0};
    SolveResult result;  // written by the thread before `done`
    std::string error;
#ifndef __EMSCRIPTEN__
    std::thread thread;
#endif
};

SolverVerdict::Mode SolverVerdict::defaultMode() {
#ifdef __EMSCRIPTEN__
    return Mode::Slices;
#else
    return Mode::Thread;
#endif
}

SolverVerdict::SolverVerdict(level::Palette palette, VerdictLimits limits, Mode mode)
    : palette_(std::move(palette)), limits_(limits), mode_(mode) {
#ifdef __EMSCRIPTEN__
    mode_ = Mode::Slices;  // no threads in this build
#endif
    limits_.maxTurns = std::max(1, limits_.maxTurns);
}

SolverVerdict::~SolverVerdict() {
    cancel();
#ifndef __EMSCRIPTEN__
    // A worker still winding down keeps its own share of everything it uses: it is let go
    // rather than waited for, so that leaving the editor never waits on the solver.
    for (const auto& w : retired_)
        if (w->thread.joinable()) {
            if (w->done.load(std::memory_order_acquire))
                w->thread.join();
            else
                w->thread.detach();
        }
    retired_.clear();
#endif
}

void SolverVerdict::start(const level::LevelData& level) {
    cancel();
    ++generation_;
    elapsed_ = 0;
    verdict_ = Verdict{};
    Board board;
    try {
        board = Board::compile(level, palette_, limits_.maxTurns);
    } catch (const std::exception& e) {
        verdict_.state = VerdictState::Invalid;
        verdict_.error = e.what();
        return;
    }
    verdict_.state = VerdictState::Searching;
    if (mode_ == Mode::Slices) {
        slicer_ = std::make_unique<Slicer>(std::move(board), limits_);
        return;
    }
#ifndef __EMSCRIPTEN__
    auto w = std::make_shared<Worker>();
    w->board = std::move(board);
    w->options.maxTurns = limits_.maxTurns;
    w->options.timeLimit = limits_.timeLimit;
    w->options.nodeLimit = limits_.nodeLimit;
    w->options.tableMegabytes = limits_.tableMegabytes;
    Worker* raw = w.get();
    // The solver reports about once a second; that is where a cancelled search stops.
    w->options.progress = [raw](const SolveProgress& p) {
        raw->nodes.store(p.nodes, std::memory_order_relaxed);
        raw->depth.store(p.depth, std::memory_order_relaxed);
        if (raw->cancelled.load(std::memory_order_relaxed)) throw Cancelled{};
    };
    try {
        w->thread = std::thread([w] {
            try {
                w->result = solve(w->board, w->options);
            } catch (const Cancelled&) {
            } catch (const std::exception& e) {
                w->error = e.what();
            }
            w->done.store(true, std::memory_order_release);
        });
    } catch (const std::system_error&) {
        // No thread to be had: the same search in slices, driven by step().
        slicer_ = std::make_unique<Slicer>(std::move(w->board), limits_);
        return;
    }
    worker_ = std::move(w);
#endif
}

void SolverVerdict::cancel() {
    slicer_.reset();
    if (worker_) {
        worker_->cancelled.store(true, std::memory_order_relaxed);
        retired_.push_back(std::move(worker_));
        worker_.reset();
    }
    verdict_ = Verdict{};  // whatever was known belongs to the level before
    elapsed_ = 0;
    reapWorkers();
}

void SolverVerdict::reapWorkers() {
#ifndef __EMSCRIPTEN__
    for (auto it = retired_.begin(); it != retired_.end();) {
        Worker& w = **it;
        if (w.done.load(std::memory_order_acquire)) {
            if (w.thread.joinable()) w.thread.join();
            it = retired_.erase(it);
        } else {
            ++it;
        }
    }
#else
    retired_.clear();
#endif
}

void SolverVerdict::step(std::uint64_t budget, double seconds) {
    reapWorkers();
    if (verdict_.state != VerdictState::Searching) return;
    elapsed_ += std::max(0.0, seconds);
    if (slicer_) {
        const std::uint64_t played = slicer_->result().nodes;
        if (limits_.nodeLimit > 0) budget = std::min(budget, limits_.nodeLimit - played);
        const bool over = slicer_->advance(budget);
        const SolveResult& r = slicer_->result();
        const bool outOfTime = elapsed_ >= limits_.timeLimit ||
                               (limits_.nodeLimit > 0 && r.nodes >= limits_.nodeLimit);
        if (over || outOfTime) {
            verdict_ = verdictOf(r, limits_.maxTurns);
            if (!over) verdict_.state = VerdictState::GaveUp;
            verdict_.seconds = elapsed_;
            slicer_.reset();
        }
        return;
    }
#ifndef __EMSCRIPTEN__
    if (worker_ && worker_->done.load(std::memory_order_acquire)) {
        worker_->thread.join();
        if (!worker_->error.empty()) {
            verdict_ = Verdict{};
            verdict_.state = VerdictState::Invalid;
            verdict_.error = worker_->error;
        } else {
            verdict_ = verdictOf(worker_->result, limits_.maxTurns);
            verdict_.seconds = worker_->result.seconds;
        }
        worker_.reset();
    }
#endif
}

VerdictProgress SolverVerdict::progress() const {
    VerdictProgress p;
    p.seconds = elapsed_;
    if (slicer_) {
        p.nodes = slicer_->result().nodes;
        p.depth = slicer_->depth();
    } else if (worker_) {
        p.nodes = worker_->nodes.load(std::memory_order_relaxed);
        p.depth = worker_->depth.load(std::memory_order_relaxed);
    } else {
        p.nodes = verdict_.nodes;
    }
    double f = limits_.timeLimit > 0 ? elapsed_ / limits_.timeLimit : 0;
    if (limits_.nodeLimit > 0)
        f = std::max(f, static_cast<double>(p.nodes) / static_cast<double>(limits_.nodeLimit));
    if (verdict_.state != VerdictState::Searching) f = verdict_.state == VerdictState::Idle ? 0 : 1;
    p.fraction = static_cast<float>(std::clamp(f, 0.0, 1.0));
    return p;
}

}  // namespace zelvane::rules
