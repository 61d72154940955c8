// Level set-up in the real play scene: the level of the current mode from the content index,
// the editor's level (the last edited file, or the first level), and the progress record.
#include <gtest/gtest.h>

#include <cmath>

#include "content/level_editor_paths.h"
#include "engine/game_rules.h"
#include "engine/level/palette.h"
#include "menus/menu_script.h"
#include "platform/engine.h"
#include "platform/input.h"
#include "platform/log.h"
#include "platform/render/canvas.h"
#include "scenes/scenes.h"
#include "tests/content/content_fixture.h"
#include "tests/support/engine_driver.h"

namespace zelvane::testing {
namespace {

using progress::GameData;
using progress::GameMode;

class LevelSetupTest : public ::testing::Test {
protected:
    void SetUp() override {
        data = fs::temp_directory_path() / ("zelvane-setup-" + std::to_string(getpid()));
        fs::remove_all(data);
        platform::Files::configure(ZELVANE_ASSET_DIR, data.string());
        platform::Preferences::open((data / "preferences.sqlite").string());
        content::StreamData::ClearAllCaches();
        content::DeviceLocale::setOverride("en");
        GameData::currentLevel = -1;
        settings.palette = level::loadPalette(
            platform::Files::readAsset("palette.json").value_or(""), "palette.json");
        scenes::registerScenes(engine, settings);
        engine.setScreenSize(450, 800);
    }
    void TearDown() override {
        platform::Preferences::close();
        content::StreamData::ClearAllCaches();
        content::DeviceLocale::setOverride("");
        fs::remove_all(data);
    }
    engine::GameRules& play() {
        engine.loadSceneNow("Game");
        engine.runFrame(1 / 60.f);
        return *engine.scene().findComponents<engine::GameRules>(true).front();
    }
    static platform::Vec3Int cellOf(platform::Vec3 p) {
        return {static_cast<int>(std::floor(p.x)), static_cast<int>(std::floor(p.y)), 0};
    }
    level::LevelData packaged(const std::string& path) {
        return await(content::StreamData::loadLevel(path));
    }

    fs::path data;
    scenes::SceneSettings settings;
    platform::Engine engine;
};

TEST_F(LevelSetupTest, PlayModeLaysTheCurrentLevelWithItsDialogueAndTheRecord) {
    GameData::saveCurrentMode(GameMode::story);
    GameData::currentLevel = 1;
    const auto index = await(content::StreamData::GetIndex());
    const auto second = content::StreamData::getModeLevels(index.levels, GameMode::story).at(1);
    auto& rules = play();
    ASSERT_TRUE(rules.levelData);
    EXPECT_EQ(rules.levelData->path, second);
    EXPECT_TRUE(rules.Started());
    EXPECT_EQ(rules.startGridPos[0], cellOf(rules.levelData->start));
    // The second story level tells the story: its lines are in the scene.
    EXPECT_FALSE(rules.dialogTexts.empty());
    EXPECT_EQ(rules.dialogTexts, content::StreamData::GetLevelTexts(rules.levelData->id));
    ASSERT_TRUE(rules.progressRecord);
    EXPECT_TRUE(rules.progressRecord->data);
}

TEST_F(LevelSetupTest, ALevelOutsideTheModesListDoesNotStart) {
    GameData::saveCurrentMode(GameMode::demo);
    GameData::currentLevel = 40;
    auto& rules = play();
    EXPECT_FALSE(rules.levelData);
    EXPECT_FALSE(rules.Started());
}

TEST_F(LevelSetupTest, TheEditorOpensTheLastEditedFileOrElseTheFirstLevel) {
    const auto debut = packaged("Levels/story/debut.json");
    const auto other = packaged("Levels/demo/01_taste06.json");
    fs::create_directories(content::LevelEditorPaths::GetLevelFilePath(""));
    std::ofstream(content::LevelEditorPaths::GetLevelFilePath("mine.json"))
        << level::writeLevel(other, true);
    struct Case {
        const char* edited;
        platform::Vec3 start;
        const char* editedAfter;
    } cases[] = {{"", debut.start, "level_001.json"},
                 {"mine.json", other.start, "mine.json"},
                 {"gone.json", debut.start, "level_001.json"},
                 // A stored name is a file name of the level folder, never a way out of it:
                 // neither a real file beside the folder nor a URL is opened.
                 {"../outside.json", debut.start, "level_001.json"},
                 {"../../../../etc/hostname", debut.start, "level_001.json"},
                 {"https://127.0.0.1:9/x.json", debut.start, "level_001.json"},
                 {"mylevels/../outside.json", debut.start, "level_001.json"}};
    std::ofstream(data / "outside.json") << level::writeLevel(other, true);
    for (const auto& c : cases) {
        GameData::saveCurrentMode(GameMode::editor);
        GameData::setLastEditedLevel(c.edited);
        platform::LogCapture log;
        auto& rules = play();
        EXPECT_TRUE(rules.Started()) << c.edited;
        EXPECT_FALSE(rules.levelData) << c.edited;  // no level of the index in the editor
        EXPECT_TRUE(rules.dialogTexts.empty());
        EXPECT_EQ(rules.startGridPos[0], cellOf(c.start)) << c.edited;
        EXPECT_EQ(GameData::LastEditedLevel(), c.editedAfter) << c.edited;
    }
}

TEST_F(LevelSetupTest, ARelativeDataFolderOpensTheEditedFileFromItsLevelFolder) {
    const auto other = packaged("Levels/demo/01_taste06.json");
    platform::Files::configure(ZELVANE_ASSET_DIR, fs::relative(data, fs::current_path()).string());
    fs::create_directories(content::LevelEditorPaths::GetLevelFilePath(""));
    std::ofstream(data / "mylevels" / "mine.json") << level::writeLevel(other, true);
    GameData::saveCurrentMode(GameMode::editor);
    GameData::setLastEditedLevel("mine.json");
    auto& rules = play();
    EXPECT_EQ(rules.startGridPos[0], cellOf(other.start));
    EXPECT_EQ(GameData::LastEditedLevel(), "mine.json");
}

TEST(LevelEditorPaths, ALevelNameIsAPlainFileName) {
    using content::LevelEditorPaths;
    for (const char* good : {"level_001.json", "noname_12.json", "..json", "a b.json"})
        EXPECT_TRUE(LevelEditorPaths::isLevelName(good)) << good;
    for (const std::string& bad :
         {std::string(""), std::string("."), std::string(".."), std::string("../x.json"),
          std::string("/etc/hostname"), std::string("sub/x.json"), std::string("a\\b.json"),
          std::string("https://host/x.json"), std::string("C:x.json"), std::string("a\nb.json"),
          std::string(256, 'a')}) {
        EXPECT_FALSE(LevelEditorPaths::isLevelName(bad)) << bad;
        if (!bad.empty()) {
            EXPECT_THROW(LevelEditorPaths::GetLevelFilePath(bad), std::invalid_argument);
        }
    }
}

}  // namespace
}  // namespace zelvane::testing

namespace zelvane::testing {
namespace {

class ScreensTest : public LevelSetupTest {
protected:
    void frames(int n) { zelvane::testing::playFrames(engine, n); }
    void press(platform::Key k) { zelvane::testing::pressKey(engine, k); }
    void padPress(platform::PadButton b) { zelvane::testing::pressPadButton(engine, b); }
};

// What the keyboard focus of the menu is on: with the quit question open, the name of its
// button showing a focus ring; otherwise the label of the active chooser's selected entry.
std::string focusedInMenu(platform::Engine& engine) {
    platform::GameObject* menu = engine.scene().findRoot("LevelSelector");
    if (menu == nullptr) return "";
    for (auto* rt : menu->getComponentsInChildren<platform::RectTransform>()) {
        platform::GameObject& ring = rt->gameObject();
        if (ring.name() == "FocusRing" && ring.parent() != nullptr) return ring.parent()->name();
    }
    auto* script = menu->getComponent<menus::MenuScript>();
    menus::SpiraleMenu* chooser = script ? script->activeChooser() : nullptr;
    return chooser ? chooser->getSelectedEntry().label.value_or("") : "";
}

TEST_F(ScreensTest, BootLoadsTheContentThenOpensTheMenuEvenAfterAFailure) {
    engine.loadSceneNow("Boot");
    frames(2);
    EXPECT_EQ(engine.scene().name(), "LevelSelector");
    EXPECT_FALSE(content::StreamData::getLevelDatas({"Levels/story/debut.json"}).empty());
    // Without a content index.
    content::StreamData::ClearAllCaches();
    platform::Files::configure((data / "no-assets").string(), data.string());
    platform::LogCapture log;
    engine.loadSceneNow("Boot");
    frames(2);
    EXPECT_EQ(engine.scene().name(), "LevelSelector");
    EXPECT_TRUE(log.contains(platform::LogLevel::Error, "Init error "));
}

TEST_F(ScreensTest, TheMenuTurnsToAModeThenStartsAnOpenLevel) {
    engine.loadSceneNow("Boot");
    frames(62);                    // the mode chooser has come in
    press(platform::Key::Return);  // a new player's Continue: the first story level
    frames(1);
    EXPECT_EQ(engine.scene().name(), "Game");
    EXPECT_EQ(GameData::currentLevel, 0);
    EXPECT_EQ(GameData::getCurrentMode(), GameMode::story);
    // Back in the menu, the level just played is shown; Escape goes back to the chapters,
    // then to the modes.
    engine.loadSceneNow("LevelSelector");
    frames(60);
    EXPECT_EQ(focusedInMenu(engine), "L01");
    press(platform::Key::Escape);
    frames(60);
    EXPECT_EQ(focusedInMenu(engine), "C01");
    press(platform::Key::Escape);
    frames(60);
    for (int i = 0; i < 3; ++i) press(platform::Key::Down);  // Duo
    frames(60);
    press(platform::Key::Return);  // its first chapter's levels, the first selected
    frames(60);
    press(platform::Key::Return);
    frames(1);
    EXPECT_EQ(engine.scene().name(), "Game");
    EXPECT_EQ(GameData::getCurrentMode(), GameMode::multi);
    EXPECT_EQ(GameData::currentLevel, 0);
}

TEST_F(ScreensTest, ArrowsAndTheControllerTurnTheWheelAndEnterOpensTheSelectedEntry) {
    using content::StreamData;
    engine.loadSceneNow("Boot");
    frames(62);
    EXPECT_EQ(focusedInMenu(engine), StreamData::T("ui.play"));
    press(platform::Key::Down);
    frames(40);
    EXPECT_EQ(focusedInMenu(engine), StreamData::T("mode.story"));
    press(platform::Key::Up);
    press(platform::Key::Up);  // before the first: round to the last
    frames(40);
    EXPECT_EQ(focusedInMenu(engine), StreamData::T("mode.editor"));
    press(platform::Key::Right);
    frames(40);
    EXPECT_EQ(focusedInMenu(engine), StreamData::T("ui.play"));
    // The mouse wheel: down a notch, the next entry; up, back.
    engine.input().scroll(-1);
    frames(40);
    EXPECT_EQ(focusedInMenu(engine), StreamData::T("mode.story"));
    engine.input().scroll(1);
    frames(40);
    EXPECT_EQ(focusedInMenu(engine), StreamData::T("ui.play"));
    // The controller's d-pad and A do the same.
    for (int i = 0; i < 4; ++i) padPress(platform::PadButton::DpadDown);
    frames(40);
    EXPECT_EQ(focusedInMenu(engine), StreamData::T("mode.demo"));
    padPress(platform::PadButton::South);
    frames(60);
    EXPECT_EQ(focusedInMenu(engine), "L01");  // the demo's first level
    press(platform::Key::Down);
    frames(40);
    EXPECT_EQ(focusedInMenu(engine), "L02");
    press(platform::Key::Return);
    frames(1);
    EXPECT_EQ(engine.scene().name(), "Game");
    EXPECT_EQ(GameData::getCurrentMode(), GameMode::demo);
    EXPECT_EQ(GameData::currentLevel, 1);
}

TEST_F(ScreensTest, EscapeOnTheFirstPageAsksWhetherToQuit) {
    engine.loadSceneNow("Boot");
    frames(62);
    platform::GameObject* menu = engine.scene().findRoot("LevelSelector");
    ASSERT_NE(menu, nullptr);
    auto question = [&] {
        for (auto* c : menu->children())
            if (c->name() == "Quit") return c->activeSelf();
        return false;
    };
    EXPECT_FALSE(question());
    // Escape or controller B cancels it; nothing moves behind it meanwhile.
    press(platform::Key::Escape);
    EXPECT_TRUE(question());
    EXPECT_EQ(focusedInMenu(engine), "Yes");
    press(platform::Key::Down);
    EXPECT_EQ(focusedInMenu(engine), "No");
    press(platform::Key::Escape);
    EXPECT_FALSE(question());
    EXPECT_EQ(focusedInMenu(engine), content::StreamData::T("ui.play"));  // Continue
    padPress(platform::PadButton::East);
    EXPECT_TRUE(question());
    padPress(platform::PadButton::East);
    EXPECT_FALSE(question());
    // Enter on "Cancel" closes it; Enter on "Quit" asks the host to end the program.
    press(platform::Key::Escape);
    press(platform::Key::Right);
    press(platform::Key::Return);
    EXPECT_FALSE(question());
    EXPECT_FALSE(engine.quitRequested());
    EXPECT_EQ(engine.scene().name(), "LevelSelector");
    press(platform::Key::Escape);
    press(platform::Key::Return);
    EXPECT_TRUE(engine.quitRequested());
}

TEST_F(ScreensTest, TheClosingScenesReturnToTheMenu) {
    // Through the closing text (each line typed, then shown whole, then the next) and the
    // credits: a few dozen presses at most.
    for (const char* scene : {"TheEnd", "TheEndDemo"}) {
        engine.loadSceneNow(scene);
        frames(60);
        for (int i = 0; i < 40 && engine.scene().name() == scene; ++i) {
            press(platform::Key::Space);
            frames(50);
        }
        EXPECT_EQ(engine.scene().name(), "LevelSelector") << scene;
    }
}

}  // namespace
}  // namespace zelvane::testing
