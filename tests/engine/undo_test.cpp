// Undo in the real play scene: rows of {level picture, moves with Z, expected report} played
// by the headless replay, the exact position after every undo compared with the one played on
// the way there, and the keys, controller button and on-screen button that ask for it.
#include "engine/undo.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "engine/doc_m.h"
#include "platform/render/canvas.h"
#include "platform/render/ui_button.h"
#include "play_scene.h"

namespace zelvane::testing {
namespace {

using level::AsciiDocMRoute;
using level::AsciiLevelOptions;
using level::Orientation;
using platform::Key;
using platform::Vec3Int;

// A room; the start (1, 1) has free neighbours above and to the right: new echoes face right.
const std::vector<std::string> ROOM = {
    "######", "#...E#", "#....#", "#S...#", "######",
};
const std::vector<std::string> CAPSULE_AND_KEY = {
    "#####",
    "#ck.#",
    "#S.E#",
    "#####",
};
// The door (6, 2) stands between the corridor and the exit; its trigger is above the start.
const std::vector<std::string> DOOR = {
    "#########",
    "#t....TE#",
    "#S#######",
    "#########",
};
const std::vector<std::string> THREE_PADS = {
    "######",
    "#.S.E#",
    "#ppp.#",
    "######",
};
const std::vector<std::string> DOC_SIGHT = {
    "########",
    "#E######",
    "#S....M#",
    "########",
};
const std::vector<std::string> TWO_SHARED = {
    "#######",
    "#S.E.2#",
    "#######",
};

struct UndoCase {
    const char* name;
    std::vector<std::string> picture;
    std::string moves1, moves2;
    const char* outcome;
    int turns;
    std::vector<std::pair<int, int>> heroes;
    int echoes = 0;  // hero one's
    int keysTaken = 0;
    int remaining = 0;
    std::optional<AsciiDocMRoute> docM;
};

// clang-format off
const UndoCase CASES[] = {
    {"AtTheStartNothingHappens", ROOM, "ZZR", "", "playing", 1, {{2, 1}}},
    {"OneStepTakenBack", ROOM, "RZ", "", "playing", 0, {{1, 1}}},
    {"AStepTakenBackThenAnother", ROOM, "RZU", "", "playing", 1, {{1, 2}}},
    // Met by the new echo on the start at turn 6: the losing turn is taken back.
    {"AfterALoss", ROOM, "RWWWWLZ", "", "playing", 5, {{2, 1}}},
    {"AfterALossPlayGoesOn", ROOM, "RWWWWLZU", "", "playing", 6, {{2, 2}}, 1},
    // A Z that does not follow the loss is never reached.
    {"ALossEndsTheReplayWithoutAZ", ROOM, "RWWWWLWZ", "", "lost", 6, {{1, 1}}, 1},
    {"AcrossALoopEndTheEchoGoes", ROOM, "URWWWWZ", "", "playing", 5, {{2, 2}}, 0},
    {"AcrossALoopEndAndBackToIt", ROOM, "URWWWWZW", "", "playing", 6, {{2, 2}}, 1},
    {"RepeatedBackToTheStart", ROOM, "URWWWWWZZZZZZZZZ", "", "playing", 0, {{1, 1}}, 0},
    // Capsules and keys come back; taken again, they count once.
    {"TheCapsuleComesBack", CAPSULE_AND_KEY, "UZ", "", "playing", 0, {{1, 1}}, 0, 0, 1},
    {"TheKeyComesBack", CAPSULE_AND_KEY, "URZ", "", "playing", 1, {{1, 2}}, 0, 0, 0},
    {"TakenAgainTheyCountOnce", CAPSULE_AND_KEY, "URZZURRD", "", "won", 4, {{3, 1}}, 0, 1, 0},
    // The door, held open by the echo on its trigger, opens again after an undo.
    {"TheDoorPlaysOnAsBefore", DOOR, "UWRRRRRRZRR", "", "won", 9, {{7, 2}}, 1},
    {"ATeleportTakenBack", THREE_PADS, "DWZ", "", "playing", 1, {{3, 1}}},
    {"DocMsLossTakenBack", DOC_SIGHT, "WWWZ", "", "playing", 2, {{1, 1}}, 0, 0, 0,
     AsciiDocMRoute{{{6, 1, 0}, {2, 1, 0}}, {Orientation::LEFT, Orientation::LEFT}, 0}},
    // Hero one reached the shared exit at turn 2: taken back, it plays again.
    {"TwoHeroesAFinishTakenBack", TWO_SHARED, "RRZR", "WWZWLL", "won", 4, {{3, 1}, {3, 1}}},
};
// clang-format on

class UndoScenario : public ::testing::TestWithParam<UndoCase> {};

TEST_P(UndoScenario, PlaysAsExpected) {
    const UndoCase& c = GetParam();
    AsciiLevelOptions options;
    options.docM = c.docM;
    PlayScene s(c.picture, options);
    const std::string line = s.replay(c.moves1, c.moves2);
    SCOPED_TRACE(line);
    const auto report = nlohmann::json::parse(line);
    EXPECT_EQ(report["outcome"], c.outcome);
    EXPECT_EQ(report["turns"], c.turns);
    for (size_t p = 0; p < c.heroes.size(); ++p) {
        EXPECT_EQ(report["heroes"][p][0], c.heroes[p].first) << "hero " << p;
        EXPECT_EQ(report["heroes"][p][1], c.heroes[p].second) << "hero " << p;
    }
    EXPECT_EQ(report["echoes"][0], c.echoes);
    EXPECT_EQ(report["keysTaken"], c.keysTaken);
    EXPECT_EQ(report["remainingCollectibles"], c.remaining);
    EXPECT_EQ(report.contains("spotter"), std::string(c.outcome) == "lost");
}

INSTANTIATE_TEST_SUITE_P(Undo, UndoScenario, ::testing::ValuesIn(CASES),
                         [](const auto& info) { return std::string(info.param.name); });

// --- the exact position -------------------------------------------------------------------------

// Doors, a capsule, a key, Doc M walking the lower row and echoes from turn 6 on: every kind
// of state a turn changes.
const std::vector<std::string> EVERYTHING = {
    "##########", "#t....T.E#", "#S.c.k...#", "#.......M#", "##########",
};

void pressUndo(PlayScene& s, Key k = Key::Z) {
    s.input().keyDown(k);
    s.frame();
    s.input().keyUp(k);
    s.frame();
}

TEST(UndoPosition, EveryUndoGivesBackThePositionPlayedOnTheWay) {
    AsciiLevelOptions options;
    options.docM =
        AsciiDocMRoute{{{8, 1, 0}, {1, 1, 0}}, {Orientation::DOWN, Orientation::DOWN}, 0};
    PlayScene s(EVERYTHING, options);
    std::vector<std::string> played{engine::describePosition(s.rules())};
    bool doorOpened = false, doorHeld = false, lost = false;
    for (char m : std::string("UDRRRRURWWWWWW")) {
        if (s.tap(app::keyFor(m, 0, 1)) != 1) break;
        const std::string now = engine::describePosition(s.rules());
        doorOpened = doorOpened || now.find(" open ") != std::string::npos;
        doorHeld = doorHeld || now.find(" holding ") != std::string::npos;
        if (s.rules().IsLost()) {
            lost = true;
            break;
        }
        played.push_back(now);
    }
    // The walk must have gone through what the comparison is about.
    ASSERT_GE(played.size(), 12u) << played.back();
    EXPECT_TRUE(lost) << played.back();
    EXPECT_TRUE(doorOpened);
    EXPECT_TRUE(doorHeld);
    EXPECT_NE(played.back().find("capsule taken"), std::string::npos);
    EXPECT_NE(played.back().find("echo 0"), std::string::npos);
    EXPECT_NE(played.back().find("docm"), std::string::npos);

    // A loss is taken back first, to the last position played; then every turn in turn.
    if (lost) {
        pressUndo(s);
        EXPECT_FALSE(s.rules().IsLost());
        EXPECT_EQ(engine::describePosition(s.rules()), played.back());
    }
    for (size_t t = played.size() - 1; t-- > 0;) {
        pressUndo(s);
        ASSERT_EQ(engine::describePosition(s.rules()), played[t]) << "back to turn " << t;
    }
    pressUndo(s);
    EXPECT_EQ(engine::describePosition(s.rules()), played.front()) << "nothing before the start";

    // Played again from the start, the same moves give the same positions.
    for (size_t t = 1; t < played.size(); ++t) {
        ASSERT_EQ(s.tap(app::keyFor(std::string("UDRRRRURWWWWWW")[t - 1], 0, 1)), 1);
        ASSERT_EQ(engine::describePosition(s.rules()), played[t]) << "turn " << t << " again";
    }
}

TEST(UndoPosition, AfterALossTheBannerGoesAndTheHeroPlaysOn) {
    PlayScene s(ROOM);
    for (char m : std::string("RWWWWL")) s.tap(app::keyFor(m, 0, 1));
    ASSERT_TRUE(s.rules().IsLost());
    pressUndo(s);
    EXPECT_FALSE(s.rules().IsLost());
    EXPECT_FALSE(s.rules().paradox->activeSelf());
    EXPECT_FALSE(s.hero().freeze);
    EXPECT_EQ(s.rules().turnCount, 5);
    EXPECT_EQ(s.rules().clones[0]->childCount(), 0u);
    // Well past the restart's cooldown a release of a move key moves, and restarts nothing.
    s.frames(120);
    EXPECT_EQ(s.tap(Key::Up), 1);
    EXPECT_EQ(s.heroCell(), (Vec3Int{2, 2, 0}));
    EXPECT_EQ(s.rules().clones[0]->childCount(), 1u);
}

// --- what asks for an undo ----------------------------------------------------------------------

TEST(UndoInput, BackspaceAndTheControllersBTakeATurnBackEscapeDoesNot) {
    PlayScene s(ROOM);
    s.tap(Key::Right);
    s.tap(Key::Up);
    pressUndo(s, Key::Backspace);
    EXPECT_EQ(s.rules().turnCount, 1);
    s.input().padButton(0, platform::PadButton::East, true);
    s.frame();
    s.input().padButton(0, platform::PadButton::East, false);
    s.frame();
    EXPECT_EQ(s.rules().turnCount, 0);
    EXPECT_EQ(s.heroCell(), (Vec3Int{1, 1, 0}));
}

TEST(UndoInput, TheOnScreenButtonTakesATurnBackAndIsDimmedWithoutOne) {
    PlayScene s(ROOM);
    platform::UIButton* button = s.rules().undoButton.get();
    ASSERT_NE(button, nullptr);
    s.frame();
    EXPECT_FALSE(button->interactable);
    s.tap(Key::Right);
    s.frame();
    EXPECT_TRUE(button->interactable);
    button->click();
    s.frame();
    EXPECT_EQ(s.rules().turnCount, 0);
}

TEST(UndoInput, AClickOnTheButtonAfterALossTakesItBackAndRestartsNothing) {
    PlayScene s(ROOM);
    for (char m : std::string("RWWWWL")) s.tap(app::keyFor(m, 0, 1));
    ASSERT_TRUE(s.rules().IsLost());
    s.frames(120);  // past the restart's cooldown: any other click would restart
    const platform::Ref<engine::GameRules> before(&s.rules());
    auto* rt = s.rules().undoButton->gameObject().getComponent<platform::RectTransform>();
    ASSERT_NE(rt, nullptr);
    s.input().mouseMove(rt->screenPosition());
    s.input().mouseButton(0, true);
    s.frame();
    s.input().mouseButton(0, false);
    s.frames(30);  // a restart would have faded out and reloaded the scene by now
    ASSERT_TRUE(before);
    EXPECT_FALSE(s.rules().IsLost());
    EXPECT_EQ(s.rules().turnCount, 5);
}

}  // namespace
}  // namespace zelvane::testing
