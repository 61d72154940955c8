// Moving between levels: where gotoNextLevel leads at the end of each mode, restarts, the
// level title workflow, and which levels the menu opens.
#include <gtest/gtest.h>

#include "content/text_presenters.h"
#include "platform/engine.h"
#include "platform/log.h"
#include "platform/render/canvas.h"
#include "progress/game_data.h"
#include "progress/level_text_update_workflow.h"
#include "scenes/level_selector.h"
#include "tests/content/content_fixture.h"

namespace zelvane::testing {
namespace {

using progress::GameData;
using progress::GameMode;

// Each test gets a package with three story levels, one multi, one demo, one infinte and three
// challenge levels in two chapters. The engine's scenes build nothing, so a test judges a jump by
// the scene's name, the log and the state held in GameData.
class ProgressionTest : public ContentTest {
protected:
    void SetUp() override {
        ContentTest::SetUp();
        // The challenge levels carry a chapter and a level number because their progression
        // depends on where a chapter ends: c1a and c1b make up chapter 01, and c2a alone makes up
        // chapter 02.
        asset("Levels/challenges/c1a.json", levelText("01", "01"));
        asset("Levels/challenges/c1b.json", levelText("01", "02"));
        asset("Levels/challenges/c2a.json", levelText("02", "01"));
        // The cases below count on this content: story indices run from 0 to 2, and c1a, c1b and
        // c2a are challenge levels 0, 1 and 2.
        packagedIndex({"Levels/story/s0.json", "Levels/story/s1.json", "Levels/story/s2.json",
                       "Levels/multi/m0.json", "Levels/demo/d0.json", "Levels/challenges/c1a.json",
                       "Levels/challenges/c1b.json", "Levels/challenges/c2a.json",
                       "Levels/infinte/i0.json"});
        for (const char* name : {"Game", "LevelSelector", "TheEnd", "TheEndDemo", "Start"})
            engine.registerScene(name, [](platform::Engine&, platform::Scene&) {});
        // No jump in these tests leads to "Start", so still being there means that no load was
        // carried out.
        engine.loadSceneNow("Start");
    }
    // The scene after the frame in which a load was asked for.
    std::string next() {
        // A requested load is carried out by a frame, so the name read without this step could
        // still be the old scene's.
        engine.runFrame(1 / 60.f);
        return engine.scene().name();
    }
    platform::Engine engine;
};

TEST_F(ProgressionTest, TheNextLevelOrTheEndOfEachMode) {
    struct Case {
        GameMode mode;
        int current;
        const char* scene;
        // The index moves even when the scene is an end: with three story levels, 2 becomes 3 and
        // shows "TheEnd", while from 3 the next would be 4, past the count, so it wraps to 0. At
        // the end of a challenge chapter the index stays put, as it does in the editor.
        int after;  // currentLevel afterwards
    } cases[] = {
        {GameMode::story, 0, "Game", 1},
        {GameMode::story, 2, "TheEnd", 3},
        {GameMode::story, 3, "Game", 0},  // past the end by more than one: start over
        {GameMode::multi, 0, "TheEnd", 1},
        {GameMode::demo, 0, "TheEndDemo", 1},
        {GameMode::infinte, 0, "LevelSelector", 1},
        {GameMode::challenges, 0, "Game", 1},           // the chapter goes on
        {GameMode::challenges, 1, "LevelSelector", 1},  // its last level, with chapter 02 next
        {GameMode::challenges, 2, "LevelSelector", 2},
        {GameMode::editor, 4, "Game", 4},
    };
    for (const auto& c : cases) {
        // Back to a neutral scene, so that a case cannot pass on the scene the previous one left
        // behind.
        engine.loadSceneNow("Start");
        // gotoNextLevel is given only the engine; it takes the mode and the index from GameData,
        // so both must be set before the call.
        GameData::saveCurrentMode(c.mode);
        GameData::currentLevel = c.current;
        GameData::gotoNextLevel(engine);
        EXPECT_EQ(next(), c.scene) << content::modeName(c.mode) << " " << c.current;
        EXPECT_EQ(GameData::currentLevel, c.after) << content::modeName(c.mode) << " " << c.current;
        EXPECT_EQ(GameData::getCurrentMode(), c.mode);
    }
    // A mode without levels stays where it is.
    engine.loadSceneNow("Start");
    GameData::saveCurrentMode(GameMode::none);
    platform::LogCapture log;
    GameData::gotoNextLevel(engine);
    EXPECT_EQ(next(), "Start");
    EXPECT_TRUE(log.contains(platform::LogLevel::Error, "Couldn't load level list"));
}

TEST_F(ProgressionTest, StartingALevelStoresTheModeAndARestartCountsItself) {
    int restarts = 0;
    auto sub = engine.events().listen<GameData::RestartLevel>(
        [&](const GameData::RestartLevel&) { ++restarts; });
    // A leftover count other than zero, so that the 0 expected below proves that gotoLevel resets
    // it.
    GameData::restartCount = 4;
    GameData::gotoLevel(engine, 1,
                        GameMode::demo);  // no such level: logged, the scene loads anyway
    EXPECT_EQ(next(), "Game");
    EXPECT_EQ(GameData::currentLevel, 1);
    EXPECT_EQ(GameData::restartCount, 0);
    EXPECT_EQ(GameData::getCurrentMode(), GameMode::demo);
    // Both restarts are counted and announced before any frame runs, so neither the event nor the
    // count waits for the scene to load.
    GameData::restartLevel(engine);
    GameData::restartLevel(engine);
    EXPECT_EQ(restarts, 2);
    EXPECT_EQ(GameData::restartCount, 2);
    EXPECT_EQ(next(), "Game");
    GameData::gotoLevel(engine, 0);  // the current mode
    EXPECT_EQ(next(), "Game");
    EXPECT_EQ(GameData::restartCount, 0);
}

// Stands in for the chapter dialog: it records what it was asked to show and leaves the closing to
// the test. An empty text in shown means that Show was not called, or was called with nothing but
// would then still hold the "|".
class FakeChapterText final : public content::ChapterTextPresenter {
public:
    void Show(const std::string& title, const std::string& text,
              std::function<void()> callback) override {
        shown = title + "|" + text;
        // Kept instead of run, so the workflow stays halted until the test calls close().
        close = std::move(callback);
    }
    std::string shown;
    std::function<void()> close;
};

class FakeTips final : public content::TipsPresenter {
public:
    void ChooseTip(const std::string& chapter, const std::string& level) override {
        chosen = chapter + "/" + level;
    }
    std::string chosen;
};

// Has no behaviour of its own; the test needs only its enabled flag, which the workflow switches
// through move.
class Hero final : public platform::Component {};

TEST_F(ProgressionTest, TheLevelTitleAndTheChapterIntroductionBeforeTheFirstLevel) {
    // The placeholders take the numbers as text, so "Chapter {0}" with "01" gives "Chapter 01",
    // leading zero included.
    asset("Lang/en.json", content::writeTranslations({{"ui.chapter", "Chapter {0}"},
                                                      {"ui.level", "Level {0}"},
                                                      {"levels.story.chapter01-title", "The Loop"},
                                                      {"levels.story.chapter01-text", "Doc: hi"}},
                                                     false));
    await(content::StreamData::GetIndex());
    struct Case {
        GameMode mode;
        int level, restarts;
        bool introduction;
    } cases[] = {{GameMode::story, 0, 0, true},
                 {GameMode::story, 0, 1, false},  // not again on a restart
                 {GameMode::story, 1, 0, false},
                 {GameMode::challenges, 0, 0, false}};
    for (const auto& c : cases) {
        // The mode, level and restart count go in before the scene loads, because the workflow
        // takes them from GameData when it runs.
        GameData::saveCurrentMode(c.mode);
        GameData::currentLevel = c.level;
        GameData::restartCount = c.restarts;
        engine.registerScene("Title", [](platform::Engine& e, platform::Scene&) {
            auto& o = e.createObject("Hud");
            auto& w = o.addComponent<progress::LevelTextUpdateWorkflow>();
            // The workflow's references are wired by hand to components on the same object, where
            // the test later finds them by type.
            w.textLevel = &o.addComponent<platform::UIText>();
            w.move = &o.addComponent<Hero>();
            w.chapterText = &o.addComponent<FakeChapterText>();
            w.tipsText = &o.addComponent<FakeTips>();
        });
        engine.loadSceneNow("Title");
        engine.runFrame(1 / 60.f);
        auto& hud = *engine.scene().findRoot("Hud");
        const auto* chapter = hud.getComponent<FakeChapterText>();
        EXPECT_EQ(hud.getComponent<platform::UIText>()->text,
                  c.level == 0 ? "Chapter 01\nLevel 01" : "Chapter 01\nLevel 02");
        EXPECT_EQ(chapter->shown, c.introduction ? "The Loop|Doc: hi" : "");
        // The hero waits for the introduction to be closed, then the tips are chosen.
        EXPECT_EQ(hud.getComponent<Hero>()->enabled(), !c.introduction);
        if (c.introduction) {
            EXPECT_EQ(hud.getComponent<FakeTips>()->chosen, "");
            // Closing continues the workflow at once: the hero is enabled and the tip chosen with
            // no further frame.
            chapter->close();
            EXPECT_TRUE(hud.getComponent<Hero>()->enabled());
        }
        EXPECT_EQ(hud.getComponent<FakeTips>()->chosen, c.level == 0 ? "01/01" : "01/02");
    }
    // In the editor the title is the edited file.
    GameData::saveCurrentMode(GameMode::editor);
    GameData::setLastEditedLevel("mine.json");
    // "Title" is still registered from the loop, so only the mode and the file name differ here.
    engine.loadSceneNow("Title");
    engine.runFrame(1 / 60.f);
    EXPECT_EQ(engine.scene().findRoot("Hud")->getComponent<platform::UIText>()->text, "mine.json");
}

TEST_F(ProgressionTest, TheMenuOpensLevelsByTheRulesOfEachMode) {
    using level::LevelData;
    const auto make = [](const char* id, const char* number) {
        LevelData l;
        l.id = id;
        l.level = number;
        return l;
    };
    // Two chapters of two levels each. Only the number is set, so a chapter's start is recognised
    // by "01".
    const std::vector<LevelData> levels{make("a", "01"), make("b", "02"), make("c", "01"),
                                        make("d", "02")};
    progress::PersistentDataHolder record;
    auto& d = record.data.emplace();
    // Story goes by this index alone: 1 opens levels 0 and 1, and the scores play no part.
    d.bestStoryLevelIdx = 1;
    // In challenges and multi, b is open because a has a score, c because its number is "01", and
    // d stays closed because c has no score.
    d.score = {{"a", 12}, {"b", 9999}};
    struct Case {
        GameMode mode;
        std::vector<bool> open;
    } cases[] = {
        {GameMode::story, {true, true, false, false}},
        {GameMode::demo, {true, true, true, true}},
        // The first of a chapter, or the one after a finished level.
        {GameMode::challenges, {true, true, true, false}},
        {GameMode::multi, {true, true, true, false}},
    };
    for (const auto& c : cases)
        for (size_t i = 0; i < levels.size(); ++i)
            EXPECT_EQ(scenes::levelIsOpen(record, c.mode, levels, i), c.open[i])
                << content::modeName(c.mode) << i;
}

}  // namespace
}  // namespace zelvane::testing
