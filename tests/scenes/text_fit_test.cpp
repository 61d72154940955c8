// Every interface text fits its box: each real scene built at phone, small-phone and desktop
// sizes in both languages, every text laid out as the renderer lays it out, and every
// translation a widget shows tried in that widget.
#include "tests/support/text_fit.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "app/replay.h"
#include "content/localisation.h"
#include "content/stream_data.h"
#include "engine/game_rules.h"
#include "engine/level/palette.h"
#include "menus/menu_script.h"
#include "platform/engine.h"
#include "platform/files.h"
#include "platform/input.h"
#include "platform/preferences.h"
#include "progress/game_data.h"
#include "scenes/scenes.h"
#include "scenes/story_texts.h"
#include "tests/support/engine_driver.h"

namespace zelvane::testing {
namespace {

using content::GameMode;
using content::StreamData;
using progress::GameData;

constexpr float STEP = 1.0f / 60.0f;

struct ScreenSize {
    int width, height;
};
constexpr ScreenSize SIZES[] = {{390, 844}, {450, 800}, {1280, 720}};
constexpr const char* LANGUAGES[] = {"en", "fr"};

// The interface's translations (key -> its text in each language).
std::map<std::string, std::vector<std::string>> interfaceTranslations() {
    std::map<std::string, std::vector<std::string>> out;
    for (const char* file : {"en.json", "fr.json"}) {
        const std::string path = std::string(ZELVANE_ASSET_DIR "/Lang/") + file;
        for (const auto& item :
             content::parseTranslations(platform::Files::readText(path).value_or("{}"), file))
            if (item.key.rfind("ui.", 0) == 0 || item.key.rfind("mode.", 0) == 0)
                out[item.key].push_back(item.value);
    }
    return out;
}

class InterfaceTexts : public ::testing::Test {
protected:
    void SetUp() override {
        platform::Files::configure(ZELVANE_ASSET_DIR, data.path.string());
        settings.palette = level::loadPalette(
            platform::Files::readText(ZELVANE_ASSET_DIR "/palette.json").value_or(""),
            "palette.json");
        scenes::registerScenes(engine, settings);
    }
    void TearDown() override {
        content::DeviceLocale::setOverride("");
        StreamData::ClearAllCaches();
        GameData::currentLevel = -1;
        GameData::restartCount = 0;
    }

    // The content loaded afresh in a language.
    void speak(const char* language) {
        content::DeviceLocale::setOverride(language);
        StreamData::ClearAllCaches();
        bool loaded = false;
        StreamData::GetIndex().then([&](const content::StreamDataIndex&) { loaded = true; });
        ASSERT_TRUE(loaded) << language;
    }

    void frames(int n) { zelvane::testing::playFrames(engine, n, STEP); }

    // A press and release of Return, then a moment.
    void tap() {
        engine.input().keyDown(platform::Key::Return);
        frames(1);
        engine.input().keyUp(platform::Key::Return);
        frames(3);
    }

    // Plays a level of the story with move strings, as `zelvane --headless --moves` does.
    app::MoveReplay::Outcome play(const std::string& levelPath, const std::string& moves) {
        std::vector<std::string> paths;
        StreamData::GetIndex().then([&](const content::StreamDataIndex& index) {
            paths = StreamData::getModeLevels(index.levels, GameMode::story);
        });
        GameData::saveCurrentMode(GameMode::story);
        GameData::currentLevel = StreamData::getLevelIdx(paths, levelPath);
        engine.loadSceneNow(scenes::PLAY_SCENE);
        app::MoveReplay replay(moves, "");
        for (int i = 0; i < 20000 && !replay.done(); ++i) {
            engine.input().newFrame();
            replay.feed(engine, STEP);
            engine.runFrame(STEP);
        }
        engine.input().releaseAll();  // a replay ending in a loss may leave its key down
        return replay.outcome(engine);
    }

    // Every canvas of the scene: its texts (also those not shown yet) and the translations its
    // widgets show, in every language.
    void expectEveryTextFits(const std::string& where, bool includeInactive = false) {
        static const auto translations = interfaceTranslations();
        for (platform::GameObject* root : engine.scene().roots()) {
            if (root->getComponent<platform::Canvas>() == nullptr) continue;
            EXPECT_TRUE(everyTextFits(*root, includeInactive)) << where;
            EXPECT_TRUE(allFit(translationsThatDoNotFit(*root, translations, includeInactive)))
                << where;
        }
    }

    // Every chooser once it has come in, with its back, select and unlock buttons, the key
    // counters, the locked notices and the empty chooser's notice.
    void expectTheMenuFits(const std::string& where) {
        GameData::currentLevel = -1;
        engine.loadSceneNow("LevelSelector");
        frames(60);
        auto* menu = engine.scene().findRoot("LevelSelector")->getComponent<menus::MenuScript>();
        ASSERT_NE(menu, nullptr);
        menu->ShowChapterChooser(GameMode::story);
        frames(60);
        expectEveryTextFits("story chapters, " + where);
        menu->chapterSelector->turnBy(1);  // a locked chapter: its notice
        frames(60);
        expectEveryTextFits("locked chapter, " + where);
        menu->ShowLevelChooser(GameMode::story, "01", -1);
        frames(60);
        menu->levelSelector->turnBy(1);  // a locked level
        frames(60);
        expectEveryTextFits("locked level, " + where);
        menu->ShowChallengeChooser(-1);
        frames(60);
        expectEveryTextFits("challenges, " + where);
        menu->ShowLevelChooser(GameMode::challenges, "none", -1);
        frames(60);
        expectEveryTextFits("an empty chooser, " + where);
        menu->ShowModeChooser();
        frames(60);
        for (int i = 0; i < 6; ++i) {
            menu->modeSelector->turnBy(1);
            frames(40);
            expectEveryTextFits(fmt::format("mode {}, {}", i, where));
        }
    }

    struct DataFolder {
        std::filesystem::path path;
        DataFolder() {
            static int made = 0;
            path =
                std::filesystem::temp_directory_path() /
                ("zelvane-text-fit-" + std::to_string(::getpid()) + "-" + std::to_string(++made));
            std::filesystem::remove_all(path);
        }
        ~DataFolder() {
            platform::Preferences::close();
            std::error_code ec;
            std::filesystem::remove_all(path, ec);
        }
    } data;
    scenes::SceneSettings settings;
    platform::Engine engine;
};

TEST_F(InterfaceTexts, EveryScreenFitsAtEverySizeInEveryLanguage) {
    for (const char* language : LANGUAGES) {
        speak(language);
        for (const ScreenSize& size : SIZES) {
            const std::string where = fmt::format("{} at {}x{}", language, size.width, size.height);
            engine.setScreenSize(size.width, size.height);
            engine.loadSceneNow(scenes::FIRST_SCENE);
            expectEveryTextFits("boot, " + where);
            for (const char* end : {"TheEnd", "TheEndDemo"}) {
                engine.loadSceneNow(end);
                frames(2);
                expectEveryTextFits(std::string(end) + ", " + where);
                // Every line of the closing text shown whole, then the credits.
                for (int i = 0; i < 7; ++i) tap();
                expectEveryTextFits(std::string(end) + " text, " + where);
                tap();
                frames(90);
                expectEveryTextFits(std::string(end) + " credits, " + where);
            }
            // The introduction of each story chapter, every line shown whole.
            for (int chapter = 0; chapter < 6; ++chapter) {
                GameData::saveCurrentMode(GameMode::story);
                GameData::currentLevel = chapter * 6;
                GameData::restartCount = 0;
                engine.loadSceneNow(scenes::PLAY_SCENE);
                frames(3);
                for (int i = 0; i < 7; ++i) tap();
                expectEveryTextFits(fmt::format("chapter {}, {}", chapter + 1, where));
            }
            // Every tip in the tips line.
            GameData::currentLevel = 1;
            engine.loadSceneNow(scenes::PLAY_SCENE);
            frames(3);
            auto* tips = engine.scene().findComponents<scenes::DriverTipsText>(true).front();
            for (const char* key : {"tips.controlTheFirst", "tips.holdToContinue", "tips.skipTurn",
                                    "tips.otherWay", "tips.finishToUnlock"}) {
                tips->Animate(StreamData::T(key));
                frames(60);
                expectEveryTextFits(fmt::format("{}, {}", key, where));
            }
            GameData::currentLevel = -1;
            // A win: the level-clear panel once its card has dropped in and its recaps show
            // (also the paradox banner, not shown).
            ASSERT_EQ(play("Levels/story/01_loop02.json", "DDRRRUURR"),
                      app::MoveReplay::Outcome::Won)
                << where;
            frames(240);
            expectEveryTextFits("level clear, " + where, true);
            // A loss: the paradox banner.
            ASSERT_EQ(play("Levels/story/01_loop02.json", "WWWWWWW"),
                      app::MoveReplay::Outcome::Lost)
                << where;
            expectEveryTextFits("paradox, " + where);
            // The menu: the modes, then the story's levels (solved, open and locked rows).
            GameData::currentLevel = -1;
            engine.loadSceneNow("LevelSelector");
            frames(3);
            expectEveryTextFits("modes, " + where);
            GameData::currentLevel = 1;
            engine.loadSceneNow("LevelSelector");
            frames(60);
            expectEveryTextFits("story levels, " + where);
            expectTheMenuFits(where);
        }
    }
}

TEST_F(InterfaceTexts, TheMenuFitsOnAPhoneInLandscape) {
    for (const char* language : LANGUAGES) {
        speak(language);
        engine.setScreenSize(844, 390);
        expectTheMenuFits(fmt::format("{} at 844x390", language));
    }
}

}  // namespace
}  // namespace zelvane::testing
