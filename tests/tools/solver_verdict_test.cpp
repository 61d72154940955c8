// The editor's verdict on a level: the same answer as zelvane-solve, from the worker thread
// and from the search in slices; cancellation; the limits.
#include "tools/rules/solver_verdict.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "engine/level/ascii_level.h"
#include "engine/level/level_file.h"
#include "engine/level/palette.h"
#include "platform/files.h"
#include "tools/rules/board.h"
#include "tools/rules/rules_model.h"

namespace zelvane::rules {
namespace {

using Mode = SolverVerdict::Mode;

const level::Palette& palette() {
    static const level::Palette p =
        level::loadPalette(
            platform::Files::readText(ZELVANE_ASSET_DIR "/palette.json").value_or(""),
            "palette.json")
            .kinds;
    return p;
}

level::LevelData shipped(const std::string& path) {
    const std::string file = std::string(ZELVANE_ASSET_DIR "/") + path;
    return level::parseLevel(platform::Files::readText(file).value_or(""), file);
}

// The exit is walled off.
const std::vector<std::string> WALLED = {
    "#######",
    "#S.#E.#",
    "#######",
};

// Asks until an answer comes (a worker is waited for in short sleeps; slices are stepped).
Verdict ask(const level::LevelData& level, Mode mode, VerdictLimits limits = {}) {
    SolverVerdict verdict(palette(), limits, mode);
    verdict.start(level);
    for (int i = 0; i < 200000 && verdict.state() == VerdictState::Searching; ++i) {
        verdict.step(20000, 0);
        if (mode == Mode::Thread) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return verdict.verdict();
}

// zelvane-solve's one line of JSON for a level file.
nlohmann::json cli(const std::string& file, int maxTurns) {
    const std::string command = std::string(ZELVANE_SOLVE_BIN) + " '" + file +
                                "' --json --max-turns " + std::to_string(maxTurns) +
                                " --assets " ZELVANE_ASSET_DIR " 2>/dev/null";
    std::string out;
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        char buffer[4096];
        while (const size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) out.append(buffer, n);
        ::pclose(pipe);
    }
    return nlohmann::json::parse(out, nullptr, false);
}

// Plays the moves in the rules model: the turn they win on, or -1.
int winsIn(const level::LevelData& level, const Verdict& v) {
    const Board board = Board::compile(level, palette(), 200);
    Game game(board);
    const size_t n = std::max(v.moves.size(), v.moves2.size());
    for (size_t t = 0; t < n && game.outcome() == Outcome::Playing; ++t) {
        Orientation a = Orientation::NONE, b = Orientation::NONE;
        if (t < v.moves.size()) moveOf(v.moves[t], a);
        if (t < v.moves2.size()) moveOf(v.moves2[t], b);
        game.step(a, b);
    }
    return game.outcome() == Outcome::Won ? game.turn() : -1;
}

struct Case {
    const char* name;
    const char* level;  // a shipped level, or empty for the walled-off picture
    int maxTurns;
    VerdictState expected;
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class SameAnswer : public ::testing::TestWithParam<Case> {};

// Every way of asking gives the solver's answer: the CLI's turn count and proof, a win that
// really wins in that many turns, and the same refusal for levels without a win.
TEST_P(SameAnswer, AsTheSolverCommand) {
    const Case& c = GetParam();
    std::string file;
    level::LevelData level;
    std::filesystem::path temp;
    if (*c.level != '\0') {
        file = std::string(ZELVANE_ASSET_DIR "/") + c.level;
        level = shipped(c.level);
    } else {
        level = level::levelFromAscii(WALLED);
        temp = std::filesystem::temp_directory_path() /
               ("zelvane-verdict-" + std::to_string(::getpid()) + ".json");
        ASSERT_TRUE(platform::Files::writeText(temp.string(), level::writeLevel(level, true)));
        file = temp.string();
    }
    const nlohmann::json expected = cli(file, c.maxTurns);
    if (!temp.empty()) std::filesystem::remove(temp);
    ASSERT_TRUE(expected.is_object()) << "zelvane-solve gave no answer for " << file;

    VerdictLimits limits;
    limits.maxTurns = c.maxTurns;
    limits.timeLimit = 120;
    for (const Mode mode : {Mode::Thread, Mode::Slices}) {
        SCOPED_TRACE(mode == Mode::Thread ? "thread" : "slices");
        const Verdict v = ask(level, mode, limits);
        EXPECT_EQ(v.state, c.expected);
        EXPECT_EQ(v.state == VerdictState::Solved, expected["solved"].get<bool>());
        if (v.state == VerdictState::Solved) {
            EXPECT_EQ(v.turns, expected["turns"].get<int>());
            EXPECT_EQ(v.optimal, expected["optimal"].get<bool>());
            EXPECT_EQ(winsIn(level, v), v.turns) << v.moves << " / " << v.moves2;
            EXPECT_EQ(v.provedNoneUpTo, v.turns - 1);
        } else {
            EXPECT_EQ(v.provedNoneUpTo, c.maxTurns);
            EXPECT_TRUE(v.moves.empty());
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Levels, SameAnswer,
    ::testing::Values(Case{"debut", "Levels/story/debut.json", 60, VerdictState::Solved},
                      Case{"door", "Levels/story/03_door01.json", 60, VerdictState::Solved},
                      Case{"docM", "Levels/story/06_docm02.json", 60, VerdictState::Solved},
                      Case{"twoHeroes", "Levels/multi/01_duo01.json", 60, VerdictState::Solved},
                      // Shorter than its only wins: every move string is searched.
                      Case{"tooFewTurns", "Levels/story/03_door01.json", 12,
                           VerdictState::Unsolvable},
                      Case{"walledExit", "", 60, VerdictState::Unsolvable}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SolverVerdict, WalledExitIsUnreachableAndABrokenLevelIsInvalid) {
    for (const Mode mode : {Mode::Thread, Mode::Slices}) {
        EXPECT_TRUE(ask(level::levelFromAscii(WALLED), mode).unreachable);
        level::LevelData broken = level::levelFromAscii(WALLED);
        broken.tiles.push_back(7);  // more tiles than the bounds hold
        SolverVerdict verdict(palette(), {}, mode);
        verdict.start(broken);
        EXPECT_EQ(verdict.state(), VerdictState::Invalid);
        EXPECT_FALSE(verdict.verdict().error.empty());
    }
}

// A search stopped by its limits says so, with how far the proof got.
TEST(SolverVerdict, GivesUpAtTheNodeLimit) {
    VerdictLimits limits;
    limits.nodeLimit = 3000;
    for (const Mode mode : {Mode::Thread, Mode::Slices}) {
        const Verdict v = ask(shipped("Levels/challenges/01_hard01.json"), mode, limits);
        EXPECT_EQ(v.state, VerdictState::GaveUp);
        EXPECT_LE(v.nodes, 3072u);
        EXPECT_GT(v.provedNoneUpTo, 0);
    }
}

TEST(SolverVerdict, SlicesGiveUpAtTheTimeLimitCountedFromTheSteps) {
    VerdictLimits limits;
    limits.timeLimit = 1;
    SolverVerdict verdict(palette(), limits, Mode::Slices);
    verdict.start(shipped("Levels/story/01_loop04.json"));
    verdict.step(10, 0.6);
    EXPECT_EQ(verdict.state(), VerdictState::Searching);
    EXPECT_NEAR(verdict.progress().fraction, 0.6, 1e-6);
    EXPECT_EQ(verdict.progress().nodes, 10u);
    verdict.step(10, 0.6);
    EXPECT_EQ(verdict.state(), VerdictState::GaveUp);
    EXPECT_EQ(verdict.progress().fraction, 1);
}

// A change of level cancels the search under way: nothing of it is reported afterwards, and
// the next level's answer is its own.
TEST(SolverVerdict, ANewLevelCancelsTheSearchUnderWay) {
    for (const Mode mode : {Mode::Thread, Mode::Slices}) {
        SolverVerdict verdict(palette(), {}, mode);
        verdict.start(shipped("Levels/challenges/02_hard04.json"));
        verdict.step(500, 0.01);
        const std::uint64_t first = verdict.generation();
        verdict.cancel();
        EXPECT_EQ(verdict.state(), VerdictState::Idle);
        verdict.step(500, 0.01);
        EXPECT_EQ(verdict.state(), VerdictState::Idle);
        EXPECT_EQ(verdict.progress().fraction, 0);

        verdict.start(shipped("Levels/challenges/02_hard04.json"));
        verdict.start(shipped("Levels/story/debut.json"));  // replaces the hard one at once
        EXPECT_EQ(verdict.generation(), first + 2);
        for (int i = 0; i < 100000 && verdict.state() == VerdictState::Searching; ++i) {
            verdict.step(20000, 0);
            if (mode == Mode::Thread) std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        EXPECT_EQ(verdict.state(), VerdictState::Solved);
        EXPECT_EQ(verdict.verdict().turns, 12);
    }
}

// The slices may be of any size: the answer does not depend on where the search was cut.
TEST(SolverVerdict, SliceSizeDoesNotChangeTheAnswer) {
    const level::LevelData level = shipped("Levels/story/06_docm02.json");
    std::vector<Verdict> answers;
    for (const std::uint64_t budget : {1ull, 7ull, 100000ull}) {
        SolverVerdict verdict(palette(), {}, Mode::Slices);
        verdict.start(level);
        while (verdict.state() == VerdictState::Searching) verdict.step(budget, 0);
        answers.push_back(verdict.verdict());
    }
    for (const Verdict& v : answers) {
        EXPECT_EQ(v.moves, answers[0].moves);
        EXPECT_EQ(v.nodes, answers[0].nodes);
    }
}

}  // namespace
}  // namespace zelvane::rules
