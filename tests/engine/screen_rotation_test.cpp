// Auto-rotation: the device's setting (or, without one, the player's remembered choice) decides
// between turning with the device and fixed portrait; the play scene applies it when it loads
// and when the focus comes back, and the in-level menu's settings switch the choice.
#include "presentation/screen_rotation.h"

#include <gtest/gtest.h>

#include <optional>

#include "content/stream_data.h"
#include "platform/preferences.h"
#include "platform/render/canvas.h"
#include "platform/render/ui_button.h"
#include "platform/screen.h"
#include "play_scene.h"
#include "scenes/level_menu.h"

namespace zelvane::testing {
namespace {

using platform::AutoRotateSwitches;
using platform::ScreenOrientation;
using presentation::ScreenRotation;

class FakeScreen final : public platform::ScreenBackend {
public:
    std::optional<bool> device;
    std::optional<AutoRotateSwitches> allowed;
    std::optional<ScreenOrientation> orientation;
    int applied = 0, gains = 0;
    std::optional<bool> deviceAutoRotation() override { return device; }
    void setAutorotate(const AutoRotateSwitches& a) override { allowed = a; }
    void setOrientation(ScreenOrientation o) override {
        orientation = o;
        ++applied;
    }
    int focusGains() const override { return gains; }
};

const std::vector<std::string> ROOM = {"#######", "#S...E#", "#######"};

TEST(ScreenRotationTest, TheDevicesSettingWinsAndWithoutOneThePlayersChoiceDoes) {
    PlayScene s(ROOM);  // a data folder of its own
    struct Case {
        std::optional<bool> device;
        std::optional<int> stored;  // the preference; none: never chosen
        bool on;
    } cases[] = {
        {true, 0, true},          {false, 1, false},       {std::nullopt, std::nullopt, true},
        {std::nullopt, 0, false}, {std::nullopt, 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.device.value_or(-1) << " " << c.stored.value_or(-1));
        if (c.stored)
            platform::Preferences::setInt(ScreenRotation::PREFERENCE_KEY, *c.stored);
        else
            platform::Preferences::deleteKey(ScreenRotation::PREFERENCE_KEY);
        FakeScreen screen;
        screen.device = c.device;
        ScreenRotation::ToggleAutoRotation(&screen);
        EXPECT_EQ(screen.orientation,
                  c.on ? ScreenOrientation::AutoRotation : ScreenOrientation::Portrait);
        EXPECT_EQ(screen.allowed, (AutoRotateSwitches{c.on, c.on, c.on, c.on}));
    }
    ScreenRotation::ToggleAutoRotation(nullptr);  // no screen: nothing to do
}

TEST(ScreenRotationTest, AWindowTurnsBySwappingItsSides) {
    struct Case {
        int w, h;
        bool landscape;
        platform::WindowSize turned;
    } cases[] = {
        {450, 800, true, {800, 450}},  {800, 450, true, {800, 450}}, {800, 450, false, {450, 800}},
        {450, 800, false, {450, 800}}, {600, 600, true, {600, 600}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(platform::turnedWindow(c.w, c.h, c.landscape), c.turned) << c.w << "x" << c.h;
}

TEST(ScreenRotationTest, ThePlaySceneAppliesItOnLoadAndFocusAndItsMenuSwitchesIt) {
    PlayScene s(ROOM);
    FakeScreen screen;
    s.settings.screen = &screen;
    s.engine.loadSceneNow("Game");
    s.frame();
    EXPECT_EQ(screen.applied, 1);
    EXPECT_EQ(screen.orientation, ScreenOrientation::AutoRotation);  // on until switched off
    s.frames(5);
    EXPECT_EQ(screen.applied, 1);
    ++screen.gains;  // back from another application
    s.frame();
    EXPECT_EQ(screen.applied, 2);

    auto toggles = s.engine.scene().findComponents<scenes::AutoRotationToggle>(true);
    ASSERT_EQ(toggles.size(), 1u);
    scenes::AutoRotationToggle& toggle = *toggles.front();
    s.input().keyDown(platform::Key::Escape);  // the in-level menu, where the settings are
    s.frame();
    s.input().keyUp(platform::Key::Escape);
    s.frames(30);
    for (const bool on : {false, true}) {
        toggle.button->click();
        s.frame();
        EXPECT_EQ(screen.orientation,
                  on ? ScreenOrientation::AutoRotation : ScreenOrientation::Portrait);
        EXPECT_EQ(platform::Preferences::getInt(ScreenRotation::PREFERENCE_KEY, -1), on ? 1 : 0);
        EXPECT_EQ(toggle.text->text,
                  content::StreamData::T(on ? "ui.autoRotate.on" : "ui.autoRotate.off"));
    }
    // Without screen switches (the browser, headless) there is nothing to offer.
    s.settings.screen = nullptr;
    s.engine.loadSceneNow("Game");
    s.frame();
    EXPECT_TRUE(s.engine.scene().findComponents<scenes::AutoRotationToggle>(true).empty());
}

}  // namespace
}  // namespace zelvane::testing
