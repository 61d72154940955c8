// The rules of the time loop played in the real play scene: echoes replaying their hero,
// meetings, crossings and sight, the exit, doors, capsules and keys, teleporters, Doc M and
// two heroes. Most cases are rows of {level picture, moves, expected report}; the focused
// tests below them look inside a turn where the report cannot.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "engine/doc_m.h"
#include "engine/path_follower.h"
#include "platform/collider.h"
#include "platform/render/sprite_renderer.h"
#include "play_scene.h"
#include "presentation/driver_door.h"
#include "presentation/self_animated.h"

namespace zelvane::testing {
namespace {

using engine::GameRules;
using engine::PathFollower;
using level::AsciiDocMRoute;
using level::AsciiLevelOptions;
using level::Orientation;
using platform::Key;
using platform::Vec3;
using platform::Vec3Int;

constexpr Orientation UP = Orientation::UP, RIGHT = Orientation::RIGHT, LEFT = Orientation::LEFT,
                      DOWN = Orientation::DOWN;

// --- what a row expects ---------------------------------------------------------------------

struct Spotter {
    std::string kind;  // "" (not lost), "echo" or "docm"
    int player = 0;
    int index = 0;
};
Spotter echo(int player, int index) { return {"echo", player, index}; }
Spotter docm(int index) { return {"docm", 0, index}; }

struct Scenario {
    const char* name;
    std::vector<std::string> picture;
    std::string moves1, moves2;
    const char* outcome;
    int turns;
    Spotter spotter;
    std::vector<std::pair<int, int>> heroes;  // cells at the end; empty: not checked
    std::optional<AsciiDocMRoute> docM;
    int keysTaken = 0;
    int remaining = 0;
};

AsciiDocMRoute route(std::vector<Vec3Int> waypoints, std::vector<Orientation> facings,
                     int offset = 0) {
    return {std::move(waypoints), std::move(facings), offset};
}

// --- the levels -----------------------------------------------------------------------------

// A room; the start's free neighbours are above and to the right, so new echoes face right.
const std::vector<std::string> ROOM = {
    "######", "#...E#", "#....#", "#S...#", "######",
};

// A ring of twelve cells around a block: an echo one loop behind stands on the opposite side,
// never in line with the hero; the second echo stands where the hero is.
const std::vector<std::string> RING = {
    "######", "#....#", "#.##.#", "#.##.#", "#S...#E", "######",
};

// The first echo replays the hero's first step to (2, 1) facing right while the hero waits
// at (4, 1), two cells further (or at (5, 1), three cells further); `between` is (3, 1).
std::vector<std::string> sightLevel(const std::string& row, const std::string& above = "#.....E#") {
    return {
        "########",
        above,
        row,
        "########",
    };
}

// A holographic wall right of the start: the hero may walk into it, it is no ground (new
// echoes face down) and it stops sight.
const std::vector<std::string> HOLO = {
    "######",
    "#SH.E#",
    "######",
};
const std::vector<std::string> NO_HOLO = {
    "######",
    "#S..E#",
    "######",
};

// The door (6, 2) stands between the corridor and the exit; its trigger is above the start.
const std::vector<std::string> DOOR = {
    "#########",
    "#t....TE#",
    "#S#######",
    "#########",
};

const std::vector<std::string> CAPSULE_AND_KEY = {
    "#####",
    "#ck.#",
    "#S.E#",
    "#####",
};

// Doc M walks the lower row, out of the hero's sight.
std::vector<std::string> docMRow(const std::string& row) {
    return {
        "######", "#S..E#", "######", row, "######",
    };
}

const std::vector<std::string> THREE_PADS = {
    "######",
    "#.S.E#",
    "#ppp.#",
    "######",
};

// Pads of two groups, alternating in reading order.
const std::vector<std::string> TWO_GROUPS = {
    "#######",
    "#pqSpq#",
    "#..E..#",
    "#######",
};

// Doc M: the exit (4, 1) lies on his route.
const std::vector<std::string> DOC_ON_EXIT = {
    "#######",
    "#.S.EM#",
    "#######",
};
const std::vector<std::string> DOC_SWAP = {
    "#######",
    "#ES..M#",
    "#######",
};
const std::vector<std::string> DOC_SIGHT = {
    "########",
    "#E######",
    "#S....M#",
    "########",
};
// The hero steps down from an alcove into Doc M's corridor; he looks down all the way, so
// only meeting him catches the hero.
const std::vector<std::string> DOC_ALCOVE = {
    "###########",
    "#E###S#####",
    "#........M#",
    "###########",
};

const std::vector<std::string> TWO_SHARED = {
    "#######",
    "#S.E.2#",
    "#######",
};
const std::vector<std::string> TWO_EXITS = {
    "#########",
    "#S.F.E.2#",
    "#########",
};
// Hero two climbs the column; new echoes face hero two's initial facing, left.
const std::vector<std::string> TWO_COLUMN = {
    "#######", "#####.#", "#####.#", "#####.#", "#S...2#", "###E###",
};

// Hero two walks to its exit F and finishes; hero one circles its 2 x 2 room (its first echo,
// two steps behind on the circle, never sees it) and steps onto F once hero two's echo has
// arrived there and faded out.
const std::vector<std::string> TWO_FADED = {
    "#########", "#..####E#", "#S.######", "##F....2#", "#########",
};

// clang-format off
const Scenario SCENARIOS[] = {
    // Meeting, crossing and sight at a loop end: the new echo stands on the start.
    {"LoopEndMeetingOnTheStart",
     ROOM, "RWWWWL", "", "lost", 6, echo(0, 0), {{1, 1}}},
    {"LoopEndSightOneCellAlongTheInitialFacing",
     ROOM, "UDRWWW", "", "lost", 6, echo(0, 0), {{2, 1}}},
    {"LoopEndSightTwoCellsAlongTheInitialFacing",
     ROOM, "UDRRWW", "", "lost", 6, echo(0, 0), {{3, 1}}},
    {"LoopEndThreeCellsAlongTheInitialFacingUnseen",
     ROOM, "UDRRRW", "", "playing", 6, {}, {{4, 1}}},
    {"LoopEndSightTwoCellsAlongTheHerosFirstStep",
     ROOM, "UUWWWW", "", "lost", 6, echo(0, 0), {{1, 3}}},
    {"LoopEndOutOfLineUnseen",
     ROOM, "URWWWW", "", "playing", 6, {}, {{2, 2}}},
    // The newer of two echoes meets the hero: it is the one reported.
    {"SecondEchoMeetsTheHeroOnTheStart",
     RING, "RRRUUULLLDDD", "", "lost", 12, echo(0, 1), {{1, 1}}},

    // Sight along a row, from an echo replaying the hero's first step.
    {"SightTwoCellsAhead",
     sightLevel("#S.....#"), "RURRDWW", "", "lost", 7, echo(0, 0), {{4, 1}}},
    {"SightThreeCellsAheadUnseen",
     sightLevel("#S.....#"), "RURRRDW", "", "playing", 7, {}, {{5, 1}}},
    {"SightStoppedByAWall",
     sightLevel("#S.#...#"), "RURRDWW", "", "playing", 7, {}, {{4, 1}}},
    {"SightStoppedByAHolographicWall",
     sightLevel("#S.H...#"), "RURRDWW", "", "playing", 7, {}, {{4, 1}}},
    {"SightStoppedByAClosedDoor",
     sightLevel("#S.T..t#"), "RURRDWW", "", "playing", 7, {}, {{4, 1}}},
    // The echo stands on the door's trigger in that turn: the door is open when the checks run.
    {"SightThroughAnOpenDoor",
     sightLevel("#StT...#"), "RURRDWW", "", "lost", 7, echo(0, 0), {{4, 1}}},
    // Hero one's exit is exempt: stepping onto it two cells ahead of the echo wins.
    {"StepOntoTheExitInSightWins",
     sightLevel("#S..E..#", "#......#"), "RURRWWD", "", "won", 7, {}, {{4, 1}}},

    // A hero inside a holographic wall is not seen, but still meets and crosses.
    {"HiddenInAHolographicWall",
     HOLO, "RWWWWW", "", "playing", 6, {}, {{2, 1}}},
    {"InTheOpenTheSameCellIsSeen",
     NO_HOLO, "RWWWWW", "", "lost", 6, echo(0, 0), {{2, 1}}},
    {"MeetingInsideAHolographicWall",
     HOLO, "RWWWWWW", "", "lost", 7, echo(0, 0), {{2, 1}}},
    {"SwapOutOfAHolographicWall",
     HOLO, "RWWWWWL", "", "lost", 7, echo(0, 0), {{1, 1}}},

    // Doors: the echo on the trigger opens the door after the hero's move of that turn.
    {"DoorPassableFromTheTurnAfterTheEchoStepsOnTheTrigger",
     DOOR, "UWRRRRRRR", "", "won", 9, {}, {{7, 2}}},
    // The echo leaves the trigger as the hero steps into the doorway: held there until the
    // echo steps on the trigger again.
    {"HeldInAJammedDoorUntilTheTriggerIsPressedAgain",
     DOOR, "UDURRRRRRR", "", "won", 10, {}, {{7, 2}}},
    {"HeldInAJammedDoorWhileNobodyPressesTheTrigger",
     DOOR, "URWRRRWRRR", "", "playing", 10, {}, {{6, 2}}},

    // Capsules lock the exit; keys are counted.
    {"TheExitIsLockedWhileACapsuleRemains",
     CAPSULE_AND_KEY, "RR", "", "playing", 2, {}, {{2, 1}}, {}, 0, 1},
    {"TheLastCapsuleOpensTheExit",
     CAPSULE_AND_KEY, "URRD", "", "won", 4, {}, {{3, 1}}, {}, 1, 0},
    {"DocMTakesTheCapsule",
     docMRow("#M.c.#"), "RRR", "", "won", 3, {}, {{4, 3}},
     route({{1, 1, 0}, {4, 1, 0}}, {RIGHT, RIGHT}), 0, 0},
    {"NobodyTakesTheCapsule",
     docMRow("#M.c.#"), "RRR", "", "playing", 3, {}, {{3, 3}},
     route({{1, 1, 0}, {2, 1, 0}}, {RIGHT, RIGHT}), 0, 1},
    {"DocMTakesTheKey",
     docMRow("#M.k.#"), "RRR", "", "won", 3, {}, {{4, 3}},
     route({{1, 1, 0}, {4, 1, 0}}, {RIGHT, RIGHT}), 1, 0},

    // Teleporters: B sends to C, waiting on C sends to A, then to B.
    {"ThreePadsBToC",
     THREE_PADS, "D", "", "playing", 1, {}, {{3, 1}}},
    {"ThreePadsWaitOnCToA",
     THREE_PADS, "DW", "", "playing", 2, {}, {{1, 1}}},
    {"ThreePadsWaitOnAToB",
     THREE_PADS, "DWW", "", "playing", 3, {}, {{2, 1}}},
    {"TwoGroupsLastPadSendsToTheFirstOfItsGroup",
     TWO_GROUPS, "R", "", "playing", 1, {}, {{1, 2}}},
    {"TwoGroupsNextPadOfItsOwnGroup",
     TWO_GROUPS, "L", "", "playing", 1, {}, {{5, 2}}},

    // Doc M: sight, meeting (the instance that meets is reported) and crossing.
    {"DocMSeesTheHero",
     DOC_SIGHT, "WWW", "", "lost", 3, docm(0), {{1, 1}},
     route({{6, 1, 0}, {2, 1, 0}}, {LEFT, LEFT})},
    {"DocMMeetsTheHero",
     DOC_ALCOVE, "DWWW", "", "lost", 4, docm(0), {{5, 1}},
     route({{9, 1, 0}, {1, 1, 0}}, {DOWN, DOWN})},
    {"DocMSecondInstanceMeetsTheHero",
     DOC_ALCOVE, "DWWW", "", "lost", 4, docm(1), {{5, 1}},
     route({{9, 1, 0}, {1, 1, 0}}, {DOWN, DOWN}, 6)},
    // An instance at the end of its route fades out and leaves: it no longer catches.
    {"DocMGoneAtTheEndOfHisRoute",
     DOC_SIGHT, "RRRR", "", "playing", 4, {}, {{5, 1}},
     route({{6, 1, 0}, {5, 1, 0}}, {UP, UP})},
    {"DocMSwapsWithTheHero",
     DOC_SWAP, "RR", "", "lost", 2, docm(0), {{4, 1}},
     route({{5, 1, 0}, {2, 1, 0}}, {DOWN, DOWN})},
    // On hero one's exit meeting is exempt, crossing is not.
    {"SwapOnTheExitLoses",
     DOC_ON_EXIT, "RR", "", "lost", 2, docm(0), {{4, 1}},
     route({{5, 1, 0}, {2, 1, 0}}, {DOWN, DOWN})},
    {"MeetingOnTheExitWins",
     DOC_ON_EXIT, "RR", "", "won", 2, {}, {{4, 1}},
     route({{5, 1, 0}, {4, 1, 0}, {4, 1, 0}, {4, 1, 0}}, {DOWN, DOWN, DOWN, DOWN})},

    // Two heroes.
    {"TwoHeroesSharedExit",
     TWO_SHARED, "RR", "WWLL", "won", 4, {}, {{3, 1}, {3, 1}}},
    {"TwoHeroesOnlyHeroOneIn",
     TWO_SHARED, "RR", "WWL", "playing", 3, {}, {{3, 1}, {4, 1}}},
    {"TwoHeroesATurnNeedsBothMoves",
     TWO_SHARED, "RR", "W", "playing", 1, {}, {{2, 1}, {5, 1}}},
    // Each hero finishes only on its own exit (hero two crosses hero one's first).
    {"TwoHeroesTwoExits",
     TWO_EXITS, "RRRR", "LLLL", "won", 4, {}, {{5, 1}, {3, 1}}},
    {"TwoHeroesTwoExitsHeroTwoNotIn",
     TWO_EXITS, "RRRR", "LLLW", "playing", 4, {}, {{5, 1}, {4, 1}}},
    {"TwoHeroesHeroOneMeetsHeroTwosEcho",
     TWO_COLUMN, "RRRRWW", "UUUWWW", "lost", 6, echo(1, 0), {{5, 1}, {5, 4}}},
    // Hero one's exit is exempt for hero two too.
    {"TwoHeroesHeroTwoOnHeroOnesExitUnseen",
     TWO_EXITS, "RRRWWW", "LLWWWW", "playing", 6, {}, {{4, 1}, {5, 1}}},
    // An echo whose recording has ended still holds its last cell (and meets there).
    {"TwoHeroesAFadedOutEchoStillHoldsItsLastCell",
     TWO_FADED, "URDLURDLURDD", "LLLLL", "lost", 12, echo(1, 0), {{2, 1}, {2, 1}}},
    // Hero one's echo faces left like hero two's, not right: hero one is not seen.
    {"TwoHeroesEchoesShareHeroTwosInitialFacing",
     TWO_COLUMN, "WRWWWW", "UUUWWW", "playing", 6, {}, {{2, 1}, {5, 4}}},
};
// clang-format on

class RulesScenario : public ::testing::TestWithParam<Scenario> {};

TEST_P(RulesScenario, PlaysAsExpected) {
    const Scenario& c = GetParam();
    AsciiLevelOptions options;
    options.docM = c.docM;
    PlayScene s(c.picture, options);
    const std::string line = s.replay(c.moves1, c.moves2);
    SCOPED_TRACE(line);
    const auto report = nlohmann::json::parse(line);
    EXPECT_EQ(report["outcome"], c.outcome);
    EXPECT_EQ(report["turns"], c.turns);
    EXPECT_EQ(report["keysTaken"], c.keysTaken);
    EXPECT_EQ(report["remainingCollectibles"], c.remaining);
    if (!c.heroes.empty()) {
        nlohmann::json heroes = nlohmann::json::array();
        for (const auto& [x, y] : c.heroes) heroes.push_back({x, y});
        EXPECT_EQ(report["heroes"], heroes);
    }
    if (c.spotter.kind.empty()) {
        EXPECT_FALSE(report.contains("spotter"));
    } else {
        ASSERT_TRUE(report.contains("spotter"));
        EXPECT_EQ(report["spotter"]["kind"], c.spotter.kind);
        EXPECT_EQ(report["spotter"]["index"], c.spotter.index);
        if (c.spotter.kind == "echo") {
            EXPECT_EQ(report["spotter"]["player"], c.spotter.player);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Rules, RulesScenario, ::testing::ValuesIn(SCENARIOS),
                         [](const ::testing::TestParamInfo<Scenario>& info) {
                             return std::string(info.param.name);
                         });

// --- stepping through turns -----------------------------------------------------------------

// Presses the move's key until its turn starts, then releases it; the turn is left running.
void startTurn(PlayScene& s, char move) {
    const int before = s.rules().turnCount;
    s.input().keyDown(app::keyFor(move, 0, 1));
    ASSERT_TRUE(s.until([&] { return s.rules().turnCount > before; }, 120))
        << "no turn for " << move;
    s.input().keyUp(app::keyFor(move, 0, 1));
}

// Frames until the running turn has played `fraction` of its length.
void playTurnUntil(PlayScene& s, double fraction) {
    const GameRules& r = s.rules();
    const double start = r.nextTurnTime - progress::GameData::turnDuration;
    s.until([&] { return s.now() >= start + fraction * progress::GameData::turnDuration; });
}

std::vector<PathFollower*> echoesOf(PlayScene& s, int player = 0) {
    std::vector<PathFollower*> out;
    for (auto* c : s.rules().clones[static_cast<size_t>(player)]->children())
        if (auto* f = c->getComponent<PathFollower>()) out.push_back(f);
    return out;
}

void expectNear(Vec3 actual, Vec3 expected, const std::string& where) {
    EXPECT_NEAR(actual.x, expected.x, 1e-4) << where;
    EXPECT_NEAR(actual.y, expected.y, 1e-4) << where;
}

std::string animationOf(const PathFollower& f) {
    return f.animator() ? f.animator()->currentAnimation().value_or("") : "";
}

// Replaces the scene's level by `data` (for levels a picture cannot draw).
void relaunch(PlayScene& s, const level::LevelData& data) {
    s.settings.commandLineLevel = data;
    s.engine.loadSceneNow("Game");
    s.frame();
}

// --- focused tests --------------------------------------------------------------------------

TEST(Echoes, ReplayTheHeroExactlyOneLoopLaterWaitsAndBlockedStepsIncluded) {
    PlayScene s(RING);
    GameRules& r = s.rules();
    // Turn 2 is a step down into the wall, turn 4 a wait.
    const std::string moves = "RDRWRUUULLLDD";
    std::vector<Vec3> heroAt{s.hero().EndPosition()};  // where the hero ends each turn
    for (size_t i = 0; i < moves.size(); ++i) {
        const int turn = static_cast<int>(i) + 1;
        startTurn(s, moves[i]);
        if (turn == 8) {
            // The first echo replays the blocked step: it stays where it is, facing down.
            playTurnUntil(s, 0.5);
            auto echoes = echoesOf(s);
            ASSERT_EQ(echoes.size(), 1u);
            expectNear(echoes[0]->transform().position(), heroAt[1], "turn 8");
            EXPECT_NE(animationOf(*echoes[0]).find("DOWN"), std::string::npos)
                << animationOf(*echoes[0]);
        }
        ASSERT_TRUE(s.untilWaiting());
        ASSERT_FALSE(r.IsOver()) << "turn " << turn;
        heroAt.push_back(s.hero().EndPosition());
        const auto echoes = echoesOf(s);
        ASSERT_EQ(echoes.size(), static_cast<size_t>(turn / 6)) << "turn " << turn;
        // Echo n (oldest first, from 0) ends turn T where the hero ended turn T - 6 (n + 1).
        for (size_t n = 0; n < echoes.size(); ++n) {
            const int loopsBack = static_cast<int>(n + 1) * 6;
            EXPECT_EQ(echoes[n]->turn, turn - loopsBack) << "turn " << turn << ", echo " << n;
            expectNear(echoes[n]->transform().position(),
                       heroAt[static_cast<size_t>(turn - loopsBack)],
                       "turn " + std::to_string(turn) + ", echo " + std::to_string(n));
        }
    }
    EXPECT_EQ(heroAt[1], heroAt[2]);  // the blocked step was spent in place
    EXPECT_EQ(r.path[0]->size(), moves.size() + 1);
    EXPECT_EQ((*r.orientations[0])[2], DOWN);
    EXPECT_EQ((*r.orientations[0])[4], Orientation::NONE);
}

// The hero teleports in turn 1 (onto B, sent to C) and walks away; the echo replays it in
// turn 7.
TEST(Echoes, ReplayATeleportHalfwayToThePadThenAtTheDestination) {
    PlayScene s({
        "########",
        "#......#",
        "#.S....#",
        "#ppp..E#",
        "########",
    });
    const std::string moves = "DRUURRW";
    for (size_t i = 0; i + 1 < moves.size(); ++i) {
        startTurn(s, moves[i]);
        ASSERT_TRUE(s.untilWaiting());
        if (i == 0) {
            ASSERT_EQ(s.heroCell(), (Vec3Int{3, 1, 0}));
        }
    }
    ASSERT_FALSE(s.rules().IsOver());
    startTurn(s, moves.back());
    ASSERT_EQ(s.rules().turnCount, 7);
    auto echoes = echoesOf(s);
    ASSERT_EQ(echoes.size(), 1u);
    PathFollower& e = *echoes[0];
    const Vec3 start = s.rules().standingPosition({2, 2, 0}, 0);
    const Vec3 pad = s.rules().standingPosition({2, 1, 0}, 0);
    const Vec3 destination = s.rules().standingPosition({3, 1, 0}, 0);
    playTurnUntil(s, 0.25);
    const Vec3 early = e.transform().position();
    EXPECT_NEAR(early.x, start.x, 1e-4);
    EXPECT_LT(early.y, start.y - 0.1f);  // on its way down to the pad
    EXPECT_GT(early.y, pad.y + 0.4f);    // not past halfway
    playTurnUntil(s, 0.5);
    EXPECT_LT(e.transform().localScale.x, 0.2f);  // flattened at mid-turn
    playTurnUntil(s, 0.6);
    expectNear(e.transform().position(), destination, "after mid-turn");
    ASSERT_TRUE(s.untilWaiting());
    EXPECT_FALSE(s.rules().IsOver());
    expectNear(e.transform().position(), destination, "at the turn's end");
    EXPECT_FLOAT_EQ(e.transform().localScale.x, 1.0f);
}

// Doors are evaluated before teleports: a hero teleporting from B to C presses B's trigger,
// not C's, in that turn.
TEST(Teleporters, TheDestinationPadDoesNotPressItsDoorInTheTeleportTurn) {
    PlayScene s(NO_HOLO);
    level::LevelData d = level::levelFromAscii({
        "#######",
        "#.S.TU#",
        "#ppp.E#",
        "#tu####",
        "#######",
    });
    ASSERT_EQ(d.doors.size(), 2u);
    d.doors[0].trigger = {2.5f, 2.5f, 0};  // door T: pad B
    d.doors[1].trigger = {3.5f, 2.5f, 0};  // door U: pad C
    relaunch(s, d);
    GameRules& r = s.rules();
    const Vec3Int doorOfB{4, 3, 0}, doorOfC{5, 3, 0};
    ASSERT_FALSE(r.isDoorOpen(doorOfB));
    ASSERT_FALSE(r.isDoorOpen(doorOfC));

    startTurn(s, 'D');  // onto B, sent to C
    ASSERT_TRUE(s.untilWaiting());
    EXPECT_EQ(s.heroCell(), (Vec3Int{3, 2, 0}));
    EXPECT_TRUE(r.isDoorOpen(doorOfB));
    EXPECT_FALSE(r.isDoorOpen(doorOfC));

    startTurn(s, 'W');  // ends on C, sent to A
    ASSERT_TRUE(s.untilWaiting());
    EXPECT_EQ(s.heroCell(), (Vec3Int{1, 2, 0}));
    EXPECT_FALSE(r.isDoorOpen(doorOfB));
    EXPECT_TRUE(r.isDoorOpen(doorOfC));
}

// Doc M's corridors lie below the hero's room, behind walls. The hero circles its 2 x 2
// room (its echo, two turns behind on the circle, never sees it).
std::vector<std::string> docMLevel() {
    return {
        "#########", "#..######", "#S.####E#", "#########",
        "#M.....##", "#########", "#......##", "#########",
    };
}
const std::string CIRCLE = "RULDRULDRUL";

Vec3Int cellOfDoc(PlayScene& s, size_t i) {
    return s.rules().cellOf(s.rules().docM->docs[i]->GetEndPosition());
}

// Three steps right, a teleport segment from (4, 3) to (1, 1), three steps right.
TEST(DocM, WalksHisRouteOneCellPerTurnAndTeleportsInOneTurn) {
    AsciiLevelOptions options;
    options.docM =
        route({{1, 3, 0}, {4, 3, 1}, {1, 1, 0}, {4, 1, 0}}, {RIGHT, RIGHT, RIGHT, RIGHT});
    PlayScene s(docMLevel(), options);
    GameRules& r = s.rules();
    ASSERT_TRUE(r.docM);
    ASSERT_EQ(r.docM->docs.size(), 1u);
    EXPECT_EQ(cellOfDoc(s, 0), (Vec3Int{1, 3, 0}));
    const Vec3Int expected[] = {{2, 3, 0}, {3, 3, 0}, {4, 3, 0}, {1, 1, 0},
                                {2, 1, 0}, {3, 1, 0}, {4, 1, 0}};
    PathFollower& doc = *r.docM->docs[0];
    for (int turn = 1; turn <= 7; ++turn) {
        startTurn(s, CIRCLE[static_cast<size_t>(turn - 1)]);
        if (turn == 4) {
            // Halfway towards the cell in front of (4, 3), then at (1, 1).
            playTurnUntil(s, 0.3);
            const Vec3 p = doc.transform().position();
            EXPECT_GT(p.x, 4.6f);
            EXPECT_LT(p.x, 5.0f);
            EXPECT_EQ(r.cellOf(p).y, 3);
            playTurnUntil(s, 0.6);
            EXPECT_EQ(r.cellOf(doc.transform().position()), (Vec3Int{1, 1, 0}));
        }
        ASSERT_TRUE(s.untilWaiting());
        ASSERT_FALSE(r.IsOver()) << "turn " << turn;
        EXPECT_EQ(cellOfDoc(s, 0), expected[turn - 1]) << "turn " << turn;
        EXPECT_EQ(r.cellOf(doc.transform().position()), expected[turn - 1]) << "turn " << turn;
        // A new instance each of his loops; it waits on his first waypoint until it starts.
        ASSERT_EQ(r.docM->docs.size(), static_cast<size_t>(turn / 6 + 1)) << "turn " << turn;
    }
    EXPECT_EQ(r.docM->docs[1]->turn, 0);
    EXPECT_EQ(cellOfDoc(s, 1), (Vec3Int{2, 3, 0}));
    // At the end of his route the instance fades out and leaves.
    startTurn(s, CIRCLE[7]);
    ASSERT_TRUE(s.untilWaiting());
    EXPECT_FALSE(doc.gameObject().activeSelf());
}

TEST(DocM, AnOffsetStartsSeveralInstancesEachALoopBehindTheLast) {
    AsciiLevelOptions options;
    // Route cells by index: 0-4 (1..5, 3), 5 (6, 3), 6 (6, 2), 7-11 (6..2, 1), 12 (1, 1).
    options.docM =
        route({{1, 3, 0}, {6, 3, 0}, {6, 1, 0}, {1, 1, 0}}, {RIGHT, DOWN, LEFT, LEFT}, 8);
    PlayScene s(docMLevel(), options);
    GameRules& r = s.rules();
    ASSERT_TRUE(r.docM);
    auto turns = [&] {
        std::vector<int> out;
        for (const auto& d : r.docM->docs) out.push_back(d->turn);
        return out;
    };
    EXPECT_EQ(turns(), (std::vector<int>{7, 1}));
    EXPECT_EQ(cellOfDoc(s, 0), (Vec3Int{5, 1, 0}));
    EXPECT_EQ(cellOfDoc(s, 1), (Vec3Int{3, 3, 0}));
    for (int turn = 1; turn <= 3; ++turn) {
        startTurn(s, CIRCLE[static_cast<size_t>(turn - 1)]);
        ASSERT_TRUE(s.untilWaiting());
    }
    EXPECT_EQ(turns(), (std::vector<int>{10, 4}));
    startTurn(s, CIRCLE[3]);
    ASSERT_TRUE(s.untilWaiting());
    EXPECT_EQ(turns(), (std::vector<int>{11, 5, -1}));
    EXPECT_EQ(cellOfDoc(s, 0), (Vec3Int{1, 1, 0}));
    EXPECT_EQ(cellOfDoc(s, 1), (Vec3Int{6, 2, 0}));
    EXPECT_EQ(cellOfDoc(s, 2), (Vec3Int{1, 3, 0}));
    EXPECT_EQ(r.cellOf(r.docM->docs[2]->transform().position()), (Vec3Int{1, 3, 0}));
    startTurn(s, CIRCLE[4]);
    ASSERT_TRUE(s.untilWaiting());
    EXPECT_EQ(turns(), (std::vector<int>{12, 6, 0}));
    EXPECT_EQ(cellOfDoc(s, 2), (Vec3Int{2, 3, 0}));
    EXPECT_FALSE(r.IsOver());
}

// Instances fade to 0.45 in holographic walls, also one that still waits on his first
// waypoint (a new instance, created at the loop end of turn 6, stands there during turn 6).
TEST(DocM, InstancesAreTranslucentInAHolographicWallAlsoWhileWaiting) {
    std::vector<std::string> picture = docMLevel();
    picture[4] = "#HMH...##";  // the first waypoint goes to (1, 3) below; (3, 3) is on the way
    AsciiLevelOptions options;
    options.docM = route({{2, 3, 0}, {4, 3, 0}}, {RIGHT, RIGHT});
    level::LevelData d = level::levelFromAscii(picture, options);
    d.docM->path[0] = {1.5f, 3.5f, 0};
    PlayScene s(NO_HOLO);
    relaunch(s, d);
    GameRules& r = s.rules();
    ASSERT_TRUE(r.isHolomur({1, 3, 0}));
    const float expected[] = {1, 0.45f, 1};  // at (2, 3), (3, 3), (4, 3)
    for (int turn = 1; turn <= 6; ++turn) {
        startTurn(s, CIRCLE[static_cast<size_t>(turn - 1)]);
        ASSERT_TRUE(s.untilWaiting());
        ASSERT_FALSE(r.IsOver());
        if (turn <= 3) {
            EXPECT_NEAR(r.docM->docs[0]->sprite()->color.a, expected[turn - 1], 0.01f)
                << "turn " << turn;
        }
    }
    ASSERT_EQ(r.docM->docs.size(), 2u);
    PathFollower& waiting = *r.docM->docs[1];
    EXPECT_EQ(waiting.turn, -1);
    EXPECT_EQ(r.cellOf(waiting.transform().position()), (Vec3Int{1, 3, 0}));
    EXPECT_TRUE(waiting.nextPosIsHolomur);
    EXPECT_NEAR(waiting.sprite()->color.a, 0.45f, 0.01f);
}

struct RouteCase {
    const char* name;
    std::vector<Vec3> path;
    std::vector<Orientation> facings;
    std::vector<Vec3> route;
    std::vector<Orientation> routeFacings;
    std::vector<std::optional<Vec3>> pads;
};

TEST(DocM, BuildFullPathExpandsWaypointsIntoOneEntryPerTurn) {
    const Vec3 off{0, 0.2f, 0};
    const std::optional<Vec3> none;
    const RouteCase cases[] = {
        {"walking segments",
         {{0, 0, 0}, {3, 0, 0}, {3, 2, 0}},
         {RIGHT, UP, UP},
         {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {3, 1, 0}, {3, 2, 0}},
         {RIGHT, RIGHT, RIGHT, UP, UP, UP},
         {none, none, none, none, none, none}},
        {"2.5 cells round to 2 steps",
         {{0, 0, 0}, {2.5f, 0, 0}},
         {LEFT, DOWN},
         {{0, 0, 0}, {1.25f, 0, 0}, {2.5f, 0, 0}},
         {LEFT, LEFT, DOWN},
         {none, none, none}},
        {"3.5 cells round to 4 steps",
         {{0, 0, 0}, {3.5f, 0, 0}},
         {RIGHT, RIGHT},
         {{0, 0, 0}, {0.875f, 0, 0}, {1.75f, 0, 0}, {2.625f, 0, 0}, {3.5f, 0, 0}},
         {RIGHT, RIGHT, RIGHT, RIGHT, RIGHT},
         {none, none, none, none, none}},
        {"0.2 cells take 1 step",
         {{0, 0, 0}, {0.2f, 0, 0}},
         {UP, UP},
         {{0, 0, 0}, {0.2f, 0, 0}},
         {UP, UP},
         {none, none}},
        {"a teleport segment takes one turn",
         {{0, 0, 1}, {4, 0, 0}},
         {UP, LEFT},
         {{0, 0, 1}, {4, 0, 0}},
         {UP, LEFT},
         {Vec3{0, 1, 1}, none}},
    };
    for (const RouteCase& c : cases) {
        SCOPED_TRACE(c.name);
        engine::DocM::Data data;
        data.path = c.path;
        data.orientations = c.facings;
        engine::PathList path;
        engine::OrientationList facings;
        engine::TeleportList pads;
        engine::DocM::BuildFullPath(data, path, facings, pads, off);
        ASSERT_EQ(path.size(), c.route.size());
        for (size_t i = 0; i < path.size(); ++i) {
            EXPECT_NEAR(path[i].x, c.route[i].x + off.x, 1e-5) << i;
            EXPECT_NEAR(path[i].y, c.route[i].y + off.y, 1e-5) << i;
        }
        EXPECT_EQ(facings, c.routeFacings);
        ASSERT_EQ(pads.size(), c.pads.size());
        for (size_t i = 0; i < pads.size(); ++i) {
            ASSERT_EQ(pads[i].has_value(), c.pads[i].has_value()) << i;
            // The pad is in front of the waypoint, without the standing offset.
            if (pads[i]) {
                EXPECT_EQ(*pads[i], *c.pads[i]) << i;
            }
        }
    }
    // A single waypoint leaves the lists as they were.
    engine::DocM::Data one;
    one.path = {{1, 1, 0}};
    one.orientations = {UP};
    engine::PathList path{{9, 9, 0}};
    engine::OrientationList facings{DOWN};
    engine::TeleportList pads{std::nullopt};
    engine::DocM::BuildFullPath(one, path, facings, pads, off);
    EXPECT_EQ(path, (engine::PathList{{9, 9, 0}}));
    EXPECT_EQ(facings, (engine::OrientationList{DOWN}));
}

// Doc M walks the lower row through the door (3, 1); its trigger (3, 2) lies beside his route,
// where the hero stands on it for one turn.
const std::vector<std::string> DOC_DOOR = {
    "#######",
    "#.St.E#",
    "#M.T..#",
    "#######",
};

// The hero opens the door, then steps off as Doc M enters the doorway: the door jams on him,
// and closes as soon as he has walked on (nobody presses the trigger any more).
TEST(DocM, ADoorJammedByHimClosesOnceHeHasWalkedOn) {
    AsciiLevelOptions options;
    options.docM = route({{1, 1, 0}, {5, 1, 0}}, {RIGHT, RIGHT});
    PlayScene s(DOC_DOOR, options);
    GameRules& r = s.rules();
    auto doors = r.mapObjects->getComponentsInChildren<presentation::DriverDoor>();
    ASSERT_EQ(doors.size(), 1u);
    const presentation::DriverDoor& door = *doors.front();
    struct Turn {
        char move;
        Vec3Int doc;
        bool open, jammed, closed;  // the leaf's animation, and its collider
    } turns[] = {
        {'R', {2, 1, 0}, true, false, false},  // the hero on the trigger
        {'L', {3, 1, 0}, false, true, false},  // off it, Doc M in the doorway: jammed
        {'W', {4, 1, 0}, false, false, true},  // he has walked on: closed
        {'W', {5, 1, 0}, false, false, true},
    };
    for (const Turn& t : turns) {
        SCOPED_TRACE(r.turnCount + 1);
        startTurn(s, t.move);
        ASSERT_TRUE(s.untilWaiting());
        s.frames(15);  // the leaf follows the collider after 220 ms
        ASSERT_FALSE(r.IsOver());
        EXPECT_EQ(cellOfDoc(s, 0), t.doc);
        EXPECT_EQ(door.isOpen(), t.open);
        EXPECT_EQ(door.isFreezingSomeone(), t.jammed);
        ASSERT_NE(door.doorCollider(), nullptr);
        EXPECT_EQ(door.doorCollider()->enabled(), t.closed);
    }
}

// The hero fades to 0.45 while its move ends in a holographic wall, and back to opaque on the
// move that takes it out.
TEST(HolographicWalls, TheHeroIsTranslucentInsideAndOpaqueAgainAfter) {
    PlayScene s({"########", "#SHH..E#", "########"});
    const float expected[] = {0.45f, 0.45f, 1, 1};  // at (2, 1), (3, 1), (4, 1), (5, 1)
    ASSERT_NE(s.hero(0).bodySprite(), nullptr);
    EXPECT_NEAR(s.hero(0).bodySprite()->color.a, 1, 0.01f);
    for (float alpha : expected) {
        startTurn(s, 'R');
        ASSERT_TRUE(s.untilWaiting());
        EXPECT_NEAR(s.hero(0).bodySprite()->color.a, alpha, 0.01f)
            << "turn " << s.rules().turnCount;
    }
}

TEST(TwoHeroes, HeroOneOnItsExitDisappearsAndCountsAsReady) {
    PlayScene s(TWO_SHARED);
    GameRules& r = s.rules();
    ASSERT_EQ(r.playerCount, 2);
    s.replay("RR", "WW");
    EXPECT_FALSE(r.IsOver());
    EXPECT_TRUE(r.finished[0]);
    EXPECT_FALSE(r.finished[1]);
    s.frames(30);  // the 0.4 s fade
    EXPECT_FALSE(s.hero(0).character->activeSelf());
    // Hero one's recording ends in the exit, so that its echoes walk in too.
    EXPECT_EQ(r.cellOf(r.path[0]->back()), (Vec3Int{3, 1, 0}));
    // Only hero two's input starts the next turn now.
    startTurn(s, 'L');
    EXPECT_EQ(r.turnCount, 3);
    ASSERT_TRUE(s.untilWaiting());
    EXPECT_EQ(s.heroCell(1), (Vec3Int{4, 1, 0}));
    EXPECT_EQ(s.heroCell(0), (Vec3Int{3, 1, 0}));
}

}  // namespace
}  // namespace zelvane::testing
