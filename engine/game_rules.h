// GameRules: the controller of one level in the play scene. It owns the level's clock —
// when a turn starts, the fixed sequence of a turn (heroes, Doc M, echoes, doors,
// teleporters, loop end), the end-of-turn checks — and the counters the rest of the game
// reads. Between turns the world stands still until the heroes ask for the next turn.
//
// Turn sequencing: a turn step is attached to the promise `checksDone`, which the checks of
// the previous turn resolve; so a turn never starts before the previous checks have run.
#pragma once

#include <array>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/dialogs.h"
#include "engine/events.h"
#include "engine/level/level_data.h"
#include "engine/move.h"
#include "engine/object_pool.h"
#include "engine/path_follower.h"
#include "engine/undo.h"
#include "platform/engine.h"
#include "platform/game_object.h"
#include "platform/math.h"
#include "platform/object.h"
#include "platform/promise.h"
#include "progress/level_result.h"

namespace zelvane::platform {
class Tilemap;
class SpriteRenderer;
class UIImage;
class UIButton;
class Material;
}  // namespace zelvane::platform
namespace zelvane::presentation {
class DriverLock;
class JoystickUpdater;
class FollowHero;
}  // namespace zelvane::presentation
namespace zelvane::progress {
class PersistentDataHolder;
}

namespace zelvane::engine {

using platform::Ref;
using platform::Vec3;
using platform::Vec3Int;

class DocM;
class TriggerScript;

// What caught the hero: an echo of a player (its index among that player's echoes, oldest
// first) or an instance of Doc M (its index, oldest first), and by which rule.
struct SpotterInfo {
    enum class Kind { None, Echo, DocM };
    // Met: both ended the turn on the same cell; Swapped: they crossed, trading cells; Seen:
    // the hero stood in the spotter's line of sight.
    enum class Rule { None, Met, Swapped, Seen };
    Kind kind = Kind::None;
    int player = 0;
    int index = 0;
    Rule rule = Rule::None;
};

class GameRules final : public platform::Component, public ITickable {
public:
    static constexpr double NO_TURN = std::numeric_limits<double>::infinity();

    // --- scene settings -------------------------------------------------------------------
    std::array<Ref<platform::GameObject>, 2> hero;
    std::array<Ref<Move>, 2> heroMove;
    std::array<Ref<platform::GameObject>, 2> clones;  // parents of each player's echoes
    Ref<platform::Tilemap> tilemap;
    Ref<platform::GameObject> levelClear;  // active exactly when the level is won
    Ref<platform::UIButton> gotoNextLevel;
    Ref<platform::GameObject> paradox;       // active exactly when the level is lost
    Ref<platform::GameObject> mapObjects;    // parent of the level's placed objects
    Ref<platform::GameObject> transitionFG;  // full-screen fade; every sprite under it fades
    platform::Color docTalkColor, doc2TalkColor, echoTalkColor;
    std::array<Ref<presentation::JoystickUpdater>, 2> joystickUpdater;
    Ref<presentation::DriverLock> driverLock;
    Ref<platform::UIImage> pause;  // shown while the world is paused
    Ref<platform::GameObject> dialogs;
    // The on-screen undo button: a release over it is an undo, never a restart after a loss.
    Ref<platform::UIButton> undoButton;
    std::shared_ptr<platform::Material> animatedTP;  // teleporter pads' material
    int echoSortingOrder = 11;  // drawing order of the echoes' bodies (just above the heroes)
    int turnBeforeLoop = 6;
    int playerCount = 1;
    std::array<Vec3, 2> START_POS_OFFSET{Vec3{0.5f, 0.7f, 0}, Vec3{0.6f, 0.8f, 0}};
    // Whether the in-level menu is open: while it answers true no turn starts. With it set,
    // Escape belongs to the menu (without it, Escape leaves for the menus at once).
    std::function<bool()> menuOpen;
    // The level to play, given on the command line (the content index provides the levels
    // of the play modes).
    std::optional<level::LevelData> commandLineLevel;
    // Called at the end of every run of the end-of-turn checks (replays record the rules'
    // state there); none: nothing.
    std::function<void()> afterChecks;
    // Whether each turn's position is kept for an undo; off only for a replay nobody watches
    // that holds no undo, where keeping them is all cost and no use.
    bool keepUndoHistory = true;

    // --- state ----------------------------------------------------------------------------
    int turnCount = 0;
    int globalTurnCount = 0;
    bool started = false;
    double nextTurnTime = NO_TURN;
    double restartCooldown = 0;
    int afterWonCounter = 240;
    std::optional<platform::Promise<void>> checksDone;
    std::array<bool, 2> finished{false, false};
    // The recorded history of each hero, shared with its echoes.
    std::array<std::shared_ptr<std::vector<Vec3>>, 2> path;
    std::array<std::shared_ptr<std::vector<std::optional<Vec3>>>, 2> teleportations;
    std::array<std::shared_ptr<std::vector<level::Orientation>>, 2> orientations;
    level::Orientation initialOrientation = level::Orientation::DOWN;
    std::optional<level::LevelData> levelData;
    std::vector<std::string> dialogTexts;     // the level's dialogue lines (none in the editor)
    std::vector<DialogLineData> dialogLines;  // in dialogTexts order, with their bubbles
    // One spot per "echo" tile, rows upwards and each row left to right.
    std::vector<Ref<platform::GameObject>> echoTargets;
    // The player's progress record as read when the level started (which keys were earned).
    std::shared_ptr<const progress::PersistentDataHolder> progressRecord;
    std::array<Ref<platform::GameObject>, 2> startPosition, endPosition;
    std::array<Vec3Int, 2> startGridPos{}, endGridPos{};
    std::array<Ref<platform::SpriteRenderer>, 2> startPosLight;
    Ref<platform::SpriteRenderer> spotterHighlight;
    Ref<DocM> docM;
    Ref<platform::GameObject> docMParent;
    std::vector<Ref<PathFollower>> entityList;  // scratch list of spotters
    SpotterInfo lastSpotter;                    // what caused the loss
    // What the win left in the progress record, once stored; empty before a win and for a
    // level whose mode keeps no result (demo, the editor, a level file of the command line
    // played outside a mode that stores one).
    std::optional<progress::LevelResult> storedResult;
    int endTurn = -1;  // the turn in which the level was won or lost
    Ref<platform::SpriteRenderer> docMInitLight;
    std::shared_ptr<platform::Material> animatedDecorations;
    std::array<std::unique_ptr<GameObjectArrayPool>, 2> heroPool;
    std::unique_ptr<GameObjectArrayPool> speechPool, tpVfxPool;

    // --- properties -----------------------------------------------------------------------
    bool IsWon() const;
    bool IsLost() const;
    bool IsOver() const { return IsLost() || IsWon(); }
    int TurnCount() const { return turnCount; }
    bool Started() const { return started; }
    void setStarted(bool s) { started = s; }
    int KeysTaken() const { return keysTaken_; }
    int remainingCollectibles() const;
    void setRemainingCollectibles(int n);

    // --- the clock ------------------------------------------------------------------------
    // Asks for one turn step: it runs once the previous turn's checks have resolved
    // `checksDone` (at once if they have). Nothing happens once lost or before set-up.
    void Tick(float turnDuration) override;
    // The end-of-turn checks (run twice, around the echoes' re-facing), then resolves the
    // promise if it is still pending.
    void DoChecks(std::optional<platform::Promise<void>>& checks);
    // Screen fades of 0.2 s; fail with "transitionFG should have a value" without a fade.
    void FadeIn(std::function<void()> callback = {});
    void FadeOut(std::function<void()> callback = {});
    void GotoNextLevel();
    // Restarts the idle animation ("CollectibleIddle") of every map object from its start.
    void InitAnimations(float turnDuration);
    void PauseAnimations();
    void ResumeAnimations();

    // --- undo -----------------------------------------------------------------------------
    // Takes the last turn back (the running or lost one, else the last played) and stands in
    // the position before it at once; after a loss play goes on. False when there is nothing
    // to take back: before the first turn, before set-up, once won.
    bool Undo();
    bool CanUndo() const { return undo_.canUndo(*this); }
    // The kept positions, turn 0 (the level as laid) first.
    const UndoHistory& undoHistory() const { return undo_; }

    // --- walkability ----------------------------------------------------------------------
    bool heroCanWorldWalkAt(Vec3 next, Vec3 current) const;
    bool heroCanWalkAt(Vec3Int cell) const;
    bool isGround(Vec3Int cell) const;
    bool isDoorOpen(Vec3Int cell) const;
    bool isHolomur(Vec3Int cell) const;
    bool isHolomurWorld(Vec3 p) const;
    bool isHeroStuckByADoor(Vec3 p) const;

    // --- the turn's steps -----------------------------------------------------------------
    // Records hero p (facing, then position) and resolves its planned move.
    std::optional<Vec3> TickHero(float turnDuration, int playerId);

    // --- echoes (the time loop) -----------------------------------------------------------
    // A new echo of player p at p's start, replaying p's recording from its first turn.
    platform::GameObject& createClone(int playerId);
    void TickClonesMoves(int playerId);
    void TickClonesOrientation(int playerId);
    // Where every walker ends the current turn: active echoes of each player, active Doc M
    // instances, then the heroes (their planned ends, before any teleport).
    std::vector<Vec3> FindWalkersEndTurnPositions() const;

    // --- doors, capsules, keys ------------------------------------------------------------
    void TickDoors();
    void takeCollectible(TriggerScript& source, int playerId);
    void takeKey(TriggerScript& source, int playerId);
    // Opens the exits once no capsule remains: with the gate's opening animation, or (at the
    // level's set-up) straight into the open picture.
    void updateEndColor(bool animated = true);

    // --- teleporters ----------------------------------------------------------------------
    static platform::GameObject* getNextTP(platform::GameObject& molecularDisassembler,
                                           platform::GameObject& currentTP);
    void TickMolecularDisassemblers(int playerId);
    void AnimateTP(Vec3 origin, Vec3 destination, platform::GameObject& entity);

    // --- Doc M ----------------------------------------------------------------------------
    void TickDocMMoves();
    void TickDocMOrientation();

    // --- winning and losing ---------------------------------------------------------------
    void CheckEndConditions(Vec3 heroPos, Vec3 heroPrevPos, int turnOffset, int playerId);
    void checkLoseConditions(Vec3Int heroCurrGridPos, Vec3Int heroPrevGridPos, int turnOffset);
    void checkWinConditions(Vec3Int lastHeroGridPos, int playerId);
    void FindSpotters(std::vector<Ref<PathFollower>>& list) const;
    bool heroCanSeeAt(Vec3Int cell) const;
    void TriggerWin();
    // `rule` is the lose rule that matched, kept in lastSpotter for the banner.
    void TriggerLose(PathFollower& spotter, SpotterInfo::Rule rule = SpotterInfo::Rule::None);
    void AnimateRecaps(std::vector<platform::GameObject*> recaps);
    // The analytics event of the attempt that ended (completed or failed).
    void reportAttempt(bool won);

    // --- dialogs --------------------------------------------------------------------------
    // A bubble from the speech pool with the line's text in its talker's colour; empty
    // without a pool.
    Ref<presentation::FollowHero> createDialog(const DialogLineData& line);
    // Parses dialogTexts into dialogLines with their bubbles, finds the echo spots, attaches.
    void setUpDialogs();
    // Attaches the lines to their walkers for the loops completed so far: Doc M's lines to
    // his instances (newest first), the n-th hero line after n loop ends to the hero, each
    // older one to the echo replaying the loop it was said in, echo lines to the echo spots.
    // Hero lines of loops not (or no longer) completed are attached to nobody.
    void updateDialogTexts();
    // Tells player p, at an exit that is still locked, that capsules are left (in the first
    // active bubble, or a new one), following that hero.
    void showCapsuleReminder(int playerId);
    // What a bubble of hero p follows: its visible body (which walks between the cells).
    platform::GameObject* heroSpeaker(int playerId) const;

    // --- set-up ---------------------------------------------------------------------------
    void InitPlayMode();
    // The editor's set-up: the level last edited (or the first level when none or unreadable).
    void InitEditorMode();
    // Starts with the current map (nothing is laid).
    void StartLevel();
    void StartLevel(platform::GameObject& map);
    void InitGame(platform::GameObject& map);
    void InitMap(platform::GameObject& map);
    void InitPlayerCount();

    // Where walker positions of a cell are (cell corner + START_POS_OFFSET[p]).
    Vec3 standingPosition(Vec3Int cell, int playerId) const;
    Vec3Int cellOf(Vec3 world) const;

protected:
    void awake() override;
    void start() override;
    void update() override;

private:
    friend class UndoHistory;
    void turnStep(float turnDuration);
    // Z, Backspace or a controller's B went down this frame (Escape, which also feeds the
    // "Cancel" buttons, is the menu's).
    bool undoPressed() const;
    // A pointer released this frame over the undo button.
    bool releasedOverUndoButton() const;
    // The loop's progress shown while waiting after the current turn.
    float restingProgress() const;
    // Publishes the loop progress and brightens the start lights with it.
    void showLoopProgress(float progress);
    // The pickup's handler (capsule or key, by its tag) listens on its trigger.
    void armPickup(platform::GameObject& pickup, TriggerScript& trigger);
    UndoHistory undo_;
    std::vector<platform::RoutineId> pickupFlights_;  // capsules and keys flying away
    void flyPickup(platform::GameObject& pickup, platform::Vec3 from, platform::Vec3 to,
                   bool backToItsCell);
    // Walkers that ended this turn's move on a capsule or key take it (once per turn, in the
    // second half of the turn's move and always before its checks).
    void collectPickups();
    void wirePickups();
    // A key of this level was earned in an earlier win.
    bool keyEarned(const std::string& levelId) const;
    SpotterInfo describe(const PathFollower& spotter) const;
    // The pools of echoes, speech bubbles and teleport effects, at scene load.
    void createPools();
    double turnStartTime_ = 0;
    bool pickupsDone_ = true;
    double sceneLoadTime_ = 0;
    void RewindTime(float turnDuration);
    void fade(bool in, std::function<void()> callback);
    std::vector<platform::GameObject*> fadeSprites() const;

    // Settles once the win's result is stored (or refused); the recaps wait for it.
    std::optional<platform::Promise<void>> resultStored_;
    int keysTaken_ = 0;
    int remainingCollectibles_ = 0;  // until the exit lock display exists in the scene
};

}  // namespace zelvane::engine
