// The solver: a quick beam search for any win, then iterative deepening for the proof.
#include "tools/rules/solver.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <exception>
#include <memory>
#include <optional>
#include <random>
#include <stdexcept>
#include <vector>

#ifndef __EMSCRIPTEN__
#include <condition_variable>
#include <mutex>
#include <thread>
#endif

#include "tools/rules/rules_model.h"
#include "tools/rules/solver_bound.h"

namespace zelvane::rules {

namespace {

constexpr int INF = UNREACHABLE;
using Clock = std::chrono::steady_clock;

std::uint64_t mix(std::uint64_t h, std::uint64_t v) {
    h = (h ^ (v + 0x9e3779b97f4a7c15ull)) * 0xff51afd7ed558ccdull;
    return h ^ (h >> 32);
}

// "No win within `budget` more turns from the position of `key`", for one bound. The threads
// of a parallel search share it without locks: a slot holds the key folded with its data, so
// a slot torn by two writers at once reads as a miss, never as a wrong answer.
class PositionTable {
public:
    static constexpr size_t FIRST_ENTRIES = size_t{1} << 14;  // 256 KiB

    bool empty() const { return size_ == 0; }
    size_t size() const { return size_; }

    // Makes room for `entries` (a power of two), keeping what holds for `generation`. Only
    // while no thread searches.
    // Returns how many were kept.
    size_t resize(size_t entries, std::uint32_t generation) {
        std::unique_ptr<Slot[]> old = std::move(slots_);
        const size_t before = size_;
        slots_ = std::make_unique<Slot[]>(entries);
        size_ = entries;
        mask_ = entries - 1;
        size_t kept = 0;
        for (size_t i = 0; i < before; ++i) {
            const std::uint64_t data = old[i].data.load(std::memory_order_relaxed);
            if (generationOf(data) == generation && generation != 0)
                kept += store(old[i].check.load(std::memory_order_relaxed) ^ data, generation,
                              budgetOf(data));
        }
        return kept;
    }

    // Whether the table knows there is no win within `budget` turns from `key`.
    bool refutes(std::uint64_t key, std::uint32_t generation, int budget) const {
        const Slot& s = slots_[key & mask_];
        const std::uint64_t data = s.data.load(std::memory_order_relaxed);
        const std::uint64_t check = s.check.load(std::memory_order_relaxed);
        return (check ^ data) == key && generationOf(data) == generation &&
               budgetOf(data) >= budget;
    }

    // Stores an entry over whatever had its slot; true when the slot held none of `generation`.
    bool store(std::uint64_t key, std::uint32_t generation, int budget) {
        Slot& s = slots_[key & mask_];
        const bool fresh = generationOf(s.data.load(std::memory_order_relaxed)) != generation;
        const std::uint64_t data =
            static_cast<std::uint64_t>(generation) << 32 | static_cast<std::uint32_t>(budget);
        s.data.store(data, std::memory_order_relaxed);
        s.check.store(key ^ data, std::memory_order_relaxed);
        return fresh;
    }

private:
    struct Slot {
        std::atomic<std::uint64_t> check{0}, data{0};
    };
    static std::uint32_t generationOf(std::uint64_t data) {
        return static_cast<std::uint32_t>(data >> 32);
    }
    static int budgetOf(std::uint64_t data) { return static_cast<std::int32_t>(data); }

    std::unique_ptr<Slot[]> slots_;
    size_t size_ = 0;
    std::uint64_t mask_ = 0;
};

class Search {
public:
    Search(const Board& b, const SolveOptions& o) : b_(b), o_(o), bound_(b, o.maxTurns) {
        // The table starts small and doubles as it fills, up to the size asked for: a level
        // proved in a few thousand positions never pays for the whole of it.
        size_t entries = 1;
        while (entries * 2 * ENTRY_BYTES <= o.tableMegabytes * (size_t{1} << 20)) entries *= 2;
        maxEntries_ = o.tableMegabytes > 0 ? entries : 0;
        if (maxEntries_ > 0) table_.resize(std::min(maxEntries_, PositionTable::FIRST_ENTRIES), 0);
#ifdef __EMSCRIPTEN__
        threads_ = 1;  // no threads in the browser
#else
        threads_ = std::clamp(o.threads, 1, 256);
#endif
        for (int i = 0; i < threads_; ++i) workers_.push_back(std::make_unique<Worker>(*this));
    }

    // The least number of turns still needed from the level's start.
    int startBound() {
        Game game(b_);
        return boundOf(game.state());
    }

    int boundOf(const GameState& s) const { return bound_.of(s); }

    SolveResult run() {
        start_ = Clock::now();
        lastReport_ = start_;
        SolveResult r;
        const int first = std::max(1, startBound());
        if (first >= INF) {
            // No win in time around Doc M, or none at all.
            r.unreachable = !bound_.reachable();
            r.exhausted = true;
            r.provedNoneUpTo = r.unreachable ? 0 : o_.maxTurns;
            return finish(r);
        }
        r.provedNoneUpTo = std::min(first - 1, o_.maxTurns);  // shorter than the bound: none
        // A quick win first, to report if the proof runs out of time, and to stop the proof
        // one turn short of it.
        std::optional<Found> best = o_.beamWidth > 0 ? beam(o_.beamWidth) : std::optional<Found>{};
        if (best) r.quickTurns = best->turns;
        // Every length up to `proved` holds no win. The bounds go up one by one: a search
        // within D turns rules out every shorter length too. Once the bounds are long and the
        // best win is at most five turns past the proof, the next search is one turn short
        // of that win at once (skipping the bounds in between, searched for nothing when the
        // win is the shortest; further, a win much longer than the shortest would make that
        // search dearer than the bounds it skips); a win it finds lowers that bound again.
        // Whether the bounds are long is decided by the first long one, always searched on
        // one thread, so the order of the searches, and the answer, do not depend on the
        // threads.
        int proved = r.provedNoneUpTo;
        bool longBounds = false, descending = false;
        while (!stopped()) {
            const int top = best ? best->turns - 1 : o_.maxTurns;
            if (proved >= top) break;
            descending = descending || (best && longBounds && top - proved <= 4);
            const int depth = descending ? top : proved + 1;
            depth_ = depth;
            ++generation_;  // what the table knows holds for one bound only
            used_ = 0;
            const std::uint64_t before = totalNodes();
            // Small bounds are searched on one thread: the split costs more than it saves.
            std::optional<Found> found =
                threads_ > 1 && longBounds ? parallelIteration(depth) : serialIteration(depth);
            longBounds = longBounds || totalNodes() - before >= o_.splitFrom;
            if (found)
                best = std::move(found);
            else if (!stopped())
                proved = depth;
        }
        r.provedNoneUpTo = std::min(proved, o_.maxTurns);
        if (best) {
            r.solved = true;
            r.turns = best->turns;
            r.moves = best->moves[0];
            r.moves2 = best->moves[1];
            r.optimal = proved >= best->turns - 1;
        } else {
            r.exhausted = proved >= o_.maxTurns;
        }
        return finish(r);
    }

private:
    struct Found {
        int turns = 0;
        std::array<std::string, 2> moves;
    };

    static constexpr size_t ENTRY_BYTES = 16;
    // Subtrees handed out per thread in a parallel bound: enough to even out their sizes.
    [[maybe_unused]] static constexpr size_t TASKS_PER_THREAD = 2048;
    static constexpr size_t NO_TASK = ~size_t{0};

    // One line of search: its own game and recordings; several in a parallel search.
    struct Worker {
        explicit Worker(Search& s) : search(s), game(s.b_) {
            const size_t n = static_cast<size_t>(s.o_.maxTurns) + 2;
            stack.resize(n);
            prefix.resize(n);
            line[0].resize(n);
            line[1].resize(n);
        }

        // Back to the level's start for a search within `bound` turns.
        void begin(int bound) {
            depth = bound;
            halted = false;
            game.reset();
            prefix[0] = keySeed(search.b_);
        }

        // Plays one turn of both heroes from the current position (stored on the line).
        Outcome play(Orientation m0, Orientation m1) {
            const int g = game.turn();
            stack[static_cast<size_t>(g)] = game.state();
            const Outcome out = game.step(m0, m1);
            line[0][static_cast<size_t>(g)] = m0;
            line[1][static_cast<size_t>(g)] = m1;
            if (out == Outcome::Playing)
                prefix[static_cast<size_t>(g) + 1] =
                    nextPrefix(prefix[static_cast<size_t>(g)], game, g + 1);
            return out;
        }

        // Counts a turn played; true when this line must stop. Looks about every 1024 turns
        // of the whole search (the beam's count included), as the node limit promises.
        bool tick() {
            if (((++nodes + search.nodes_) & 0x3ff) == 0) {
                published.store(nodes, std::memory_order_relaxed);
                halted =
                    search.threadsRunning_
                        ? search.stopped() || search.winTask_.load(std::memory_order_relaxed) < task
                        : search.poll();
            }
            return halted;
        }

        // Depth-first below the current position; true with the game left on a win.
        bool dfs() {
            const int g = game.turn();
            const int budget = depth - g;
            PositionTable& table = search.table_;
            std::uint64_t key = 0;
            bool keyed = false;
            // A position one turn from the bound costs less to play out than to look up.
            if (g > 0 && budget >= 2 && !table.empty()) {
                key = positionKey(game, prefix.data(), depth);
                keyed = true;
                if (table.refutes(key, search.generation_, budget)) return false;
            }
            const GameState& here = game.state();
            const bool moves[2] = {!here.hero[0].finished,
                                   search.b_.playerCount > 1 && !here.hero[1].finished};
            const int n0 = moves[0] ? 5 : 1, n1 = moves[1] ? 5 : 1;
            for (int a = 0; a < n0; ++a) {
                for (int c = 0; c < n1; ++c) {
                    if (tick()) return false;
                    const Outcome out = play(static_cast<Orientation>(moves[0] ? a : 4),
                                             static_cast<Orientation>(moves[1] ? c : 4));
                    if (out == Outcome::Won) return true;
                    if (out == Outcome::Playing && g + 1 + search.boundOf(game.state()) <= depth &&
                        dfs())
                        return true;
                    if (halted) return false;
                    game.restore(stack[static_cast<size_t>(g)]);
                }
            }
            if (keyed) search.remember(key, budget);
            return false;
        }

        // The prefixes of every line of play `plies` turns long that the bound allows, below
        // the current position, in search order (one byte a turn: hero one's move * 5 + hero
        // two's); false when one of them wins on the way.
        bool split(int plies, std::vector<std::uint8_t>& prefixes) {
            const int g = game.turn();
            if (g == plies) {
                for (int t = 0; t < plies; ++t)
                    prefixes.push_back(static_cast<std::uint8_t>(
                        static_cast<int>(line[0][static_cast<size_t>(t)]) * 5 +
                        static_cast<int>(line[1][static_cast<size_t>(t)])));
                return true;
            }
            const GameState& here = game.state();
            const bool moves[2] = {!here.hero[0].finished,
                                   search.b_.playerCount > 1 && !here.hero[1].finished};
            for (int a = 0; a < (moves[0] ? 5 : 1); ++a)
                for (int c = 0; c < (moves[1] ? 5 : 1); ++c) {
                    ++nodes;
                    const Outcome out = play(static_cast<Orientation>(moves[0] ? a : 4),
                                             static_cast<Orientation>(moves[1] ? c : 4));
                    if (out == Outcome::Won) return false;
                    if (out == Outcome::Playing && g + 1 + search.boundOf(game.state()) <= depth &&
                        !split(plies, prefixes))
                        return false;
                    game.restore(stack[static_cast<size_t>(g)]);
                }
            return true;
        }

        // Plays a prefix made by split from the level's start.
        void replay(const std::uint8_t* moves, int plies) {
            for (int t = 0; t < plies; ++t)
                play(static_cast<Orientation>(moves[t] / 5),
                     static_cast<Orientation>(moves[t] % 5));
        }

        // The win the game stands on: each hero's moves up to its arrival.
        Found found() const {
            Found f;
            f.turns = game.turn();
            for (int p = 0; p < search.b_.playerCount; ++p) {
                const HeroState& h = game.state().hero[static_cast<size_t>(p)];
                const int n = h.finished ? h.finishTurn : f.turns;
                for (int t = 0; t < n; ++t)
                    f.moves[static_cast<size_t>(p)] +=
                        moveChar(line[static_cast<size_t>(p)][static_cast<size_t>(t)]);
            }
            return f;
        }

        Search& search;
        Game game;
        std::vector<GameState> stack;       // the position before each turn of the line
        std::vector<std::uint64_t> prefix;  // hash of the recordings up to each turn
        std::array<std::vector<Orientation>, 2> line;
        int depth = 0;
        bool halted = false;
        size_t task = NO_TASK;  // the subtree searched, in a parallel bound
        std::uint64_t nodes = 0;
        std::atomic<std::uint64_t> published{0};  // nodes, as the monitor sees them
    };

    std::optional<Found> serialIteration(int depth) {
        Worker& w = *workers_[0];
        w.task = NO_TASK;
        w.begin(depth);
        if (w.dfs()) return w.found();
        w.published.store(w.nodes, std::memory_order_relaxed);
        return std::nullopt;
    }

    // One bound over every thread: the lines of the first few turns are cut into subtrees,
    // handed out in search order. A thread that finds a win stops the subtrees after its own;
    // those before it are searched to the end, so the win kept is the first in search order
    // whatever the threads' timing: the same as the one-thread search's.
    std::optional<Found> parallelIteration(int depth) {
#ifdef __EMSCRIPTEN__
        return serialIteration(depth);
#else
        Worker& first = *workers_[0];
        std::vector<std::uint8_t> tasks;
        int plies = 1;
        for (; plies <= depth - 2; ++plies) {
            tasks.clear();
            first.begin(depth);
            if (!first.split(plies, tasks)) return serialIteration(depth);  // a win on the way
            if (tasks.size() / static_cast<size_t>(plies) >= TASKS_PER_THREAD * workers_.size())
                break;
        }
        if (plies > depth - 2) return serialIteration(depth);
        first.published.store(first.nodes, std::memory_order_relaxed);
        if (maxEntries_ > 0 && table_.size() < maxEntries_) table_.resize(maxEntries_, generation_);
        const size_t count = tasks.size() / static_cast<size_t>(plies);
        std::atomic<size_t> next{0};
        std::atomic<int> running{static_cast<int>(workers_.size())};
        winTask_.store(NO_TASK);
        std::optional<Found> win;
        std::mutex lock;
        std::condition_variable ended;
        auto work = [&](Worker& w) {
            for (;;) {
                const size_t i = next.fetch_add(1);
                if (i >= count || i > winTask_.load() || stopped()) break;
                w.task = i;
                w.begin(depth);
                w.replay(tasks.data() + i * static_cast<size_t>(plies), plies);
                if (w.dfs()) {
                    std::lock_guard<std::mutex> hold(lock);
                    if (i < winTask_.load()) {
                        winTask_.store(i);
                        win = w.found();
                    }
                }
            }
            w.published.store(w.nodes, std::memory_order_relaxed);
            std::lock_guard<std::mutex> hold(lock);
            running.fetch_sub(1);
            ended.notify_all();
        };
        threadsRunning_ = true;
        std::vector<std::thread> threads;
        for (auto& w : workers_) threads.emplace_back(work, std::ref(*w));
        // The calling thread watches the time and reports progress (whose handler may throw to
        // cancel the search: the threads are stopped and joined first).
        std::exception_ptr error;
        {
            std::unique_lock<std::mutex> hold(lock);
            while (running.load() > 0) {
                ended.wait_for(hold, std::chrono::milliseconds(20));
                hold.unlock();
                try {
                    poll();
                } catch (...) {
                    if (!error) error = std::current_exception();
                    stop_.store(true);
                }
                hold.lock();
            }
        }
        for (std::thread& t : threads) t.join();
        threadsRunning_ = false;
        if (error) std::rethrow_exception(error);
        return win;
#endif
    }

    // Stores that the current position has no win within the rest of the bound; doubles the
    // table once half of it holds entries of this bound, while the size asked for allows
    // (on one thread only: a parallel bound has the whole table from its start).
    void remember(std::uint64_t key, int budget) {
        if (!table_.store(key, generation_, budget) || threadsRunning_) return;
        if (++used_ * 2 > table_.size() && table_.size() < maxEntries_)
            used_ = table_.resize(table_.size() * 2, generation_);
    }

    // A beam search: turn after turn, only the positions closest to a win (by the bound) are
    // kept, `width` of them. Fast on levels without long waits, no proof of anything; a fifth
    // of the time.
    std::optional<Found> beam(size_t width) {
        struct Node {
            Game game;
            std::array<std::string, 2> moves;
            int score = 0;
            std::uint32_t tie = 0;
        };
        const double budget = o_.timeLimit / 5;
        std::mt19937 rng(12345);
        std::vector<Node> beam{Node{Game(b_), {}, 0, 0}}, next;
        std::vector<std::uint64_t> seen;
        for (int turn = 1; turn <= o_.maxTurns && !beam.empty(); ++turn) {
            next.clear();
            for (const Node& node : beam) {
                const GameState& s = node.game.state();
                const bool moves[2] = {!s.hero[0].finished,
                                       b_.playerCount > 1 && !s.hero[1].finished};
                for (int a = 0; a < (moves[0] ? 5 : 1); ++a)
                    for (int c = 0; c < (moves[1] ? 5 : 1); ++c) {
                        if ((++nodes_ & 0x3ff) == 0 && (poll() || elapsed() > budget))
                            return std::nullopt;
                        Node child{node.game, node.moves, 0, static_cast<std::uint32_t>(rng())};
                        const auto m0 = static_cast<Orientation>(moves[0] ? a : 4);
                        const auto m1 = static_cast<Orientation>(moves[1] ? c : 4);
                        const Outcome out = child.game.step(m0, m1);
                        if (out == Outcome::Lost) continue;
                        if (moves[0]) child.moves[0] += moveChar(m0);
                        if (moves[1]) child.moves[1] += moveChar(m1);
                        if (out == Outcome::Won) return Found{turn, child.moves};
                        child.score = boundOf(child.game.state());
                        if (turn + child.score > o_.maxTurns) continue;
                        next.push_back(std::move(child));
                    }
            }
            std::sort(next.begin(), next.end(), [](const Node& x, const Node& y) {
                return x.score != y.score ? x.score < y.score : x.tie < y.tie;
            });
            // The best half by the bound, the other half drawn from the rest (a beam of look-alikes
            // dies together, caught by the same echo); one position of each kind.
            beam.clear();
            seen.clear();
            const int T = turn, L = b_.turnBeforeLoop;
            auto kind = [&](const Node& n) {
                const GameState& s = n.game.state();
                std::uint64_t k = mix(s.taken, static_cast<std::uint64_t>(s.hero[0].cell) << 32 |
                                                   static_cast<std::uint32_t>(s.hero[1].cell));
                for (size_t i = 0; i < b_.doors.size(); ++i)
                    k = mix(k, static_cast<std::uint64_t>(s.doors[i]));
                for (int p = 0; p < b_.playerCount; ++p)
                    for (int back : {L / 2, L - 1})
                        if (T - back >= 0 && T - back < n.game.recordingLength(p))
                            k = mix(k,
                                    static_cast<std::uint64_t>(n.game.recordedCell(p, T - back)));
                return k;
            };
            auto keep = [&](Node& n) {
                const std::uint64_t k = kind(n);
                if (std::find(seen.begin(), seen.end(), k) != seen.end()) return;
                seen.push_back(k);
                beam.push_back(std::move(n));
            };
            size_t i = 0;
            for (; i < next.size() && beam.size() < width / 2; ++i) keep(next[i]);
            if (i < next.size()) {
                std::shuffle(next.begin() + static_cast<std::ptrdiff_t>(i), next.end(), rng);
                for (; i < next.size() && beam.size() < width; ++i) keep(next[i]);
            }
        }
        return std::nullopt;
    }

    std::uint64_t totalNodes() const {
        std::uint64_t n = nodes_;
        for (const auto& w : workers_) n += w->published.load(std::memory_order_relaxed);
        return n;
    }

    bool stopped() const { return stop_.load(std::memory_order_relaxed); }

    // Checks the time and the node limit, reports progress about once a second; true when
    // the search must stop. Called by the calling thread only.
    bool poll() {
        const auto now = Clock::now();
        const double elapsed = std::chrono::duration<double>(now - start_).count();
        const std::uint64_t nodes = totalNodes();
        if (o_.progress && now - lastReport_ >= std::chrono::seconds(1)) {
            lastReport_ = now;
            o_.progress({depth_, nodes, elapsed});
        }
        if (elapsed >= o_.timeLimit || (o_.nodeLimit > 0 && nodes >= o_.nodeLimit))
            stop_.store(true);
        return stopped();
    }

    double elapsed() const { return std::chrono::duration<double>(Clock::now() - start_).count(); }

    SolveResult finish(SolveResult r) {
        r.nodes = totalNodes();
        r.seconds = std::chrono::duration<double>(Clock::now() - start_).count();
        return r;
    }

    const Board& b_;
    const SolveOptions& o_;
    const SolverBound bound_;
    PositionTable table_;
    size_t maxEntries_ = 0;
    size_t used_ = 0;  // slots holding an entry of this bound (one-thread bounds only)
    std::uint32_t generation_ = 0;
    int threads_ = 1;
    std::vector<std::unique_ptr<Worker>> workers_;
    bool threadsRunning_ = false;
    int depth_ = 0;                         // the bound being searched
    std::atomic<size_t> winTask_{NO_TASK};  // the first subtree with a win, in a parallel bound
    std::uint64_t nodes_ = 0;               // turns played outside the workers (the beam)
    std::atomic<bool> stop_{false};
    Clock::time_point start_, lastReport_;
};
}  // namespace

SolveResult solve(const Board& board, const SolveOptions& options) {
    if (board.maxTurns < options.maxTurns)
        throw std::invalid_argument("the board was built for fewer turns");
    Search search(board, options);
    return search.run();
}

int startBound(const Board& board) {
    SolveOptions o;
    o.maxTurns = 1;
    o.tableMegabytes = 0;
    Search search(board, o);
    return search.startBound();
}

}  // namespace zelvane::rules
