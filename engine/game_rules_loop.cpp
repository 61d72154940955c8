// The rules of the time loop on GameRules: echoes, doors, capsules and keys, teleporters,
// Doc M, and winning and losing.
#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "engine/doc_m.h"
#include "engine/game_rules.h"
#include "engine/level/asset_provider.h"
#include "engine/move_helpers.h"
#include "engine/trigger_script.h"
#include "online/api/analytics.h"
#include "platform/collider.h"
#include "platform/engine.h"
#include "platform/log.h"
#include "platform/render/camera.h"
#include "platform/render/canvas.h"
#include "platform/render/sprite_renderer.h"
#include "platform/render/text_mesh.h"
#include "platform/render/tilemap.h"
#include "presentation/animation/animations.h"
#include "presentation/animation/easing.h"
#include "presentation/animation/tweens.h"
#include "presentation/audio_script.h"
#include "presentation/driver_door.h"
#include "presentation/driver_tpvfx.h"
#include "presentation/joystick_updater.h"
#include "presentation/self_animated.h"
#include "progress/game_data.h"
#include "progress/record/persistent_data.h"

namespace zelvane::engine {

using level::Orientation;
using platform::GameObject;
using progress::GameData;
namespace Easing = animation::Easing;
namespace Animations = animation::Animations;

namespace {
constexpr int ECHO_POOL = 100, SPEECH_POOL = 100, TP_VFX_POOL = 10;
}

void GameRules::createPools() {
    sceneLoadTime_ = engine().clock().now();
    const level::SceneAssets& assets = level::AssetProvider::shared();
    platform::Engine& e = engine();
    const std::string* echo[2] = {&assets.heroOneEchoTemplate, &assets.heroTwoEchoTemplate};
    for (size_t p = 0; p < 2; ++p)
        if (level::AssetProvider::supplies(e, *echo[p]))
            heroPool[p] = std::make_unique<GameObjectArrayPool>(e, *echo[p], ECHO_POOL);
    if (level::AssetProvider::supplies(e, assets.speechBubbleTemplate))
        speechPool =
            std::make_unique<GameObjectArrayPool>(e, assets.speechBubbleTemplate, SPEECH_POOL);
    if (level::AssetProvider::supplies(e, assets.teleportEffectTemplate))
        tpVfxPool =
            std::make_unique<GameObjectArrayPool>(e, assets.teleportEffectTemplate, TP_VFX_POOL);
}

// --- echoes -------------------------------------------------------------------------------

GameObject& GameRules::createClone(int p) {
    const auto i = static_cast<size_t>(p);
    if (!heroPool[i]) throw std::runtime_error("No echo template for this player");
    GameObject& echo = heroPool[i]->Spawn();
    echo.transform().setPosition(standingPosition(startGridPos[i], p));
    echo.setParent(clones[i].get(), true);
    auto& follower = echo.addComponent<PathFollower>();
    follower.path = path[i];
    follower.orientations = orientations[i];
    follower.teleportations = teleportations[i];
    follower.turn = 0;
    follower.UpdateOrientation(initialOrientation);
    if (auto* s = follower.sprite()) s->sortingOrder = echoSortingOrder;
    return echo;
}

namespace {
std::vector<PathFollower*> followersUnder(const GameObject* parent) {
    std::vector<PathFollower*> out;
    if (parent == nullptr) return out;
    for (GameObject* c : parent->children())
        if (auto* f = c->getComponent<PathFollower>()) out.push_back(f);
    return out;
}
}  // namespace

void GameRules::TickClonesMoves(int p) {
    Ref<GameRules> self(this);
    const AnimateTPFn tp = [self](Vec3 o, Vec3 d, GameObject& n) {
        if (self) self->AnimateTP(o, d, n);
    };
    const IsHolomurFn holo = [self](Vec3 pos) { return self && self->isHolomurWorld(pos); };
    for (PathFollower* f : followersUnder(clones[static_cast<size_t>(p)].get()))
        f->TickTurn(tp, holo);
}

void GameRules::TickClonesOrientation(int p) {
    for (PathFollower* f : followersUnder(clones[static_cast<size_t>(p)].get()))
        f->UpdateOrientation(std::nullopt);
}

std::vector<Vec3> GameRules::FindWalkersEndTurnPositions() const {
    std::vector<Vec3> out;
    for (int p = 0; p < playerCount; ++p)
        for (PathFollower* f : followersUnder(clones[static_cast<size_t>(p)].get()))
            if (f->gameObject().activeInHierarchy()) out.push_back(f->GetEndPosition());
    if (const DocM* d = docM.get())
        for (const auto& i : d->docs)
            if (i && i->gameObject().activeInHierarchy()) out.push_back(i->GetEndPosition());
    for (int p = 0; p < playerCount; ++p)
        if (const Move* m = heroMove[static_cast<size_t>(p)].get()) out.push_back(m->EndPosition());
    return out;
}

// --- doors --------------------------------------------------------------------------------

void GameRules::TickDoors() {
    if (!mapObjects) return;
    const std::vector<Vec3> positions = FindWalkersEndTurnPositions();
    auto someoneAt = [&](Vec3Int cell) {
        return std::any_of(positions.begin(), positions.end(),
                           [&](Vec3 p) { return cellOf(p) == cell; });
    };
    for (auto* door : mapObjects->getComponentsInChildren<presentation::DriverDoor>()) {
        if (!door->trigger || !door->door) continue;
        if (someoneAt(cellOf(door->trigger->transform().position()))) {
            if (!door->isOpen()) {
                door->TriggerDoor(true, false);
                presentation::AudioScript::play(platform::Sound::door);
            }
        } else if (door->isOpen() || door->isFreezingSomeone()) {
            if (door->isOpen()) presentation::AudioScript::play(platform::Sound::door);
            door->TriggerDoor(false, someoneAt(cellOf(door->door->transform().position())));
        }
    }
}

bool GameRules::isHeroStuckByADoor(Vec3 p) const {
    if (!mapObjects) return false;
    const Vec3Int cell = cellOf(p);
    for (auto* door : mapObjects->getComponentsInChildren<presentation::DriverDoor>())
        if (door->door && door->isFreezingSomeone() &&
            cellOf(door->door->transform().position()) == cell)
            return true;
    return false;
}

// --- capsules and keys --------------------------------------------------------------------

void GameRules::wirePickups() {
    if (!mapObjects) return;
    int capsules = 0;
    for (GameObject* c : mapObjects->children()) {
        if (!c->activeSelf()) continue;
        auto* trigger = c->getComponentInChildren<TriggerScript>(true);
        if (c->compareTag("Collectible")) {
            ++capsules;
            if (trigger) armPickup(*c, *trigger);
        } else if (c->compareTag("Key")) {
            // A key already earned in an earlier win of this level is not shown again.
            if (levelData && keyEarned(levelData->id)) {
                c->setActive(false);
                continue;
            }
            if (trigger) armPickup(*c, *trigger);
        }
    }
    setRemainingCollectibles(capsules);
}

void GameRules::armPickup(GameObject& pickup, TriggerScript& trigger) {
    Ref<GameRules> self(this);
    if (pickup.compareTag("Collectible"))
        trigger.add([self](TriggerScript& s, int by) {
            if (self) self->takeCollectible(s, by);
        });
    else if (pickup.compareTag("Key"))
        trigger.add([self](TriggerScript& s, int by) {
            if (self) self->takeKey(s, by);
        });
}

namespace {
// The object a pickup trigger belongs to (the child of the map).
GameObject& pickupObject(TriggerScript& source, GameObject* map) {
    GameObject* o = &source.gameObject();
    while (o->parent() != nullptr && o->parent() != map) o = o->parent();
    return *o;
}
}  // namespace

// A taken pickup flies off over half a second and is hidden; a capsule goes back to its cell
// then, so that an undo finds it where it was.
void GameRules::flyPickup(GameObject& pickup, Vec3 from, Vec3 to, bool backToItsCell) {
    Ref<GameObject> flying(&pickup);
    pickupFlights_.push_back(
        Animations::AnimateOverTime01(*this, 0.5f, [flying, from, to, backToItsCell](float i) {
            GameObject* o = flying.get();
            if (o == nullptr) return;
            const Vec3 p = platform::lerpUnclamped(from, to, animation::Tweens::RewindEase2(i));
            o->transform().setPosition({p.x, p.y, from.z});
            if (i == 1) {
                o->setActive(false);
                if (backToItsCell) o->transform().setPosition(from);
            }
        }));
}

void GameRules::takeCollectible(TriggerScript& source, int playerId) {
    source.clear();  // taken once
    GameObject& capsule = pickupObject(source, mapObjects.get());
    const Vec3 from = capsule.transform().position();
    GameObject* exit = endPosition[static_cast<size_t>(std::clamp(playerId, 0, 1))].get();
    if (exit == nullptr) exit = endPosition[0].get();
    const Vec3 to = exit ? exit->transform().position() : from;
    flyPickup(capsule, from, to, true);
    setRemainingCollectibles(remainingCollectibles() - 1);
    presentation::AudioScript::play(platform::Sound::capsule);
    updateEndColor();
}

void GameRules::takeKey(TriggerScript& source, int playerId) {
    source.clear();
    GameObject& key = pickupObject(source, mapObjects.get());
    const Vec3 from = key.transform().position();
    Vec3 to = from;
    if (const auto* pad = joystickUpdater[static_cast<size_t>(std::clamp(playerId, 0, 1))].get())
        if (const auto* cam = platform::Camera::main(engine()))
            to = cam->screenToWorldPoint(pad->InputStaticScreenPosition());
    flyPickup(key, from, to, false);
    ++keysTaken_;
    presentation::AudioScript::play(platform::Sound::key);
}

void GameRules::updateEndColor(bool animated) {
    if (remainingCollectibles() != 0) return;
    for (int p = 0; p < playerCount; ++p) {
        GameObject* exit = endPosition[static_cast<size_t>(p)].get();
        if (exit == nullptr) continue;
        auto* frame = exit->getComponentInChildren<platform::SpriteRenderer>();
        if (frame) frame->color.a = 0.8f;
        auto* gate = exit->getComponentInChildren<presentation::SelfAnimated>();
        if (gate == nullptr) continue;
        // The world is paused at set-up: an animation would hold its first, still closed,
        // picture until the first turn.
        const bool hasOpenPicture = gate->hasAnimation("open");
        if (!animated && hasOpenPicture)
            gate->Play("open");
        else
            gate->PlayOnce("opening", 0.25f).catchError([](const platform::Error&) {});
        if (frame)
            if (auto* s = gate->gameObject().getComponent<platform::SpriteRenderer>())
                s->color = frame->color;
        if (auto* c = gate->gameObject().getComponent<platform::BoxCollider2D>())
            c->setEnabled(false);
    }
}

void GameRules::collectPickups() {
    pickupsDone_ = true;
    if (!mapObjects) return;
    // The walkers, in the order of the rules' walker list; a pickup goes to the first.
    std::vector<GameObject*> walkers;
    for (int p = 0; p < playerCount; ++p)
        for (PathFollower* f : followersUnder(clones[static_cast<size_t>(p)].get()))
            if (f->gameObject().activeInHierarchy()) walkers.push_back(&f->gameObject());
    if (DocM* d = docM.get())
        for (auto& i : d->docs)
            if (i && i->gameObject().activeInHierarchy()) walkers.push_back(&i->gameObject());
    for (int p = 0; p < playerCount; ++p)
        if (Move* m = heroMove[static_cast<size_t>(p)].get();
            m && m->character && m->character->activeInHierarchy())
            walkers.push_back(m->character.get());
    auto endCell = [this](GameObject& w) {
        if (auto* f = w.getComponent<PathFollower>()) return cellOf(f->GetEndPosition());
        for (const auto& h : heroMove)
            if (h && h->character.get() == &w) return cellOf(h->EndPosition());
        return cellOf(w.transform().position());
    };
    for (GameObject* pickup : mapObjects->children()) {
        if (!pickup->activeInHierarchy()) continue;
        auto* trigger = pickup->getComponentInChildren<TriggerScript>();
        if (trigger == nullptr || !trigger->hasHandlers()) continue;
        const Vec3Int cell = cellOf(pickup->transform().position());
        for (GameObject* w : walkers)
            if (endCell(*w) == cell) {
                trigger->OnEnter(*w);
                break;
            }
    }
}

// --- teleporters --------------------------------------------------------------------------

GameObject* GameRules::getNextTP(GameObject& group, GameObject& current) {
    const size_t n = group.childCount();
    if (n == 0) return nullptr;
    return &group.child((current.siblingIndex() + 1) % n);
}

void GameRules::TickMolecularDisassemblers(int p) {
    const auto i = static_cast<size_t>(p);
    Move* m = heroMove[i].get();
    if (m == nullptr) return;
    const Vec3Int E = cellOf(m->EndPosition());
    const Vec3 stand = START_POS_OFFSET[i] - Vec3{0.5f, 0.5f, 0};
    for (GameObject* group : engine().scene().findAllWithTag("MolecularDisassembler")) {
        for (GameObject* pad : group->children()) {
            if (cellOf(pad->transform().position()) != E) continue;
            GameObject* next = getNextTP(*group, *pad);
            const Vec3 padCentre = tilemap->cellCenterWorld(cellOf(pad->transform().position()));
            const Vec3 nextCentre = tilemap->cellCenterWorld(cellOf(next->transform().position()));
            m->TeleportTo(nextCentre + stand);
            presentation::AudioScript::play(platform::Sound::teleport);
            if (m->character) AnimateTP(padCentre, nextCentre, *m->character);
            teleportations[i]->push_back(padCentre + stand);
            return;
        }
    }
    teleportations[i]->push_back(std::nullopt);
}

void GameRules::AnimateTP(Vec3 origin, Vec3 destination, GameObject& entity) {
    if (!entity.activeInHierarchy() || !tpVfxPool) return;
    GameObject& effect = tpVfxPool->Spawn();
    auto* beam = effect.getComponent<presentation::DriverTPVFX>();
    if (beam == nullptr) return;
    beam->from = origin;
    beam->to = destination;
    Ref<GameObject> body(&entity), fx(&effect);
    Ref<GameRules> self(this);
    beam->Animate(
        GameData::turnDuration,
        [body](float i) {
            if (GameObject* b = body.get())
                b->transform().localScale = {1 - animation::Shaping::yoyo(i, Easing::linear),
                                             1 - animation::Shaping::yoyo(i, Easing::cubicOut), 0};
        },
        [self, fx] {
            if (!self || !fx) return;
            try {
                self->tpVfxPool->Recycle(*fx);
            } catch (const std::invalid_argument&) {
                self->engine().destroy(*fx);  // an extra effect made beyond the pool
            }
        });
}

// --- Doc M --------------------------------------------------------------------------------

void GameRules::TickDocMMoves() {
    DocM* d = docM.get();
    if (d == nullptr || !d->gameObject().activeInHierarchy() || !docMParent) return;
    Ref<GameRules> self(this);
    d->TickTurn(
        turnCount, turnBeforeLoop, *docMParent, START_POS_OFFSET[0] - Vec3{0.5f, 0.5f, 0},
        [self](Vec3 o, Vec3 dst, GameObject& n) {
            if (self) self->AnimateTP(o, dst, n);
        },
        [self](Vec3 pos) { return self && self->isHolomurWorld(pos); });
}

void GameRules::TickDocMOrientation() {
    DocM* d = docM.get();
    if (d == nullptr || !d->gameObject().activeInHierarchy()) return;
    d->UpdateOrientation();
}

// --- winning and losing -------------------------------------------------------------------

bool GameRules::keyEarned(const std::string& levelId) const {
    return progressRecord && progressRecord->data &&
           progressRecord->data->acquiredKeys.count(levelId) != 0;
}

bool GameRules::heroCanSeeAt(Vec3Int cell) const {
    return !(tilemap && tilemap->hasCollider(cell)) && isDoorOpen(cell);
}

void GameRules::FindSpotters(std::vector<Ref<PathFollower>>& list) const {
    list.clear();
    for (int p = 0; p < playerCount; ++p)
        for (PathFollower* f : followersUnder(clones[static_cast<size_t>(p)].get()))
            list.emplace_back(f);
    if (const DocM* d = docM.get())
        for (const auto& i : d->docs)
            if (i && i->gameObject().activeInHierarchy()) list.push_back(i);
}

namespace {
// Where a walker looks, read from its current animation's name; nothing when it has none.
platform::Vec3Int lookingDirection(const PathFollower& f) {
    const auto* anim = f.animator();
    if (anim == nullptr || !anim->gameObject().activeInHierarchy()) return {};
    const auto name = anim->currentAnimation();
    if (!name) return {};
    auto has = [&](const char* s) { return name->find(s) != std::string::npos; };
    return {has("LEFT") ? -1 : (has("RIGHT") ? 1 : 0), has("DOWN") ? -1 : (has("UP") ? 1 : 0), 0};
}
}  // namespace

void GameRules::CheckEndConditions(Vec3 heroPos, Vec3 heroPrevPos, int turnOffset, int p) {
    const Vec3Int C = cellOf(heroPos), P = cellOf(heroPrevPos);
    checkLoseConditions(C, P, turnOffset);
    checkWinConditions(C, p);
    // The exit's gate stops a hero while capsules are left, so a hero never stands on a locked
    // exit: walking into it is what reaching it means then.
    const Move* m = heroMove[static_cast<size_t>(p)].get();
    if (!IsOver() && m && C == P && m->orientation != Orientation::NONE &&
        remainingCollectibles() > 0 &&
        cellOf(heroPos + level::stepOf(m->orientation)) == endGridPos[static_cast<size_t>(p)])
        showCapsuleReminder(p);
}

void GameRules::checkLoseConditions(Vec3Int C, Vec3Int P, int offset) {
    const Vec3Int E0 = endGridPos[0];
    FindSpotters(entityList);
    for (const auto& ref : entityList) {
        PathFollower* s = ref.get();
        if (s == nullptr) continue;
        const Vec3Int o = cellOf(s->GetPosition(s->turn + offset + 1));
        const Vec3Int r = cellOf(s->GetPosition(s->turn + offset));
        using Rule = SpotterInfo::Rule;
        Rule caught = Rule::None;
        if (C != E0 && C == o) {
            caught = Rule::Met;
        } else if (P == o && r == C) {
            caught = Rule::Swapped;
        } else if (C != E0) {
            // Seen: the hero stands on one of the three cells of the line of sight, and no
            // cell up to it stops sight. Only a hero on the line needs its cells looked at.
            const Vec3Int d = lookingDirection(*s);
            int at = -1;
            for (int k = 0; k < 3 && at < 0; ++k)
                if (C == Vec3Int{o.x + k * d.x, o.y + k * d.y, 0}) at = k;
            for (int k = 0; k <= at; ++k) {
                if (!heroCanSeeAt({o.x + k * d.x, o.y + k * d.y, 0})) break;
                if (k == at) caught = Rule::Seen;
            }
        }
        if (caught != Rule::None) {
            TriggerLose(*s, caught);
            return;
        }
    }
}

void GameRules::checkWinConditions(Vec3Int C, int p) {
    const auto i = static_cast<size_t>(p);
    if (!finished[i] && !IsOver() && C == endGridPos[i] && remainingCollectibles() <= 0) {
        if (playerCount == 1 || finished[1 - i]) TriggerWin();
        finished[i] = true;
        // Recorded once more so that its echoes walk into the exit too; resolved as a wait, so
        // that a direction still held does not carry the finished hero off its exit.
        if (Move* m = heroMove[i].get()) m->plannedOrientation = Orientation::NONE;
        TickHero(GameData::turnDuration, p);
        if (auto* pad = joystickUpdater[i].get()) pad->HideControllers();
        if (Move* m = heroMove[i].get()) {
            m->FreezeMoves();
            m->FadeOut();
        }
        return;
    }
    if (C == endGridPos[i] && remainingCollectibles() > 0) {
        showCapsuleReminder(p);
        if (levelData)
            online::api::Analytics::Report(
                [this] { online::api::Analytics::CapsuleLeft(*levelData); });
    }
}

SpotterInfo GameRules::describe(const PathFollower& spotter) const {
    for (int p = 0; p < 2; ++p) {
        const auto list = followersUnder(clones[static_cast<size_t>(p)].get());
        for (size_t k = 0; k < list.size(); ++k)
            if (list[k] == &spotter) return {SpotterInfo::Kind::Echo, p, static_cast<int>(k)};
    }
    if (const DocM* d = docM.get())
        for (size_t k = 0; k < d->docs.size(); ++k)
            if (d->docs[k].get() == &spotter)
                return {SpotterInfo::Kind::DocM, 0, static_cast<int>(k)};
    return {};
}

void GameRules::TriggerLose(PathFollower& spotter, SpotterInfo::Rule rule) {
    reportAttempt(false);
    lastSpotter = describe(spotter);
    lastSpotter.rule = rule;
    endTurn = turnCount;
    spotter.surprise();
    presentation::AudioScript::play(platform::Sound::paradox);
    presentation::AudioScript::setPitch(1.5f);
    spotterHighlight = spotter.sprite();
    for (int p = 0; p < playerCount; ++p)
        if (Move* m = heroMove[static_cast<size_t>(p)].get()) m->FreezeMoves();
    if (paradox) {
        paradox->setActive(true);
        // Keep the banner off the walker that caused the loss.
        if (GameObject* banner = paradox->childCount() > 0 ? &paradox->child(0) : nullptr)
            if (auto* rt = banner->getComponent<platform::RectTransform>())
                if (const auto* cam = platform::Camera::main(engine())) {
                    const float ppu = cam->pixelsPerUnit();
                    const float spotterY =
                        cam->worldToScreenPoint(spotter.transform().position()).y;
                    const float bannerY = rt->screenPosition().y;
                    const auto* canvas = rt->canvas();
                    const float sf = canvas && canvas->scaleFactor > 0 ? canvas->scaleFactor : 1;
                    if (std::abs(spotterY - bannerY) < 2 * ppu)
                        rt->anchoredPosition.y += 2 * ppu / sf;
                }
    }
    restartCooldown = engine().clock().now() + 1.3;
    GameData::incTurnCount(turnCount).catchError(
        [](const platform::Error& e) { platform::log::error("{}", platform::errorMessage(e)); });
    // The music's pitch rises here once the music player exists.
}

void GameRules::reportAttempt(bool won) {
    if (!levelData) return;
    online::api::Analytics::Report([this, won] {
        using online::api::Analytics;
        const std::string data =
            Analytics::attemptData(turnCount, engine().clock().now() - sceneLoadTime_,
                                   GameData::restartCount, path[0].get());
        if (won)
            Analytics::LevelCompleted(*levelData, data);
        else
            Analytics::LevelFailed(*levelData, GameData::restartCount, data);
    });
}

void GameRules::TriggerWin() {
    reportAttempt(true);
    endTurn = turnCount;
    presentation::AudioScript::play(platform::Sound::win);
    storedResult.reset();
    // The recaps tell what the result did to the record: they wait until it is stored.
    platform::Promise<void> stored;
    resultStored_ = stored;
    if (levelClear) {
        levelClear->setActive(true);
        if (levelClear->childCount() > 0)
            AnimateRecaps(levelClear->child(levelClear->childCount() - 1).children());
    }
    // The in-level tips are hidden here once they exist.
    if (levelData && GameData::currentLevel < 0 &&
        GameData::getCurrentMode() != progress::GameMode::editor) {
        // A level file from outside is no level of a mode: its result is nobody's score, even
        // when its path (and so its id) matches a packaged level's. Only its turns count.
        GameData::incTurnCount(turnCount)
            .catchError([](const platform::Error& e) {
                platform::log::error("{}", platform::errorMessage(e));
            })
            .then([stored]() mutable {
                if (stored.isPending()) stored.resolve();
            });
    } else if (levelData) {
        // A key taken is credited before the result, once per level: the refusal of a later
        // win ("keys.error.alreadyOwn") is expected and only logged. The editor's levels earn
        // none. Modes without a best level (demo) refuse the result: nothing of it is stored.
        Ref<GameRules> self(this);
        const progress::GameMode mode = GameData::getCurrentMode();
        const std::string id = levelData->id;
        const int turns = turnCount;
        platform::Promise<void> keys = platform::Promise<void>::resolved();
        if (keysTaken_ > 0 && mode != progress::GameMode::editor)
            keys = GameData::earnKeys(id)
                       .then([id](const progress::KeyTransaction& t) {
                           platform::log::info("Earned {} key(s) of {}", t.amount, id);
                       })
                       .catchError([id](const platform::Error& e) {
                           platform::log::info("The key of {} is not credited: {}", id,
                                               platform::errorMessage(e));
                       });
        keys.then([mode, id, turns] {
                return GameData::endLevel(mode, GameData::currentLevel + 1, id, turns);
            })
            .then([self](const progress::LevelResult& result) {
                if (self) self->storedResult = result;
            })
            .catchError([](const platform::Error& e) {
                platform::log::warning("{}", platform::errorMessage(e));
            })
            .then([stored]() mutable {
                if (stored.isPending()) stored.resolve();
            });
    } else {
        stored.resolve();
    }
    if (dialogs)
        for (GameObject* d : dialogs->children())
            if (d->activeSelf())
                if (auto* t = d->getComponentInChildren<platform::TextMesh>(true)) t->fontSize = 40;
}

void GameRules::AnimateRecaps(std::vector<GameObject*> recaps) {
    std::vector<Ref<GameObject>> list(recaps.begin(), recaps.end());
    for (auto& r : list)
        if (r) r->setActive(false);
    auto show = [this](Ref<GameObject> recap, float delayMs) {
        if (!recap) return;
        auto* rt = recap->getComponent<platform::RectTransform>();
        auto* text = recap->getComponentInChildren<platform::UIText>(true);
        const float y = rt ? rt->anchoredPosition.y : 0;
        const platform::Color color = text ? text->color : platform::Color::white();
        Animations::setTimeout(
            *this,
            [this, recap, y, color] {
                if (!recap) return;
                recap->setActive(true);
                Animations::AnimateOverTime01(*this, 1.5f, [recap, y, color](float i) {
                    if (!recap) return;
                    if (auto* t = recap->getComponentInChildren<platform::UIText>(true))
                        t->color = color.withAlpha(Easing::expoOut(i));
                    if (auto* r = recap->getComponent<platform::RectTransform>())
                        r->anchoredPosition.y =
                            platform::lerpUnclamped(y + 10, y, Easing::bounceOut(i));
                });
            },
            delayMs);
    };
    Ref<GameRules> self(this);
    // Once the progress record has been read and the win's result stored: the last recap
    // tells the stored best, so it is shown only where the mode keeps one.
    GameData::Get(false)
        .then([self](const progress::HolderPtr&) {
            return self && self->resultStored_ ? *self->resultStored_
                                               : platform::Promise<void>::resolved();
        })
        .then([self, list, show] {
            if (!self) return;
            if (self->KeysTaken() > 0 && list.size() > 0) show(list[0], 200);
            if (self->levelData && self->levelData->bestScore >= self->turnCount && list.size() > 1)
                show(list[1], 100);
            if (self->storedResult && list.size() > 2) show(list[2], 0);
        })
        .catchError([](const platform::Error& e) {
            platform::log::error("{}", platform::errorMessage(e));
        });
}

}  // namespace zelvane::engine
