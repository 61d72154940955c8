// The solver's bound and position keys.
#include "tools/rules/solver_bound.h"

#include <algorithm>
#include <deque>

namespace zelvane::rules {

namespace {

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
        std::vector<int> dist(static_cast<size_t>(b_.far) + 1, UNREACHABLE);
        if (target == b_.far) return dist;
        std::deque<std::int32_t> queue{target};
        dist[static_cast<size_t>(target)] = 0;
        while (!queue.empty()) {
            const std::int32_t c = queue.front();
            queue.pop_front();
            for (std::int32_t from : into_[static_cast<size_t>(c)])
                if (dist[static_cast<size_t>(from)] == UNREACHABLE) {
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
    // advance. dist[t * (far + 1) + c]; UNREACHABLE where the target cannot be reached in time.
    std::vector<int> toAroundDocM(std::int32_t target, int horizon) const {
        const size_t n = static_cast<size_t>(b_.far) + 1;
        std::vector<int> dist(n * (static_cast<size_t>(horizon) + 1), UNREACHABLE);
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
                int best = UNREACHABLE;
                for (int m = 0; m < 5; ++m) {
                    const std::int32_t to = land(c, m);
                    if (next[to] >= UNREACHABLE || next[to] + 1 >= best) continue;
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

}  // namespace

SolverBound::SolverBound(const Board& b, int maxTurns)
    : b_(&b), maxTurns_(maxTurns), cells_(static_cast<size_t>(b.far) + 1) {
    const DistanceTables tables(b);
    for (int p = 0; p < b.playerCount; ++p)
        exitDist_[static_cast<size_t>(p)] = tables.to(b.exit[static_cast<size_t>(p)]);
    if (b.hasDocM && maxTurns > 1) {
        aroundDocM_ = true;
        for (int p = 0; p < b.playerCount; ++p)
            exitDistAroundDocM_[static_cast<size_t>(p)] =
                tables.toAroundDocM(b.exit[static_cast<size_t>(p)], maxTurns);
    }
    // Capsules that only a hero can take: not on Doc M's way, not on a start (where each new
    // echo stands in its first turn).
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
}

int SolverBound::of(const GameState& s) const { return walk(s, aroundDocM_); }

bool SolverBound::reachable() const {
    Game game(*b_);
    return walk(game.state(), false) < UNREACHABLE;
}

int SolverBound::walk(const GameState& s, bool aroundDocM) const {
    int h = 0;
    for (int p = 0; p < b_->playerCount; ++p) {
        const HeroState& hero = s.hero[static_cast<size_t>(p)];
        if (hero.finished) continue;
        if (aroundDocM && s.turn <= maxTurns_)
            h = std::max(
                h, exitDistAroundDocM_[static_cast<size_t>(
                       p)][static_cast<size_t>(s.turn) * cells_ + static_cast<size_t>(hero.cell)]);
        else
            h = std::max(h, exitDist_[static_cast<size_t>(p)][static_cast<size_t>(hero.cell)]);
    }
    for (const Detour& d : detours_) {
        if (s.taken & d.bit) continue;
        int best = UNREACHABLE;
        for (int p = 0; p < b_->playerCount; ++p) {
            const HeroState& hero = s.hero[static_cast<size_t>(p)];
            if (hero.finished) continue;
            best = std::min(best, d.toCapsule[static_cast<size_t>(hero.cell)] +
                                      d.onward[static_cast<size_t>(p)]);
        }
        h = std::max(h, best);
    }
    return h;
}

std::uint64_t keySeed(const Board& board) {
    return mix(0, static_cast<std::uint64_t>(board.playerCount));
}

std::uint64_t nextPrefix(std::uint64_t before, const Game& game, int t) {
    // What turn t added to the recordings (echoes replay these entries).
    std::uint64_t h = static_cast<std::uint64_t>(t);
    for (int p = 0; p < game.board().playerCount; ++p) {
        const int cells = game.recordingLength(p);
        const HeroState& hero = game.state().hero[static_cast<size_t>(p)];
        if (t < cells) h = mix(h, static_cast<std::uint64_t>(game.recordedCell(p, t)));
        if (t >= 1 && t - 1 < cells - 1) h = mix(h, game.recordedFacing(p, t - 1));
        if (hero.finished && hero.finishTurn == t)
            h = mix(mix(h, game.recordedFacing(p, t)),
                    static_cast<std::uint64_t>(game.recordedCell(p, t + 1)));
    }
    return mix(before, h);
}

std::uint64_t positionKey(const Game& game, const std::uint64_t* prefix, int depth) {
    const Board& b = game.board();
    const int T = game.turn();
    const int cut = depth - b.turnBeforeLoop + 1;
    const GameState& s = game.state();
    std::uint64_t h = prefix[std::clamp(cut + 1, 0, T)];
    h = mix(h, static_cast<std::uint64_t>(T));
    for (int p = 0; p < b.playerCount; ++p) {
        const HeroState& hero = s.hero[static_cast<size_t>(p)];
        h = mix(h, static_cast<std::uint64_t>(hero.cell) << 16 |
                       static_cast<std::uint64_t>(hero.finishTurn + 1));
        if (T <= cut && !hero.finished) {
            const std::uint8_t shown = game.recordedFacing(p, T - 1);
            h = mix(h, hero.facing == static_cast<std::uint8_t>(Orientation::NONE) ? shown
                                                                                   : hero.facing);
        }
    }
    h = mix(h, s.taken);
    std::uint64_t doors = 0;
    for (size_t i = 0; i < b.doors.size(); ++i)
        doors |= static_cast<std::uint64_t>(s.doors[i]) << (2 * i);
    return mix(h, doors);
}

}  // namespace zelvane::rules
