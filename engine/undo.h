// Undo in the play scene: the position after every turn is kept, and taking a turn back puts
// the scene into the previous one at once, without animation.
//
// Why snapshots and not a replay from the start: a door's state lives partly in its leaf's
// animation, which follows the rules 100-220 ms later, so a turn cannot be replayed without
// time passing; and a kept position is restored in constant time whatever the turn. The kept
// facts are the rules' own (counters, the recorded lists' lengths, every walker's replay
// state) plus the state of every object a turn touches (active flag, transform, picture and
// tint, animation, collider) under the map, the heroes' bodies, the echoes and Doc M.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "engine/level/level_data.h"
#include "platform/game_object.h"
#include "platform/math.h"
#include "platform/render/sprite.h"

namespace zelvane::engine {

class GameRules;
class TriggerScript;

// Everything one turn may change on one scene object.
struct ObjectState {
    platform::Ref<platform::GameObject> object;
    bool active = true;
    platform::Vec3 localPosition, localEulerAngles, localScale{1, 1, 1};
    bool hasSprite = false;
    platform::Color color;
    platform::Sprite sprite;
    bool hasAnimator = false;
    int animationIndex = -1, spriteIndex = 0;
    float acc = 0, duration = 0;
    bool loop = true, animate = true;
    bool hasCollider = false, colliderEnabled = false;
};

// A hero's movement state between turns.
struct HeroState {
    platform::Vec3 lastPosition, endPosition, lastVisualPosition;
    std::optional<platform::Vec3> teleportationOrigin;
    bool endPositionIsHolomur = false;
    bool moved = false;  // has resolved a turn
    level::Orientation orientation = level::Orientation::UP;
    bool freeze = false;
};

// An echo's or a Doc M instance's replay state.
struct FollowerState {
    int turn = 0;
    bool freeze = false, moved = false, nextPosIsHolomur = false, fading = false;
};

// The position after one turn's checks (turn 0: the level as laid).
struct TurnSnapshot {
    int turnCount = 0;
    std::array<bool, 2> finished{false, false};
    int keysTaken = 0;
    int remainingCollectibles = 0;
    std::array<size_t, 2> pathSize{}, orientationSize{}, teleportSize{};
    std::array<HeroState, 2> heroes;
    std::array<std::vector<FollowerState>, 2> echoes;
    std::vector<FollowerState> docs;
    std::vector<ObjectState> objects;
    // Capsules and keys: armed (not taken yet) or taken.
    struct Pickup {
        platform::Ref<platform::GameObject> object;
        platform::Ref<TriggerScript> trigger;
        bool armed = true;
    };
    std::vector<Pickup> pickups;
};

// The kept positions of one level's play. Owned by GameRules; lives with the scene.
class UndoHistory {
public:
    // Forgets every kept position (a new level set-up).
    void clear() {
        turns_.clear();
        homes_.clear();
    }
    // Keeps the position the rules stand in now, as that of turn `rules.turnCount`; call after
    // set-up and after every turn's checks that leave the level playing.
    void record(const GameRules& rules);
    // Whether a turn can be taken back now: the level started, is not won and has a turn to
    // take back (a running or lost turn, or the last turn played).
    bool canUndo(const GameRules& rules) const;
    // Restores the position before the last turn (the running or lost one, else the last
    // played); false when there is none. Stops the running turn's animations.
    bool undo(GameRules& rules);
    // Positions kept (turn 0 included).
    size_t size() const { return turns_.size(); }

private:
    void restore(GameRules& rules, const TurnSnapshot& s);
    std::vector<TurnSnapshot> turns_;
    std::optional<float> bannerY_;  // the paradox banner's place before any loss moved it
    // Where each capsule and key lies in the level (a taken one is put back there, hidden,
    // instead of finishing its flight).
    std::vector<std::pair<platform::Ref<platform::GameObject>, platform::Vec3>> homes_;
};

// A readable picture of the position for tests and checks: the counters, every walker (the
// heroes, each echo and each Doc M instance with its cell and displayed facing), every door
// (open, holding someone, closed) and every capsule and key (there or taken), one per line.
std::string describePosition(const GameRules& rules);

}  // namespace zelvane::engine
