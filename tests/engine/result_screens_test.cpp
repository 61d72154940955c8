// The play scene's result screens as the player sees them: the paradox banner names what
// caused the loss, the level-clear panel tells the stored best truthfully and continues on a
// key press, and the exit is drawn open or locked from the very first frame.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/render/canvas.h"
#include "platform/render/sprite_renderer.h"
#include "platform/render/ui_button.h"
#include "play_scene.h"
#include "presentation/driver_lock.h"
#include "presentation/self_animated.h"

namespace zelvane::testing {
namespace {

using engine::GameRules;
using engine::SpotterInfo;
using level::AsciiDocMRoute;
using level::AsciiLevelOptions;
using level::Orientation;
using platform::Key;
using platform::PadButton;
using progress::GameData;
using progress::GameMode;

// The texts shown under a screen (active objects only).
std::vector<std::string> shownTexts(platform::GameObject& screen) {
    std::vector<std::string> out;
    for (auto* t : screen.getComponentsInChildren<platform::UIText>())
        if (t->gameObject().activeInHierarchy() && !t->text.empty()) out.push_back(t->text);
    return out;
}
bool shows(platform::GameObject& screen, const std::string& text) {
    for (const auto& t : shownTexts(screen))
        if (t == text) return true;
    return false;
}

// --- the paradox banner -------------------------------------------------------------------

struct LossCase {
    const char* name;
    std::vector<std::string> picture;
    std::string moves;
    std::optional<AsciiDocMRoute> docM;
    SpotterInfo::Rule rule;
    const char* reason;
};

const std::vector<std::string> ROOM = {"######", "#...E#", "#....#", "#S...#", "######"};
const std::vector<std::string> HOLO = {"######", "#SH.E#", "######"};
const std::vector<std::string> SIGHT = {"########", "#.....E#", "#S.....#", "########"};
const std::vector<std::string> DOC_SIGHT = {"########", "#E######", "#S....M#", "########"};
const std::vector<std::string> DOC_SWAP = {"#######", "#ES..M#", "#######"};

const LossCase LOSSES[] = {
    {"MetAnEcho", ROOM, "RWWWWL", {}, SpotterInfo::Rule::Met, "You met an echo face to face."},
    {"SwappedWithAnEcho",
     HOLO,
     "RWWWWWL",
     {},
     SpotterInfo::Rule::Swapped,
     "You swapped places with an echo."},
    {"SeenByAnEcho", SIGHT, "RURRDWW", {}, SpotterInfo::Rule::Seen, "An echo saw you."},
    {"SeenByDocM", DOC_SIGHT, "WWW",
     AsciiDocMRoute{{{6, 1, 0}, {2, 1, 0}}, {Orientation::LEFT, Orientation::LEFT}, 0},
     SpotterInfo::Rule::Seen, "Doc M caught you."},
    {"SwappedWithDocM", DOC_SWAP, "RR",
     AsciiDocMRoute{{{5, 1, 0}, {2, 1, 0}}, {Orientation::DOWN, Orientation::DOWN}, 0},
     SpotterInfo::Rule::Swapped, "Doc M caught you."},
};

class LossBanner : public ::testing::TestWithParam<LossCase> {};

TEST_P(LossBanner, SaysWhatCausedTheParadox) {
    const LossCase& c = GetParam();
    AsciiLevelOptions options;
    options.docM = c.docM;
    PlayScene s(c.picture, options);
    const std::string line = s.replay(c.moves);
    SCOPED_TRACE(line);
    GameRules& r = s.rules();
    ASSERT_TRUE(r.IsLost());
    EXPECT_EQ(r.lastSpotter.rule, c.rule);
    EXPECT_TRUE(shows(*r.paradox, c.reason));
    EXPECT_TRUE(shows(*r.paradox, "Tap or press a key to try again."));
}

INSTANTIATE_TEST_SUITE_P(Screens, LossBanner, ::testing::ValuesIn(LOSSES),
                         [](const ::testing::TestParamInfo<LossCase>& info) {
                             return std::string(info.param.name);
                         });

// --- the level-clear panel ----------------------------------------------------------------

const std::vector<std::string> CORRIDOR = {"#####", "#S.E#", "#####"};

// The corridor as a level of `mode`, whose results are stored under its id.
class WinPanel : public ::testing::Test {
protected:
    WinPanel()
        : s(CORRIDOR, {}, [](level::LevelData& l) {
              l.id = "levels.story.corridor";
              l.bestScore = 2;
          }) {}
    ~WinPanel() override { GameData::saveCurrentMode(GameMode::story); }

    // Plays the level again from its start, in `mode`, and wins with `moves`; the panel has
    // shown its recaps.
    void win(GameMode mode, const std::string& moves) {
        GameData::saveCurrentMode(mode);
        GameData::currentLevel = -1;  // the corridor is laid...
        s.engine.loadSceneNow("Game");
        s.frame();
        GameData::currentLevel = 0;  // ...and won as the mode's first level, which is scored
        const std::string line = s.replay(moves);
        ASSERT_TRUE(s.rules().IsWon()) << line;
        s.frames(30);  // the recaps show 0 to 200 ms after the panel
    }
    platform::GameObject& panel() { return *s.rules().levelClear; }

    PlayScene s;
};

TEST_F(WinPanel, ShowsANewBestOnlyWhenTheStoredBestImproved) {
    struct Step {
        const char* moves;
        bool newBest;
        int best;
    } steps[] = {{"WRR", true, 3}, {"RR", true, 2}, {"WRR", false, 2}, {"RR", false, 2}};
    for (const Step& step : steps) {
        SCOPED_TRACE(step.moves);
        win(GameMode::story, step.moves);
        const auto& result = s.rules().storedResult;
        ASSERT_TRUE(result);
        EXPECT_EQ(result->improved(), step.newBest);
        EXPECT_EQ(result->best, step.best);
        EXPECT_TRUE(shows(panel(), "Level clear!"));
        EXPECT_EQ(shows(panel(), "New best!"), step.newBest);
        EXPECT_EQ(shows(panel(), "Best: " + std::to_string(step.best) + " turns"), !step.newBest);
        // The target (2 turns) is reached only by the short way.
        EXPECT_EQ(shows(panel(), "Target reached!"), std::string(step.moves) == "RR");
    }
}

// A level file from outside is nobody's score, but its panel still shows how it went.
TEST_F(WinPanel, ALevelFromOutsideShowsItsRecapsAndStoresNoScore) {
    GameData::saveCurrentMode(GameMode::story);
    GameData::currentLevel = -1;
    s.engine.loadSceneNow("Game");
    s.frame();
    const std::string line = s.replay("RR");
    ASSERT_TRUE(s.rules().IsWon()) << line;
    s.frames(30);
    EXPECT_TRUE(shows(panel(), "Target reached!"));
    EXPECT_FALSE(s.rules().storedResult);
}

TEST_F(WinPanel, ADemoLevelShowsNoBestAndStoresNoRecord) {
    win(GameMode::demo, "RR");
    EXPECT_FALSE(s.rules().storedResult);
    EXPECT_TRUE(shows(panel(), "Level clear!"));
    EXPECT_FALSE(shows(panel(), "New best!"));
    for (const auto& t : shownTexts(panel())) EXPECT_EQ(t.find("Best"), std::string::npos) << t;
    EXPECT_EQ(GameData::getScore(*GameData::GetFromPreferences(), "levels.story.corridor"),
              GameData::NO_SCORE);
}

TEST_F(WinPanel, EnterSpaceOrControllerAContinueOnceThePanelHasSettled) {
    struct Press {
        const char* name;
        std::optional<Key> key;
        bool pad = false;
    } presses[] = {{"Enter", Key::Return}, {"Space", Key::Space}, {"controller A", {}, true}};
    for (const Press& p : presses) {
        SCOPED_TRACE(p.name);
        GameData::saveCurrentMode(GameMode::story);
        s.engine.loadSceneNow("Game");
        s.frame();
        s.replay("RR");
        ASSERT_TRUE(s.rules().IsWon());
        int clicks = 0;
        s.rules().gotoNextLevel->onClick.push_back([&clicks] { ++clicks; });
        auto press = [&] {
            if (p.key) s.input().keyDown(*p.key);
            if (p.pad) s.input().padButton(0, PadButton::South, true);
            s.frame();
            if (p.key) s.input().keyUp(*p.key);
            if (p.pad) s.input().padButton(0, PadButton::South, false);
            s.frame();
        };
        press();  // at once: a key meant for the last move does not skip the panel
        EXPECT_EQ(clicks, 0);
        s.frames(30);
        press();
        EXPECT_EQ(clicks, 1);
    }
}

// --- the exit at the first frame ----------------------------------------------------------

TEST(ExitAtTheFirstFrame, IsOpenWithoutCapsulesAndLockedWithItsCountOtherwise) {
    struct Case {
        const char* name;
        std::vector<std::string> picture;
        const char* animation;
        const char* picturePath;
        int pips;  // 0: no lock shown
    } cases[] = {
        {"no capsule", CORRIDOR, "open", "objects/exit_gate_open_3.svg", 0},
        {"two capsules",
         {"######", "#Sc.E#", "#..c.#", "######"},
         "default",
         "objects/exit_gate_locked.svg",
         2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PlayScene s(c.picture);  // one frame: the level is laid and the turn engine waits
        GameRules& r = s.rules();
        ASSERT_TRUE(r.Started());
        platform::GameObject& exit = *r.endPosition[0];
        ASSERT_GE(exit.childCount(), 2u);
        platform::GameObject& gate = exit.child(1);
        auto* animator = gate.getComponent<presentation::SelfAnimated>();
        ASSERT_NE(animator, nullptr);
        EXPECT_EQ(animator->currentAnimation().value_or(""), c.animation);
        EXPECT_EQ(gate.getComponent<platform::SpriteRenderer>()->sprite.path, c.picturePath);
        presentation::DriverLock& lock = *r.driverLock;
        EXPECT_FALSE(lock.animating);
        EXPECT_EQ(lock.countImage->enabled(), c.pips > 0);
        EXPECT_EQ(lock.lockImage->enabled(), c.pips > 0);
        if (c.pips > 0) {
            EXPECT_FLOAT_EQ(lock.countImage->sprite.size.x, static_cast<float>(c.pips));
        }
        EXPECT_EQ(r.cellOf(lock.transform().position()), r.endGridPos[0]);
        // The first frames after it do not change the picture (no blink, no late opening).
        s.frames(10);
        EXPECT_EQ(gate.getComponent<platform::SpriteRenderer>()->sprite.path, c.picturePath);
        EXPECT_FALSE(lock.animating);
    }
}

}  // namespace
}  // namespace zelvane::testing
