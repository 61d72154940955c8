// Move-string replay (headless runs, the tools, the editor's "Play solution"): drives the
// heroes of the play scene from move strings (U, R, D, L for a direction, W to wait, Z to take
// the last turn back), one key press per move, and reports where the level stands.
//
// Each move is one press, held from the first frame in which that hero is ready for input
// until the turn engine starts the turn, then released for at least one frame. In a two-hero
// level both heroes' moves of one turn are pressed together. After the last move the replay
// runs until the last turn's end-of-turn checks have run, stopping early when the level is
// won, or lost with no Z to follow. A Z (in either string of a two-hero level: the turn of
// both) is a press of the undo key for one frame once the previous turn's checks have run.
// A chapter introduction shown before the level is closed first, with taps of Return.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/input.h"
#include "platform/object.h"

namespace zelvane::platform {
class Engine;
}
namespace zelvane::engine {

class GameRules;
class Move;

// The exit status of a replay that won or lost but whose result (the win, or the lost
// attempt's turns) could not be stored on the device: like any other failed write (74).
inline constexpr int EXIT_NOT_STORED = 74;

// The move string without spaces, or nothing when it holds other characters (`error` says
// which).
std::optional<std::string> parseMoves(std::string_view text, std::string& error);
// The key that a move letter (U, R, D, L; anything else: a wait) presses for hero `hero` (0 or
// 1) of a level played by `heroes` heroes: the arrows and Space alone, WASD and Space for hero
// one and the arrows and Return for hero two together.
platform::Key keyFor(char move, int hero, int heroes);

// Whether a hero takes a move pressed at time `now`: not frozen, its last turn over.
bool readyForInput(const Move& m, double now);

// How a replay advances time. Exact: the game's own frames of 1/60 s, as a player's screen
// shows them. Fast: frames of FAST_STEP, for runs nobody watches (no picture, no input script):
// every turn of one or two heroes lasts a whole number of them, and each rule's moment in a
// turn (pickups at half the move, the doors' delays, the checks at its end) falls in the same
// part of the turn as with exact frames, so the rules decide the same.
enum class Stepping { Exact, Fast };
inline constexpr float EXACT_STEP = 1.0f / 60.0f;
inline constexpr float FAST_STEP = 3.0f / 60.0f;
inline float stepOf(Stepping s) { return s == Stepping::Fast ? FAST_STEP : EXACT_STEP; }

// The rules' state hash (engine/state_hash.h) after one run of the end-of-turn checks.
struct TurnHash {
    int turn = 0;
    std::uint64_t hash = 0;
    friend bool operator==(const TurnHash&, const TurnHash&) = default;
};

class MoveReplay {
public:
    enum class Outcome { Won, Lost, Playing };

    // `pause`: seconds a hero stands between two moves (0: each move as soon as it can), so
    // that a player can follow the moves played.
    MoveReplay(std::string moves1, std::string moves2, double pause = 0)
        : moves_{std::move(moves1), std::move(moves2)}, pause_(pause) {}

    // The frames it is played with (Exact unless said): a fast replay without a Z keeps no
    // position for an undo.
    void setStepping(Stepping s) { stepping_ = s; }
    // Presses and releases keys for this frame; call after Input::newFrame, before the frame
    // runs, with the frame's time step.
    void feed(platform::Engine& engine, float step);
    // True once the replay has nothing more to do.
    bool done() const { return done_; }
    // Plays frames of `stepping` until done() or `frameLimit` frames: each one Input::newFrame,
    // feed, Engine::runFrame. Answers the frames played.
    int run(platform::Engine& engine, Stepping stepping, int frameLimit = 1000000);

    // From the level's start: the rules' state hash after every run of the end-of-turn checks
    // until the replay is done (after an undo the turns taken back come again).
    void recordStateHashes() { hashes_ = std::make_shared<HashLog>(); }
    std::vector<TurnHash> stateHashes() const {
        return hashes_ ? hashes_->list : std::vector<TurnHash>{};
    }

    Outcome outcome(platform::Engine& engine) const;
    // {"outcome": ..., "turns": n, "heroes": [[x, y], ...], "keysTaken": n,
    //  "remainingCollectibles": n, "echoes": [n, n]} and, when lost, "spotter": {"kind":
    //  "echo", "player": p, "index": i} or {"kind": "docm", "index": i} (oldest first).
    // "turns" is the turn of the win or the loss once there is one.
    std::string report(platform::Engine& engine) const;
    // 0 won, 1 lost, 2 still playing; EXIT_NOT_STORED for a result that could not be
    // stored; 65 for a level that never started.
    int exitStatus(platform::Engine& engine) const;

private:
    GameRules* rules(platform::Engine& engine) const;

    mutable platform::Ref<GameRules> rules_;  // found once, in the play scene
    struct HashLog {
        std::vector<TurnHash> list;
        bool closed = false;  // the replay is done
    };
    void finish();
    std::shared_ptr<HashLog> hashes_;  // shared with the rules' hook
    bool hooked_ = false;
    bool configured_ = false;  // the rules were told how the replay is played
    Stepping stepping_ = Stepping::Exact;
    std::array<std::string, 2> moves_;
    size_t next_ = 0;  // index of the next move (both heroes step together)
    bool holding_ = false;
    bool undoHeld_ = false;  // the undo key is down for this frame
    int turnAtPress_ = 0;
    int heldFrames_ = 0;
    std::array<int, 2> heldKey_{-1, -1};
    bool done_ = false;
    bool neverStarted_ = false;
    int waitingFrames_ = 0;
    bool textKeyDown_ = false;  // Return is down to close a chapter introduction
    double pause_ = 0;
    double nextPressAt_ = 0;  // no move is pressed before this time (the pause)
};

}  // namespace zelvane::engine
