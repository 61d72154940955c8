// The texts around play: typing over time, the tips' watches, the chapter introduction at a
// chapter's first level only, and the closing scenes' texts in both languages.
#include "scenes/story_texts.h"

#include <gtest/gtest.h>

#include "content/localisation.h"
#include "content/stream_data.h"
#include "platform/files.h"
#include "platform/input.h"
#include "platform/render/canvas.h"
#include "presentation/joystick_updater.h"
#include "progress/game_data.h"
#include "tests/engine/play_scene.h"

namespace zelvane::testing {
namespace {

using content::GameMode;
using content::StreamData;
using progress::GameData;
using scenes::DriverChapterText;
using scenes::DriverTipsText;

TEST(Typing, ShowsTheEasedShareOfTheTextAndAllOfItOnceItsTimeHasPassed) {
    struct Case {
        size_t length;
        double t;
        size_t shown;
    } cases[] = {
        {1, 0, 1},       // one character: there from the first frame
        {10, 0, 1},      // never fewer than one
        {10, 0.2, 1},    // quad-in-out(0.25) = 0.125: 1.125 of 9
        {10, 0.4, 4},    // half way: 4.5 of 9
        {10, 0.6, 7},    // 0.875 of 9
        {10, 0.8, 9},    // at the end of its time: all but the last
        {10, 0.81, 10},  // past it: the whole text
        {0, 0.1, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(scenes::typedLength(c.length, c.t, 0.8), c.shown) << c.length << " at " << c.t;
    // Characters, not bytes: an accented letter is never cut in two.
    EXPECT_EQ(scenes::utf8Prefix("été", 2), "ét");
    EXPECT_EQ(scenes::utf8Length("été"), 3u);
}

// An open room: the hero starts in its middle.
const std::vector<std::string> ROOM = {
    "#########", "#.......#", "#.......#", "#...S...#",
    "#.......#", "#.......#", "#......E#", "#########",
};

class Tips : public ::testing::Test {
protected:
    Tips() {
        bool loaded = false;
        StreamData::GetIndex().then([&](const content::StreamDataIndex&) { loaded = true; });
        EXPECT_TRUE(loaded);
    }
    ~Tips() override { GameData::restartCount = 0; }
    DriverTipsText& tips() {
        return *s.engine.scene().findComponents<DriverTipsText>(true).front();
    }
    std::string tip() { return tips().tipField->text; }
    PlayScene s{ROOM};
};

TEST_F(Tips, AWrongWayShowsItsTipAndARightWayDoesNot) {
    struct Case {
        const char *chapter, *level;
        int restarts;
        const char* moves;
        const char* key;  // none: no tip
    } cases[] = {
        {"01", "05", 2, "WWD", "tips.otherWay"},  // down at turn 3, after restarts
        {"01", "05", 2, "WWR", nullptr},
        {"01", "05", 0, "WWD", nullptr},  // the first attempts get no advice
        {"01", "04", 2, "WWWWL", "tips.otherWay"},
        {"01", "04", 2, "WWWWR", nullptr},
        {"01", "01", 0, "WWWWWL", "tips.controlTheFirst"},
        {"01", "01", 0, "WWWWWR", nullptr},
        {"03", "01", 2, "WWD", nullptr},  // later chapters have no tips
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.chapter) + "/" + c.level + " " + c.moves);
        GameData::restartCount = c.restarts;
        s.engine.loadSceneNow("Game");
        s.frame();
        tips().ChooseTip(c.chapter, c.level);
        s.replay(c.moves);
        s.frames(60);  // typed in 0.8 s
        EXPECT_EQ(tip(), c.key ? StreamData::T(c.key) : "");
        EXPECT_EQ(tips().image->gameObject().activeSelf(), c.key != nullptr);
    }
}

TEST_F(Tips, ATapShowsTheTipWholeAndTheNextClearsIt) {
    tips().Animate(StreamData::T("tips.otherWay"));
    s.frames(20);
    const size_t full = scenes::utf8Length(StreamData::T("tips.otherWay"));
    const size_t typed = scenes::utf8Length(tip());
    EXPECT_GT(typed, 0u);
    EXPECT_LT(typed, full);
    tips().Skip();
    EXPECT_EQ(tip(), StreamData::T("tips.otherWay"));
    s.frames(60);
    EXPECT_EQ(tip(), StreamData::T("tips.otherWay"));  // the typing does not come back
    tips().Skip();
    s.frame();
    EXPECT_EQ(tip(), "");
    EXPECT_FALSE(tips().image->gameObject().activeSelf());
}

// The pad's arrows (hidden by the skip-turn tip at turn 13 for half a turn).
bool arrowsShown(DriverTipsText& t) { return t.joystick->topVisual->enabled(); }

TEST_F(Tips, TheSkipTurnTipShowsAtItsTurnAndAtTurnThirteenThePadWaitsHalfATurn) {
    struct Case {
        const char *chapter, *level;
        const char* moves;  // all but the last turn's
        int turn;           // the turn the tip is looked for in
        bool shown, arrowsHidden;
    } cases[] = {
        {"01", "05", "WWWWWWWWWWWW", 13, true, true},   {"01", "06", "WWWWWWW", 8, true, false},
        {"01", "05", "WWWWWWWWWWW", 12, false, false},   // not before its turn
        {"01", "05", "WWDWWWWWWWWW", 13, false, false},  // down at turn 3 disarms it
        {"01", "04", "WWWWWWWWWWWW", 13, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.chapter) + "/" + c.level + " turn " + std::to_string(c.turn));
        s.engine.loadSceneNow("Game");
        s.frame();
        s.rules().turnBeforeLoop = 100;  // no echo: waiting is safe
        tips().ChooseTip(c.chapter, c.level);
        s.replay(c.moves);
        // The last turn: a wait, held until it starts.
        s.input().keyDown(platform::Key::Space);
        ASSERT_TRUE(s.until([&] { return s.rules().TurnCount() == c.turn; }, 120));
        s.input().keyUp(platform::Key::Space);
        s.frames(2);
        EXPECT_EQ(arrowsShown(tips()), !c.arrowsHidden);
        EXPECT_TRUE(tips().joystick->insideVisual->enabled());
        s.frames(static_cast<int>(0.5f * GameData::turnDuration / STEP) +
                 1);  // half the turn's time
        EXPECT_TRUE(arrowsShown(tips()));
        s.frames(60);
        EXPECT_EQ(tip(), c.shown ? StreamData::T("tips.skipTurn") : "");
    }
}

TEST_F(Tips, TappingFasterThanOnePressAndAHalfASecondShowsTheHoldTip) {
    struct Case {
        const char *chapter, *level;
        const char* moves;
        int pause;  // frames between moves
        bool shown;
    } cases[] = {
        {"01", "02", "RLRLRL", 0, true},
        {"02", "04", "RLRLRL", 0, true},    // every level of chapter 02
        {"01", "02", "RLRL", 0, false},     // four presses are not yet tapping
        {"01", "03", "RLRLRL", 40, false},  // six presses in 7 s: too slow
        {"01", "04", "RLRLRL", 0, false},   // not watched there
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.chapter) + "/" + c.level + " " + c.moves + " pause " +
                     std::to_string(c.pause));
        s.engine.loadSceneNow("Game");
        s.frame();
        s.rules().turnBeforeLoop = 100;
        tips().ChooseTip(c.chapter, c.level);
        for (const char* m = c.moves; *m != '\0'; ++m) {
            s.replay(std::string(1, *m));
            s.frames(c.pause);
        }
        s.frames(60);
        EXPECT_EQ(tip(), c.shown ? StreamData::T("tips.holdToContinue") : "");
    }
}

TEST_F(Tips, TheTipLineLeavesByTheTopWhenTheLevelEnds) {
    tips().Animate(StreamData::T("tips.otherWay"));
    auto* line = tips().gameObject().getComponent<platform::RectTransform>();
    const platform::Vec2 before = line->anchoredPosition;
    s.replay("WWWWWW");  // still on the start when its echo comes: lost
    ASSERT_TRUE(s.rules().IsOver());
    s.frames(60);
    EXPECT_LT(line->anchoredPosition.y, before.y + 0.2f * (DriverTipsText::UPPER_Y - before.y));
    s.frames(60);
    EXPECT_EQ(line->anchoredPosition, (platform::Vec2{before.x, DriverTipsText::UPPER_Y}));
}

// The story's levels in the real play scene.
class Chapter : public ::testing::Test {
protected:
    Chapter() {
        bool loaded = false;
        StreamData::GetIndex().then([&](const content::StreamDataIndex&) { loaded = true; });
        EXPECT_TRUE(loaded);
        GameData::saveCurrentMode(GameMode::story);
    }
    ~Chapter() override {
        GameData::currentLevel = -1;
        GameData::restartCount = 0;
    }
    DriverChapterText& panel() {
        return *s.engine.scene().findComponents<DriverChapterText>(true).front();
    }
    void open(int level, int restarts) {
        GameData::currentLevel = level;
        GameData::restartCount = restarts;
        s.engine.loadSceneNow("Game");
        s.frames(3);
    }
    void press(platform::Key k) {
        s.input().keyDown(k);
        s.frame();
        s.input().keyUp(k);
        s.frame();
    }
    PlayScene s{ROOM};
};

TEST_F(Chapter, OpensAtTheFirstLevelOfAChapterOnItsFirstAttemptOnly) {
    struct Case {
        int level;  // index in the story's list
        int restarts;
        bool shown;
    } cases[] = {{0, 0, true}, {0, 1, false}, {1, 0, false}, {5, 0, false}, {6, 0, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        open(c.level, c.restarts);
        EXPECT_EQ(panel().IsOpen(), c.shown);
        EXPECT_EQ(s.rules().menuOpen(), c.shown);  // no key is a move under it
    }
}

TEST_F(Chapter, TypesEachLineAndTheKeysShowItWholeThenGoOnThenClose) {
    open(0, 0);
    const std::string said = StreamData::GetChapterTexts(GameMode::story, "01")[1].value();
    const std::string first = said.substr(4, said.find("\n\n") - 4);  // after "Doc:"
    const auto& line = panel().dialogLinesObjects[0];
    EXPECT_EQ(panel().chapterTextText->text,
              *StreamData::GetChapterTexts(GameMode::story, "01")[0]);
    EXPECT_EQ(line.name->text, "Doc");
    EXPECT_LT(scenes::utf8Length(line.text->text), scenes::utf8Length(first));
    press(platform::Key::Return);
    EXPECT_EQ(line.text->text, first);
    EXPECT_EQ(panel().LinesShown(), 1);
    press(platform::Key::Return);
    EXPECT_EQ(panel().LinesShown(), 2);
    EXPECT_EQ(panel().dialogLinesObjects[1].name->text, "Doc");  // "Doc2" is Doc M: "Doc"
    EXPECT_EQ(panel().dialogLinesObjects[2].name->text, "Echo");
    for (int i = 0; i < 5; ++i) press(platform::Key::Return);
    EXPECT_EQ(panel().LinesShown(), 4);
    EXPECT_FALSE(s.hero().enabled());  // still held back
    press(platform::Key::Return);      // closes: play starts at once, the panel fades out
    EXPECT_TRUE(s.hero().enabled());
    s.frames(60);
    EXPECT_FALSE(panel().IsOpen());
    EXPECT_FALSE(s.rules().menuOpen());
}

TEST_F(Chapter, AKeyHeldWhileThePanelClosesIsNoMoveUntilLetGo) {
    open(0, 0);
    s.input().keyDown(platform::Key::Right);
    for (int i = 0; i < 8; ++i) press(platform::Key::Return);
    s.frames(90);  // faded out
    ASSERT_FALSE(panel().IsOpen());
    EXPECT_EQ(s.rules().TurnCount(), 0);
    s.input().keyUp(platform::Key::Right);
    s.frame();
    s.input().keyDown(platform::Key::Right);
    s.frames(2);
    s.input().keyUp(platform::Key::Right);
    s.frames(30);
    EXPECT_EQ(s.rules().TurnCount(), 1);  // a fresh press is a move
}

TEST(ClosingScenes, ShowTheShippedClosingTextInEachLanguageThenTheCredits) {
    for (const char* language : {"en", "fr"}) {
        SCOPED_TRACE(language);
        content::DeviceLocale::setOverride(language);
        StreamData::ClearAllCaches();
        PlayScene s{ROOM};
        const std::string file = std::string(ZELVANE_ASSET_DIR "/Lang/") + language + ".json";
        std::string title, body;
        for (const auto& item :
             content::parseTranslations(platform::Files::readText(file).value_or("{}"), file)) {
            if (item.key == "levels.story.chapter10-title") title = item.value;
            if (item.key == "levels.story.chapter10-text") body = item.value;
        }
        ASSERT_FALSE(title.empty());
        GameData::saveCurrentMode(GameMode::story);
        s.engine.loadSceneNow("TheEnd");
        s.frames(3);
        auto* ending = s.engine.scene().findComponents<scenes::TheEndChapterText>(true).front();
        DriverChapterText& panel = *ending->chapterTexts;
        EXPECT_TRUE(panel.IsOpen());
        EXPECT_EQ(panel.chapterTextText->text, title);
        EXPECT_NE(body.find(panel.dialogLinesObjects[0].text->text), std::string::npos);
        panel.Close();
        s.frames(18);  // half way to black
        EXPECT_GT(ending->fader->color.a, 0.3f);
        EXPECT_FALSE(ending->CreditsShown());
        s.frames(60);
        EXPECT_TRUE(ending->CreditsShown());
        EXPECT_FALSE(panel.IsOpen());
        s.frames(60);
        EXPECT_FALSE(ending->fader->gameObject().activeSelf());
        s.input().keyDown(platform::Key::Return);
        s.frame();
        s.input().keyUp(platform::Key::Return);
        s.frames(2);
        EXPECT_EQ(s.engine.scene().name(), "LevelSelector");
    }
    content::DeviceLocale::setOverride("");
    StreamData::ClearAllCaches();
}

}  // namespace
}  // namespace zelvane::testing
