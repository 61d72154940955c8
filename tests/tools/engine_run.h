// The real game, headless, played from move strings exactly as `zelvane --headless --moves`
// plays them (app/replay.h), with a view of the rules' state taken at every turn: after the
// turn's moves and pickups, with the outcome of its checks.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/replay.h"
#include "engine/game_rules.h"
#include "engine/level/level_data.h"
#include "engine/level/palette.h"
#include "engine/path_follower.h"
#include "engine/trigger_script.h"
#include "platform/collider.h"
#include "platform/engine.h"
#include "platform/files.h"
#include "platform/input.h"
#include "platform/preferences.h"
#include "presentation/driver_door.h"
#include "presentation/self_animated.h"
#include "progress/game_data.h"
#include "scenes/scenes.h"
#include "tools/rules/rules_model.h"

namespace zelvane::testing {

// What the rules say at the end of one turn, in the model's terms (cells as x, y).
struct TurnView {
    int turn = 0;
    rules::Outcome outcome = rules::Outcome::Playing;
    rules::Catch caught;
    std::vector<rules::Cell> heroes;
    std::vector<std::vector<rules::Cell>> echoes;  // per hero, oldest first
    std::uint64_t taken = 0;                       // capsules, then keys, in level order
    int keys = 0;
    int remaining = 0;
    std::vector<rules::DoorState> doors;
};

class EngineRun {
public:
    static constexpr float STEP = 1.0f / 60.0f;

    EngineRun(const level::LevelData& level, const level::TilePalette& palette) {
        // Progress of a run of its own: a key earned by an earlier win would be hidden.
        platform::Files::configure(ZELVANE_ASSET_DIR, data_.path.string());
        platform::Preferences::setDurable(false);  // the folder is thrown away after the run
        progress::GameData::restartCount = 0;
        progress::GameData::currentLevel = -1;  // the level given here, not one of a mode
        settings_.palette = palette;
        settings_.commandLineLevel = level;
        scenes::registerScenes(engine_, settings_);
        engine_.setScreenSize(450, 800);
        engine_.loadSceneNow(scenes::PLAY_SCENE);
    }

    // Plays the moves; one view per turn played (the last one may end the level).
    std::vector<TurnView> play(const std::string& moves1, const std::string& moves2) {
        app::MoveReplay replay(moves1, moves2);
        std::vector<TurnView> views;
        TurnView current;
        int seen = 0;
        for (int i = 0; i < 200000 && !replay.done(); ++i) {
            engine_.input().newFrame();
            replay.feed(engine_, STEP);
            engine_.runFrame(STEP);
            engine::GameRules* r = rules();
            if (r == nullptr || !r->Started()) continue;
            // A turn that ended in this frame: its checks ran; the view taken before them
            // holds its moves and pickups.
            if (seen > 0 && (r->turnCount > seen || r->IsOver() ||
                             r->nextTurnTime == engine::GameRules::NO_TURN)) {
                if (r->endTurn == seen) {
                    current.outcome = r->IsWon() ? rules::Outcome::Won : rules::Outcome::Lost;
                    if (r->IsLost()) current.caught = caughtBy(*r);
                }
                if (views.empty() || views.back().turn != seen) views.push_back(current);
                if (r->endTurn >= 0 && r->endTurn <= seen) break;
            }
            if (r->turnCount > seen) seen = r->turnCount;
            // Half a turn in, the pickups are done; the state holds until the checks.
            if (std::isfinite(r->nextTurnTime) && r->turnCount == seen &&
                engine_.clock().now() >=
                    r->nextTurnTime - progress::GameData::turnDuration / 2 + STEP)
                current = view(*r);
        }
        return views;
    }

private:
    engine::GameRules* rules() {
        if (!rules_) {
            auto found = engine_.scene().findComponents<engine::GameRules>(true);
            if (!found.empty()) rules_ = found.front();
        }
        return rules_.get();
    }

    static rules::Cell cell(const engine::GameRules& r, platform::Vec3 p) {
        const platform::Vec3Int c = r.cellOf(p);
        return {c.x, c.y};
    }

    static rules::Catch caughtBy(const engine::GameRules& r) {
        using Kind = engine::SpotterInfo::Kind;
        const auto& s = r.lastSpotter;
        if (s.kind == Kind::Echo)
            return {rules::Catch::Kind::Echo, static_cast<std::uint8_t>(s.player),
                    static_cast<std::int16_t>(s.index)};
        if (s.kind == Kind::DocM)
            return {rules::Catch::Kind::DocM, 0, static_cast<std::int16_t>(s.index)};
        return {};
    }

    TurnView view(engine::GameRules& r) {
        TurnView v;
        v.turn = r.turnCount;
        for (int p = 0; p < r.playerCount; ++p) {
            v.heroes.push_back(cell(r, r.heroMove[static_cast<size_t>(p)]->EndPosition()));
            std::vector<rules::Cell> echoes;
            for (platform::GameObject* e : r.clones[static_cast<size_t>(p)]->children())
                if (auto* f = e->getComponent<engine::PathFollower>())
                    echoes.push_back(cell(r, f->GetEndPosition()));
            v.echoes.push_back(std::move(echoes));
        }
        int bit = 0;
        for (const char* tag : {"Collectible", "Key"})
            for (platform::GameObject* o : r.mapObjects->children()) {
                if (!o->compareTag(tag)) continue;
                const auto* trigger = o->getComponentInChildren<engine::TriggerScript>(true);
                if (trigger != nullptr && !trigger->hasHandlers())
                    v.taken |= std::uint64_t{1} << bit;
                ++bit;
            }
        v.keys = r.KeysTaken();
        v.remaining = r.remainingCollectibles();
        for (platform::GameObject* o : r.mapObjects->children()) {
            const auto* d = o->getComponent<presentation::DriverDoor>();
            if (d == nullptr) continue;
            const auto* collider = d->doorCollider();
            if (collider != nullptr && collider->enabled())
                v.doors.push_back(rules::DoorState::Closed);
            else
                v.doors.push_back(d->isFreezingSomeone() ? rules::DoorState::Jammed
                                                         : rules::DoorState::Open);
        }
        return v;
    }

    // Declared first, so it goes last: after the engine has let go of the store.
    struct DataFolder {
        std::filesystem::path path;
        DataFolder() {
            static int made = 0;
            path = std::filesystem::temp_directory_path() /
                   ("zelvane-tools-tests-" + std::to_string(::getpid()) + "-" +
                    std::to_string(++made));
            std::filesystem::remove_all(path);
        }
        ~DataFolder() {
            platform::Preferences::close();
            std::error_code ec;
            std::filesystem::remove_all(path, ec);
        }
        DataFolder(const DataFolder&) = delete;
        DataFolder& operator=(const DataFolder&) = delete;
    };

    DataFolder data_;
    scenes::SceneSettings settings_;  // outlives the engine's scenes
    platform::Engine engine_;
    platform::Ref<engine::GameRules> rules_;
};

}  // namespace zelvane::testing
