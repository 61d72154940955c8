// The compact rules model and its solver on their own: what a board is compiled into, that a
// restored position plays on exactly like a fresh game (the solver's undo), and that the
// solver's wins are the shortest there are — checked against trying every move string on
// small generated levels, with and without its table of searched positions.
#include "tools/rules/rules_model.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <random>

#include "engine/level/ascii_level.h"
#include "engine/level/level_file.h"
#include "platform/files.h"
#include "tools/rules/board.h"
#include "tools/rules/solver.h"

namespace zelvane::testing {
namespace {

using level::AsciiDocMRoute;
using level::AsciiLevelOptions;
using level::Orientation;
using rules::Board;
using rules::Game;
using rules::Outcome;

const level::Palette& palette() {
    static const level::TilePalette p = level::loadPalette(
        platform::Files::readText(ZELVANE_ASSET_DIR "/palette.json").value_or(""), "palette.json");
    return p.kinds;
}

Board board(const std::vector<std::string>& rows, int maxTurns = 40, AsciiLevelOptions o = {}) {
    return Board::compile(level::levelFromAscii(rows, o), palette(), maxTurns);
}

rules::SolveOptions options(int maxTurns) {
    rules::SolveOptions o;
    o.maxTurns = maxTurns;
    o.tableMegabytes = 4;
    return o;
}

Outcome play(Game& g, const std::string& moves, const std::string& moves2 = "") {
    for (size_t t = 0; t < std::max(moves.size(), moves2.size()) && g.outcome() == Outcome::Playing;
         ++t) {
        Orientation a = Orientation::NONE, b = Orientation::NONE;
        if (t < moves.size()) rules::moveOf(moves[t], a);
        if (t < moves2.size()) rules::moveOf(moves2[t], b);
        g.step(a, b);
    }
    return g.outcome();
}

// --- the board ------------------------------------------------------------------------------

TEST(Board, NewEchoesFaceTheLastGroundNeighbourOfTheStartUpDownLeftRight) {
    struct Row {
        std::vector<std::string> rows;
        Orientation facing;
    } rows[] = {
        {{"###", "#S#", "#.#", "###"}, Orientation::DOWN},
        {{"###", "#.#", "#S#", "###"}, Orientation::UP},
        {{"####", "#S.#", "#..#", "####"}, Orientation::RIGHT},  // below and right: right
        {{"####", "#.S#", "#..#", "####"}, Orientation::LEFT},
        {{"###", "#S#", "###"}, Orientation::DOWN},             // nothing around: down
        {{"####", "#SH#", "#%.#", "####"}, Orientation::DOWN},  // holo and decoration are no ground
    };
    for (const Row& r : rows)
        EXPECT_EQ(board(r.rows).initialFacing, static_cast<std::uint8_t>(r.facing)) << r.rows[1];
}

TEST(Board, CellsKeepTheirPropertiesAndFarAwayRoutePointsShareOneCell) {
    AsciiLevelOptions o;
    o.docM = AsciiDocMRoute{{{1, 2, 0}, {60, 2, 0}}, {Orientation::RIGHT, Orientation::RIGHT}, 0};
    const Board b = board({"#####", "#M.E#", "#S#H#", "#####"}, 70, o);
    auto flags = [&](int x, int y) { return b.flags[static_cast<size_t>(b.index(x, y))]; };
    EXPECT_EQ(flags(0, 1), Board::BLOCKS_SIGHT);
    EXPECT_EQ(flags(1, 1), Board::WALK | Board::GROUND);
    EXPECT_EQ(flags(3, 2), Board::WALK | Board::GROUND | Board::EXIT_LOCKED);
    EXPECT_EQ(flags(3, 1), Board::WALK | Board::HOLO | Board::BLOCKS_SIGHT);
    EXPECT_EQ(b.cellOf(b.index(2, 1)), (rules::Cell{2, 1}));
    // The route walks off to the east: beyond the margin every cell is the far cell.
    const auto& route = b.docMRouteCells;
    ASSERT_EQ(route.size(), 60u);
    EXPECT_EQ(b.cellOf(route[5]), (rules::Cell{6, 2}));
    EXPECT_EQ(route[10], b.far);
}

TEST(Board, ASecondExitWithoutASecondHeroNeverOpens) {
    const Board b = board({"#######", "#S.F.E#", "#######"});
    EXPECT_EQ(b.playerCount, 1);
    Game g(b);
    EXPECT_EQ(play(g, "RRRR"), Outcome::Playing);
    EXPECT_EQ(b.cellOf(g.heroCell(0)), (rules::Cell{2, 1}));
    EXPECT_TRUE(rules::solve(b, options(40)).unreachable);
}

// --- playing ----------------------------------------------------------------------------------

TEST(Game, ARestoredPositionPlaysOnExactlyLikeAFreshGame) {
    AsciiLevelOptions o;
    o.docM = AsciiDocMRoute{{{6, 4, 0}, {6, 1, 0}, {1, 1, 0}},
                            {Orientation::DOWN, Orientation::LEFT, Orientation::UP},
                            7};
    // clang-format off
    const std::vector<std::string> rows = {
        "########",
        "#S.t..M#",
        "#.#T#p.#",
        "#c...p.#",
        "#..k..E#",
        "########"};
    // clang-format on
    const Board b = board(rows, 60, o);
    std::mt19937 rng(7);
    std::uniform_int_distribution<int> any(0, 4);
    for (int round = 0; round < 40; ++round) {
        std::string line;
        for (int i = 0; i < 30; ++i) line += rules::moveChar(static_cast<Orientation>(any(rng)));
        const size_t cut = static_cast<size_t>(round % 20);
        Game g(b);
        play(g, line.substr(0, cut));
        const rules::GameState saved = g.state();
        play(g, "WDRULLRDDU");  // another line, then back
        g.restore(saved);
        play(g, line.substr(cut));
        Game fresh(b);
        play(fresh, line);
        ASSERT_EQ(g.turn(), fresh.turn()) << line;
        EXPECT_EQ(g.outcome(), fresh.outcome()) << line;
        EXPECT_EQ(g.heroCell(0), fresh.heroCell(0)) << line;
        EXPECT_EQ(g.state().taken, fresh.state().taken) << line;
        EXPECT_EQ(g.state().caught, fresh.state().caught) << line;
        for (int k = 0; k < g.echoCount(); ++k)
            EXPECT_EQ(g.echoCell(0, k), fresh.echoCell(0, k)) << line;
    }
}

TEST(Game, PlayingPastTheTurnsTheBoardWasBuiltForIsRefused) {
    const Board b = board({"#####", "#S..#", "#..E#", "#####"}, 3);
    Game g(b);
    play(g, "WWW");
    EXPECT_THROW(g.step(Orientation::NONE), std::length_error);
}

// --- the solver -------------------------------------------------------------------------------

// A small random level: walls, sometimes a capsule, a door with its trigger, a pair of pads.
std::vector<std::string> randomLevel(std::mt19937& rng, int w = 6, int h = 4) {
    std::vector<std::string> rows(h + 2, std::string(w + 2, '#'));
    std::uniform_int_distribution<int> x(1, w), y(1, h), pct(0, 99);
    for (int r = 1; r <= h; ++r)
        for (int c = 1; c <= w; ++c)
            rows[static_cast<size_t>(r)][static_cast<size_t>(c)] = pct(rng) < 18 ? '#' : '.';
    auto place = [&](char what) {
        for (;;) {
            char& cell = rows[static_cast<size_t>(y(rng))][static_cast<size_t>(x(rng))];
            if (cell == '.' || cell == '#') {
                cell = what;
                return;
            }
        }
    };
    place('S');
    place('E');
    if (pct(rng) < 50) place('c');
    if (pct(rng) < 50) {
        place('t');
        place('T');
    }
    if (pct(rng) < 40) {
        place('p');
        place('p');
    }
    return rows;
}

// The shortest win by trying every move string up to `limit` turns, or 0.
int shortestByTryingAll(const Board& b, int limit) {
    Game g(b);
    std::vector<rules::GameState> saved(static_cast<size_t>(limit) + 1);
    for (int depth = 1; depth <= limit; ++depth) {
        std::function<bool(int)> tryAll = [&](int t) {
            saved[static_cast<size_t>(t)] = g.state();
            for (int m = 0; m < 5; ++m) {
                const Outcome o = g.step(static_cast<Orientation>(m));
                if (o == Outcome::Won) return true;
                if (o == Outcome::Playing && t + 1 < depth && tryAll(t + 1)) return true;
                g.restore(saved[static_cast<size_t>(t)]);
            }
            return false;
        };
        g.reset();
        if (tryAll(0)) return depth;
    }
    return 0;
}

TEST(Solver, FindsTheShortestWinOfSmallLevelsWithAndWithoutItsTable) {
    std::mt19937 rng(2024);
    const int limit = 7;
    int solved = 0;
    for (int i = 0; i < 30; ++i) {
        const std::vector<std::string> rows = randomLevel(rng);
        const Board b = board(rows, limit);
        std::string picture;
        for (const auto& r : rows) picture += r + "\n";
        const int best = shortestByTryingAll(b, limit);
        for (size_t table : {size_t{0}, size_t{8}}) {
            rules::SolveOptions o = options(limit);
            o.tableMegabytes = table;
            const rules::SolveResult r = rules::solve(b, o);
            ASSERT_EQ(r.solved, best > 0) << picture;
            if (best == 0) {
                EXPECT_TRUE(r.exhausted) << picture;
                continue;
            }
            EXPECT_EQ(r.turns, best) << picture;
            EXPECT_TRUE(r.optimal);
            EXPECT_EQ(r.provedNoneUpTo, best - 1);
            // The moves win, in exactly that many turns.
            Game g(b);
            EXPECT_EQ(play(g, r.moves), Outcome::Won) << picture << r.moves;
            EXPECT_EQ(g.turn(), best);
        }
        solved += best > 0;
    }
    EXPECT_GT(solved, 10);  // the generator makes mostly winnable levels
}

TEST(Solver, ProvesTheShortestWinWhenTheQuickSearchFindsALongerOne) {
    // A quick search that keeps one position a turn walks at random: its win is mostly longer
    // than the shortest, and the proof must still come down to the shortest, without the
    // quick win's help.
    std::mt19937 rng(31);
    const int limit = 8;
    int longer = 0, oneLonger = 0;
    for (int i = 0; i < 50; ++i) {
        const std::vector<std::string> rows = randomLevel(rng);
        const Board b = board(rows, limit);
        std::string picture;
        for (const auto& r : rows) picture += r + "\n";
        const int best = shortestByTryingAll(b, limit);
        if (best == 0) continue;
        rules::SolveOptions o = options(limit);
        o.beamWidth = 1;
        const rules::SolveResult r = rules::solve(b, o);
        ASSERT_TRUE(r.solved) << picture;
        EXPECT_EQ(r.turns, best) << picture << "quick win: " << r.quickTurns;
        EXPECT_TRUE(r.optimal) << picture;
        EXPECT_EQ(r.provedNoneUpTo, best - 1) << picture;
        Game g(b);
        EXPECT_EQ(play(g, r.moves), Outcome::Won) << picture << r.moves;
        EXPECT_EQ(g.turn(), best) << picture << r.moves;
        longer += r.quickTurns > best;
        oneLonger += r.quickTurns == best + 1;
    }
    // Both kinds of miss happen: one turn too long, and more.
    EXPECT_GE(oneLonger, 3);
    EXPECT_GT(longer, oneLonger + 3);
}

TEST(Solver, ADoorOpensInTheTurnAnEchoFirstStandsOnItsTrigger) {
    // The trigger lies on the start, where the first echo appears at the end of turn 6; the
    // hero waits there two turns, so the echo holds the door in turns 7 and 8, its first
    // two: the door opens in turn 7 (not 6), the hero walks in in turn 8 and out in turn 9.
    level::LevelData data = level::levelFromAscii({"##########", "#S.t..T.E#", "##########"});
    data.doors[0].trigger = data.start;
    const Board b = Board::compile(data, palette(), 14);
    Game g(b);
    play(g, "WWRRRR");
    EXPECT_EQ(g.door(0), rules::DoorState::Closed);
    EXPECT_EQ(play(g, "W"), Outcome::Playing);
    EXPECT_EQ(g.door(0), rules::DoorState::Open);
    EXPECT_EQ(play(g, "R"), Outcome::Playing);
    EXPECT_EQ(g.door(0), rules::DoorState::Open);
    EXPECT_EQ(play(g, "RR"), Outcome::Won);
    EXPECT_EQ(g.turn(), 10);
    // So no win takes fewer than 10 turns.
    rules::SolveOptions o = options(14);
    o.beamWidth = 0;
    const rules::SolveResult r = rules::solve(b, o);
    ASSERT_TRUE(r.solved);
    EXPECT_EQ(r.turns, 10);
    EXPECT_TRUE(r.optimal);
}

Board shippedBoard(const char* path, int maxTurns) {
    const std::string file = fmt::format("{}/Levels/{}.json", ZELVANE_ASSET_DIR, path);
    const level::LevelData data =
        level::parseLevel(platform::Files::readText(file).value_or(""), file);
    return Board::compile(data, palette(), maxTurns);
}

TEST(Solver, ManyThreadsGiveTheSameAnswerAsOne) {
    // Every bound split over the threads: the first win in search order of each bound must
    // come out whatever the threads' timing.
    struct Case {
        const char* name;
        Board board;
        int maxTurns;
    };
    std::vector<Case> cases;
    for (const char* path : {"story/03_door01", "story/05_pads05", "story/06_docm06",
                             "challenges/01_hard01", "multi/01_duo01"})
        cases.push_back({path, shippedBoard(path, 30), 30});
    // A level without a win within the limit: every bound searched to the end on both sides.
    cases.push_back(
        {"walled door",
         board({"##########", "#S.....#t#", "#......###", "#......TE#", "##########"}, 9), 9});
    for (const Case& c : cases) {
        // Without a quick win the bounds go up to the shortest; after a random one, they come
        // down from it through the wins found on the way.
        for (size_t quick : {size_t{0}, size_t{1}}) {
            rules::SolveOptions one = options(c.maxTurns);
            one.beamWidth = quick;
            one.splitFrom = 0;
            const rules::SolveResult serial = rules::solve(c.board, one);
            ASSERT_TRUE(serial.solved || serial.exhausted) << c.name;
            rules::SolveOptions many = one;
            many.threads = 4;
            const rules::SolveResult r = rules::solve(c.board, many);
            const std::string where = fmt::format("{}, quick search {}", c.name, quick);
            EXPECT_EQ(r.solved, serial.solved) << where;
            EXPECT_EQ(r.exhausted, serial.exhausted) << where;
            EXPECT_EQ(r.optimal, serial.optimal) << where;
            EXPECT_EQ(r.turns, serial.turns) << where;
            EXPECT_EQ(r.provedNoneUpTo, serial.provedNoneUpTo) << where;
            EXPECT_EQ(r.moves, serial.moves) << where;
            EXPECT_EQ(r.moves2, serial.moves2) << where;
        }
    }
}

TEST(Solver, ManyThreadsStopAtTheNodeLimitWithWhatTheyProved) {
    // A long proof (28 turns) stopped early, while the threads share a bound.
    const Board b = shippedBoard("challenges/02_hard04", 40);
    rules::SolveOptions o = options(40);
    o.threads = 4;
    o.splitFrom = 0;
    o.nodeLimit = 300000;
    const rules::SolveResult r = rules::solve(b, o);
    EXPECT_FALSE(r.optimal);
    EXPECT_FALSE(r.exhausted);
    EXPECT_GE(r.nodes, o.nodeLimit);
    EXPECT_GE(r.provedNoneUpTo, rules::startBound(b) - 1);
    EXPECT_LT(r.provedNoneUpTo, 28);
    if (r.solved) {
        Game g(b);
        EXPECT_EQ(play(g, r.moves), Outcome::Won) << r.moves;
        EXPECT_EQ(g.turn(), r.turns);
    }
}

TEST(Solver, FindsTheShortestWinAroundDocMAsTryingEveryStringDoes) {
    // Doc M walks a row of the room and back, one more of him every loop: the bound that
    // steers around his sure catches must never cut off the shortest win.
    std::mt19937 rng(7);
    const int limit = 8;
    int solved = 0;
    for (int i = 0; i < 80; ++i) {
        std::vector<std::string> rows = randomLevel(rng, 7, 3);
        const int height = static_cast<int>(rows.size());
        std::uniform_int_distribution<int> row(1, height - 2);
        int r = row(rng), c = 0;
        while (c == 0) {
            for (int x = 1; x + 1 < static_cast<int>(rows[0].size()); ++x)
                if (rows[static_cast<size_t>(r)][static_cast<size_t>(x)] == '.') c = x;
            if (c == 0) r = row(rng);
        }
        rows[static_cast<size_t>(r)][static_cast<size_t>(c)] = 'M';
        AsciiLevelOptions o;
        const int y = height - 1 - r;
        o.docM = AsciiDocMRoute{{{c, y, 0}, {1, y, 0}}, {Orientation::LEFT, Orientation::RIGHT}, 0};
        const Board b = board(rows, limit, o);
        std::string picture;
        for (const auto& line : rows) picture += line + "\n";
        const int best = shortestByTryingAll(b, limit);
        const rules::SolveResult res = rules::solve(b, options(limit));
        ASSERT_EQ(res.solved, best > 0) << picture;
        if (best == 0) {
            EXPECT_TRUE(res.exhausted) << picture;
            EXPECT_FALSE(res.unreachable && rules::startBound(b) < limit) << picture;
            continue;
        }
        EXPECT_EQ(res.turns, best) << picture;
        EXPECT_TRUE(res.optimal) << picture;
        Game g(b);
        EXPECT_EQ(play(g, res.moves), Outcome::Won) << picture << res.moves;
        solved += 1;
    }
    EXPECT_GT(solved, 8);
}

TEST(Solver, ItsTableOfSearchedPositionsNeverChangesTheAnswer) {
    // Longer levels, where echoes replay many turns: the table must keep every position
    // apart that the rest of the game can tell apart.
    std::mt19937 rng(99);
    int compared = 0;
    for (int i = 0; i < 40; ++i) {
        const std::vector<std::string> rows = randomLevel(rng, 9, 4);
        const Board b = board(rows, 16);
        std::string picture;
        for (const auto& r : rows) picture += r + "\n";
        rules::SolveOptions with = options(16), without = options(16);
        without.tableMegabytes = 0;
        with.nodeLimit = without.nodeLimit = 400000;
        // A table capped at 1 MB grows twice from its first size, then overwrites when full.
        rules::SolveOptions small = with;
        small.tableMegabytes = 1;
        const rules::SolveResult a = rules::solve(b, with), c = rules::solve(b, without);
        const rules::SolveResult d = rules::solve(b, small);
        if (!(a.solved || a.exhausted) || !(c.solved || c.exhausted)) continue;  // too big
        EXPECT_EQ(a.solved, c.solved) << picture;
        EXPECT_EQ(a.turns, c.turns) << picture;
        if (d.solved || d.exhausted) {
            EXPECT_EQ(d.solved, c.solved) << picture;
            EXPECT_EQ(d.turns, c.turns) << picture;
        }
        compared += a.turns > 6;
    }
    EXPECT_GT(compared, 10);
}

TEST(Solver, SolvesTwoHeroesTogetherEachStringEndingAtItsExit) {
    const Board b = board({"#######", "#S...E#", "#.###.#", "#2..F.#", "#######"});
    const rules::SolveResult r = rules::solve(b, options(20));
    ASSERT_TRUE(r.solved);
    EXPECT_EQ(r.turns, 4);
    ASSERT_EQ(r.moves.size(), 4u);
    ASSERT_LE(r.moves2.size(), 4u);
    // Each string ends with the turn its hero arrives.
    Game g(b);
    for (size_t t = 0; t < 4; ++t) {
        EXPECT_FALSE(g.finished(1)) << r.moves2;
        Orientation a = Orientation::NONE, c = Orientation::NONE;
        rules::moveOf(r.moves[t], a);
        if (t < r.moves2.size()) rules::moveOf(r.moves2[t], c);
        g.step(a, c);
        EXPECT_EQ(g.finished(1), t + 1 >= r.moves2.size()) << r.moves2;
    }
    EXPECT_EQ(g.outcome(), Outcome::Won);
}

TEST(Solver, SaysWhenThereIsNoWinAndWhy) {
    const rules::SolveOptions o = options(12);
    // Walled off: no move string can ever win.
    const rules::SolveResult walled = rules::solve(board({"######", "#S#.E#", "######"}, 12), o);
    EXPECT_FALSE(walled.solved);
    EXPECT_TRUE(walled.unreachable);
    EXPECT_GE(rules::startBound(board({"######", "#S#.E#", "######"}, 12)), 1 << 16);
    // Too far for the limit: every string up to it was tried.
    const rules::SolveResult far =
        rules::solve(board({"################", "#S............E#", "################"}, 12), o);
    EXPECT_FALSE(far.solved);
    EXPECT_FALSE(far.unreachable);
    EXPECT_TRUE(far.exhausted);
    EXPECT_EQ(far.provedNoneUpTo, 12);
}

TEST(Solver, AWinFoundButNotProvedTheShortestSaysSo) {
    // Two capsules at both ends of a room: a win is soon found, the proof takes long.
    const Board b =
        board({"###########", "#..HHHHH..#", "#c...S...c#", "#####E#####", "###########"}, 30);
    rules::SolveOptions o = options(30);
    o.nodeLimit = 150000;
    const rules::SolveResult r = rules::solve(b, o);
    ASSERT_TRUE(r.solved);
    EXPECT_FALSE(r.optimal);
    EXPECT_LT(r.provedNoneUpTo, r.turns - 1);
    EXPECT_GE(r.provedNoneUpTo, rules::startBound(b) - 1);
    Game g(b);
    EXPECT_EQ(play(g, r.moves), Outcome::Won);
    EXPECT_EQ(g.turn(), r.turns);
}

TEST(Solver, StopsAtTheTimeLimitWithWhatItProved) {
    // The exit is behind a door whose trigger nobody can reach: no win, but a finite bound,
    // and far too many move strings to try them all.
    const Board b =
        board({"##########", "#S.....#t#", "#......###", "#......TE#", "##########"}, 60);
    rules::SolveOptions o = options(60);
    o.timeLimit = 0.05;
    const rules::SolveResult r = rules::solve(b, o);
    EXPECT_FALSE(r.solved);
    EXPECT_FALSE(r.exhausted);
    EXPECT_FALSE(r.unreachable);
    EXPECT_GE(r.provedNoneUpTo, rules::startBound(b) - 1);
    EXPECT_GE(r.seconds, 0.05);
}

}  // namespace
}  // namespace zelvane::testing
