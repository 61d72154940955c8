// The in-level menu in the real play scene: Escape and Start open and close it, the world
// stands still while it is open, retry restarts, the way back loads the menus, the placement
// mode comes on late and moves the pad (stored on release only), and the result screens'
// buttons answer keys.
#include "scenes/level_menu.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "platform/render/canvas.h"
#include "platform/render/shader_lod.h"
#include "platform/render/ui_button.h"
#include "play_scene.h"
#include "presentation/driver_quality_switch.h"
#include "presentation/joystick_updater.h"

namespace zelvane::testing {
namespace {

using platform::Key;
using platform::PadButton;
using progress::GameData;
using scenes::DriverMenu;

const std::vector<std::string> ROOM = {"#######", "#.....#", "#S...E#", "#######"};

class LevelMenu : public ::testing::Test {
protected:
    LevelMenu() : s(ROOM) {
        s.engine.registerScene(
            "LevelSelector", [](platform::Engine& e, platform::Scene&) { e.createObject("menu"); });
    }
    DriverMenu& menu() { return *s.engine.scene().findComponents<DriverMenu>(true).front(); }
    presentation::JoystickUpdater& pad() { return *s.rules().joystickUpdater[0]; }
    void press(Key k) {
        s.input().keyDown(k);
        s.frame();
        s.input().keyUp(k);
        s.frame();
    }
    void pressStart() {
        s.input().padButton(0, PadButton::Start, true);
        s.frame();
        s.input().padButton(0, PadButton::Start, false);
        s.frame();
    }
    // Past the line's animation.
    void settle() { s.frames(30); }

    PlayScene s;
};

TEST_F(LevelMenu, EscapeAndStartOpenAndCloseItAndTheMaskFollows) {
    for (const bool start : {false, true}) {
        SCOPED_TRACE(start ? "Start" : "Escape");
        start ? pressStart() : press(Key::Escape);
        EXPECT_TRUE(menu().IsMenuOpen());
        EXPECT_EQ(s.engine.scene().name(), "Game");  // no longer straight back to the menus
        EXPECT_GT(menu().maskProgress, 0.0f);
        EXPECT_LT(menu().maskProgress, 1.0f);
        settle();
        EXPECT_EQ(menu().maskProgress, 1.0f);
        start ? pressStart() : press(Key::Escape);
        EXPECT_TRUE(menu().IsMenuOpen());  // closing: still shown until the line has slid back
        settle();
        EXPECT_FALSE(menu().IsMenuOpen());
        EXPECT_EQ(menu().maskProgress, 0.0f);
        EXPECT_EQ(s.engine.clock().timeScale(), 1.0f);
    }
}

TEST_F(LevelMenu, TheQuickRetryHidesWhileThePanelIsOpen) {
    platform::GameObject& quick = menu().retryButton->gameObject();
    menu().menuButton->click();
    EXPECT_FALSE(quick.activeSelf());
    settle();
    menu().menuButton->click();
    EXPECT_TRUE(quick.activeSelf());  // shown again as the close starts
}

TEST_F(LevelMenu, ATurnAskedWhileItIsOpenDoesNotStartNorWaitsForTheClose) {
    press(Key::Escape);
    s.input().keyDown(Key::Right);
    s.frames(60);
    EXPECT_EQ(s.rules().turnCount, 0);
    s.input().keyUp(Key::Right);
    s.frame();
    press(Key::Escape);
    settle();
    s.frames(60);
    EXPECT_EQ(s.rules().turnCount, 0);  // the press made inside the menu was not kept
    EXPECT_EQ(s.tap(Key::Right), 1);    // and the hero plays again once it is closed
}

TEST_F(LevelMenu, ARunningTurnStandsStillWhileItIsOpen) {
    s.input().keyDown(Key::Right);
    ASSERT_TRUE(s.until([&] { return s.rules().turnCount == 1; }));
    s.input().keyUp(Key::Right);
    s.frames(5);  // the hero is on its way
    press(Key::Escape);
    const platform::Vec3 at = s.hero().character->transform().position();
    const double now = s.now();
    s.frames(90);
    EXPECT_EQ(s.hero().character->transform().position(), at);
    EXPECT_EQ(s.now(), now);
    EXPECT_EQ(s.rules().turnCount, 1);
    press(Key::Escape);
    EXPECT_TRUE(s.untilWaiting());
    EXPECT_EQ(s.heroCell(), (platform::Vec3Int{2, 1, 0}));
}

TEST_F(LevelMenu, RetryRestartsTheLevelAndBackLoadsTheMenus) {
    EXPECT_EQ(s.tap(Key::Right), 1);
    press(Key::Escape);
    menu().panelRetry->click();
    ASSERT_TRUE(s.until([&] { return GameData::restartCount == 1; }, 60));
    s.frames(2);
    EXPECT_EQ(s.rules().turnCount, 0);  // a fresh scene
    EXPECT_FALSE(menu().IsMenuOpen());
    EXPECT_EQ(s.engine.clock().timeScale(), 1.0f);

    press(Key::Escape);
    menu().gotoMenuButton->click();
    s.frame();
    EXPECT_EQ(s.engine.scene().name(), "LevelSelector");
    EXPECT_EQ(s.engine.clock().timeScale(), 1.0f);  // the menus do not inherit the pause
}

TEST_F(LevelMenu, TheFocusMovesWithTheArrowsAndEnterChooses) {
    press(Key::Escape);
    ASSERT_TRUE(menu().panelRetry->focused);  // opened by a key: the first button has the focus
    press(Key::Down);
    press(Key::Down);
    press(Key::Down);  // past Move the controls and Sound
    EXPECT_TRUE(menu().gotoMenuButton->focused);
    EXPECT_FALSE(menu().panelRetry->focused);
    press(Key::Return);
    EXPECT_EQ(s.engine.scene().name(), "LevelSelector");
}

TEST(QualityNeedle, TakesTheShortWayRoundAndLandsOnItsTargetAtNineTenths) {
    using presentation::DriverQualitySwitch;
    struct Case {
        float start, target, elapsed, angle;
    } cases[] = {
        {-125, -50, 0, -125},
        {-125, -50, 0.36f, -50 + 0.0f},  // 0.9 of 0.4 s: not yet forced, the ease is past 1
        {-125, -50, 0.37f, -50},
        {-50, -50, 0.2f, -50},     // a second press: the same place all along
        {170, -170, 0.37f, -170},  // through 180°, not back through 0°
    };
    for (const Case& c : cases)
        EXPECT_NEAR(DriverQualitySwitch::needleAt(c.start, c.target, c.elapsed), c.angle, 0.5f)
            << c.start << " to " << c.target << " at " << c.elapsed;
    // The way is clamped: no overshoot beyond the target, and the short way from 170 to -170
    // passes 180, never below 170.
    for (float t = 0; t < 0.4f; t += 0.01f) {
        const float a = DriverQualitySwitch::needleAt(-125, -50, t);
        EXPECT_GE(a, -125.01f);
        EXPECT_LE(a, -49.99f);
        const float b = DriverQualitySwitch::needleAt(170, -170, t);
        EXPECT_GE(b < 0 ? b + 360 : b, 169.99f);
    }
}

TEST_F(LevelMenu, TheQualitySwitchSetsTheEnginesLimitAndSwingsTheNeedleWhileTheWorldStandsStill) {
    using presentation::DriverQualitySwitch;
    auto sw = [&] { return s.engine.scene().findComponents<DriverQualitySwitch>(true).front(); };
    press(Key::Escape);
    settle();
    EXPECT_EQ(s.engine.clock().timeScale(), 0.0f);
    EXPECT_NEAR(sw()->needleAngle(), DriverQualitySwitch::QualityAngle, 0.01f);  // the default
    struct Step {
        bool performance;
        int lod;
        float angle;
    } steps[] = {
        {true, platform::ShaderLOD::PERFORMANCE, DriverQualitySwitch::PerfAngle},
        {true, platform::ShaderLOD::PERFORMANCE, DriverQualitySwitch::PerfAngle},  // again
        {false, platform::ShaderLOD::QUALITY, DriverQualitySwitch::QualityAngle},
    };
    for (const Step& st : steps) {
        (st.performance ? sw()->perfs : sw()->quality)->click();
        EXPECT_EQ(s.engine.shaderMaximumLOD(), st.lod);
        EXPECT_TRUE(sw()->moving());
        EXPECT_EQ(sw()->perfsImage->color, st.performance ? sw()->highlighted : sw()->disabled);
        EXPECT_EQ(sw()->qualityImage->color, st.performance ? sw()->disabled : sw()->highlighted);
        s.frames(23);  // 0.38 s of real time, the clock stopped by the menu
        EXPECT_FALSE(sw()->moving());
        EXPECT_EQ(sw()->needleAngle(), st.angle);
    }
    // The limit outlives the scene; a new one's switch starts on it, and the keys reach it.
    sw()->perfs->click();
    s.engine.loadSceneNow("Game");
    s.frame();
    EXPECT_EQ(s.engine.shaderMaximumLOD(), platform::ShaderLOD::PERFORMANCE);
    press(Key::Escape);
    EXPECT_EQ(sw()->perfsImage->color, sw()->highlighted);
    for (int i = 0; i < 5; ++i) press(Key::Down);  // past the panel's four rows
    EXPECT_TRUE(sw()->quality->focused);
    press(Key::Return);
    EXPECT_EQ(s.engine.shaderMaximumLOD(), platform::ShaderLOD::QUALITY);
    settle();
    EXPECT_EQ(sw()->needleAngle(), DriverQualitySwitch::QualityAngle);
}

TEST_F(LevelMenu, PlacementModeComesOnLateAndGoesOffWithTheClose) {
    press(Key::Escape);
    settle();
    DriverMenu& m = menu();
    m.editMode->click();
    EXPECT_FALSE(m.IsEditModeActive());
    EXPECT_EQ(m.editModeText->text, "Done");  // the label and colour change at once
    EXPECT_EQ(m.editModeText->color, m.activeColor);
    s.frames(6);  // 0.1 s: a second press finds it still off and schedules it again
    m.editMode->click();
    s.frames(9);  // 0.25 s after the first press, 0.15 s after the second
    EXPECT_FALSE(m.IsEditModeActive());
    s.frames(6);
    EXPECT_TRUE(m.IsEditModeActive());
    s.frame();
    EXPECT_EQ(pad().topVisual->color, m.activeColor);
    press(Key::Escape);
    EXPECT_TRUE(m.IsEditModeActive());  // until the close has ended
    settle();
    EXPECT_FALSE(m.IsEditModeActive());
    EXPECT_EQ(m.editModeText->text, "Move the controls");
    EXPECT_EQ(m.editModeText->color, m.normalColor);
}

TEST_F(LevelMenu, ADraggedPadIsStoredOnReleaseOnlyAndKeptOnTheNextVisit) {
    press(Key::Escape);
    settle();
    menu().editMode->click();
    s.frames(20);
    ASSERT_TRUE(menu().IsEditModeActive());
    const platform::Vec2 before = pad().InputStaticScreenPosition();
    // A finger lands beside the pad (450 x 800: the pad sits at the bottom centre), slides
    // left and lifts.
    s.input().touch(1, platform::TouchPhase::Began, {225, 120});
    s.frame();
    s.input().touch(1, platform::TouchPhase::Moved, {120, 130});
    s.frames(2);
    EXPECT_NEAR(pad().InputStaticScreenPosition().x, 120, 1);
    EXPECT_FALSE(platform::Preferences::hasKey(GameData::INPUT_VERTICAL_X));  // not yet
    s.input().touch(1, platform::TouchPhase::Ended, {110, 130});
    s.frames(2);
    ASSERT_TRUE(platform::Preferences::hasKey(GameData::INPUT_VERTICAL_X));
    const platform::Vec2 stored = GameData::inputStaticVerticalAnchoredPosition();
    EXPECT_NEAR(stored.x, 110 - 225, 1);
    EXPECT_NEAR(stored.y, 130, 1);
    EXPECT_NE(pad().InputStaticScreenPosition().x, before.x);
    EXPECT_FALSE(platform::Preferences::hasKey(GameData::INPUT_HORIZONTAL_X));  // one per shape

    // The next visit of a level puts the pad there; a landscape screen keeps its own place.
    s.engine.loadSceneNow("Game");
    s.frames(2);
    EXPECT_NEAR(pad().InputStaticScreenPosition().x, 110, 1);
    s.engine.setScreenSize(800, 450);
    s.frames(2);
    EXPECT_GT(pad().InputStaticScreenPosition().x, 400);  // the layout's corner on the right
}

TEST_F(LevelMenu, APressInTheMenuStripOrOnThePanelDoesNotMoveThePad) {
    press(Key::Escape);
    settle();
    menu().editMode->click();
    s.frames(20);
    const platform::Vec2 before = pad().InputStaticScreenPosition();
    for (const platform::Vec2 at : {platform::Vec2{300, 790}, platform::Vec2{100, 650}}) {
        s.input().touch(2, platform::TouchPhase::Began, at);
        s.frame();
        s.input().touch(2, platform::TouchPhase::Ended, at);
        s.frames(2);
    }
    EXPECT_EQ(pad().InputStaticScreenPosition(), before);
    EXPECT_FALSE(platform::Preferences::hasKey(GameData::INPUT_VERTICAL_X));
}

TEST(LevelMenuTwoHeroes, APressDragsThePadOnItsSideAndTheOtherMirrorsIt) {
    PlayScene s({"#########", "#S.....E#", "#2.....F#", "#########"});
    auto& menu = *s.engine.scene().findComponents<DriverMenu>(true).front();
    auto& one = *s.rules().joystickUpdater[0];
    auto& two = *s.rules().joystickUpdater[1];
    ASSERT_TRUE(two.gameObject().activeInHierarchy());
    menu.menuButton->click();
    s.frame();
    menu.editMode->click();
    s.frames(20);
    ASSERT_TRUE(menu.IsEditModeActive());
    // 450 x 800: hero two's pad is on the right; a finger there takes it to x 340.
    s.input().touch(1, platform::TouchPhase::Began, {380, 110});
    s.frame();
    s.input().touch(1, platform::TouchPhase::Moved, {340, 120});
    s.frame();
    s.input().touch(1, platform::TouchPhase::Ended, {340, 120});
    s.frames(2);
    EXPECT_NEAR(two.InputStaticScreenPosition().x, 340, 1);
    EXPECT_NEAR(one.InputStaticScreenPosition().x, 450 - 340, 1);  // the mirror image
    EXPECT_NEAR(one.InputStaticScreenPosition().y, two.InputStaticScreenPosition().y, 0.01);
    const platform::Vec2 stored = GameData::inputStaticVerticalAnchoredPosition();
    EXPECT_NEAR(stored.x, 110 - 225, 1);  // stored in player one's form
}

// --- the result screens' buttons ----------------------------------------------------------

TEST_F(LevelMenu, TheWinPanelsArrowsReachRetryAndMenu) {
    struct Case {
        int steps;  // presses of Right from Next
        const char* scene;
        int restarts;
    } cases[] = {{1, "Game", 1}, {2, "LevelSelector", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.steps);
        GameData::restartCount = 0;
        s.engine.loadSceneNow("Game");
        s.frame();
        s.replay("RRRR");
        ASSERT_TRUE(s.rules().IsWon());
        s.frames(40);  // the panel gives Next the focus
        for (int i = 0; i < c.steps; ++i) press(Key::Right);
        EXPECT_FALSE(s.rules().gotoNextLevel->focused);
        press(Key::Return);
        s.frames(20);
        EXPECT_EQ(s.engine.scene().name(), c.scene);
        EXPECT_EQ(GameData::restartCount, c.restarts);
    }
}

TEST_F(LevelMenu, TheLossBannerRetriesOnAnyKeyAndLeavesOnEscapeOrMenu) {
    struct Case {
        const char* name;
        bool escape;
        const char* scene;
    } cases[] = {{"a key", false, "Game"},
                 {"Escape", true, "LevelSelector"},
                 {"Menu", false, "LevelSelector"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GameData::restartCount = 0;
        s.engine.loadSceneNow("Game");
        s.frame();
        const std::string line = s.replay("WWWWWW");  // met by its own echo
        ASSERT_TRUE(s.rules().IsLost()) << line;
        s.frames(90);  // past the cooldown
        if (std::string(c.name) == "Menu") {
            for (auto* b : s.rules().paradox->getComponentsInChildren<platform::UIButton>())
                if (b->gameObject().name() == "menu") b->click();
        } else {
            press(c.escape ? Key::Escape : Key::Space);
        }
        s.frames(20);
        EXPECT_EQ(s.engine.scene().name(), c.scene);
        EXPECT_EQ(GameData::restartCount, std::string(c.scene) == "Game" ? 1 : 0);
    }
}

}  // namespace
}  // namespace zelvane::testing
