// The turn engine driving the real play scene: the clock, the checks, the loop, pause and
// resume, fades, leaving for the menu.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>

#include "engine/events.h"
#include "engine/input_bindings.h"
#include "engine/turn_ticker.h"
#include "platform/render/canvas.h"
#include "platform/render/sprite_renderer.h"
#include "play_scene.h"

namespace zelvane::testing {
namespace {

using engine::EventTimeProgress;
using engine::GameRules;
using platform::Key;

const std::vector<std::string> CORRIDOR = {
    "##########",
    "#S......E#",
    "##########",
};

TEST(TurnEngine, ATurnStartsOnInputLastsTheTurnLengthAndEndsWithItsChecks) {
    PlayScene s(CORRIDOR);
    GameRules& r = s.rules();
    EXPECT_TRUE(r.Started());
    EXPECT_EQ(r.nextTurnTime, GameRules::NO_TURN);
    EXPECT_FLOAT_EQ(progress::GameData::turnDuration, 0.45f);  // one hero

    s.frames(10);
    EXPECT_EQ(r.turnCount, 0);  // no input, no turn
    ASSERT_TRUE(r.pause->enabled());

    s.input().keyDown(Key::Right);
    s.frame();
    EXPECT_EQ(r.turnCount, 1);
    const double started = r.nextTurnTime - 0.45;
    EXPECT_NEAR(started, s.now(), 1e-6);
    EXPECT_FALSE(r.pause->enabled());  // the world moves during the turn
    EXPECT_TRUE(r.checksDone->isPending());
    s.input().keyUp(Key::Right);

    // The checks run in the first frame at or after the turn's end, then the engine waits.
    s.until([&] { return !r.checksDone->isPending(); });
    EXPECT_GE(s.now(), started + 0.45 - 1e-6);
    EXPECT_LT(s.now(), started + 0.45 + STEP);
    EXPECT_EQ(r.nextTurnTime, GameRules::NO_TURN);
    EXPECT_TRUE(r.pause->enabled());
    EXPECT_EQ(s.heroCell(), (platform::Vec3Int{2, 1, 0}));
}

TEST(TurnEngine, HoldingADirectionChainsTurnsWithoutPause) {
    PlayScene s(CORRIDOR);
    GameRules& r = s.rules();
    std::vector<double> starts;
    s.input().keyDown(Key::Right);
    int seen = 0;
    s.until([&] {
        if (r.turnCount != seen) {
            seen = r.turnCount;
            starts.push_back(s.now());
        }
        return r.turnCount == 5;
    });
    ASSERT_EQ(starts.size(), 5u);
    for (size_t i = 1; i < starts.size(); ++i) {
        EXPECT_GE(starts[i] - starts[i - 1], 0.45 - 1e-6);
        EXPECT_LE(starts[i] - starts[i - 1], 0.45 + STEP + 1e-6);  // at most one frame late
    }
    EXPECT_EQ(s.heroCell(), (platform::Vec3Int{6, 1, 0}));  // where turn 5 ends
}

TEST(TurnEngine, LoopProgressRisesThroughEachTurnAndWrapsAtTheLoopEnd) {
    PlayScene s(CORRIDOR);
    std::vector<float> seen;
    auto sub = s.engine.events().listen<EventTimeProgress>(
        [&](const EventTimeProgress& e) { seen.push_back(e.progress); });
    s.input().keyDown(Key::Right);
    s.until([&] { return s.rules().turnCount == 7; });
    s.input().keyUp(Key::Right);
    s.untilWaiting();
    ASSERT_FALSE(seen.empty());
    // Within turn k (1-based) the progress runs over [(k-1) mod 6, (k-1) mod 6 + 1] / 6,
    // ending near 1 with turn 6 and starting again near 0 with turn 7.
    float highest = 0;
    size_t wrap = 0;
    for (size_t i = 1; i < seen.size(); ++i) {
        highest = std::max(highest, seen[i - 1]);
        if (seen[i] < seen[i - 1] - 0.5f) wrap = i;
    }
    EXPECT_NEAR(highest, 1.0f, 0.05f);
    ASSERT_GT(wrap, 0u);
    EXPECT_LT(seen[wrap], 0.05f);
    for (float p : seen) EXPECT_LE(p, 1.0f + 1e-4f);
}

TEST(TurnEngine, TheStartLightBrightensAsTheLoopEnds) {
    PlayScene s(CORRIDOR);
    platform::SpriteRenderer& light = *s.rules().startPosLight[0];
    s.input().keyDown(Key::Right);
    s.until([&] { return s.rules().turnCount == 2; });
    const float early = light.color.a;
    s.until([&] { return s.rules().turnCount == 5; });
    s.input().keyUp(Key::Right);
    s.untilWaiting();  // the end of turn 5: the loop is complete
    EXPECT_LT(early, 0.01f);
    EXPECT_GT(light.color.a, 0.9f);
}

TEST(TurnEngine, ATickWhileChecksArePendingWaitsForThem) {
    PlayScene s(CORRIDOR);
    GameRules& r = s.rules();
    s.input().keyDown(Key::Right);
    s.frame();
    s.input().keyUp(Key::Right);
    ASSERT_EQ(r.turnCount, 1);
    r.Tick(0.45f);  // the previous turn's checks have not run yet
    EXPECT_EQ(r.turnCount, 1);
    s.until([&] { return r.turnCount == 2; });
    EXPECT_EQ(r.turnCount, 2);  // run when the checks resolved, not lost
}

TEST(TurnEngine, FadesInAtLoadAndFadesOutBeforeTheNextLevel) {
    PlayScene s(CORRIDOR);
    auto* fade = s.rules().transitionFG->getComponent<platform::SpriteRenderer>();
    ASSERT_NE(fade, nullptr);
    s.frames(15);
    EXPECT_FLOAT_EQ(fade->color.a, 0.0f);  // faded in after 0.2 s

    bool done = false;
    s.rules().FadeOut([&] { done = true; });
    EXPECT_FLOAT_EQ(fade->color.a, 0.0f);
    s.frames(6);
    EXPECT_GT(fade->color.a, 0.0f);
    EXPECT_FALSE(done);
    s.frames(8);
    EXPECT_TRUE(done);
    EXPECT_FLOAT_EQ(fade->color.a, 1.0f);

    s.rules().transitionFG.reset();
    EXPECT_THROW(
        {
            try {
                s.rules().FadeIn();
            } catch (const std::logic_error& e) {
                EXPECT_STREQ(e.what(), "transitionFG should have a value");
                throw;
            }
        },
        std::logic_error);
}

// Without an in-level menu (the play scene's opens on Escape: level_menu_test.cpp).
TEST(TurnEngine, EscapeLeavesForTheMenuAtOnceWithoutAnInLevelMenu) {
    PlayScene s(CORRIDOR);
    s.engine.registerScene("LevelSelector",
                           [](platform::Engine& e, platform::Scene&) { e.createObject("menu"); });
    s.rules().menuOpen = {};
    s.input().keyDown(Key::Escape);
    s.frame();
    EXPECT_EQ(s.engine.scene().name(), "LevelSelector");
}

class CountTicks final : public platform::Component, public engine::ITickable {
public:
    std::vector<double> at;
    void Tick(float) override { at.push_back(engine().clock().now()); }
};

TEST(TurnEngine, TheTurnTickerTicksEveryTurnLengthOnceAKeyWasPressed) {
    PlayScene s(CORRIDOR);
    auto& o = s.engine.createObject("ticker");
    auto& counter = o.addComponent<CountTicks>();
    auto& ticker = o.addComponent<engine::TurnTicker>();
    ticker.objects = {&counter};
    progress::GameData::stepByStepMode = false;
    s.frames(30);
    EXPECT_TRUE(counter.at.empty());  // not before a key
    s.input().keyDown(Key::M);
    s.frame();
    s.input().keyUp(Key::M);
    s.frames(60);
    ticker.Stop();
    s.frames(60);
    progress::GameData::stepByStepMode = true;
    ASSERT_EQ(counter.at.size(), 3u);  // 61 frames of 1/60 s with a turn of 0.45 s
    EXPECT_NEAR(counter.at[1] - counter.at[0], 0.45 + STEP, STEP);

    // An entry that cannot be ticked fails that frame's ticks (logged), not the game.
    platform::LogCapture logs;
    auto* notTickable = o.getComponent<engine::TurnTicker>();
    ticker.objects = {notTickable, &counter};
    progress::GameData::stepByStepMode = false;
    s.input().keyDown(Key::M);
    s.frame();
    progress::GameData::stepByStepMode = true;
    EXPECT_EQ(logs.count(platform::LogLevel::Error), 1);
    EXPECT_EQ(counter.at.size(), 3u);
}

}  // namespace
}  // namespace zelvane::testing

namespace zelvane::testing {
namespace {

// An echo appears on the start at the end of turn 6: a hero waiting there is met.
const std::vector<std::string> MEET_AT_START = {
    "#####",
    "#S.E#",
    "#####",
};

TEST(TurnEngine, AfterALossInputIsIgnoredForTheCooldownThenRestartsTheLevel) {
    PlayScene s(MEET_AT_START);
    int restarts = 0;
    auto sub = s.engine.events().listen<progress::GameData::RestartLevel>(
        [&](const progress::GameData::RestartLevel&) { ++restarts; });
    EXPECT_NE(s.replay("WWWWWW").find("\"outcome\": \"lost\""), std::string::npos);
    ASSERT_TRUE(s.rules().IsLost());
    const double lostAt = s.now();
    EXPECT_NEAR(s.rules().restartCooldown, lostAt + 1.3, STEP);

    // A release before the cooldown does nothing.
    s.input().keyDown(Key::Space);
    s.frame();
    s.input().keyUp(Key::Space);
    s.frames(20);
    EXPECT_EQ(restarts, 0);
    EXPECT_EQ(s.engine.scene().name(), "Game");
    s.until([&] { return s.now() > lostAt + 1.35; });

    // The first release after it fades out (0.2 s), then reloads the scene.
    const int before = progress::GameData::restartCount;
    s.input().keyDown(Key::Space);
    s.frame();
    s.input().keyUp(Key::Space);
    s.frame();
    EXPECT_EQ(restarts, 0);  // fading out
    s.frames(15);
    EXPECT_EQ(restarts, 1);
    EXPECT_EQ(progress::GameData::restartCount, before + 1);
    EXPECT_EQ(s.rules().turnCount, 0);  // the level again, from its start
    EXPECT_FALSE(s.rules().IsLost());
}

// Retrying after a loss: a release of any of the players' keys or controller buttons.
TEST(TurnEngine, EitherPlayersKeysAndControllerButtonsCountAsAnyKey) {
    using platform::PadButton;
    struct Case {
        const char* name;
        int heroes;
        std::optional<Key> key;
        int pad;  // -1: none
        PadButton button;
        bool counts;
    } cases[] = {
        {"Space", 1, Key::Space, -1, PadButton::South, true},
        {"controller A", 1, {}, 0, PadButton::South, true},
        {"controller B", 1, {}, 0, PadButton::East, true},
        {"controller d-pad", 1, {}, 0, PadButton::DpadLeft, true},
        {"second controller, one hero", 1, {}, 1, PadButton::South, false},
        {"hero two's Enter", 2, Key::Return, -1, PadButton::South, true},
        {"hero two's arrow", 2, Key::Left, -1, PadButton::South, true},
        {"hero two's controller A", 2, {}, 1, PadButton::South, true},
        {"an unbound key", 1, Key::F5, -1, PadButton::South, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        platform::Engine e;
        platform::Input& in = e.input();
        in.setBindings(engine::bindingsForHeroes(c.heroes));
        if (c.key) in.keyDown(*c.key);
        if (c.pad >= 0) in.padButton(c.pad, c.button, true);
        EXPECT_FALSE(progress::GameData::AnyKeyToContinue(e));  // a press is not yet a release
        in.newFrame();
        if (c.key) in.keyUp(*c.key);
        if (c.pad >= 0) in.padButton(c.pad, c.button, false);
        EXPECT_EQ(progress::GameData::AnyKeyToContinue(e), c.counts);
    }
}

TEST(TurnEngine, AfterAWinExactly240TurnsPlayByThemselvesThenOnlyTheChecksRun) {
    PlayScene s(MEET_AT_START);
    EXPECT_NE(s.replay("RR").find("\"outcome\": \"won\""), std::string::npos);
    GameRules& r = s.rules();
    const int won = r.endTurn;  // the first automatic turn starts in the frame of the win
    int turns = won;
    double last = s.now();
    std::vector<double> gaps;
    s.until(
        [&] {
            if (r.turnCount != turns) {
                turns = r.turnCount;
                gaps.push_back(s.now() - last);
                last = s.now();
            }
            return r.afterWonCounter == 0;
        },
        240 * 40);
    s.frames(120);
    EXPECT_EQ(r.turnCount, won + 240);
    for (size_t i = 1; i < gaps.size(); ++i) EXPECT_NEAR(gaps[i], 0.45, STEP + 1e-6);
    EXPECT_TRUE(std::isfinite(r.nextTurnTime));  // the checks keep running every turn length
    EXPECT_TRUE(r.IsWon());
}

}  // namespace
}  // namespace zelvane::testing

#include "progress/record/persistent_data.h"

namespace zelvane::testing {
namespace {

const std::vector<std::string> KEY_ROOM = {
    "######",
    "#S.kE#",
    "######",
};

TEST(Progress, AWinStoresTheScoreTheBestLevelAndTheTurns) {
    PlayScene s(KEY_ROOM, {}, [](level::LevelData& l) { l.id = "levels.story.key_room"; });
    progress::GameData::saveCurrentMode(progress::GameMode::story);
    progress::GameData::currentLevel = 4;
    EXPECT_NE(s.replay("RRR").find("\"outcome\": \"won\""), std::string::npos);
    EXPECT_EQ(s.rules().KeysTaken(), 1);
    const auto record = progress::GameData::GetFromPreferences();
    ASSERT_TRUE(record && record->data);
    EXPECT_EQ(record->data->score.at("levels.story.key_room"), 3);
    EXPECT_EQ(record->data->bestStoryLevelIdx, 5);
    EXPECT_EQ(record->data->globalTurnCount, 3);
    progress::GameData::currentLevel = -1;
}

TEST(Progress, ALostAttemptAddsItsTurnsToTheLifetimeTotal) {
    PlayScene s({"#####", "#S.E#", "#####"});
    EXPECT_NE(s.replay("WWWWWW").find("\"outcome\": \"lost\""), std::string::npos);
    const auto record = progress::GameData::GetFromPreferences();
    ASSERT_TRUE(record && record->data);
    EXPECT_EQ(record->data->globalTurnCount, 6);
}

TEST(Progress, AKeyEarnedInAnEarlierWinIsNotShownAgain) {
    auto earned = [](level::LevelData& l) {
        l.id = "levels.story.key_room";
        progress::PersistentDataHolder h;
        h.data.emplace();
        h.data->acquiredKeys[l.id] = {};
        progress::GameData::Persist(std::make_shared<progress::PersistentDataHolder>(h), false);
    };
    PlayScene s(KEY_ROOM, {}, earned);
    int shownKeys = 0;
    for (auto* o : s.rules().mapObjects->children())
        shownKeys += o->compareTag("Key") && o->activeSelf();
    EXPECT_EQ(shownKeys, 0);
    EXPECT_NE(s.replay("RRR").find("\"keysTaken\": 0"), std::string::npos);
}

}  // namespace
}  // namespace zelvane::testing

namespace zelvane::testing {
namespace {

TEST(TwoHeroesFinishing, AFinishedHeroStaysOnItsExitEvenWithADirectionHeld) {
    PlayScene s({
        "######",
        "#S.E.#",
        "#2...#",
        "######",
    });
    // Hero one steps onto its exit in turn 2 while its next move (down) is already pressed.
    const std::string report = s.replay("RRD", "WWW");
    EXPECT_TRUE(s.rules().finished[0]) << report;
    EXPECT_EQ(s.heroCell(0), (platform::Vec3Int{3, 2, 0})) << report;
    EXPECT_EQ(s.rules().path[0]->back(), s.hero(0).EndPosition());
}

}  // namespace
}  // namespace zelvane::testing
