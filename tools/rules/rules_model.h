// The compact rules model: a level played turn by turn without scene objects, frames or
// animations, for the solver and the level tools. It must agree with the game turn for turn;
// tests/tools/differential_test.cpp plays both side by side to keep it so.
//
// What a turn is, in the game's order (turn T, L = turnBeforeLoop):
//  1. Each hero still playing is recorded (the cell it stands on, its facing so far), then
//     takes its step: into the next cell if that cell is ground or a holographic wall, holds
//     no closed door leaf and no locked exit, and the hero is not held in a jammed doorway;
//     otherwise it stays. A blocked step still counts as a step in that direction (its echoes
//     will face that way); a wait does not change the facing.
//  2. Doc M's instances and the echoes advance one recorded step. They never test walls.
//  3. Doors follow the walkers' end cells (echoes and Doc M instances still in play, every
//     hero before any teleport): a trigger with someone on it opens its door; a door open or
//     jammed with nobody on its trigger jams if someone is in the doorway, else closes. The
//     new door states count for sight at once and for walking from the next turn.
//  4. A hero ending on a pad goes to the next pad of that pad's group (waiting on a pad
//     teleports again). Finished heroes too.
//  5. Every L-th turn a new echo of each hero appears on its start.
//  6. Mid-turn, every capsule or key on a cell where a walker ends its move is taken (echoes
//     of both heroes, Doc M's instances, the heroes still playing). No capsule left: the
//     exits open, for sight at once and for walking from the next turn.
//  7. The checks, twice: with the walkers facing where they walked, then facing their next
//     step. For each hero still playing: lost if a spotter (every echo, oldest first, hero
//     one's then hero two's, then Doc M's instances) ends on its cell, swapped cells with it,
//     or sees it — up to two cells further in its facing, sight stopped by colliders, closed
//     doors and locked exits — except that meeting and sight never count on hero one's exit.
//     Then won if it stands on its exit with no capsule left (with two heroes: once both
//     have arrived; a hero that arrives first stops there and stops being recorded).
//
// State layout: GameState is a small POD (turn, heroes, door states, taken pickups, outcome),
// copied to save and restore a position. The heroes' recordings (cell per turn and facing
// per turn) live beside it in flat arrays that only grow along a line of play: restoring an
// earlier GameState on the same line is all an undo needs. Echoes are not stored: echo k of
// hero p is where p was (k + 1) * L turns ago, clamped to the end of p's recording. Doc M is
// not stored either: his schedule is fixed (Board). Nothing allocates after construction.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "tools/rules/board.h"

namespace zelvane::rules {

enum class Outcome : std::uint8_t { Playing, Won, Lost };

enum class DoorState : std::uint8_t { Closed, Open, Jammed };

// What caught a hero: an echo of `player` or an instance of Doc M, `index` oldest first.
struct Catch {
    enum class Kind : std::uint8_t { None, Echo, DocM };
    Kind kind = Kind::None;
    std::uint8_t player = 0;
    std::int16_t index = 0;
    friend bool operator==(const Catch&, const Catch&) = default;
};

struct HeroState {
    std::int32_t cell = 0;                                             // where it ends the turn
    std::int32_t last = 0;                                             // where it started the turn
    std::uint8_t facing = static_cast<std::uint8_t>(Orientation::UP);  // its last step (4: wait)
    bool finished = false;
    std::int16_t finishTurn = -1;
};

struct GameState {
    std::int32_t turn = 0;
    Outcome outcome = Outcome::Playing;
    Catch caught;
    std::array<HeroState, 2> hero;
    std::uint64_t taken = 0;  // bit i: pickup i (Board order: capsules, then keys)
    std::array<DoorState, Board::MAX_DOORS> doors{};
};

class Game {
public:
    // Plays on `board`, which must outlive the game.
    explicit Game(const Board& board);

    // Back to the level's start.
    void reset();
    // Plays one turn with each hero's move (NONE waits; a finished hero's move is ignored).
    // Does nothing once the level is won or lost. Throws std::length_error past maxTurns.
    Outcome step(Orientation hero1, Orientation hero2 = Orientation::NONE);

    const GameState& state() const { return s_; }
    // Goes back to a state saved earlier on the current line of play (the recordings after
    // it are simply overwritten by the turns that follow).
    void restore(const GameState& saved) { s_ = saved; }

    const Board& board() const { return *b_; }
    int turn() const { return s_.turn; }
    Outcome outcome() const { return s_.outcome; }
    std::int32_t heroCell(int p) const { return s_.hero[static_cast<size_t>(p)].cell; }
    bool finished(int p) const { return s_.hero[static_cast<size_t>(p)].finished; }
    // Echoes of each hero so far, and where echo k (oldest first) ends the current turn.
    int echoCount() const { return s_.turn / b_->turnBeforeLoop; }
    std::int32_t echoCell(int p, int k) const;
    int remainingCapsules() const;
    int keysTaken() const;
    bool pickupTaken(int i) const { return (s_.taken >> i & 1) != 0; }
    DoorState door(int i) const { return s_.doors[static_cast<size_t>(i)]; }

    // Hero p's recording: the cell it stood on at the end of turn j, and the facing its
    // echoes show after replaying j turns. Valid for j below recordingLength(p) (cells) and
    // recordingLength(p) - 1 (facings).
    int recordingLength(int p) const;
    std::int32_t recordedCell(int p, int j) const {
        return pos_[static_cast<size_t>(p)][static_cast<size_t>(j)];
    }
    std::uint8_t recordedFacing(int p, int j) const {
        return face_[static_cast<size_t>(p)][static_cast<size_t>(j)];
    }

private:
    struct Spotter {
        std::int32_t cell, previous;
        std::uint8_t look;
    };
    bool canStep(std::int32_t from, std::int32_t to) const;
    bool canSee(std::int32_t cell) const;
    bool closedLeafAt(std::int32_t cell) const;
    bool jammedLeafAt(std::int32_t cell) const;
    bool lockedExitAt(std::int32_t cell) const;
    void record(int p, int index);
    void moveDoors();
    void takePickups();
    void checks(int pass);
    bool caught(const HeroState& h, int pass);
    bool caughtBy(const HeroState& h, const Spotter& s) const;
    void finish(int p);

    const Board* b_;
    GameState s_;
    // The recordings: cell at the end of turn j, and the facing an echo shows after
    // replaying j turns (the last real direction, the new echoes' facing before any).
    std::array<std::vector<std::int32_t>, 2> pos_;
    std::array<std::vector<std::uint8_t>, 2> face_;
    // Scratch marks of the cells walkers end on (a mark is the current value of stamp_).
    std::vector<std::uint32_t> marks_;
    std::uint32_t stamp_ = 0;
};

}  // namespace zelvane::rules
