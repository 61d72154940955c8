// The solver: a quick beam search for any win, then iterative deepening for the proof.
#include "tools/rules/solver.h"

#include <algorithm>
#include <chrono>
#include <deque>
#include <optional>
#include <random>
#include <stdexcept>
#include <vector>

#include "tools/rules/rules_model.h"

namespace zelvane::rules {

namespace {

constexpr int INF = 1 << 20;
using Clock = std::chrono::steady_clock;

std::uint64_t mix(std::uint64_t h, std::uint64_t v) {
    h = (h ^ (v + 0x9e3779b97f4a7c15ull)) * 0xff51afd7ed558ccdull;
    return h ^ (h >> 32);
}

// Shortest walking distances (in turns) to one cell over the relaxed moves: every door open,
// every exit open, nothing jammed, pads as in the level.
class DistanceTables {
public:
    explicit DistanceTables(const Board& b) : b_(b) {
        const int n = b.far;
        // The reverse of the move graph: moves[c] lists where a turn from c may end.
        into_.assign(static_cast<size_t>(n) + 1, {});
        for (int c = 0; c < n; ++c)
            for (int d = 0; d < 5; ++d) into_[static_cast<size_t>(land(c, d))].push_back(c);
    }

    // Turns from every cell to `target`.
    std::vector<int> to(std::int32_t target) const {
        std::vector<int> dist(static_cast<size_t>(b_.far) + 1, INF);
        if (target == b_.far) return dist;
        std::deque<std::int32_t> queue{target};
        dist[static_cast<size_t>(target)] = 0;
        while (!queue.empty()) {
            const std::int32_t c = queue.front();
            queue.pop_front();
            for (std::int32_t from : into_[static_cast<size_t>(c)])
                if (dist[static_cast<size_t>(from)] == INF) {
                    dist[static_cast<size_t>(from)] = dist[static_cast<size_t>(c)] + 1;
                    queue.push_back(from);
                }
        }
        return dist;
    }

    // Turns from every cell, at the end of every turn 0 .. horizon, to `target` (0 on it),
    // around where Doc M surely catches a hero whatever the heroes do: meeting an instance,
    // swapping cells with it, or standing in its sight through cells that nothing can ever
    // hide (no collider, door leaf or exit gate). His schedule is fixed, so this is known in
    // advance. dist[t * (far + 1) + c]; INF where the target cannot be reached in time.
    std::vector<int> toAroundDocM(std::int32_t target, int horizon) const {
        const size_t n = static_cast<size_t>(b_.far) + 1;
        std::vector<int> dist(n * (static_cast<size_t>(horizon) + 1), INF);
        std::vector<char> deadly(n);
        const auto clear = [this](std::int32_t c) {
            constexpr std::uint8_t HIDES =
                Board::BLOCKS_SIGHT | Board::LEAF | Board::EXIT_LOCKED | Board::EXIT_SHUT;
            return c >= 0 && c < b_.far && (b_.flags[static_cast<size_t>(c)] & HIDES) == 0;
        };
        // Meeting and sight never count on hero one's exit; no exit is taken as a catch.
        const auto exitCell = [this](std::int32_t c) {
            return c == b_.exitOne || c == b_.exit[0] || (b_.playerCount > 1 && c == b_.exit[1]);
        };
        for (int t = horizon; t >= 0; --t) {
            int* here = dist.data() + static_cast<size_t>(t) * n;
            if (target != b_.far) here[target] = 0;
            if (t == horizon) continue;
            const int* next = here + n;
            // Where a hero ending turn t + 1 is caught.
            std::fill(deadly.begin(), deadly.end(), 0);
            const Board::DocMStep* first = b_.docMBegin(t + 1);
            const Board::DocMStep* end = b_.docMEnd(t + 1);
            for (const Board::DocMStep* d = first; d != end; ++d) {
                if (!d->spotter || d->cell == b_.far) continue;
                deadly[static_cast<size_t>(d->cell)] = 1;
                for (const std::uint8_t look : d->look) {
                    if (look == NO_DIR || !clear(d->cell)) continue;
                    const std::int32_t one = d->cell + b_.delta[look];
                    if (!clear(one)) continue;
                    deadly[static_cast<size_t>(one)] = 1;
                    const std::int32_t two = one + b_.delta[look];
                    if (clear(two)) deadly[static_cast<size_t>(two)] = 1;
                }
            }
            for (std::int32_t c = 0; c < b_.far; ++c) {
                if (c == target) continue;
                int best = INF;
                for (int m = 0; m < 5; ++m) {
                    const std::int32_t to = land(c, m);
                    if (next[to] >= INF || next[to] + 1 >= best) continue;
                    if (deadly[static_cast<size_t>(to)] && !exitCell(to)) continue;
                    bool swapped = false;
                    for (const Board::DocMStep* d = first; d != end && !swapped; ++d)
                        swapped = d->spotter && d->cell == c && d->previous == to;
                    if (!swapped) best = next[to] + 1;
                }
                here[c] = best;
            }
        }
        return dist;
    }

private:
    std::int32_t land(std::int32_t c, int d) const {
        std::int32_t n = c;
        if (d < 4) {
            // Cells on the grid's border lead nowhere (the margin holds no tiles).
            const std::int32_t next = c + b_.delta[static_cast<size_t>(d)];
            const bool inside = next >= 0 && next < b_.far;
            if (inside && b_.walkable(next) &&
                (b_.flags[static_cast<size_t>(next)] & Board::EXIT_SHUT) == 0)
                n = next;
        }
        const std::int32_t to = b_.teleport[static_cast<size_t>(n)];
        return to >= 0 ? to : n;
    }
    const Board& b_;
    std::vector<std::vector<std::int32_t>> into_;
};

class Search {
public:
    Search(const Board& b, const SolveOptions& o)
        : b_(b), o_(o), game_(b), cells_(static_cast<size_t>(b.far) + 1) {
        const DistanceTables tables(b);
        for (int p = 0; p < b.playerCount; ++p)
            exitDist_[static_cast<size_t>(p)] = tables.to(b.exit[static_cast<size_t>(p)]);
        if (b.hasDocM && o.maxTurns > 1) {
            aroundDocM_ = true;
            for (int p = 0; p < b.playerCount; ++p)
                exitDistAroundDocM_[static_cast<size_t>(p)] =
                    tables.toAroundDocM(b.exit[static_cast<size_t>(p)], o.maxTurns);
        }
        // Capsules that only a hero can take: not on Doc M's way, not on a start (where each
        // new echo stands in its first turn).
        for (int i = 0; i < b.capsuleCount; ++i) {
            const std::int32_t c = b.pickupCells[static_cast<size_t>(i)];
            const bool others = std::find(b.docMRouteCells.begin(), b.docMRouteCells.end(), c) !=
                                    b.docMRouteCells.end() ||
                                c == b.start[0] || c == b.start[1];
            if (others) continue;
            Detour d;
            d.bit = std::uint64_t{1} << i;
            d.toCapsule = tables.to(c);
            for (int p = 0; p < b.playerCount; ++p)
                d.onward[static_cast<size_t>(p)] =
                    exitDist_[static_cast<size_t>(p)][static_cast<size_t>(c)];
            detours_.push_back(std::move(d));
        }
        stack_.resize(static_cast<size_t>(o.maxTurns) + 2);
        prefix_.resize(static_cast<size_t>(o.maxTurns) + 2);
        // The table starts small and doubles as it fills, up to the size asked for: a level
        // proved in a few thousand positions never pays for the whole of it.
        size_t entries = 1;
        while (entries * 2 * sizeof(Entry) <= o.tableMegabytes * (size_t{1} << 20)) entries *= 2;
        maxEntries_ = o.tableMegabytes > 0 ? entries : 0;
        if (maxEntries_ > 0) resizeTable(std::min(maxEntries_, FIRST_ENTRIES));
        line_[0].resize(static_cast<size_t>(o.maxTurns) + 1);
        line_[1].resize(static_cast<size_t>(o.maxTurns) + 1);
    }

    // The least number of turns still needed from the game's current position.
    int bound() const { return boundOf(game_); }

    int boundOf(const Game& game) const {
        const GameState& s = game.state();
        int h = 0;
        for (int p = 0; p < b_.playerCount; ++p) {
            const HeroState& hero = s.hero[static_cast<size_t>(p)];
            if (hero.finished) continue;
            if (aroundDocM_ && s.turn <= o_.maxTurns)
                h = std::max(
                    h,
                    exitDistAroundDocM_[static_cast<size_t>(
                        p)][static_cast<size_t>(s.turn) * cells_ + static_cast<size_t>(hero.cell)]);
            else
                h = std::max(h, exitDist_[static_cast<size_t>(p)][static_cast<size_t>(hero.cell)]);
        }
        for (const Detour& d : detours_) {
            if (s.taken & d.bit) continue;
            int best = INF;
            for (int p = 0; p < b_.playerCount; ++p) {
                const HeroState& hero = s.hero[static_cast<size_t>(p)];
                if (hero.finished) continue;
                best = std::min(best, d.toCapsule[static_cast<size_t>(hero.cell)] +
                                          d.onward[static_cast<size_t>(p)]);
            }
            h = std::max(h, best);
        }
        return h;
    }

    SolveResult run() {
        start_ = Clock::now();
        lastReport_ = start_;
        SolveResult r;
        game_.reset();
        const int first = std::max(1, bound());
        if (first >= INF) {
            // No win in time around Doc M, or none at all.
            aroundDocM_ = false;
            r.unreachable = bound() >= INF;
            r.exhausted = true;
            r.provedNoneUpTo = r.unreachable ? 0 : o_.maxTurns;
            return finish(r);
        }
        r.provedNoneUpTo = std::min(first - 1, o_.maxTurns);  // shorter than the bound: none
        // A quick win first, to report if the proof runs out of time, and to stop the proof
        // one turn short of it.
        const std::optional<Found> quick = beam();
        auto take = [&r](const Found& f) {
            r.solved = true;
            r.turns = f.turns;
            r.moves = f.moves[0];
            r.moves2 = f.moves[1];
        };
        const int last = quick ? quick->turns - 1 : o_.maxTurns;
        for (int depth = first; depth <= last && !timedOut_; ++depth) {
            depth_ = depth;
            ++generation_;  // what the table knows holds for one bound only
            used_ = 0;
            game_.reset();
            prefix_[0] = mix(0, static_cast<std::uint64_t>(b_.playerCount));
            if (dfs()) {
                r.solved = true;
                r.optimal = true;
                r.turns = game_.turn();
                for (int p = 0; p < b_.playerCount; ++p) {
                    const HeroState& h = game_.state().hero[static_cast<size_t>(p)];
                    const int n = h.finished ? h.finishTurn : r.turns;
                    std::string& out = p == 0 ? r.moves : r.moves2;
                    for (int t = 0; t < n; ++t)
                        out += moveChar(line_[static_cast<size_t>(p)][static_cast<size_t>(t)]);
                }
                r.provedNoneUpTo = depth - 1;
                return finish(r);
            }
            if (timedOut_) {
                r.provedNoneUpTo = depth - 1;
                if (quick) take(*quick);
                return finish(r);
            }
            r.provedNoneUpTo = depth;
        }
        if (timedOut_) {  // during the quick search
            if (quick) take(*quick);
            return finish(r);
        }
        if (quick) {
            take(*quick);
            r.optimal = true;  // every shorter bound was searched to the end
            return finish(r);
        }
        r.exhausted = true;
        return finish(r);
    }

private:
    struct Found {
        int turns = 0;
        std::array<std::string, 2> moves;
    };

    // A beam search: turn after turn, only the positions closest to a win (by the bound) are
    // kept. Fast on levels without long waits, no proof of anything; a fifth of the time.
    std::optional<Found> beam() {
        constexpr size_t WIDTH = 256;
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
                        if ((++nodes_ & 0x3ff) == 0 && (outOfTime() || elapsed() > budget))
                            return std::nullopt;
                        Node child{node.game, node.moves, 0, static_cast<std::uint32_t>(rng())};
                        const auto m0 = static_cast<Orientation>(moves[0] ? a : 4);
                        const auto m1 = static_cast<Orientation>(moves[1] ? c : 4);
                        const Outcome out = child.game.step(m0, m1);
                        if (out == Outcome::Lost) continue;
                        if (moves[0]) child.moves[0] += moveChar(m0);
                        if (moves[1]) child.moves[1] += moveChar(m1);
                        if (out == Outcome::Won) return Found{turn, child.moves};
                        child.score = boundOf(child.game);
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
            for (; i < next.size() && beam.size() < WIDTH / 2; ++i) keep(next[i]);
            if (i < next.size()) {
                std::shuffle(next.begin() + static_cast<std::ptrdiff_t>(i), next.end(), rng);
                for (; i < next.size() && beam.size() < WIDTH; ++i) keep(next[i]);
            }
        }
        return std::nullopt;
    }

    double elapsed() const { return std::chrono::duration<double>(Clock::now() - start_).count(); }

    // "No win within `budget` more turns from the position of `key`", for one bound.
    struct Entry {
        std::uint64_t key = 0;
        std::int32_t budget = -1;
        std::uint32_t generation = 0;
    };
    static constexpr size_t FIRST_ENTRIES = size_t{1} << 14;  // 256 KiB

    // Stores an entry (over whatever had its slot); doubles the table once half of it holds
    // entries of this bound, while the size asked for allows.
    void remember(const Entry& e) {
        Entry& slot = table_[e.key & mask_];
        if (slot.generation != generation_) ++used_;
        slot = e;
        if (used_ * 2 > table_.size() && table_.size() < maxEntries_)
            resizeTable(table_.size() * 2);
    }

    void resizeTable(size_t entries) {
        std::vector<Entry> old = std::move(table_);
        table_.assign(entries, Entry{});
        mask_ = entries - 1;
        used_ = 0;
        for (const Entry& e : old)
            if (e.generation == generation_ && generation_ != 0) remember(e);
    }

    // What one turn added to the recordings (echoes replay these entries).
    std::uint64_t chunk(int t) const {
        std::uint64_t h = static_cast<std::uint64_t>(t);
        for (int p = 0; p < b_.playerCount; ++p) {
            const int cells = game_.recordingLength(p);
            const HeroState& hero = game_.state().hero[static_cast<size_t>(p)];
            if (t < cells) h = mix(h, static_cast<std::uint64_t>(game_.recordedCell(p, t)));
            if (t >= 1 && t - 1 < cells - 1) h = mix(h, game_.recordedFacing(p, t - 1));
            if (hero.finished && hero.finishTurn == t)
                h = mix(mix(h, game_.recordedFacing(p, t)),
                        static_cast<std::uint64_t>(game_.recordedCell(p, t + 1)));
        }
        return h;
    }

    // Everything of the current position that the rest of the game can depend on within the
    // current bound: echoes never replay a turn later than depth - L + 1.
    std::uint64_t positionKey() const {
        const int T = game_.turn();
        const int cut = depth_ - b_.turnBeforeLoop + 1;
        const GameState& s = game_.state();
        std::uint64_t h = prefix_[static_cast<size_t>(std::clamp(cut + 1, 0, T))];
        h = mix(h, static_cast<std::uint64_t>(T));
        for (int p = 0; p < b_.playerCount; ++p) {
            const HeroState& hero = s.hero[static_cast<size_t>(p)];
            h = mix(h, static_cast<std::uint64_t>(hero.cell) << 16 |
                           static_cast<std::uint64_t>(hero.finishTurn + 1));
            if (T <= cut && !hero.finished) {
                const std::uint8_t shown = game_.recordedFacing(p, T - 1);
                h = mix(h, hero.facing == static_cast<std::uint8_t>(Orientation::NONE)
                               ? shown
                               : hero.facing);
            }
        }
        h = mix(h, s.taken);
        std::uint64_t doors = 0;
        for (size_t i = 0; i < b_.doors.size(); ++i)
            doors |= static_cast<std::uint64_t>(s.doors[i]) << (2 * i);
        return mix(h, doors);
    }

    struct Detour {
        std::uint64_t bit = 0;
        std::vector<int> toCapsule;
        std::array<int, 2> onward{INF, INF};
    };

    SolveResult finish(SolveResult r) {
        r.nodes = nodes_;
        r.seconds = std::chrono::duration<double>(Clock::now() - start_).count();
        return r;
    }

    bool outOfTime() {
        const auto now = Clock::now();
        const double elapsed = std::chrono::duration<double>(now - start_).count();
        if (o_.progress && now - lastReport_ >= std::chrono::seconds(1)) {
            lastReport_ = now;
            o_.progress({depth_, nodes_, elapsed});
        }
        if (elapsed >= o_.timeLimit || (o_.nodeLimit > 0 && nodes_ >= o_.nodeLimit))
            timedOut_ = true;
        return timedOut_;
    }

    // Depth-first below the current position; true with the game left on a win.
    bool dfs() {
        const int g = game_.turn();
        const int budget = depth_ - g;
        std::uint64_t key = 0;
        Entry* slot = nullptr;
        // A position one turn from the bound costs less to play out than to look up.
        if (g > 0 && budget >= 2 && !table_.empty()) {
            key = positionKey();
            slot = &table_[key & mask_];
            if (slot->generation == generation_ && slot->key == key && slot->budget >= budget)
                return false;
        }
        const GameState& here = game_.state();
        const bool moves[2] = {!here.hero[0].finished,
                               b_.playerCount > 1 && !here.hero[1].finished};
        stack_[static_cast<size_t>(g)] = here;
        const int n0 = moves[0] ? 5 : 1, n1 = moves[1] ? 5 : 1;
        for (int a = 0; a < n0; ++a) {
            for (int c = 0; c < n1; ++c) {
                if ((++nodes_ & 0x3ff) == 0 && outOfTime()) return false;
                const auto m0 = static_cast<Orientation>(moves[0] ? a : 4);
                const auto m1 = static_cast<Orientation>(moves[1] ? c : 4);
                const Outcome out = game_.step(m0, m1);
                line_[0][static_cast<size_t>(g)] = m0;
                line_[1][static_cast<size_t>(g)] = m1;
                if (out == Outcome::Won) return true;
                if (out == Outcome::Playing && g + 1 + bound() <= depth_) {
                    prefix_[static_cast<size_t>(g) + 1] =
                        mix(prefix_[static_cast<size_t>(g)], chunk(g + 1));
                    if (dfs()) return true;
                }
                if (timedOut_) return false;
                game_.restore(stack_[static_cast<size_t>(g)]);
            }
        }
        if (slot != nullptr) remember({key, budget, generation_});
        return false;
    }

    const Board& b_;
    const SolveOptions& o_;
    Game game_;
    std::array<std::vector<int>, 2> exitDist_;
    // The same by turn, around Doc M's sure catches (levels with Doc M only); never less.
    bool aroundDocM_ = false;
    std::array<std::vector<int>, 2> exitDistAroundDocM_;
    size_t cells_ = 0;
    std::vector<Detour> detours_;
    std::vector<GameState> stack_;
    std::vector<std::uint64_t> prefix_;  // hash of the recordings up to each turn
    std::vector<Entry> table_;
    std::uint64_t mask_ = 0;
    size_t maxEntries_ = 0;
    size_t used_ = 0;  // slots holding an entry of this bound
    std::uint32_t generation_ = 0;
    std::array<std::vector<Orientation>, 2> line_;
    int depth_ = 0;
    std::uint64_t nodes_ = 0;
    bool timedOut_ = false;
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
    return search.bound();
}

}  // namespace zelvane::rules
