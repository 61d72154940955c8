// The compact rules model's turn.
#include "tools/rules/rules_model.h"

#include <algorithm>
#include <bit>
#include <stdexcept>

namespace zelvane::rules {

namespace {
constexpr std::uint8_t WAIT = static_cast<std::uint8_t>(Orientation::NONE);

// The facing an echo shows after one more replayed step: a wait keeps the old one.
std::uint8_t nextFace(std::uint8_t shown, std::uint8_t step) { return step == WAIT ? shown : step; }
}  // namespace

// Allocates everything the turns will need, then lets reset fill in the starting position.
Game::Game(const Board& board) : b_(&board) {
    // The largest index written is maxTurns + 1, by finish on the last turn: with maxTurns 10 that
    // is entry 11, so 12 entries are needed.
    const size_t length = static_cast<size_t>(board.maxTurns) + 2;
    for (size_t p = 0; p < 2; ++p) {
        pos_[p].assign(length, board.start[p]);
        face_[p].assign(length, board.initialFacing);
    }
    marks_.assign(static_cast<size_t>(board.far) + 1, 0);
    reset();
}

// Only entry 0 of each recording is restored, as the turns played next overwrite the later ones.
// The door marks may stay, because moveDoors takes a new stamp on every call.
void Game::reset() {
    s_ = GameState{};
    for (size_t p = 0; p < 2; ++p) {
        HeroState& h = s_.hero[p];
        h.cell = h.last = b_->start[p];
        pos_[p][0] = b_->start[p];
        face_[p][0] = b_->initialFacing;
    }
}

// With capsule bits 0111, a count of 3 and taken 1011, two capsules are taken and one remains; the
// fourth bit is a key and is masked out.
int Game::remainingCapsules() const {
    return b_->capsuleCount - std::popcount(s_.taken & b_->capsuleBits);
}

int Game::keysTaken() const { return std::popcount(s_.taken & ~b_->capsuleBits); }

// While a hero plays, entries 0 to turn are filled. A hero that finished on turn 8 has 10 entries,
// 0 to 9, the last one added by finish.
int Game::recordingLength(int p) const {
    const HeroState& h = s_.hero[static_cast<size_t>(p)];
    return h.finished ? h.finishTurn + 2 : s_.turn + 1;
}

// Needs k below echoCount(), or the index goes negative. With L = 5 and turn 12, echo 0 gives u =
// 7 and reads entry 8, the cell its hero held when turn 7 ended.
std::int32_t Game::echoCell(int p, int k) const {
    const int u = s_.turn - (k + 1) * b_->turnBeforeLoop;
    return pos_[static_cast<size_t>(p)]
               [static_cast<size_t>(std::min(u + 1, recordingLength(p) - 1))];
}

// --- cells --------------------------------------------------------------------------------

bool Game::closedLeafAt(std::int32_t cell) const {
    const auto c = static_cast<size_t>(cell);
    // The doors with a leaf on cell c are the slice of leafDoors from leafFirst[c] up to
    // leafFirst[c + 1], so leafFirst needs one entry beyond the last cell.
    for (std::int32_t i = b_->leafFirst[c]; i < b_->leafFirst[c + 1]; ++i)
        if (s_.doors[static_cast<size_t>(b_->leafDoors[static_cast<size_t>(i)])] ==
            DoorState::Closed)
            return true;
    return false;
}

bool Game::jammedLeafAt(std::int32_t cell) const {
    const auto c = static_cast<size_t>(cell);
    for (std::int32_t i = b_->leafFirst[c]; i < b_->leafFirst[c + 1]; ++i)
        if (s_.doors[static_cast<size_t>(b_->leafDoors[static_cast<size_t>(i)])] ==
            DoorState::Jammed)
            return true;
    return false;
}

bool Game::lockedExitAt(std::int32_t cell) const {
    const std::uint8_t f = b_->flags[static_cast<size_t>(cell)];
    // Shut whatever has been collected, unlike EXIT_LOCKED, which gives way with the last capsule.
    if (f & Board::EXIT_SHUT) return true;
    return (f & Board::EXIT_LOCKED) != 0 && remainingCapsules() > 0;
}

// The target indexes the flags without a range test, so the board must have an entry for every
// neighbour of a cell a hero can stand on.
bool Game::canStep(std::int32_t from, std::int32_t to) const {
    const std::uint8_t f = b_->flags[static_cast<size_t>(to)];
    if ((f & Board::WALK) == 0) return false;
    if (f & (Board::LEAF | Board::EXIT_LOCKED | Board::EXIT_SHUT))
        if (closedLeafAt(to) || lockedExitAt(to)) return false;
    // A jam matters only for the cell being left: a hero may walk into a jammed doorway, but
    // cannot leave it until the door's trigger opens it again.
    return (b_->flags[static_cast<size_t>(from)] & Board::LEAF) == 0 || !jammedLeafAt(from);
}

// A jammed leaf does not block the view; only a closed one does.
bool Game::canSee(std::int32_t cell) const {
    const std::uint8_t f = b_->flags[static_cast<size_t>(cell)];
    if (f & Board::BLOCKS_SIGHT) return false;
    if ((f & (Board::LEAF | Board::EXIT_LOCKED | Board::EXIT_SHUT)) == 0) return true;
    return !closedLeafAt(cell) && !lockedExitAt(cell);
}

// --- the turn -----------------------------------------------------------------------------

void Game::record(int p, int index) {
    const auto i = static_cast<size_t>(p);
    const HeroState& h = s_.hero[i];
    // Entry T is the cell held as turn T begins, which is where turn T - 1 ended. Readers that
    // want the end of turn u therefore look at entry u + 1. Entries 0 and 1 both hold the start.
    pos_[i][static_cast<size_t>(index)] = h.cell;
    // The facing after replaying turn index - 1 (turn 0's entry is the new echoes' facing).
    if (index >= 2) {
        // h.facing still holds the step of the previous turn here. Right followed by a wait gives
        // right in both entries 1 and 2.
        const auto j = static_cast<size_t>(index - 1);
        face_[i][j] = nextFace(face_[i][j - 1], h.facing);
    }
}

Outcome Game::step(Orientation hero1, Orientation hero2) {
    if (s_.outcome != Outcome::Playing) return s_.outcome;
    // Thrown before the turn is counted, so the state is left unchanged.
    if (s_.turn >= b_->maxTurns) throw std::length_error("the model was built for fewer turns");
    const int T = ++s_.turn;
    const Orientation moves[2] = {hero1, hero2};
    const int P = b_->playerCount;

    // 1. The heroes: recorded, then their steps.
    for (int p = 0; p < P; ++p) {
        HeroState& h = s_.hero[static_cast<size_t>(p)];
        if (h.finished) continue;
        // Must come before the move, while cell and facing still describe the previous turn.
        record(p, T);
        h.last = h.cell;
        const auto d = static_cast<std::uint8_t>(moves[p]);
        // Directions 0 to 3 index the board's deltas; anything else is a wait.
        if (d < 4) {
            const std::int32_t next = h.cell + b_->delta[d];
            if (canStep(h.cell, next)) h.cell = next;
            h.facing = d;
        } else {
            h.facing = WAIT;
        }
    }
    // 2.-3. Echoes and Doc M follow their schedules; the doors follow everyone.
    if (!b_->doors.empty()) moveDoors();
    // 4. Pads.
    for (int p = 0; p < P; ++p) {
        HeroState& h = s_.hero[static_cast<size_t>(p)];
        // A negative entry means no pad. One hop is made per turn, and last keeps the cell from
        // before the walk, which the swap test compares.
        const std::int32_t to = b_->teleport[static_cast<size_t>(h.cell)];
        if (to >= 0) h.cell = to;
    }
    // 5. New echoes are implied by the turn count. 6. Pickups.
    const std::uint64_t all =
        b_->pickupCells.empty() ? 0 : ~std::uint64_t{0} >> (64 - b_->pickupCells.size());
    // Five pickups give the mask 11111, all ones shifted right by 59. No pickups is a separate
    // case because shifting by 64 is undefined. The scan is skipped once everything is taken.
    if (s_.taken != all) takePickups();
    // 7. The checks, before and after the walkers turn to face their next step.
    checks(0);
    // Does nothing if the first pass decided the game, and passes over a hero that finished in it.
    checks(1);
    return s_.outcome;
}

void Game::moveDoors() {
    // A new stamp makes all older marks stale without clearing the array. When the counter wraps
    // to 0 the marks are wiped, since cleared cells would otherwise match it.
    if (++stamp_ == 0) {
        std::fill(marks_.begin(), marks_.end(), 0);
        stamp_ = 1;
    }
    const int T = s_.turn, L = b_->turnBeforeLoop, P = b_->playerCount;
    auto mark = [this](std::int32_t c) { marks_[static_cast<size_t>(c)] = stamp_; };
    // Echoes made before this turn, unless faded out at the end of a finished recording.
    for (int q = 0; q < P; ++q) {
        const HeroState& h = s_.hero[static_cast<size_t>(q)];
        const int last = recordingLength(q) - 1;
        const auto& pos = pos_[static_cast<size_t>(q)];
        // Dividing T - 1 leaves out the echo born this turn: with L = 5, turn 10 counts one echo
        // here, while takePickups counts two.
        for (int k = 0, n = (T - 1) / L; k < n; ++k) {
            const int u = T - (k + 1) * L;
            // An echo still presses its final cell when u equals finishTurn and drops out one turn
            // later.
            if (h.finished && u > h.finishTurn) continue;
            mark(pos[static_cast<size_t>(std::min(u + 1, last))]);
        }
    }
    if (b_->hasDocM)
        for (const Board::DocMStep* d = b_->docMBegin(T); d != b_->docMEnd(T); ++d)
            if (d->walker) mark(d->cell);
    for (int p = 0; p < P; ++p) mark(s_.hero[static_cast<size_t>(p)].cell);

    for (size_t i = 0; i < b_->doors.size(); ++i) {
        DoorState& door = s_.doors[i];
        // The trigger is tested first, so a held door stays open even with someone in its doorway.
        // A closed door can only open, never jam.
        if (marks_[static_cast<size_t>(b_->doors[i].trigger)] == stamp_) {
            door = DoorState::Open;
        } else if (door != DoorState::Closed) {
            door = marks_[static_cast<size_t>(b_->doors[i].leaf)] == stamp_ ? DoorState::Jammed
                                                                            : DoorState::Closed;
        }
    }
}

void Game::takePickups() {
    const int T = s_.turn, L = b_->turnBeforeLoop, P = b_->playerCount;
    std::uint64_t taken = s_.taken;
    for (int q = 0; q < P; ++q) {
        const HeroState& h = s_.hero[static_cast<size_t>(q)];
        const int last = recordingLength(q) - 1;
        const auto& pos = pos_[static_cast<size_t>(q)];
        // Includes the echo born this turn, with u = 0, standing on its start.
        for (int k = 0, n = T / L; k < n; ++k) {
            const int u = T - (k + 1) * L;
            if (h.finished && u > h.finishTurn) continue;
            // pickupAt holds bits for each cell, so two walkers on one pickup still take it once.
            taken |=
                b_->pickupAt[static_cast<size_t>(pos[static_cast<size_t>(std::min(u + 1, last))])];
        }
    }
    if (b_->hasDocM)
        for (const Board::DocMStep* d = b_->docMBegin(T); d != b_->docMEnd(T); ++d)
            if (d->walker) taken |= b_->pickupAt[static_cast<size_t>(d->cell)];
    for (int p = 0; p < P; ++p) {
        const HeroState& h = s_.hero[static_cast<size_t>(p)];
        if (!h.finished) taken |= b_->pickupAt[static_cast<size_t>(h.cell)];
    }
    s_.taken = taken;
}

bool Game::caughtBy(const HeroState& h, const Spotter& s) const {
    const std::int32_t C = h.cell, E0 = b_->exitOne;
    if (C != E0 && C == s.cell) return true;               // meeting
    // A hero going from cell 4 to 5 while the spotter goes from 5 to 4 is caught here, though they
    // never share a cell.
    if (h.last == s.cell && s.previous == C) return true;  // swapping
    // Sight: the hero one or two cells ahead, and every cell up to it clear.
    if (s.look == NO_DIR || s.cell == b_->far || C == E0) return false;
    const std::int32_t step = b_->delta[s.look];
    // These may lie off the board; canSee is asked about them only after the hero's own cell has
    // matched one of them.
    const std::int32_t one = s.cell + step, two = one + step;
    if (C == one) return canSee(s.cell) && canSee(one);
    // The spotter's own cell must be clear as well, so one standing at a closed leaf sees nothing.
    if (C == two) return canSee(s.cell) && canSee(one) && canSee(two);
    return false;
}

bool Game::caught(const HeroState& h, int pass) {
    const int T = s_.turn, L = b_->turnBeforeLoop, P = b_->playerCount;
    for (int q = 0; q < P; ++q) {
        const HeroState& e = s_.hero[static_cast<size_t>(q)];
        const int last = recordingLength(q) - 1;
        const auto& pos = pos_[static_cast<size_t>(q)];
        const auto& face = face_[static_cast<size_t>(q)];
        for (int k = 0, n = T / L; k < n; ++k) {
            const int u = T - (k + 1) * L;
            // Faded out at the end of a finished recording: it still stands there, blind.
            const bool faded = e.finished && u >= e.finishTurn;
            // Pass 0 reads the facing of step u and pass 1 that of step u + 1. Facings end at
            // finishTurn, so the faded case also keeps the index inside the recording.
            const Spotter s{pos[static_cast<size_t>(std::min(u + 1, last))],
                            pos[static_cast<size_t>(std::min(u, last))],
                            faded ? NO_DIR : face[static_cast<size_t>(u + pass)]};
            if (caughtBy(h, s)) {
                s_.caught = {Catch::Kind::Echo, static_cast<std::uint8_t>(q),
                             static_cast<std::int16_t>(k)};
                return true;
            }
        }
    }
    if (b_->hasDocM) {
        const Board::DocMStep* first = b_->docMBegin(T);
        for (const Board::DocMStep* d = first; d != b_->docMEnd(T); ++d) {
            if (!d->spotter) continue;
            if (caughtBy(h, {d->cell, d->previous, d->look[pass]})) {
                // Counts from the turn's first instance, including those that are not spotters.
                s_.caught = {Catch::Kind::DocM, 0, static_cast<std::int16_t>(d - first)};
                return true;
            }
        }
    }
    return false;
}

// Called from checks on the turn of arrival. step no longer records a finished hero, so the
// entries the next turn would have written are added now.
void Game::finish(int p) {
    HeroState& h = s_.hero[static_cast<size_t>(p)];
    const int K = s_.turn;
    // Its echoes walk into the exit too: one more entry of each recording.
    const auto i = static_cast<size_t>(p);
    face_[i][static_cast<size_t>(K)] = nextFace(face_[i][static_cast<size_t>(K - 1)], h.facing);
    pos_[i][static_cast<size_t>(K + 1)] = h.cell;
    h.finished = true;
    h.finishTurn = static_cast<std::int16_t>(K);
    h.last = h.cell;
    h.facing = WAIT;
}

void Game::checks(int pass) {
    const int P = b_->playerCount;
    for (int p = 0; p < P; ++p) {
        if (s_.outcome != Outcome::Playing) return;
        HeroState& h = s_.hero[static_cast<size_t>(p)];
        if (h.finished) continue;
        // Tested before the exit, so a hero caught on the turn it arrives loses.
        if (caught(h, pass)) {
            s_.outcome = Outcome::Lost;
            return;
        }
        if (h.cell == b_->exit[static_cast<size_t>(p)] && remainingCapsules() <= 0) {
            // If both heroes arrive on the same turn, hero one finishes first and hero two then
            // finds it finished and wins the game.
            if (P == 1 || s_.hero[static_cast<size_t>(1 - p)].finished) s_.outcome = Outcome::Won;
            finish(p);
        }
    }
}

}  // namespace zelvane::rules
