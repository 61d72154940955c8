// The menu scene as a player meets it: which entries each chooser offers, what is locked,
// the scores, back and its preselection, a challenge opened with keys (a fake wallet, then the
// stored record's), and the keys screen over the mode chooser.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "content/localisation.h"
#include "content/stream_data.h"
#include "engine/level/palette.h"
#include "menus/menu_script.h"
#include "menus/multi_drag_rigidbody2d.h"
#include "platform/engine.h"
#include "platform/files.h"
#include "platform/input.h"
#include "platform/log.h"
#include "platform/physics2d.h"
#include "platform/preferences.h"
#include "platform/render/camera.h"
#include "platform/render/canvas.h"
#include "platform/render/ui_button.h"
#include "progress/game_data.h"
#include "scenes/keys_screen.h"
#include "scenes/scenes.h"
#include "tests/support/engine_driver.h"

namespace zelvane::menus {
namespace {

namespace fs = std::filesystem;
using content::GameMode;
using content::StreamData;
using progress::GameData;

// Drives the real menu scene inside an engine, with real assets and a throwaway data directory,
// and checks what the choosers offer after each step. A test first writes the progress record it
// needs, then opens the scene, acts through the menu's methods or through simulated input, and
// plays enough frames for the animation to end before it looks. Progress, caches, locale and the
// current level are shared by the whole process, so they are reset around each test. Challenges
// are paid for through a wallet that is either faked here or left as the scene made it.
class MenuFlowTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test processes running at the same time out of each other's data.
        data = fs::temp_directory_path() / ("zelvane-menus-" + std::to_string(getpid()));
        // Clears what an earlier process with the same id may have left behind.
        fs::remove_all(data);
        platform::Files::configure(ZELVANE_ASSET_DIR, data.string());
        platform::Preferences::open((data / "preferences.sqlite").string());
        StreamData::ClearAllCaches();
        // Fixes the language, since several tests compare English texts such as "Unlock for 5
        // keys".
        content::DeviceLocale::setOverride("en");
        // With -1 the menu opens on the mode chooser. An index left over from another test would
        // make it open on a level chooser instead.
        GameData::currentLevel = -1;
        settings.palette = level::loadPalette(
            platform::Files::readAsset("palette.json").value_or(""), "palette.json");
        scenes::registerScenes(engine, settings);
        engine.setScreenSize(450, 800);
    }
    void TearDown() override {
        // The store is closed before its directory is deleted below.
        platform::Preferences::close();
        StreamData::ClearAllCaches();
        content::DeviceLocale::setOverride("");
        GameData::currentLevel = -1;
        fs::remove_all(data);
    }

    // Changes the stored progress record.
    void record(const std::function<void(progress::PersistentData&)>& change) {
        // A new player has no record, so one is created before the change is applied. The tests
        // open the menu straight after this call and count on the callback having run by then.
        GameData::Get(true).then([&](const progress::HolderPtr& h) {
            change(h->data ? *h->data : h->data.emplace());
            GameData::Persist(h, false);
        });
    }
    // Gives a mode's levels in list order, so a position in the result is the same index that the
    // level entries use as their action.
    std::vector<level::LevelData> levels(GameMode mode) {
        std::vector<level::LevelData> out;
        StreamData::GetIndex().then([&](const content::StreamDataIndex& index) {
            out = StreamData::getLevelDatas(StreamData::getModeLevels(index.levels, mode));
        });
        return out;
    }

    // Opens the menu scene with the progress store's keys and lets the first chooser come in.
    MenuScript& openWithStoredKeys() {
        engine.loadSceneNow("LevelSelector");
        settle();
        return *engine.scene().findRoot("LevelSelector")->getComponent<MenuScript>();
    }
    // Opens the menu scene with the fake wallet and lets the first chooser come in.
    MenuScript& open() {
        engine.loadSceneNow("LevelSelector");
        MenuScript& m = *engine.scene().findRoot("LevelSelector")->getComponent<MenuScript>();
        // The fakes go in after the scene is loaded and before its first frames are played in
        // settle. The balance is read when asked for, so a test can set keys before or after
        // opening.
        m.wallet.remaining = [this] { return platform::Promise<int>::resolved(keys); };
        m.wallet.consume = [this](const std::string& chapter, int cost) {
            // Notes the payment as "01:5" and marks the challenge as opened. It does not lower
            // keys, so tests check this list rather than a balance.
            spent.push_back(chapter + ":" + std::to_string(cost));
            opened.insert(chapter);
            return platform::Promise<void>::resolved();
        };
        // Ignores the progress record and looks only at the set, which a test can fill before
        // opening the menu.
        m.wallet.isOpened = [this](const progress::PersistentDataHolder&, const std::string& c) {
            return opened.count(c) > 0;
        };
        settle();
        return m;
    }
    void frames(int n) { zelvane::testing::playFrames(engine, n); }
    // At 60 frames a second this is one second, which leaves 0.4 s after a chooser has come in.
    void settle() { frames(60); }  // a chooser's show (0.6 s) and its title
    void press(platform::Key k) { zelvane::testing::pressKey(engine, k); }
    void tap(const platform::GameObject& o) { zelvane::testing::tapWidget(engine, o); }
    static int remainingKeys() {
        // Stays -1 if the promise has not resolved, which no real balance could be confused with.
        int left = -1;
        GameData::getRemainingKeys().then([&](int k) { left = k; });
        return left;
    }
    scenes::KeysScreen& keysScreen() {
        return *engine.scene().findComponents<scenes::KeysScreen>(true).front();
    }

    // Lists the entries' actions in order, with "-" for an entry that has none. That is how a
    // locked chapter or level shows up in the expectations.
    static std::vector<std::string> actions(const SpiraleMenu& s) {
        std::vector<std::string> out;
        for (const auto& e : s.entries) out.push_back(e.action.value_or("-"));
        return out;
    }
    static std::vector<std::string> labels(const SpiraleMenu& s) {
        std::vector<std::string> out;
        for (const auto& e : s.entries) out.push_back(e.label.value_or("-"));
        return out;
    }

    fs::path data;
    // Declared before the engine, so it is destroyed after it.
    scenes::SceneSettings settings;
    platform::Engine engine;
    // The balance the fake wallet reports.
    int keys = 0;
    // The fake wallet's payments, each as chapter, colon and cost.
    std::vector<std::string> spent;
    // The challenges the fake wallet counts as opened.
    std::set<std::string> opened;
};

// Nothing is stored beforehand, so the menu has to cope with a player who has no record at all.
TEST_F(MenuFlowTest, ANewPlayerHasTheFirstChapterAndItsFirstLevelOpen) {
    MenuScript& m = open();
    ASSERT_EQ(m.activeChooser(), m.modeSelector.get());
    const MenuEntry& cont = m.modeSelector->entries.front();
    EXPECT_EQ(cont.action, "mode.continue");
    EXPECT_EQ(cont.label, StreamData::T("ui.play"));
    EXPECT_EQ(cont.titleLabel, "Continue Story: chapter 01, level 01");
    // The mode chooser is the top of the menu, so there is nowhere to go back to.
    EXPECT_FALSE(m.backButton->gameObject().activeSelf());

    m.TriggerModeSelectionAction("mode.story");
    settle();
    ASSERT_EQ(m.activeChooser(), m.chapterSelector.get());
    const auto chapters = actions(*m.chapterSelector);
    ASSERT_GE(chapters.size(), 6u);
    EXPECT_EQ(chapters[0], "01");
    for (size_t i = 1; i < chapters.size(); ++i) EXPECT_EQ(chapters[i], "-") << i;
    EXPECT_EQ(labels(*m.chapterSelector)[0], "C01");
    EXPECT_EQ(labels(*m.chapterSelector)[1], "??");
    EXPECT_EQ(m.chapterSelector->entries[0].score, "0/6");
    EXPECT_TRUE(m.backButton->gameObject().activeSelf());
    EXPECT_EQ(m.chapterSelector->menuTitle, "Story · Choose a chapter");

    m.TriggerChapterSelectionAction("01");
    settle();
    ASSERT_EQ(m.activeChooser(), m.levelSelector.get());
    // A level's action is its index in the mode's whole list, not its number within the chapter.
    EXPECT_EQ(actions(*m.levelSelector), (std::vector<std::string>{"0", "-", "-", "-", "-", "-"}));
    EXPECT_EQ(m.levelSelector->entries[0].label, "L01");
    EXPECT_EQ(m.levelSelector->entries[0].score, "?\?/12");
    EXPECT_EQ(m.levelSelector->getSelectedEntryIndex(), 0);
    // A locked level, selected, tells why after a moment.
    m.levelSelector->turnBy(1);
    // Two thirds of a second, enough for the turn to end and the title to change. A locked entry
    // can be selected, it just has nothing to start.
    frames(40);
    EXPECT_EQ(m.levelSelector->dynamicTitle->text, StreamData::T("mode.levelLocked"));
}

TEST_F(MenuFlowTest, ScoresMarkFinishedChaptersAndLevels) {
    const auto story = levels(GameMode::story);
    record([&](progress::PersistentData& d) {
        // Index 7 is the furthest open level. A chapter has six levels, so indexes 0 to 5 are
        // chapter 01 and 7 is the second level of chapter 02.
        d.bestStoryLevelIdx = 7;
        // A score equal to the level's best score is what earns the tick.
        for (size_t i = 0; i < 6; ++i) d.score[story[i].id] = story[i].bestScore;
        d.score[story[6].id] = story[6].bestScore + 4;  // finished, above its target
    });
    MenuScript& m = open();
    m.ShowChapterChooser(GameMode::story);
    settle();
    EXPECT_EQ(m.chapterSelector->entries[0].score, "✓6/6");
    // Still 0 although the chapter's first level is finished: the count takes only levels solved
    // at their target, and this one is 4 above it.
    EXPECT_EQ(m.chapterSelector->entries[1].score, "0/6");
    EXPECT_EQ(actions(*m.chapterSelector)[1], "02");
    EXPECT_EQ(actions(*m.chapterSelector)[2], "-");
    EXPECT_EQ(m.chapterSelector->getSelectedEntryIndex(), 1);  // the last open chapter
    // The -1 asks for no particular level to be selected.
    m.ShowLevelChooser(GameMode::story, "02", -1);
    settle();
    // The target is 11 and the stored score 11 + 4 = 15, so there is no tick.
    EXPECT_EQ(m.levelSelector->entries[0].score, "15/11");
    EXPECT_EQ(m.levelSelector->entries[1].score, "?\?/15");
    // The second level of chapter 02 is index 7 in the story, the furthest one open, so the third
    // is locked.
    EXPECT_EQ(actions(*m.levelSelector)[1], "7");
    EXPECT_EQ(actions(*m.levelSelector)[2], "-");
    m.ShowLevelChooser(GameMode::story, "01", -1);
    settle();
    EXPECT_EQ(m.levelSelector->entries[0].score, "✓12/12");
}

TEST_F(MenuFlowTest, ABestLevelBeyondTheListDropsContinueAndOpensEveryChapter) {
    // Far past the end of the story, as for a player who has finished it: there is no level left
    // to continue with, and no chapter stays locked.
    record([](progress::PersistentData& d) { d.bestStoryLevelIdx = 999; });
    MenuScript& m = open();
    EXPECT_EQ(actions(*m.modeSelector).front(), "mode.story");
    m.ShowChapterChooser(GameMode::story);
    settle();
    for (const auto& a : actions(*m.chapterSelector)) EXPECT_NE(a, "-");
}

TEST_F(MenuFlowTest, BackPreselectsTheChapterJustLeftAndEscapeGoesBackToo) {
    record([](progress::PersistentData& d) { d.bestStoryLevelIdx = 999; });
    MenuScript& m = open();
    m.ShowChapterChooser(GameMode::story);
    settle();
    const int last = static_cast<int>(m.chapterSelector->entries.size()) - 1;
    // With every chapter open, the last one is where the player is taken to be.
    EXPECT_EQ(m.chapterSelector->getSelectedEntryIndex(), last);  // no chapter left yet
    m.TriggerChapterSelectionAction("03");
    settle();
    EXPECT_EQ(m.levelSelector->menuTitle, "Chapter 03");
    m.OnBackButtonClick();
    settle();
    EXPECT_EQ(m.activeChooser(), m.chapterSelector.get());
    // Chapter 03 is at index 2. Without the memory of the chapter just left, the last one would be
    // selected again.
    EXPECT_EQ(m.chapterSelector->getSelectedEntryIndex(), 2);
    // Held for one frame so that the menu sees the key go down, then released before the next
    // chooser comes in.
    engine.input().keyDown(platform::Key::Escape);
    frames(1);
    engine.input().keyUp(platform::Key::Escape);
    settle();
    EXPECT_EQ(m.activeChooser(), m.modeSelector.get());
    m.TriggerModeSelectionAction("mode.infinite");  // offers nothing yet
    settle();
    EXPECT_EQ(m.activeChooser(), m.modeSelector.get());
}

TEST_F(MenuFlowTest, DuoAndDemoOpenOnTheirFirstLevelAndReturnToTheLevelJustPlayed) {
    MenuScript& m = open();
    for (const char* action : {"mode.demo", "mode.multi"}) {
        m.TriggerModeSelectionAction(action);
        settle();
        EXPECT_EQ(m.activeChooser(), m.levelSelector.get()) << action;
        EXPECT_EQ(m.levelSelector->getSelectedEntryIndex(), 0) << action;
        m.ShowModeChooser();
        settle();
    }
    // The duo came last in the loop, so these are its six levels, still held by the level chooser
    // while the modes show.
    EXPECT_EQ(actions(*m.levelSelector).size(), 6u);
    // Back from demo level 3 (index 2): its chooser, with it selected.
    GameData::saveCurrentMode(GameMode::demo);
    // Together with the saved mode this is what a game leaves behind. Both have to be set before
    // the scene loads, because the menu picks its first chooser from them.
    GameData::currentLevel = 2;
    // Loading the scene again builds a new menu, so the checks go through the new reference.
    MenuScript& again = open();
    EXPECT_EQ(again.activeChooser(), again.levelSelector.get());
    EXPECT_EQ(again.levelSelector->getSelectedEntryIndex(), 2);
    EXPECT_EQ(actions(*again.levelSelector),
              (std::vector<std::string>{"0", "1", "2", "3", "4", "5"}));  // demo: all open
}

// Back from a level, the level chooser alone is on screen: the mode chooser the menu starts
// with has gone, also for a new player whose record is first made on the way.
TEST_F(MenuFlowTest, BackFromALevelTheLevelChooserAloneShows) {
    for (const bool newPlayer : {true, false}) {
        // The first pass runs without a record. The second stores one with no change made to it,
        // which is enough for the player to count as known.
        if (!newPlayer) record([](progress::PersistentData&) {});
        GameData::saveCurrentMode(GameMode::story);
        GameData::currentLevel = 0;
        MenuScript& m = open();
        std::vector<std::string> shown;
        // Looks at the objects themselves rather than at activeChooser, which names one chooser
        // and would not tell if a second were still on screen.
        for (const auto* s :
             {&m.modeSelector, &m.chapterSelector, &m.levelSelector, &m.challengeSelector})
            if (s->get() && s->get()->gameObject().activeSelf())
                shown.push_back(s->get()->gameObject().name());
        EXPECT_EQ(shown, std::vector<std::string>{m.levelSelector->gameObject().name()})
            << (newPlayer ? "new player" : "with a record");
    }
}

TEST_F(MenuFlowTest, InChallengesAndDuoTheFirstOfAChapterAndTheOneAfterAFinishedLevelOpen) {
    const auto challenges = levels(GameMode::challenges);
    const auto duo = levels(GameMode::multi);
    record([&](progress::PersistentData& d) {
        // Being above the target does not matter here: having a score is what opens the next
        // level.
        d.score[challenges[0].id] = 30;  // finished, above its target: the next opens
        // Index 1 is finished while index 0 is not. So index 2 opens and index 1 itself stays
        // locked below: an entry depends on the level before it, not on its own score.
        d.score[duo[1].id] = 11;
    });
    // Both challenges are opened in the fake wallet, so only the rule for levels decides what is
    // locked.
    opened = {"01", "02"};
    MenuScript& m = open();
    m.ShowLevelChooser(GameMode::challenges, "01", -1);
    settle();
    EXPECT_EQ(actions(*m.levelSelector), (std::vector<std::string>{"0", "1", "-", "-"}));
    EXPECT_EQ(m.levelSelector->menuTitle, "Challenge 01");
    m.ShowLevelChooser(GameMode::challenges, "02", -1);
    settle();
    // Challenge 01 has four levels, so challenge 02 starts at index 4. Its first level is open
    // though the one before it in the list is not finished.
    EXPECT_EQ(actions(*m.levelSelector), (std::vector<std::string>{"4", "-", "-", "-"}));
    m.ShowLevelChooser(GameMode::multi, "01", -1);
    settle();
    EXPECT_EQ(actions(*m.levelSelector), (std::vector<std::string>{"0", "-", "2", "-", "-", "-"}));
    // Back from a challenge's levels goes to the challenges.
    m.ShowLevelChooser(GameMode::challenges, "02", -1);
    settle();
    m.OnBackButtonClick();
    settle();
    EXPECT_EQ(m.activeChooser(), m.challengeSelector.get());
    EXPECT_EQ(m.challengeSelector->getSelectedEntryIndex(), 1);  // the challenge just left
}

TEST_F(MenuFlowTest, ALockedChallengeOpensWithFiveKeysAndShakesTheCounterWithFour) {
    struct Case {
        int keys;
        bool opens;
    } cases[] = {{4, false}, {5, true}};
    for (const Case& c : cases) {
        // Both cases run on the same fixture, so the balance and what the fake wallet noted start
        // afresh each time.
        keys = c.keys;
        spent.clear();
        opened.clear();
        MenuScript& m = open();
        m.TriggerModeSelectionAction("mode.challenges");
        settle();
        ASSERT_EQ(m.activeChooser(), m.challengeSelector.get());
        // A locked challenge does have an action, unlike a locked level: "unlock." and its id.
        EXPECT_EQ(actions(*m.challengeSelector),
                  (std::vector<std::string>{"unlock.01", "unlock.02"}));
        EXPECT_TRUE(m.unlockButton.button->gameObject().activeSelf());
        EXPECT_FALSE(m.selectButton->gameObject().activeSelf());
        EXPECT_EQ(m.unlockButton.btnText->text, "Unlock for 5 keys");
        EXPECT_EQ(m.challengeSelector->dynamicTitle->text, StreamData::T("mode.challengeLocked"));
        auto* shaken = m.keysRemainingDisplay->getComponent<platform::RectTransform>();
        // Kept to compare with: the shake has to move the counter and then bring it back to
        // exactly this place.
        const platform::Vec2 rest = shaken->anchoredPosition;
        m.unlockButton.button->click();
        // A second payment would show up in spent, which is expected to hold a single entry at the
        // end.
        m.unlockButton.button->click();  // ignored while the first runs
        if (!c.opens) {
            EXPECT_FALSE(m.animating);
            // Ten frames land in the middle of the shake; fifty in all are enough for it to be
            // over.
            frames(10);
            EXPECT_NE(shaken->anchoredPosition, rest);
            frames(40);
            EXPECT_EQ(shaken->anchoredPosition, rest);
            EXPECT_TRUE(spent.empty());
            EXPECT_EQ(m.activeChooser(), m.challengeSelector.get());
            continue;
        }
        EXPECT_TRUE(m.animating);
        // Read right after the click, while the flying keys are still children of this object.
        const int keysFlown = static_cast<int>(m.keysAnim->childCount());
        // Each key adds 150 ms and the flight ends 600 ms later. Five keys make 5 * 150 + 600 =
        // 1350 ms, or 81 frames. Stopping 3 short finds nothing paid yet, and 6 more frames pass
        // the end.
        frames(static_cast<int>((keysFlown * 150 + 600) * 60 / 1000) - 3);
        EXPECT_TRUE(spent.empty());  // still flying
        frames(6);
        // The payment is made once the keys have landed, and the two clicks made only one.
        EXPECT_EQ(spent, (std::vector<std::string>{"01:5"}));
        EXPECT_FALSE(m.animating);
        settle();
        EXPECT_EQ(m.activeChooser(), m.levelSelector.get());
        // Opening the challenge also switches the saved mode, which a level started from here
        // relies on.
        EXPECT_EQ(GameData::getCurrentMode(), GameMode::challenges);
        // The challenge is open now, with none of its levels finished.
        m.ShowChallengeChooser(-1);
        settle();
        // The action has changed from "unlock.01" to the plain id, which leads to the levels.
        EXPECT_EQ(actions(*m.challengeSelector), (std::vector<std::string>{"01", "unlock.02"}));
        EXPECT_FALSE(m.unlockButton.button->gameObject().activeSelf());
    }
}

TEST_F(MenuFlowTest, TheStoredKeysOpenAChallengeForGoodOrTheCounterShakesAndNothingIsSpent) {
    // One key short, then exactly enough.
    for (const int earned : {4, 5}) {
        record([earned](progress::PersistentData& d) {
            // The second pass uses the same store, so the keys of the first are removed before new
            // ones are written.
            d.acquiredKeys.clear();
            d.consumedKeys.clear();
            for (int k = 0; k < earned; ++k)
                d.acquiredKeys["code" + std::to_string(k)] =
                    progress::KeyTransaction::create(1, "test");
        });
        // No fakes here: the balance and the payment go through the stored record.
        MenuScript& m = openWithStoredKeys();
        m.TriggerModeSelectionAction("mode.challenges");
        settle();
        ASSERT_EQ(m.activeChooser(), m.challengeSelector.get()) << earned;
        m.unlockButton.button->click();
        // The same sum as for the fake wallet, with 6 frames to spare. If no key flies, it still
        // waits long enough, together with settle, for the shake to end.
        frames(static_cast<int>((m.keysAnim->childCount() * 150 + 600) * 60 / 1000) + 6);
        settle();
        // Hides the fixture's list of the same name, which belongs to the fake wallet. The -1
        // would show that the callback never ran.
        int spent = -1;
        GameData::Get(true).then([&](const progress::HolderPtr& h) {
            spent = GameData::getConsumedKeys(*h);
            if (earned == 5) {
                // The payment is filed under the challenge's id, and this entry is what keeps it
                // open after a restart.
                EXPECT_EQ(h->data->consumedKeys.count("01"), 1u);
            }
        });
        if (earned == 4) {
            // A refused payment leaves the record untouched, so all four keys are still there.
            EXPECT_EQ(spent, 0);
            EXPECT_EQ(remainingKeys(), 4);
            EXPECT_EQ(m.activeChooser(), m.challengeSelector.get());
            continue;
        }
        EXPECT_EQ(spent, 5);
        EXPECT_EQ(remainingKeys(), 0);
        EXPECT_EQ(m.activeChooser(), m.levelSelector.get());
        EXPECT_EQ(m.levelSelector->menuTitle, "Challenge 01");
        // A restart: the store opened again, nothing kept in memory.
        platform::Preferences::close();
        platform::Preferences::open((data / "preferences.sqlite").string());
        StreamData::ClearAllCaches();
        // The new scene can only learn from the reopened file that challenge 01 was paid for.
        MenuScript& again = openWithStoredKeys();
        again.ShowChallengeChooser(-1);
        settle();
        EXPECT_EQ(actions(*again.challengeSelector), (std::vector<std::string>{"01", "unlock.02"}));
        EXPECT_EQ(remainingKeys(), 0);
        // The stored wallet refuses to spend on it again.
        platform::LogCapture log;
        std::string refusal;
        // Calls the wallet directly, since the menu no longer offers to unlock an open challenge.
        // The reason given is the earlier purchase, although the balance of 0 would not cover the
        // cost either.
        again.wallet.consume("01", 5).catchError(
            [&](const platform::Error& e) { refusal = platform::errorMessage(e); });
        EXPECT_EQ(refusal, "Already unlocked 01. No need to buy it again!");
        EXPECT_EQ(remainingKeys(), 0);
    }
}

TEST_F(MenuFlowTest, TheKeysButtonOpensTheKeysScreenWhichAloneTakesTheInputWhileOpen) {
    // Three codes worth one key each, which the button's counter shows as "×3".
    record([](progress::PersistentData& d) {
        for (const char* code : {"a", "b", "c"})
            d.acquiredKeys[code] = progress::KeyTransaction::create(1, "test");
    });
    MenuScript& m = open();
    // Hides the fixture's number of the same name; the fake wallet still reads the fixture's.
    scenes::KeysScreen& keys = keysScreen();
    platform::GameObject& button = keys.keysOpenButton->gameObject();
    EXPECT_TRUE(button.activeInHierarchy());
    EXPECT_EQ(button.getComponent<scenes::UpdateKeyCount>()->text->text, "×3");
    platform::GameObject* quit = engine.scene().findRoot("LevelSelector")->findDescendant("Quit");
    platform::GameObject* lang =
        engine.scene().findRoot("LevelSelector")->findDescendant("Language");
    ASSERT_TRUE(quit && lang);
    // The language, the wheel's angle and the scene are what the inputs below would change if they
    // got through to the menu.
    const std::string culture = StreamData::culture();
    const float angle = m.modeSelector->wheelAngle();
    auto* cam = platform::Camera::main(engine);
    const platform::Vec2 halo = m.modeSelector->haloPosition();
    const platform::Vec2 onHalo = cam->worldToScreenPoint({halo.x, halo.y, 0});
    // A point on the wheel itself, 3.5 units above its centre, where a drag would otherwise turn
    // it.
    const platform::Vec2 onWheel = cam->worldToScreenPoint({0, 3.5f, 0});

    // Each input, given to the open screen, leaves the menu under it as it was.
    const struct {
        // Says which input it was when a check fails.
        const char* what;
        std::function<void()> give;
    } inputs[] = {
        {"arrows",
         [&] {
             press(platform::Key::Right);
             press(platform::Key::Down);
         }},
        {"a tap on the language", [&] { tap(*lang); }},
        {"a double tap on the halo",
         [&] {
             for (int i = 0; i < 2; ++i) {
                 // A touch of one frame down and one frame up, done twice, is quick enough to be a
                 // double tap.
                 engine.input().touch(8, platform::TouchPhase::Began, onHalo);
                 frames(1);
                 engine.input().touch(8, platform::TouchPhase::Ended, onHalo);
                 frames(1);
             }
         }},
        {"a drag on the wheel",
         [&] {
             engine.input().mouseMove(onWheel);
             engine.input().mouseButton(0, true);
             frames(2);
             // Moves 150 pixels across and 60 along the other axis, then holds for 20 frames, time
             // enough for a grabbed wheel to follow.
             engine.input().mouseMove(onWheel + platform::Vec2{150, 60});
             frames(20);
             engine.input().mouseButton(0, false);
         }},
        {"the mouse wheel and Tab",
         [&] {
             engine.input().scroll(1);
             frames(1);
             press(platform::Key::Tab);
         }},
    };
    for (const auto& input : inputs) {
        // Opened anew for each input, because each pass ends by closing the screen.
        tap(button);
        ASSERT_TRUE(keys.isOpen()) << input.what;
        input.give();
        // Waits before checking, so a turn or a scene change that started late would be seen too.
        settle();
        EXPECT_TRUE(keys.isOpen()) << input.what;
        // Half a degree of slack, for the wheel is a physics body and need not rest at exactly the
        // same angle.
        EXPECT_NEAR(m.modeSelector->wheelAngle(), angle, 0.5f) << input.what;
        // Another name would mean that the input had started a level.
        EXPECT_EQ(engine.scene().name(), "LevelSelector") << input.what;
        EXPECT_EQ(StreamData::culture(), culture) << input.what;
        EXPECT_FALSE(m.keysButtonFocused()) << input.what;
        // Escape closes the keys screen only: no quit question, the modes stay.
        press(platform::Key::Escape);
        // Extra frames, so that an Escape handled twice would have brought up the quit question by
        // now.
        frames(2);
        EXPECT_FALSE(keys.isOpen()) << input.what;
        EXPECT_FALSE(quit->activeSelf()) << input.what;
        EXPECT_EQ(m.activeChooser(), m.modeSelector.get()) << input.what;
    }
    // Once closed, the menu has its input back: Escape asks about quitting again.
    press(platform::Key::Escape);
    // Shows that the earlier checks on this object meant something: the same key does open it when
    // the keys screen is closed.
    EXPECT_TRUE(quit->activeSelf());
}

TEST_F(MenuFlowTest, TheKeyboardReachesTheKeysButtonAndTheKeysScreensButtons) {
    MenuScript& m = open();
    scenes::KeysScreen& keys = keysScreen();
    // Remembered to show that the arrow only moves the focus.
    const std::string selected = m.modeSelector->getSelectedEntry().action.value_or("");
    press(platform::Key::Tab);
    ASSERT_TRUE(m.keysButtonFocused());
    EXPECT_TRUE(m.keysButtonRing->activeSelf());
    // An arrow hands the focus back to the wheel without turning it.
    press(platform::Key::Down);
    settle();
    EXPECT_FALSE(m.keysButtonFocused());
    EXPECT_FALSE(m.keysButtonRing->activeSelf());
    EXPECT_EQ(m.modeSelector->getSelectedEntry().action, selected);
    press(platform::Key::Tab);
    // With the focus on the keys button Return belongs to that button. Otherwise it would start
    // the selected entry, which the check on the scene's name below rules out.
    press(platform::Key::Return);
    ASSERT_TRUE(keys.isOpen());
    EXPECT_EQ(engine.scene().name(), "LevelSelector");  // Enter pressed the button, not Play
    press(platform::Key::Return);  // the first button of the screen: the code page
    EXPECT_TRUE(keys.keysCodeInputContent->activeSelf());
    press(platform::Key::Escape);
    EXPECT_FALSE(keys.isOpen());
    EXPECT_TRUE(m.keysButtonFocused());  // where the player left it
    // A controller: Y takes the focus away and back, A presses, B closes.
    auto pad = [&](platform::PadButton b) {
        engine.input().padButton(0, b, true);
        frames(1);
        engine.input().padButton(0, b, false);
        frames(1);
    };
    // The focus came back when the screen closed, so the first press takes it away and the second
    // restores it.
    pad(platform::PadButton::North);
    EXPECT_FALSE(m.keysButtonFocused());
    pad(platform::PadButton::North);
    // A presses the keys button only because the focus is on it again.
    pad(platform::PadButton::South);
    EXPECT_TRUE(keys.isOpen());
    pad(platform::PadButton::East);
    EXPECT_FALSE(keys.isOpen());
    // The d-pad walks the screen's buttons: down to Back, which A presses.
    pad(platform::PadButton::South);
    ASSERT_TRUE(keys.isOpen());
    pad(platform::PadButton::DpadDown);
    // Pressing A below acts on the focused button, so this has to hold before it.
    EXPECT_TRUE(keys.keysToMenuButton->focused);
    pad(platform::PadButton::South);
    EXPECT_FALSE(keys.isOpen());
    // Away from the mode chooser the overlay hides, and Tab reaches nothing.
    m.TriggerModeSelectionAction("mode.story");
    settle();
    EXPECT_FALSE(m.keysButtonFocused());
    // The button is hidden by now, and focusing it would send the next Return to something the
    // player cannot see.
    press(platform::Key::Tab);
    EXPECT_FALSE(m.keysButtonFocused());
    EXPECT_FALSE(keys.keysOpenButton->gameObject().activeInHierarchy());
}

TEST_F(MenuFlowTest, AFingerOnTheWheelTurnsTheChooserAndItSettlesOnAnEntry) {
    MenuScript& m = open();
    auto* cam = platform::Camera::main(engine);
    // A third of a turn clockwise on the wheel's upper side, held there a while: from
    // Continue, back past Editor to Demo.
    auto at = [&](float a) {
        // The angle runs clockwise from the top, hence sine for x and cosine for y, at 3.5 units
        // from the centre.
        const platform::Vec2 p =
            cam->worldToScreenPoint({3.5f * std::sin(a), 3.5f * std::cos(a), 0});
        return p;
    };
    engine.input().touch(3, platform::TouchPhase::Began, at(0));
    frames(1);
    // Sixteen steps of 7.5 degrees make 120 degrees (2.0944 radians). One jump would pull the
    // wheel straight across instead of round.
    for (int i = 1; i <= 16; ++i) {
        engine.input().touch(3, platform::TouchPhase::Moved,
                             at(2.0944f * static_cast<float>(i) / 16));
        frames(1);
    }
    // The finger drags the wheel on a spring, so the wheel lags behind and needs this time to
    // catch up.
    frames(90);
    engine.input().touch(3, platform::TouchPhase::Ended, at(2.0944f));
    // After the release the wheel still has to settle on the nearest entry.
    frames(90);
    EXPECT_EQ(m.modeSelector->getSelectedEntry().action, "mode.demo");
    // Turning clockwise lowers the angle: 0 - 120 is 240 on a full circle. That is two entries
    // back, so they stand 60 degrees apart.
    EXPECT_NEAR(m.modeSelector->wheelAngle(), 240, 0.5f);
}

TEST_F(MenuFlowTest, WithoutContentTheModesShowAndEachChooserSaysItHasNoLevel) {
    // Points the assets at a directory that does not exist. The palette was read in SetUp, so the
    // scenes still have theirs.
    platform::Files::configure((data / "no-assets").string(), data.string());
    // Without this, content cached in memory could hide that the files are gone.
    StreamData::ClearAllCaches();
    // Set up before the scene loads, because the error is logged while it opens.
    platform::LogCapture log;
    MenuScript& m = open();
    ASSERT_EQ(m.activeChooser(), m.modeSelector.get());
    EXPECT_EQ(actions(*m.modeSelector).front(), "mode.story");  // no Continue
    EXPECT_TRUE(log.contains(platform::LogLevel::Error, "The menu has no content: "));
    // The modes themselves need no content, so the message is kept for the choosers that do.
    EXPECT_FALSE(m.emptyText->gameObject().activeSelf());
    for (const char* action : {"mode.story", "mode.challenges", "mode.multi"}) {
        m.TriggerModeSelectionAction(action);
        settle();
        // The chooser is still entered when it has nothing to offer, so that the player can read
        // why.
        ASSERT_NE(m.activeChooser(), m.modeSelector.get()) << action;
        EXPECT_TRUE(m.activeChooser()->entries.empty()) << action;
        EXPECT_TRUE(m.emptyText->gameObject().activeSelf()) << action;
        EXPECT_FALSE(m.unlockButton.button->gameObject().activeSelf()) << action;
        // The circles of a chooser exist apart from its entries, so with no entries they have to
        // be hidden.
        for (const auto& c : m.activeChooser()->circles()) EXPECT_FALSE(c.object->activeSelf());
        m.OnBackButtonClick();
        settle();
    }
}

TEST_F(MenuFlowTest, TheSelectButtonAndATapOnTheHaloStartTheSelectedLevel) {
    // Starts the same level both ways, first with the button and then with a tap; the flag hides
    // the fixture's method of that name.
    for (const bool tap : {false, true}) {
        MenuScript& m = open();
        // Asks for index 3 rather than the first level, so that starting the default one would not
        // pass.
        m.ShowLevelChooser(GameMode::demo, "01", 3);
        settle();
        ASSERT_EQ(m.levelSelector->getSelectedEntryIndex(), 3);
        if (tap) {
            const platform::Vec2 halo = m.levelSelector->haloPosition();
            // The halo's position is in world units and the mouse works in screen pixels, so it
            // goes through the camera.
            engine.input().mouseMove(
                platform::Camera::main(engine)->worldToScreenPoint({halo.x, halo.y, 0}));
            engine.input().mouseButton(0, true);
            // Held for a tenth of a second without moving, so it counts as a tap and not as a
            // drag.
            frames(6);
            engine.input().mouseButton(0, false);
        } else {
            m.OnSelectButtonClick();
        }
        // Gives the change of scene the frames it needs to take place.
        frames(2);
        EXPECT_EQ(engine.scene().name(), "Game") << tap;
        EXPECT_EQ(GameData::currentLevel, 3) << tap;
        EXPECT_EQ(GameData::getCurrentMode(), GameMode::demo) << tap;
        // Otherwise the next pass would open as if coming back from this level, on its level
        // chooser.
        GameData::currentLevel = -1;
    }
}

}  // namespace
}  // namespace zelvane::menus
