// The music player, the mute button and the small widgets: the one player across scene
// loads, the mute by M and by the button (stored), the wobble and its link, the double tap.
#include "presentation/audio_script.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/audio.h"
#include "platform/files.h"
#include "platform/input.h"
#include "platform/link.h"
#include "platform/preferences.h"
#include "platform/render/canvas.h"
#include "platform/render/ui_button.h"
#include "presentation/widgets.h"
#include "scene_fixture.h"
#include "tests/support/engine_driver.h"

namespace zelvane::presentation {
namespace {

using platform::Key;
using platform::Preferences;

// Two scenes that each build a music player on the same output, like the game's scenes, and
// a mute button on a canvas; the preference store lives in a folder of its own.
class AudioScriptTest : public ::testing::Test {
protected:
    static constexpr float STEP = 1 / 64.f;
    struct DataFolder {
        std::filesystem::path path = std::filesystem::temp_directory_path() /
                                     ("zelvane-audio-" + std::to_string(::getpid()));
        DataFolder() {
            std::filesystem::remove_all(path);
            platform::Files::configure(ZELVANE_ASSET_DIR, path.string());
        }
        ~DataFolder() {
            Preferences::close();
            std::filesystem::remove_all(path);
        }
    } data;
    platform::LogCapture logs;
    platform::NullAudio audio;
    platform::Engine engine;

    void SetUp() override {
        for (const char* name : {"A", "B"})
            engine.registerScene(name, [this](platform::Engine& e, platform::Scene&) {
                auto& player = e.createObject("AudioScript").addComponent<AudioScript>();
                player.source_ = &audio;
                player.on = platform::Sprite{"on"};
                player.off = platform::Sprite{"off"};
                platform::GameObject& canvas = e.createObject("Canvas");
                canvas.addComponent<platform::Canvas>();
                platform::GameObject& b = e.createObject("Sound", &canvas);
                b.addComponent<platform::RectTransform>().place({0.5f, 0.5f}, {0, 0}, {50, 50});
                auto& toggle = b.addComponent<ToggleSound>();
                toggle.btn = &b.addComponent<platform::UIButton>();
                toggle.image = &b.addComponent<platform::UIImage>();
            });
    }
    void frames(int n) { zelvane::testing::playFrames(engine, n, STEP); }
    void pressM() {
        engine.input().keyDown(Key::M);
        frames(1);
        engine.input().keyUp(Key::M);
        frames(1);
    }
    ToggleSound& button() { return *engine.scene().findComponents<ToggleSound>().front(); }
    std::vector<AudioScript*> players() {
        auto all = engine.persistentScene().findComponents<AudioScript>(true);
        for (AudioScript* a : engine.scene().findComponents<AudioScript>(true)) all.push_back(a);
        return all;
    }
};

TEST_F(AudioScriptTest, OnePlayerLivesAcrossSceneLoadsAndKeepsItsMute) {
    engine.loadSceneNow("A");
    frames(2);
    EXPECT_EQ(AudioScript::source, &audio);
    pressM();
    EXPECT_TRUE(audio.muted());
    EXPECT_EQ(button().image->sprite.path, "off");  // the button follows M
    AudioScript* first = players().front();

    engine.loadScene("B");
    frames(3);
    ASSERT_EQ(players().size(), 1u);  // the second player removed itself
    EXPECT_EQ(players().front(), first);
    EXPECT_TRUE(audio.muted());
    EXPECT_EQ(button().image->sprite.path, "off");

    button().btn->click();
    EXPECT_FALSE(audio.muted());
    EXPECT_EQ(button().image->sprite.path, "on");
    EXPECT_EQ(Preferences::getInt(AudioScript::MUTE_KEY, -1), 0);
}

TEST_F(AudioScriptTest, TheMuteIsStoredAndReadByTheNextPlayer) {
    engine.loadSceneNow("A");
    frames(2);
    pressM();
    EXPECT_EQ(Preferences::getInt(AudioScript::MUTE_KEY, -1), 1);
    // As in a new run: the player is gone and the new output starts unmuted.
    for (AudioScript* a : players()) engine.destroyImmediate(a->gameObject());
    EXPECT_EQ(AudioScript::source, nullptr);
    audio.setMuted(false);
    // The stored mute is read when the next player registers.
    engine.loadSceneNow("B");
    frames(1);
    EXPECT_TRUE(audio.muted());
    EXPECT_EQ(button().image->sprite.path, "off");
    // Muted, nothing is heard; unmuted by M, effects are.
    AudioScript::play(platform::Sound::step);
    pressM();
    AudioScript::play(platform::Sound::win);
    EXPECT_EQ(audio.played(), std::vector<platform::Sound>{platform::Sound::win});
}

TEST_F(AudioScriptTest, WithoutAMusicPlayerTheButtonIsSwitchedOff) {
    engine.registerScene("Silent", [](platform::Engine& e, platform::Scene&) {
        auto& p = e.createObject("AudioScript").addComponent<AudioScript>();  // no output
        p.on = platform::Sprite{"on"};
        platform::GameObject& b = e.createObject("Sound");
        b.addComponent<ToggleSound>();
    });
    engine.loadSceneNow("Silent");
    frames(2);
    EXPECT_EQ(AudioScript::source, nullptr);
    EXPECT_FALSE(engine.scene().findRoot("Sound")->activeSelf());
    EXPECT_EQ(engine.scene().findRoot("AudioScript"), nullptr);
    AudioScript::play(platform::Sound::step);  // no output, no failure
    AudioScript::setPitch(1.5f);
}

using testing::SceneTest;
using WidgetsTest = SceneTest;

TEST_F(WidgetsTest, ThreeQuickPressesAreTwoDoubleTaps) {
    auto& tap = object("Tap").addComponent<DoubleTapHandler>();
    int raised = 0;
    tap.OnDoubleTap = [&] { ++raised; };
    frames(1);
    tap.TriggerDoubleTap();  // the first press never counts
    frames(10);              // 0.156 s later
    tap.TriggerDoubleTap();
    frames(10);
    tap.TriggerDoubleTap();
    EXPECT_EQ(raised, 2);
    frames(13);  // 0.203 s: too slow
    tap.TriggerDoubleTap();
    EXPECT_EQ(raised, 2);
}

TEST_F(WidgetsTest, AClickWobblesForFourTenthsOfASecondAndOpensTheLink) {
    platform::GameObject& o = object("Logo");
    o.addComponent<platform::RectTransform>();
    auto& button = o.addComponent<platform::UIButton>();
    auto& shake = o.addComponent<OnClickShake>();
    shake.link = "https://zelvane.example/about";
    std::vector<std::string> opened;
    shake.openLink = [&](const std::string& url) {
        opened.push_back(url);
        return true;
    };
    frames(1);
    button.click();
    float swing = 0;
    for (int i = 0; i < 26; ++i) {  // 0.406 s
        frames(1);
        swing = std::max(swing, std::abs(o.transform().localEulerAngles.z));
    }
    EXPECT_GT(swing, 3.0f);
    EXPECT_LE(swing, OnClickShake::ANGLE / 2 + 0.01f);
    EXPECT_NEAR(o.transform().localEulerAngles.z, 0, 1e-3);  // rests straight at the end
    EXPECT_EQ(opened, std::vector<std::string>{"https://zelvane.example/about"});
}

TEST(Link, OnlyPlainWebAddressesAreOpened) {
    struct Case {
        const char* url;
        bool ok;
    } cases[] = {{"https://zelvane.example/about", true},
                 {"http://example.org", true},
                 {"file:///etc/passwd", false},
                 {"javascript:alert(1)", false},
                 {"https://", false},
                 {"https:///path", false},
                 {"https://a.example/x y", false},
                 {"https://a.example/\n--x", false},
                 {"https://a.example/\"", false},
                 {"ftp://a.example", false},
                 {"", false}};
    for (const Case& c : cases) EXPECT_EQ(platform::isOpenableLink(c.url), c.ok) << c.url;
    platform::LogCapture logs;
    EXPECT_FALSE(platform::openLink("file:///etc/passwd"));  // refused before the system
}

}  // namespace
}  // namespace zelvane::presentation
