// The turn engine and level set-up.
#include "engine/game_rules.h"

#include <cmath>

#include "engine/doc_m.h"
#include "engine/input_bindings.h"
#include "engine/level/doc_m_record.h"
#include "engine/level/level_file.h"
#include "engine/level/palette.h"
#include "platform/collider.h"
#include "platform/engine.h"
#include "platform/files.h"
#include "platform/input.h"
#include "platform/log.h"
#include "platform/render/canvas.h"
#include "platform/render/material.h"
#include "platform/render/sprite_renderer.h"
#include "platform/render/tilemap.h"
#include "platform/render/ui_button.h"
#include "presentation/animation/animations.h"
#include "presentation/animation/easing.h"
#include "presentation/audio_script.h"
#include "presentation/driver_lock.h"
#include "presentation/joystick_updater.h"
#include "presentation/self_animated.h"
#include "progress/game_data.h"

namespace zelvane::engine {

using level::Orientation;
using platform::GameObject;
using progress::GameData;
namespace Easing = animation::Easing;

// --- properties ---------------------------------------------------------------------------

bool GameRules::IsWon() const { return levelClear && levelClear->activeSelf(); }
// There is no separate flag for a loss: the game is lost exactly while the paradox object is
// switched on, as it is won while levelClear is. Whatever hides that object also ends the state.
bool GameRules::IsLost() const { return paradox && paradox->activeSelf(); }

// The lock's own count wins while there is a lock; the field is the fallback. The setter writes
// both, so the two agree after each call to it.
int GameRules::remainingCollectibles() const {
    return driverLock ? driverLock->remaining : remainingCollectibles_;
}

void GameRules::setRemainingCollectibles(int n) {
    remainingCollectibles_ = n;
    if (driverLock) driverLock->remaining = n;
}

// The result is the cell's corner plus the hero's offset: without a tilemap, cell (2, 3) and
// offset (0.5, 0.7) give (2.5, 3.7).
Vec3 GameRules::standingPosition(Vec3Int cell, int p) const {
    const Vec3 corner = tilemap ? tilemap->cellToWorld(cell) : platform::toVec3(cell);
    return corner + START_POS_OFFSET[static_cast<size_t>(p)];
}

// Undoes standingPosition: the offsets stay below 1, so flooring (2.5, 3.7) gives cell (2, 3)
// again.
Vec3Int GameRules::cellOf(Vec3 world) const {
    return tilemap ? tilemap->worldToCell(world) : platform::floorToInt(world);
}

// --- the frame ----------------------------------------------------------------------------

void GameRules::update() {
    platform::Engine& e = engine();
    const double now = e.clock().now();
    const float D = GameData::turnDuration;
    const int L = turnBeforeLoop;

    // Undo: before the restart, so that a loss taken back is no longer a loss to restart.
    const bool undoing = undoPressed() || releasedOverUndoButton();
    // Only the keys and controller buttons undo from here. A release over the button merely sets
    // undoing, so that the same tap does not also restart a lost level.
    if (undoPressed()) Undo();

    // 1. Restart after a loss, once the cooldown has passed.
    if (!undoing && IsLost() && GameData::AnyKeyToContinue(e) && now > restartCooldown) {
        presentation::AudioScript::setPitch(1);
        // The restart runs as the fade's callback, so the level is swapped only once the
        // foreground is opaque.
        FadeOut([&e] { GameData::restartLevel(e); });
    }

    // 2. Escape leaves for the menus, without a fade and without saving, unless the scene has
    // an in-level menu, which Escape opens.
    if (!menuOpen && e.input().getKeyDown(platform::Key::Escape)) e.loadScene("LevelSelector");

    // 3. The editor has not laid a level yet.
    if (!startPosLight[0] && GameData::editorMode) return;

    // 4. Loop progress, and the start lights brightening towards the loop's end.
    if (started && std::isfinite(nextTurnTime))
        showLoopProgress(static_cast<float>(((now - nextTurnTime + D) / D) / L) +
                         static_cast<float>(turnCount % L) / static_cast<float>(L));

    // Walkers take the capsules and keys they step on once their move is half played.
    if (started && std::isfinite(nextTurnTime) && !pickupsDone_ && now - turnStartTime_ >= D / 2)
        collectPickups();

    // 5. The end of a running turn: its checks, the automatic turns after a win.
    double t = nextTurnTime;
    bool checksRan = false;
    // True once per turn, because nextTurnTime is moved on below. After a win it comes round again
    // every D seconds, which paces the automatic turns.
    if (now >= t) {
        DoChecks(checksDone);
        checksRan = true;
        if (IsWon() && afterWonCounter > 0 && GameData::stepByStepMode) {
            --afterWonCounter;
            Tick(D);
            checksRan = false;
        }
        // The torches are sprites that follow their walkers: no light map to rebuild.
        t = IsWon() ? now + D : NO_TURN;
        // Step 6 reads the same t, so when a turn ends with the heroes ready the next one can
        // start in this very frame, without an idle frame between.
        nextTurnTime = t;
    }

    // 6. The next turn starts when every hero still playing asks for it.
    if (t == NO_TURN) {
        // A finished hero counts as ready, otherwise the other hero could not go on alone. Input
        // that arrives while a turn runs has to wait, since this is reached only at NO_TURN.
        int ready = 0;
        for (const auto& h : heroMove)
            if (const Move* m = h.get();
                m && (m->tickReady || finished[static_cast<size_t>(m->playerId)]))
                ++ready;
        // An open menu holds the turn back even when the heroes are ready. The pause in the other
        // branch depends on checksRan, so it is done once as the turn ends and not in each idle
        // frame.
        if (ready >= playerCount && !(menuOpen && menuOpen()))
            Tick(D);
        else if (checksRan && !IsLost() && !IsWon())
            PauseAnimations();
    }

    // 7. Shader time of the animated tiles and pads, stopped with the world.
    if (animatedDecorations && animatedTP &&
        (!pause || !pause->enabled() || GameData::editorMode)) {
        // The time is accumulated in the material itself, so after a pause the animation goes on
        // from where it stood instead of jumping.
        const float time = animatedDecorations->getFloat("_AnimTime") + e.clock().deltaTime();
        animatedDecorations->setFloat("_AnimTime", time);
        animatedTP->setFloat("_AnimTime", 3 * time);
    }

    // 8. The walker that caused the loss blinks red and white.
    if (auto* s = spotterHighlight.get()) {
        // The colour changes six times a second: at 1.0 s floor(6.0) is even and gives white, at
        // 1.2 s floor(7.2) is odd and gives red.
        const bool odd = static_cast<long long>(std::floor(now * 6)) % 2 != 0;
        s->color = odd ? platform::Color::red() : platform::Color::white();
    }

    // 9. The capsule lock sits on hero one's exit.
    if (endPosition[0] && driverLock)
        driverLock->transform().setPosition(endPosition[0]->transform().position());
}

// Takes the progress within the loop: with L = 10, half way through turn 3 it is 0.5 / 10 + 3 / 10
// = 0.35. A late frame can push it slightly past 1, hence the clamp before the easing; the event
// carries the raw value.
void GameRules::showLoopProgress(float progress) {
    const int L = turnBeforeLoop;
    engine().events().trigger(EventTimeProgress{progress});
    for (auto& light : startPosLight)
        if (auto* s = light.get()) s->color.a = Easing::quintIn(std::min(progress, 1.0f));
    if (auto* light = docMInitLight.get(); light && docM) {
        // Doc M's own loop: shifted by his offset (the remainder keeps the offset's sign).
        float q = progress + static_cast<float>(docM->data.offset % L) / static_cast<float>(L);
        // With offset 3, L = 10 and progress 0.9, q is 1.2 and wraps to 0.2. Wrapping only above
        // 1.1 lets the light stay at full strength for a moment after 1.
        if (q > 1.1f) q -= 1;
        light->color.a = Easing::quintIn(std::min(q, 1.0f));
    }
}

// Gives the value at which update's moving progress stops: with L = 10, turn 3 runs from 0.3 to
// 0.4 and rests at 0.4. Turn 9 rests at 1, and turn 10 starts from 0 and rests at 0.1.
float GameRules::restingProgress() const {
    // After turn k's move the loop stands at (k mod L + 1) / L: 1 at a loop's last turn.
    if (turnCount <= 0) return 0;
    const int L = turnBeforeLoop;
    return static_cast<float>(turnCount % L + 1) / static_cast<float>(L);
}

// --- undo ---------------------------------------------------------------------------------

bool GameRules::undoPressed() const {
    const platform::Input& in = engine().input();
    if (in.getKeyDown(platform::Key::Z) || in.getKeyDown(platform::Key::Backspace)) return true;
    // The controllers' B feeds "Cancel1"/"Cancel2"; so does Escape, which is the menu's.
    return (in.getButtonDown("Cancel1") || in.getButtonDown("Cancel2")) &&
           !in.getKeyDown(platform::Key::Escape);
}

// Looks at the mouse first, then at each touch that ended this frame. A missing or hidden button
// gives false, so a tap on its place counts as any other tap.
bool GameRules::releasedOverUndoButton() const {
    const platform::UIButton* b = undoButton.get();
    if (b == nullptr || !b->gameObject().activeInHierarchy()) return false;
    const platform::Input& in = engine().input();
    if (in.getMouseButtonUp(0) && b->contains(in.mousePosition())) return true;
    for (const auto& t : in.touches())
        if (t.phase == platform::TouchPhase::Ended && b->contains(t.position)) return true;
    return false;
}

bool GameRules::Undo() {
    if (!undo_.undo(*this)) return false;
    // The texts and the event come after the restore, because the event carries the turnCount that
    // was put back. If undo_ refuses, neither happens.
    updateDialogTexts();
    engine().events().trigger(EventTurnUndone{turnCount});
    return true;
}

// --- turns --------------------------------------------------------------------------------

void GameRules::Tick(float turnDuration) {
    if (IsLost()) return;
    // The first turn has no checks before it to wait for, so it gets a promise that is already
    // resolved.
    if (!checksDone) checksDone = platform::Promise<void>::resolved();
    if (!started) return;
    Ref<GameRules> self(this);
    // The step waits for the previous turn's checks: turnStep leaves a pending promise here and
    // DoChecks resolves it. The weak self covers rules that are gone by then.
    checksDone
        ->then([self, turnDuration] {
            if (GameRules* rules = self.get()) rules->turnStep(turnDuration);
        })
        .catchError([](const platform::Error& err) {
            platform::log::error("Turn step failed: {}", platform::errorMessage(err));
        });
}

// The count goes up first, so that the whole step works with the new turn's number. IsOver is
// asked again for each hero, since the first one's move may end the game. Once it is over the
// heroes stand still, but Doc M, the echoes and the doors still move; the automatic turns after a
// win rely on that.
void GameRules::turnStep(float turnDuration) {
    // 1.
    ++turnCount;
    // 2. The heroes: recorded, then their plans resolved.
    for (int p = 0; p < playerCount; ++p)
        if (!IsOver() && !finished[static_cast<size_t>(p)]) TickHero(turnDuration, p);
    // 3. Doc M. 4. The echoes. 5. The doors. 6. The teleporters (finished heroes too).
    TickDocMMoves();
    // The echoes move before the loop end adds new ones, so an echo made by RewindTime takes its
    // first step on the following turn. With L = 10 that happens on turns 10, 20 and so on.
    for (int p = 0; p < playerCount; ++p) TickClonesMoves(p);
    TickDoors();
    for (int p = 0; p < playerCount; ++p) TickMolecularDisassemblers(p);
    // 7. Loop end.
    if (turnCount % turnBeforeLoop == 0) RewindTime(turnDuration);
    // 8.-10.
    ResumeAnimations();
    // A new pending promise closes the gate for the next step until DoChecks has run.
    checksDone = platform::Promise<void>();
    turnStartTime_ = engine().clock().now();
    pickupsDone_ = false;
    // Setting a finite end time is what makes update treat the turn as running: loop progress, the
    // pickups at half time and the checks at the end all depend on it.
    nextTurnTime = turnStartTime_ + turnDuration;
}

// Facing and position are pushed together, so the two histories grow in step. The position is read
// before ResolveTurn runs, and that earlier value is also what is returned; a hero without a Move
// records nothing and gives nullopt.
std::optional<Vec3> GameRules::TickHero(float turnDuration, int p) {
    Move* m = heroMove[static_cast<size_t>(p)].get();
    if (m == nullptr) return std::nullopt;
    orientations[static_cast<size_t>(p)]->push_back(m->orientation);
    const Vec3 recorded = m->EndPosition();
    path[static_cast<size_t>(p)]->push_back(recorded);
    Ref<GameRules> self(this);
    m->ResolveTurn(turnDuration, [self](Vec3 pos) { return self && self->isHolomurWorld(pos); });
    return recorded;
}

void GameRules::RewindTime(float turnDuration) {
    // The heroes stay where they are; the loop end only adds echoes.
    for (int p = 0; p < playerCount; ++p) createClone(p);
    presentation::AudioScript::play(platform::Sound::loopEnd);
    InitAnimations(turnDuration);
    // After the createClone calls, so that the lines are shared out with this loop's echoes
    // already made.
    updateDialogTexts();
}

// Closes a turn in a fixed order: pickups, end conditions, new facings, end conditions again, the
// undo record, afterChecks, and last the promise that lets the next turn in.
void GameRules::DoChecks(std::optional<platform::Promise<void>>& checks) {
    // Covers a turn that reaches its end with the pickups still open, so that they are settled
    // before the end conditions are judged.
    if (!pickupsDone_) collectPickups();
    auto heroChecks = [this] {
        for (int p = 0; p < playerCount; ++p) {
            // Tested for each hero, because the check of hero one may already have decided the
            // level.
            if (IsLost() || IsWon() || finished[static_cast<size_t>(p)]) continue;
            if (const Move* m = heroMove[static_cast<size_t>(p)].get())
                CheckEndConditions(m->EndPosition(), m->LastPosition(), 0, p);
        }
    };
    // Twice: with the walkers' facing during the move, then with their next step's.
    heroChecks();
    TickDocMOrientation();
    for (int p = 0; p < playerCount; ++p) TickClonesOrientation(p);
    heroChecks();
    // The position a later undo comes back to (a lost or won turn is never one).
    if (started && !IsOver() && keepUndoHistory) undo_.record(*this);
    if (afterChecks) afterChecks();
    // Last, so that a waiting turn step cannot run before the undo record is made. After a win the
    // checks can come round without a new turn, and the pending test keeps the promise from being
    // resolved twice.
    if (checks && checks->isPending()) checks->resolve();
}

// --- the world standing still -------------------------------------------------------------

void GameRules::InitAnimations(float) {
    if (!mapObjects) return;
    // Starting each idle animation again from 0 at a loop end brings them all into step; objects
    // without that animation are left alone.
    for (auto* a : mapObjects->getComponentsInChildren<presentation::SelfAnimated>())
        if (a->hasAnimation("CollectibleIddle")) a->Play("CollectibleIddle", 0);
}

void GameRules::PauseAnimations() {
    if (mapObjects)
        for (auto* a : mapObjects->getComponentsInChildren<presentation::SelfAnimated>())
            a->Pause();
    for (int p = 0; p < playerCount; ++p) {
        if (Move* m = heroMove[static_cast<size_t>(p)].get())
            if (auto* a = m->animator()) a->Pause();
        if (GameObject* c = clones[static_cast<size_t>(p)].get())
            for (auto* a : c->getComponentsInChildren<presentation::SelfAnimated>()) a->Pause();
    }
    if (docMParent)
        for (auto* a : docMParent->getComponentsInChildren<presentation::SelfAnimated>())
            a->Pause();
    // Besides the animators, this flag stops the shader time in update, so tiles and pads freeze
    // together with the walkers.
    if (pause) pause->setEnabled(true);
}

// Reverses PauseAnimations for the echoes, Doc M and the map objects, and clears the pause flag.
// The heroes' own animators are not touched here.
void GameRules::ResumeAnimations() {
    for (int p = 0; p < playerCount; ++p) {
        if (GameObject* c = clones[static_cast<size_t>(p)].get())
            for (auto* a : c->getComponentsInChildren<presentation::SelfAnimated>()) a->Resume();
    }
    if (docMParent)
        for (auto* a : docMParent->getComponentsInChildren<presentation::SelfAnimated>())
            a->Resume();
    if (mapObjects)
        for (auto* a : mapObjects->getComponentsInChildren<presentation::SelfAnimated>())
            a->Resume();
    if (pause) pause->setEnabled(false);
}

// --- fades --------------------------------------------------------------------------------

std::vector<GameObject*> GameRules::fadeSprites() const {
    std::vector<GameObject*> out;
    for (auto* s : transitionFG->getComponentsInChildren<platform::SpriteRenderer>(true))
        out.push_back(&s->gameObject());
    return out;
}

// Fading in takes the foreground from opaque to clear, fading out the reverse, in 0.2 seconds. The
// easing is applied to the alpha, so at half time both directions stand at 0.25. Without a
// transitionFG it throws before anything changes.
void GameRules::fade(bool in, std::function<void()> callback) {
    if (!transitionFG) throw std::logic_error("transitionFG should have a value");
    std::vector<Ref<platform::SpriteRenderer>> sprites;
    for (auto* s : transitionFG->getComponentsInChildren<platform::SpriteRenderer>(true)) {
        // The starting alpha is set at once, so the first frame does not show the old one.
        s->color = {1, 1, 1, in ? 1.0f : 0.0f};
        sprites.emplace_back(s);
    }
    animation::Animations::AnimateOverTime01(*this, 0.2f, [sprites, in, callback](float i) {
        const float alpha = Easing::quadIn(in ? 1 - i : i);
        for (const auto& s : sprites)
            if (s) s->color.a = alpha;
        // The callback waits for the final step, i == 1, when the last alpha has been written.
        if (i == 1 && callback) callback();
    });
}

void GameRules::FadeIn(std::function<void()> callback) { fade(true, std::move(callback)); }
void GameRules::FadeOut(std::function<void()> callback) { fade(false, std::move(callback)); }

void GameRules::GotoNextLevel() {
    platform::Engine& e = engine();
    FadeOut([&e] { GameData::gotoNextLevel(e); });
}

// --- walkability --------------------------------------------------------------------------

bool GameRules::heroCanWorldWalkAt(Vec3 next, Vec3 current) const {
    // Asks two things: whether the target cell can be entered, and whether a door holds the hero
    // where it stands now.
    return heroCanWalkAt(cellOf(next)) && !isHeroStuckByADoor(current);
}

// Holographic floor carries a hero as ground does, but a closed door or exit on the cell blocks
// both kinds.
bool GameRules::heroCanWalkAt(Vec3Int cell) const {
    return (isGround(cell) || isHolomur(cell)) && isDoorOpen(cell);
}

bool GameRules::isGround(Vec3Int cell) const {
    // An empty cell is no ground: the level's edge never lets a hero into the void.
    const platform::TileKind* kind = tilemap ? tilemap->getTile(cell) : nullptr;
    return kind != nullptr && level::tileRole(*kind) == level::TileRole::Ground;
}

bool GameRules::isHolomur(Vec3Int cell) const {
    const platform::TileKind* kind = tilemap ? tilemap->getTile(cell) : nullptr;
    return kind != nullptr && level::tileRole(*kind) == level::TileRole::Holographic;
}

bool GameRules::isHolomurWorld(Vec3 p) const { return isHolomur(cellOf(p)); }

// A door counts as closed when its second child, the leaf, lies in this cell with an enabled
// BoxCollider2D. Only direct children of the map are searched, and the exits are treated like
// doors. Without map objects, or where no leaf matches, the cell is open.
bool GameRules::isDoorOpen(Vec3Int cell) const {
    if (!mapObjects) return true;
    for (GameObject* child : mapObjects->children()) {
        if (!child->compareTag("Door") && !child->compareTag("End") && !child->compareTag("End2"))
            continue;
        if (child->childCount() < 2) continue;
        GameObject& leaf = child->child(1);
        if (cellOf(leaf.transform().position()) != cell) continue;
        if (const auto* c = leaf.getComponent<platform::BoxCollider2D>(); c && c->enabled())
            return false;
    }
    return true;
}

// --- set-up: the level laid, the heroes placed ------------------------------------------

void GameRules::InitGame(GameObject& map) {
    // This order is needed: InitPlayerCount reads the second start that InitMap finds, and sets
    // the offsets that standingPosition uses further down.
    InitMap(map);
    InitPlayerCount();
    turnCount = 0;
    nextTurnTime = NO_TURN;
    wirePickups();
    engine().events().trigger(EventTimeProgress{0});
    // The exit and its lock show the level's state from the first frame: a level without
    // capsules opens its exits at once, the lock shows its count without a blink.
    updateEndColor(false);
    if (auto* lock = driverLock.get()) lock->showNow();

    for (int p = 0; p < 2; ++p) {
        const auto i = static_cast<size_t>(p);
        if (p == 1 && !startPosition[1]) break;
        if (hero[i]) hero[i]->setActive(true);
        const Vec3 at = standingPosition(startGridPos[i], p);
        if (Move* m = heroMove[i].get()) {
            if (m->character) {
                m->character->setActive(true);
                m->character->transform().setPosition(at);
            }
            // Last, end and visual position all start on the same spot, so the hero is at rest and
            // the first turn does not glide in from an older place.
            m->lastVisualPosition = at;
            m->setLastPosition(at);
            m->setEndPosition(at);
        }
    }
    // The world stands still until the first turnStep resumes it.
    PauseAnimations();

    // Initial facing: the last ground neighbour in the order up, down, left, right. Only one
    // initialOrientation exists: with two heroes it ends as hero two's.
    initialOrientation = Orientation::DOWN;
    for (int p = 0; p < playerCount; ++p) {
        const auto i = static_cast<size_t>(p);
        if (Move* m = heroMove[i].get()) {
            const Vec3 body =
                m->character ? m->character->transform().position() : m->EndPosition();
            const Vec3Int c = cellOf(body);
            // Later tests overwrite earlier ones: with ground above and to the right, the hero
            // ends up facing right. Holographic neighbours do not count here.
            if (isGround(c + Vec3Int{0, 1, 0})) initialOrientation = Orientation::UP;
            if (isGround(c + Vec3Int{0, -1, 0})) initialOrientation = Orientation::DOWN;
            if (isGround(c + Vec3Int{-1, 0, 0})) initialOrientation = Orientation::LEFT;
            if (isGround(c + Vec3Int{1, 0, 0})) initialOrientation = Orientation::RIGHT;
            m->displayOrientation(initialOrientation);
            Ref<GameRules> self(this);
            // The Move asks back through this function before it walks. The answer is no once the
            // rules are gone.
            m->canWalk = [self](Vec3 next, Vec3 current) {
                return self && self->heroCanWorldWalkAt(next, current);
            };
        }
    }
    for (int p = 0; p < playerCount; ++p) {
        const auto i = static_cast<size_t>(p);
        const Vec3 at = hero[i] && heroMove[i] && heroMove[i]->character
                            ? heroMove[i]->character->transform().position()
                            : standingPosition(startGridPos[i], p);
        // The start is entered as the first position with no teleport beside it. The orientation
        // list gets no entry here; TickHero adds to it from the first turn on.
        path[i]->push_back(at);
        teleportations[i]->push_back(std::nullopt);
    }
    if (DocM* d = docM.get(); d && d->gameObject().activeInHierarchy() && docMParent) {
        // Only the hero offset's distance from the cell centre is passed on: (0, 0.2) with one
        // hero, (-0.08, 0.12) with two. At turn 0 this already makes the instances that his offset
        // calls for.
        d->createDocs(0, turnBeforeLoop, *docMParent, START_POS_OFFSET[0] - Vec3{0.5f, 0.5f, 0});
        docMInitLight = d->gameObject().getComponentInChildren<platform::SpriteRenderer>();
        if (auto* light = docMInitLight.get(); light && !d->data.path.empty()) {
            const Vec3 first = d->data.path.front();
            auto& at = light->transform();
            // The light moves to the first waypoint but keeps its own z, and so its depth.
            at.setPosition({first.x, first.y, at.position().z});
        }
    }
    setUpDialogs();
    // Set only when everything is in place, because Tick does nothing before it.
    started = true;
    undo_.clear();
    pickupFlights_.clear();
    // The starting position is recorded after the clear, so the new history opens with it and the
    // first turn can be taken back.
    undo_.record(*this);
}

void GameRules::InitMap(GameObject& map) {
    auto first = [&map](const char* tag) -> GameObject* { return map.findChildWithTag(tag); };
    const char* missing = "Start and End objects must exists under Grid > map game objects";
    startPosition[0] = first("Start");
    endPosition[0] = first("End");
    // A map without a start or an exit cannot be played, so set-up stops here with an exception.
    if (!startPosition[0] || !endPosition[0]) throw std::runtime_error(missing);
    startPosLight[0] = startPosition[0]->getComponentInChildren<platform::SpriteRenderer>();
    startGridPos[0] = cellOf(startPosition[0]->transform().position());
    endGridPos[0] = cellOf(endPosition[0]->transform().position());
    // Cleared first, because InitPlayerCount takes a second start as the sign of a two-hero level;
    // one left from an earlier map would count.
    startPosition[1].reset();
    endPosition[1].reset();
    if (GameObject* s2 = first("Start2")) {
        startPosition[1] = s2;
        GameObject* e2 = first("End2");
        // Without an exit of its own, hero two shares the first one, and both endGridPos entries
        // then name the same cell.
        endPosition[1] = e2 != nullptr ? e2 : first("End");
        if (!endPosition[1]) throw std::runtime_error(missing);
        startPosLight[1] = s2->getComponentInChildren<platform::SpriteRenderer>();
        startGridPos[1] = cellOf(s2->transform().position());
        endGridPos[1] = cellOf(endPosition[1]->transform().position());
    }
    // Doc M: a level without a route has none.
    if (GameObject* d = first("DocM"))
        if (auto* doc = d->getComponent<DocM>()) docM = doc;
    if (DocM* d = docM.get()) {
        // Switching the object off is also what makes InitGame skip createDocs. Lists of unequal
        // length are only logged, and set-up goes on.
        if (d->data.path.empty())
            d->gameObject().setActive(false);
        else if (d->data.path.size() != d->data.orientations.size())
            platform::log::error("Path and orientations lists should be the same length");
    }
}

void GameRules::InitPlayerCount() {
    const bool two = static_cast<bool>(startPosition[1]);
    playerCount = two ? 2 : 1;
    GameData::turnDuration = two ? 0.55f : 0.45f;
    engine().input().setBindings(bindingsForHeroes(playerCount));
    for (size_t p = 0; p < 2; ++p) {
        // Hero one is always on; for hero two the body, the Move, the character and the joystick
        // are switched together.
        const bool on = p == 0 || two;
        if (hero[p]) hero[p]->setActive(on);
        if (heroMove[p]) {
            heroMove[p]->gameObject().setActive(on);
            if (heroMove[p]->character) heroMove[p]->character->setActive(on);
        }
        if (joystickUpdater[p]) joystickUpdater[p]->gameObject().setActive(on);
    }
    // Two heroes get different offsets, so that they stay apart when they share a cell. All values
    // lie between 0 and 1, which keeps each hero inside its own cell for cellOf.
    START_POS_OFFSET = two ? std::array<Vec3, 2>{Vec3{0.42f, 0.62f, 0}, Vec3{0.6f, 0.8f, 0}}
                           : std::array<Vec3, 2>{Vec3{0.5f, 0.7f, 0}, Vec3{0.6f, 0.8f, 0}};
}

}  // namespace zelvane::engine
