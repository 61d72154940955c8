// The spiral selector on its own: the circles' layout for a wheel angle, the selection read
// back, SetSelectedEntry's integer turn, empty lists, flicks, taps and transitions.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "menus/spirale_menu.h"
#include "platform/engine.h"
#include "platform/input.h"
#include "platform/physics2d.h"
#include "platform/render/camera.h"
#include "platform/render/line_renderer.h"
#include "platform/render/sprite_renderer.h"
#include "scenes/level_selector.h"
#include "tests/support/engine_driver.h"

namespace zelvane::menus {
namespace {

using namespace platform;

constexpr float PI = 3.14159265f;

// Builds n entries whose label, title and action all carry the index, so a test can tell from a
// string which entry it got: entry 2 is "E2", "Entry 2" and "a2". With n = 0 the list is empty.
std::vector<MenuEntry> entries(int n) {
    std::vector<MenuEntry> out;
    for (int i = 0; i < n; ++i) {
        MenuEntry e;
        e.label = "E" + std::to_string(i);
        e.titleLabel = "Entry " + std::to_string(i);
        e.action = "a" + std::to_string(i);
        out.push_back(e);
    }
    return out;
}

// Builds a small scene holding just the selector and the parts it is wired to, then lets each test
// drive it through the menu's own calls, the wheel's physics or mouse input. Time advances only
// through frames(), so a test that changes something has to play frames before it reads results
// the menu works out per frame. Triggered actions end up in `triggered`.
class SpiralTest : public ::testing::Test {
protected:
    // Frame counts in the tests are times in sixtieths of a second: 90 frames are 1.5 s, 300 are 5
    // s.
    static constexpr float STEP = 1 / 60.f;
    Engine engine;
    Ref<SpiraleMenu> menu;
    Ref<Camera> camera;
    std::vector<std::string> triggered;

    void SetUp() override {
        engine.setScreenSize(400, 400);
        scenes::registerMenuTemplates(engine);
        // The builder is what fills `menu` and `camera`, so both are unset until the scene has
        // been loaded further down.
        engine.registerScene("Spiral", [this](Engine& e, Scene&) {
            GameObject& cam = e.createObject("Main Camera");
            cam.setTag("MainCamera");
            cam.transform().localPosition = {0, 0, -10};
            auto& c = cam.addComponent<Camera>();
            c.orthographicSize = 10;  // 20 pixels a world unit
            camera = &c;
            e.createObject("Physics").addComponent<PhysicsWorld2D>();
            GameObject& root = e.createObject("TestSelector");
            GameObject& w = e.createObject("Wheel", &root);
            auto& wheel = w.addComponent<Rigidbody2D>();
            wheel.pinned = true;
            wheel.circleRadius = 8;
            wheel.setAngularDrag(3);  // as in the menu: a released wheel slows, then snaps
            auto& halo = e.createObject("Halo", &root).addComponent<SpriteRenderer>();
            auto& line = e.createObject("Spiral", &root).addComponent<LineRenderer>();
            auto& s = root.addComponent<SpiraleMenu>();
            s.wheel = &wheel;
            s.halo = &halo;
            s.line = &line;
            s.onActionTrigger = [this](const std::string& a) { triggered.push_back(a); };
            menu = &s;
        });
        engine.loadSceneNow("Spiral");
        frames(1);
    }
    // Every frame has the same length, which keeps the eased and damped motions repeatable.
    void frames(int n) { zelvane::testing::playFrames(engine, n, STEP); }
    Vec2 screen(Vec2 world) const { return camera->worldToScreenPoint({world.x, world.y, 0}); }
    // A press at `from`, held `seconds`, released at `to` (the mouse, with the wheel's
    // physics out of the way: a click is no drag here, as no drag component is in the scene).
    void tap(Vec2 from, Vec2 to, float seconds) {
        // The pointer is moved before the button goes down so that the press counts at `from`.
        // Likewise it reaches `to` in the same frame as the release.
        engine.input().mouseMove(screen(from));
        engine.input().mouseButton(0, true);
        frames(1);
        // The frame just played counts towards the hold: 0.2 s is 12 frames, so 11 remain here.
        // Rounding is needed because the float quotient may fall just under 12, and a plain cast
        // would lose a frame.
        frames(static_cast<int>(std::lround(seconds / STEP)) - 1);
        engine.input().mouseMove(screen(to));
        engine.input().mouseButton(0, false);
        frames(1);
    }
};

// Five entries are repeated over five turns of the spiral, so circle i shows entry i % 5. Each
// entry is selected in turn, and its five copies must line up on one ray.
TEST_F(SpiralTest, FiveEntriesMakeTwentyFiveCirclesAndTheRestingEntryIsOnTheUpwardRay) {
    menu->SetEntries(entries(5));
    ASSERT_EQ(menu->circles().size(), 25u);
    for (int k = 0; k < 5; ++k) {
        menu->SetSelectedEntry(k);
        // 360 / 5 is a whole 72 degrees, so the integer turn of SetSelectedEntry loses nothing
        // here.
        EXPECT_NEAR(menu->wheelAngle(), 72.0f * k, 1e-3) << k;
        frames(2);
        EXPECT_EQ(menu->getSelectedEntryIndex(), k);
        EXPECT_EQ(menu->getSelectedEntry().label, "E" + std::to_string(k));
        // Straight up is PI / 2 in atan2's terms. globalOffset turns the whole layout, so the
        // expected ray turns with it.
        const float up = PI / 2 + menu->globalOffset;
        for (size_t i = static_cast<size_t>(k); i < 25; i += 5) {
            const Vec3 p = menu->circles()[i].object->transform().localPosition;
            if (std::hypot(p.x, p.y) < 0.05f) continue;  // the innermost sit at the centre
            EXPECT_NEAR(std::atan2(p.y, p.x), up, 1e-3) << "entry " << k << ", circle " << i;
        }
        // The circle of the main turn is the selected one, at full size under the halo.
        const auto& selected = menu->circles()[static_cast<size_t>(k) + 15];
        const Vec3 p = selected.object->transform().localPosition;
        EXPECT_NEAR(std::hypot(p.x, p.y), SpiraleMenu::RADIUS, 1e-3);
        EXPECT_NEAR(selected.object->transform().localScale.x, menu->circleScale, 1e-4);
    }
    EXPECT_FLOAT_EQ(SpiraleMenu::scaleFactor(-0.5f), 0.0625f);
    EXPECT_EQ(menu->line->positions.size(), 240u);
}

// Seven entries are used because 360 / 7 = 51.43 is not whole, which makes the truncation visible.
TEST_F(SpiralTest, SetSelectedEntryTurnsInWholeDegreesAndMinusOneSelectsTheLast) {
    menu->SetSelectedEntry(3);  // no entries: nothing moves
    EXPECT_FLOAT_EQ(menu->wheelAngle(), 0);
    EXPECT_EQ(menu->getSelectedEntryIndex(), -1);
    EXPECT_EQ(menu->getSelectedEntry(), MenuEntry::Empty());
    menu->SetEntries(entries(7));
    menu->SetSelectedEntry(2);
    EXPECT_FLOAT_EQ(menu->wheelAngle(), 102);  // 720 / 7 truncated
    menu->SetSelectedEntry(-1);
    // One step back is -51.43, cut to -51 and wrapped to 309. Turning six steps forward would give
    // 308 instead (308.57 truncated), so this value tells the two apart. The index is still 6,
    // since 309 lies within half a step of 308.57.
    EXPECT_FLOAT_EQ(menu->wheelAngle(), 360 - 51);
    EXPECT_EQ(menu->getSelectedEntryIndex(), 6);
    // Released between two entries, the wheel snaps to the nearer one.
    menu->wheel->setRotation(3 * 360.0f / 7 + 20);
    // The wheel was left at 154.29 + 20 = 174.29 degrees. Half a step is 25.71, so entry 3 is
    // still the nearer one.
    frames(90);
    // The snap aims at the exact 154.29, not at the truncated 154 that SetSelectedEntry would set;
    // the tolerance is tight enough to tell them apart.
    EXPECT_NEAR(menu->wheelAngle(), 3 * 360.0f / 7, 0.05f);
}

TEST_F(SpiralTest, AnEmptyListKeepsTheCirclesButSelectsAndTriggersNothing) {
    menu->SetEntries(entries(3));
    const size_t before = menu->circles().size();
    menu->SetEntries({});
    EXPECT_EQ(menu->circles().size(), before);
    EXPECT_EQ(menu->getSelectedEntry(), MenuEntry::Empty());
    menu->TriggerSelectedEntry();
    EXPECT_TRUE(triggered.empty());
    // The circles are checked after a frame has run: the objects stay in the list but must all be
    // inactive by then.
    frames(1);
    for (const auto& c : menu->circles()) EXPECT_FALSE(c.object->activeSelf());
}

TEST_F(SpiralTest, AFlickSpinsUntilItSlowsAndATapThenDoesNotTurn) {
    menu->SetEntries(entries(5));
    frames(1);
    menu->wheel->setAngularVelocity(400);
    frames(1);
    EXPECT_TRUE(menu->isRotating());
    const float spinning = menu->wheelAngle();
    // The tap spans seven frames, six held and one for the release, during which the wheel keeps
    // turning. No target may be set, or the tap would have taken over the spin.
    tap({-6, 0}, {-6, 0}, 0.1f);  // on another entry, while it spins
    EXPECT_FALSE(menu->rotateTo.has_value());
    EXPECT_NE(menu->wheelAngle(), spinning);
    frames(300);  // the wheel's own drag slows it, then it snaps
    EXPECT_FALSE(menu->isRotating());
    const float rest = menu->wheelAngle();
    // remainder gives the signed distance to the nearest multiple of 72, so the wheel may rest on
    // any entry, and 359.99 counts as -0.01 rather than as far from 0.
    EXPECT_NEAR(std::remainder(rest, 72.0f), 0, 0.05f) << rest;
}

TEST_F(SpiralTest, TapsOnTheHaloTriggerAndTapsElsewhereTurnOnlyWhenQuick) {
    menu->SetEntries(entries(5));
    frames(2);
    const Vec2 halo = menu->haloPosition();
    const Vec2 right{4.5f, 0};  // 90 degrees clockwise from the top: one entry on (72)
    // The two places have different time limits: on the halo 0.5 s still triggers and 1.2 s does
    // not, while elsewhere 0.2 s turns the wheel and 0.5 s does not. The left point is 270 degrees
    // clockwise from the top; 270 / 72 = 3.75 is nearest to entry 4, hence 288.
    struct Case {
        const char* what;
        Vec2 from, to;
        float seconds;
        bool triggers;
        float rotateTo;  // < 0: none
    } cases[] = {
        {"a short press on the halo", halo, halo, 0.5f, true, -1},
        {"a long press on the halo", halo, halo, 1.2f, false, -1},
        {"a quick tap on the right", right, right, 0.2f, false, 72},
        {"a slow press on the right", right, right, 0.5f, false, -1},
        {"a quick tap on the left", {-4.5f, 0}, {-4.5f, 0}, 0.2f, false, 288},
    };
    for (const Case& c : cases) {
        triggered.clear();
        // Each case starts from entry 0 with no turn pending, because the cases share one menu and
        // an earlier tap may have left it elsewhere. This is also why the halo must report "a0".
        menu->SetSelectedEntry(0);
        menu->rotateTo.reset();
        tap(c.from, c.to, c.seconds);
        EXPECT_EQ(!triggered.empty(), c.triggers) << c.what;
        if (c.triggers) {
            EXPECT_EQ(triggered.front(), "a0");
        }
        if (c.rotateTo < 0) {
            EXPECT_FALSE(menu->rotateTo.has_value()) << c.what;
        } else {
            // A missing target has to stop the test here, as the next line dereferences the
            // optional.
            ASSERT_TRUE(menu->rotateTo.has_value()) << c.what;
            EXPECT_NEAR(*menu->rotateTo, c.rotateTo, 0.01f) << c.what;
            frames(90);  // eased there, then cleared
            EXPECT_FALSE(menu->rotateTo.has_value()) << c.what;
            // The eased turn ends on its target itself, so this is held to float equality, unlike
            // the looser check after a snap.
            EXPECT_FLOAT_EQ(menu->wheelAngle(), c.rotateTo) << c.what;
        }
    }
}

TEST_F(SpiralTest, ShowEasesInAndAHideDuringAShowEndsAtOnce) {
    menu->SetEntries(entries(4));
    bool visible = false, hidden = false;
    menu->AnimateShow([&] { visible = true; });
    frames(1);  // the next frame starts it
    frames(18);
    EXPECT_GT(menu->transitionAnimationProgress, 0);
    EXPECT_LT(menu->transitionAnimationProgress, 1);
    menu->AnimateHide([&] { hidden = true; });
    // The callback has already run when AnimateHide returns, with no frame played. The show is not
    // cut short: 30 frames later it has called back and progress is 1.
    EXPECT_TRUE(hidden);
    frames(30);
    EXPECT_TRUE(visible);
    EXPECT_FLOAT_EQ(menu->transitionAnimationProgress, 1);
    // Cleared so that the second hide, begun from a fully shown menu, can be seen to take time:
    // unfinished after 10 frames, done by 25.
    hidden = false;
    menu->AnimateHide([&] { hidden = true; });
    frames(10);
    EXPECT_FALSE(hidden);
    EXPECT_LT(menu->transitionAnimationProgress, 1);
    frames(15);
    EXPECT_TRUE(hidden);
    EXPECT_FLOAT_EQ(menu->transitionAnimationProgress, 0);
}

}  // namespace
}  // namespace zelvane::menus
