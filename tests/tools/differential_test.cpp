// The compact rules model against the real game: every shipped level, every test fixture and
// a few levels drawn here for the mechanics they hold, played through both with the same move
// strings — stored solutions, designed strings, random strings and long random walks that
// steer clear of losing — and compared turn by turn: outcome, turn, hero cells, echo cells,
// capsules and keys, doors, and what caught the hero. The first difference fails the level,
// printed with the level's picture and the moves. ZELVANE_DIFF_CASES sets the number of
// random strings per level (default 16) for longer local runs.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <random>
#include <sstream>

#include "engine/level/ascii_level.h"
#include "engine/level/level_file.h"
#include "engine/level/tile_check.h"
#include "engine_run.h"
#include "platform/files.h"
#include "tools/rules/board.h"
#include "tools/rules/level_list.h"
#include "tools/rules/rules_model.h"
#include "tools/rules/solution_file.h"

namespace zelvane::testing {
namespace {

namespace fs = std::filesystem;
using level::AsciiDocMRoute;
using level::AsciiLevelOptions;
using level::Orientation;
using platform::Vec3Int;
using rules::Board;
using rules::Game;
using rules::Outcome;

constexpr int MAX_TURNS = 80;

level::TilePalette palette() {
    const auto text = platform::Files::readText(ZELVANE_ASSET_DIR "/palette.json");
    return level::loadPalette(text.value_or(""), "palette.json");
}

struct Subject {
    std::string name;
    level::LevelData level;
    std::vector<std::pair<std::string, std::string>> moves;  // designed strings
    std::string problem;                                     // why it cannot be played
};

// Levels drawn for the mechanics they hold (random walks find the interactions).
std::vector<Subject> drawnLevels() {
    // The pictures read best one row a line.
    // clang-format off
    std::vector<Subject> out;
    auto add = [&](const char* name, std::vector<std::string> rows,
                   std::vector<std::pair<std::string, std::string>> moves,
                   AsciiLevelOptions o = {}) {
        out.push_back({name, level::levelFromAscii(rows, o), std::move(moves), {}});
    };
    add("doors and a jam", {"#########",
                            "#t..u...#",
                            "#.S.T.U.#",
                            "#...#..E#",
                            "#########"},
        {{"LURRRRRRD", ""}, {"RRWWWWWWRRRRRRRRRRR", ""}, {"LUWWWWWRRRRLLLLLLRRRRR", ""}});
    add("pads", {"########",
                 "#S.p.q.#",
                 "#.####.#",
                 "#p.q..E#",
                 "########"},
        {{"RRWWWWWWWRRRDDD", ""}, {"DDRRRRRR", ""}, {"RRRRRDDWWWWWWW", ""}});
    add("holographic walls and sight",
        {"#########",
         "#S..H..c#",
         "#.#HHH#.#",
         "#...%..E#",
         "#########"},
        {{"RRRRRRDD", ""}, {"RRRWWWWWWWWWRRRDD", ""}, {"DDRRWWWWWWWWWW", ""}});
    add("capsules, a key, a locked exit",
        {"########",
         "#S.k..c#",
         "#.##.#.#",
         "#c..E..#",
         "########"},
        {{"DDRRUURRRRDD", ""}, {"RRRRRDDLLL", ""}, {"DDRRRWWWWWWW", ""}});
    // One more capsule on the start, where each new echo stands in its first turn.
    out.back().level.collectibles.push_back(out.back().level.start);
    {
        AsciiLevelOptions o;
        o.docM = AsciiDocMRoute{{{3, 3, 0}, {6, 3, 0}, {6, 1, 1}, {1, 1, 0}, {1, 4, 0}},
                                {Orientation::RIGHT, Orientation::DOWN, Orientation::LEFT,
                                 Orientation::UP, Orientation::NONE},
                                8};
        add("Doc M with a teleport and an offset",
            {"########",
             "#S.....#",
             "#.#M.#.#",
             "#c.....#",
             "#....E.#",
             "########"},
            {{"RRRRDDDL", ""}, {"WWWWWWWWWWWWWWWWWWWW", ""}, {"DDDRRRR", ""}}, o);
    }
    add("two heroes sharing an exit",
        {"#########",
         "#S..t...#",
         "#...#.c.#",
         "#2..T..E#",
         "#########"},
        {{"RRRWWWWWWW", "RRRRRRR"}, {"RRRRRRDD", "URRRRDRR"}, {"DRRRRRR", "RRRRRRWWWW"}});
    {
        // Doc M stands facing a locked exit, which hides the cell behind it.
        AsciiLevelOptions o;
        o.docM = AsciiDocMRoute{std::vector<Vec3Int>(20, Vec3Int{4, 3, 0}),
                                std::vector<Orientation>(20, Orientation::RIGHT), 0};
        add("a locked exit stops sight",
            {"#########",
             "#...ME..#",
             "#######.#",
             "#c....S.#",
             "#########"},
            {{"RUUL", ""}, {"RUULRDDLLLLLL", ""}}, o);
    }
    // Hero one is out early; its first echo walks into the exit, fades and sees no more.
    add("two heroes, an echo fades at the exit",
        {"##########",
         "#S.E.....#",
         "#2......F#",
         "##########"}, {{"RR", "RRRURWWWRRRD"}});
    // Hero two holds the door for hero one and lets go while hero one is in the doorway.
    add("two heroes and a jammed door",
        {"#########",
         "#S..T..E#",
         "#########",
         "#2t.....#",
         "#.......#",
         "#......F#",
         "#########"},
        {{"RRRRRRR", "RWDUDRRRRDRRRDD"},
         {"RRRRRRR", "RWDUDRDRRRRRDLLLURRRRRRDD"},
         {"RRRWWRRR", "RWRWLWWW"}});
    add("two heroes, own exits, pads", {"########",
                                        "#S.p..E#",
                                        "#......#",
                                        "#2..p.F#",
                                        "########"},
        {{"RRRRRR", "RRRRR"}, {"RRWWWWWWWWWWWW", "RWWWWWWWWWWWWW"}, {"RRRDRR", "RRRRR"}});
    // Hero one's exit is also a pad: a pad sends hero one there, and once finished it is
    // passed back and forth on every turn.
    add("two heroes, an exit on a pad",
        {"#########",
         "#S.....E#",
         "#.......#",
         "#2.....F#",
         "#########"},
        {{"RRD", "RRRRRURD"}, {"DRR", "UWWWWWWRRRRRD"}});
    {
        level::LevelData& l = out.back().level;
        l.molecularDisassemblers.push_back({{{3.5f, 2.5f, 0}, l.end}});
    }
    // The trigger lies on the start: the first echo appears on it at the end of turn 6 and
    // holds the door in its first turns (7 and 8) only; entering in turn 7 is too soon.
    add("a door held by a new echo on the start",
        {"##########",
         "#S.t..T.E#",
         "##########"},
        {{"WWRRRRWRRR", ""}, {"WWRRRRRRRR", ""}, {"LWRRRRWWRRR", ""}});
    out.back().level.doors[0].trigger = out.back().level.start;
    // clang-format on
    return out;
}

std::vector<Subject> loadSubjects() {
    std::vector<Subject> out;
    for (const std::string& path : rules::shippedLevels(ZELVANE_ASSET_DIR)) {
        Subject s{path, {}, {}, {}};
        try {
            const auto text = platform::Files::readText(std::string(ZELVANE_ASSET_DIR "/") + path);
            if (!text) throw std::runtime_error("cannot read " + path);
            s.level = level::parseLevel(*text, path);
            const std::string solution = rules::solutionPathFor(path);
            if (const auto stored =
                    platform::Files::readText(std::string(ZELVANE_ASSET_DIR "/") + solution)) {
                const rules::Solution sol = rules::parseSolution(*stored, solution);
                s.moves.emplace_back(sol.moves, sol.moves2);
            }
        } catch (const std::exception& e) {
            s.problem = e.what();
        }
        out.push_back(std::move(s));
    }
    std::vector<fs::path> fixtures;
    for (const auto& entry : fs::directory_iterator(ZELVANE_FIXTURE_DIR "/levels"))
        fixtures.push_back(entry.path());
    std::sort(fixtures.begin(), fixtures.end());
    for (const fs::path& file : fixtures) {
        const std::string name = "fixtures/" + file.filename().string();
        try {
            Subject s{
                name,
                level::parseLevel(platform::Files::readText(file.string()).value_or(""), name),
                {},
                {}};
            level::validateTiles(s.level, palette().kinds);
            out.push_back(std::move(s));
        } catch (const std::exception&) {
            // The broken fixtures are for the loaders.
        }
    }
    for (Subject& s : drawnLevels()) out.push_back(std::move(s));
    return out;
}

const std::vector<Subject>& subjects() {
    static const std::vector<Subject> all = loadSubjects();
    return all;
}

int randomCases() {
    if (const char* env = std::getenv("ZELVANE_DIFF_CASES")) return std::max(0, std::atoi(env));
    return 16;
}

// What the model says at the end of a turn, in the view's form.
TurnView modelView(const Game& g) {
    const Board& b = g.board();
    TurnView v;
    v.turn = g.turn();
    v.outcome = g.outcome();
    if (v.outcome == Outcome::Lost) v.caught = g.state().caught;
    for (int p = 0; p < b.playerCount; ++p) {
        v.heroes.push_back(b.cellOf(g.heroCell(p)));
        std::vector<rules::Cell> echoes;
        for (int k = 0; k < g.echoCount(); ++k) echoes.push_back(b.cellOf(g.echoCell(p, k)));
        v.echoes.push_back(std::move(echoes));
    }
    v.taken = g.state().taken;
    v.keys = g.keysTaken();
    v.remaining = g.remainingCapsules();
    for (size_t i = 0; i < b.doors.size(); ++i) v.doors.push_back(g.door(static_cast<int>(i)));
    return v;
}

std::string cells(const std::vector<rules::Cell>& list) {
    std::string s;
    for (const rules::Cell& c : list)
        s += fmt::format("{}({}, {})", s.empty() ? "" : " ", c.x, c.y);
    return "[" + s + "]";
}

const char* outcomeName(Outcome o) {
    return o == Outcome::Won ? "won" : o == Outcome::Lost ? "lost" : "playing";
}

std::string describeCatch(const rules::Catch& c) {
    if (c.kind == rules::Catch::Kind::Echo)
        return fmt::format("echo {} of hero {}", c.index, c.player + 1);
    if (c.kind == rules::Catch::Kind::DocM) return fmt::format("Doc M instance {}", c.index);
    return "nobody";
}

// The first difference between two views of one turn, or nothing.
std::optional<std::string> difference(const TurnView& m, const TurnView& e) {
    if (m.turn != e.turn) return fmt::format("turn: model {}, game {}", m.turn, e.turn);
    if (m.outcome != e.outcome)
        return fmt::format("outcome: model {}, game {}", outcomeName(m.outcome),
                           outcomeName(e.outcome));
    for (size_t p = 0; p < m.heroes.size(); ++p) {
        if (!(m.heroes[p] == e.heroes[p]))
            return fmt::format("hero {}: model ({}, {}), game ({}, {})", p + 1, m.heroes[p].x,
                               m.heroes[p].y, e.heroes[p].x, e.heroes[p].y);
        if (m.echoes[p] != e.echoes[p])
            return fmt::format("echoes of hero {}: model {}, game {}", p + 1, cells(m.echoes[p]),
                               cells(e.echoes[p]));
    }
    if (m.taken != e.taken || m.remaining != e.remaining || m.keys != e.keys)
        return fmt::format(
            "pickups: model taken {:#x} ({} capsules left, {} keys), game taken {:#x} ({} left, {} "
            "keys)",
            m.taken, m.remaining, m.keys, e.taken, e.remaining, e.keys);
    for (size_t i = 0; i < m.doors.size() && i < e.doors.size(); ++i)
        if (m.doors[i] != e.doors[i])
            return fmt::format("door {}: model {}, game {}", i, static_cast<int>(m.doors[i]),
                               static_cast<int>(e.doors[i]));
    if (m.outcome == Outcome::Lost && !(m.caught == e.caught))
        return fmt::format("caught by: model {}, game {}", describeCatch(m.caught),
                           describeCatch(e.caught));
    return std::nullopt;
}

Orientation moveAt(const std::string& s, size_t t) {
    Orientation o = Orientation::NONE;
    if (t < s.size()) rules::moveOf(s[t], o);
    return o;
}

// Plays a case on the model: the views, and the strings as the game will consume them (each
// hero's moves end with the turn it reaches its exit; nothing after the level ends).
std::vector<TurnView> playModel(const Board& b, std::string& m1, std::string& m2) {
    Game g(b);
    std::vector<TurnView> views;
    const std::string* m[2] = {&m1, &m2};
    std::array<size_t, 2> used{0, 0};
    for (size_t t = 0; g.outcome() == Outcome::Playing; ++t) {
        // A hero still playing without a move: the game waits for it for ever.
        bool stalled = false;
        for (int p = 0; p < b.playerCount; ++p) stalled |= !g.finished(p) && t >= m[p]->size();
        if (stalled) break;
        for (int p = 0; p < b.playerCount; ++p)
            if (!g.finished(p)) used[static_cast<size_t>(p)] = t + 1;
        g.step(moveAt(m1, t), moveAt(m2, t));
        views.push_back(modelView(g));
    }
    m1.resize(used[0]);
    m2.resize(b.playerCount > 1 ? used[1] : 0);
    return views;
}

// A walk that keeps its direction now and then and avoids moves the model says lose at once.
std::pair<std::string, std::string> survivalWalk(const Board& b, std::mt19937& rng, int length,
                                                 std::string prefix1 = "",
                                                 std::string prefix2 = "") {
    Game g(b);
    std::string m[2] = {std::move(prefix1), std::move(prefix2)};
    for (size_t t = 0; t < m[0].size() && g.outcome() == Outcome::Playing; ++t)
        g.step(moveAt(m[0], t), moveAt(m[1], t));
    std::array<int, 2> last{4, 4};
    std::uniform_int_distribution<int> any(0, 4), pct(0, 99);
    for (int t = static_cast<int>(m[0].size()); t < length && g.outcome() == Outcome::Playing;
         ++t) {
        const rules::GameState saved = g.state();
        std::array<int, 2> pick{4, 4};
        for (int attempt = 0; attempt < 12; ++attempt) {
            for (size_t p = 0; p < 2; ++p) pick[p] = pct(rng) < 45 ? last[p] : any(rng);
            g.step(static_cast<Orientation>(pick[0]), static_cast<Orientation>(pick[1]));
            const bool lost = g.outcome() == Outcome::Lost;
            g.restore(saved);
            if (!lost) break;
        }
        g.step(static_cast<Orientation>(pick[0]), static_cast<Orientation>(pick[1]));
        for (size_t p = 0; p < 2; ++p) {
            m[p] += rules::moveChar(static_cast<Orientation>(pick[p]));
            last[p] = pick[p];
        }
    }
    if (b.playerCount == 1) m[1].clear();
    return {m[0], m[1]};
}

std::string randomMoves(std::mt19937& rng, int length) {
    std::uniform_int_distribution<int> any(0, 4);
    std::string s;
    for (int i = 0; i < length; ++i) s += rules::moveChar(static_cast<Orientation>(any(rng)));
    return s;
}

class Differential : public ::testing::TestWithParam<size_t> {};

TEST_P(Differential, TheModelPlaysTheLevelTurnForTurnLikeTheGame) {
    const Subject& subject = subjects()[GetParam()];
    ASSERT_TRUE(subject.problem.empty()) << subject.problem;
    const level::TilePalette pal = palette();
    const Board board = Board::compile(subject.level, pal.kinds, MAX_TURNS);
    std::mt19937 rng(static_cast<unsigned>(std::hash<std::string>{}(subject.name)));
    std::vector<std::pair<std::string, std::string>> strings = subject.moves;
    const bool two = board.playerCount > 1;
    for (int i = 0; i < randomCases(); ++i) {
        const int length = std::uniform_int_distribution<int>(8, 40)(rng);
        if (i % 4 == 0)
            strings.emplace_back(randomMoves(rng, length), two ? randomMoves(rng, length) : "");
        else
            strings.push_back(survivalWalk(board, rng, length + 20));
    }
    // A designed string's first half, then a walk of its own.
    for (const auto& [a, b] : subject.moves)
        strings.push_back(survivalWalk(board, rng, static_cast<int>(a.size()) + 20,
                                       a.substr(0, a.size() / 2),
                                       b.substr(0, std::min(b.size(), a.size() / 2))));

    int turns = 0;
    for (auto [m1, m2] : strings) {
        const std::vector<TurnView> model = playModel(board, m1, m2);
        if (model.empty()) continue;
        EngineRun run(subject.level, pal);
        const std::vector<TurnView> game = run.play(m1, m2);
        turns += static_cast<int>(model.size());
        std::optional<std::string> diff;
        int at = 0;
        for (size_t t = 0; t < model.size() && t < game.size() && !diff; ++t) {
            diff = difference(model[t], game[t]);
            at = model[t].turn;
        }
        if (!diff && model.size() != game.size()) {
            diff = fmt::format("turns played: model {}, game {}", model.size(), game.size());
            at = static_cast<int>(std::min(model.size(), game.size())) + 1;
        }
        if (diff) {
            std::string picture;
            for (const std::string& row : level::levelToAscii(subject.level))
                picture += "    " + row + "\n";
            FAIL() << subject.name << "\n"
                   << picture << "moves:  " << m1 << "\nmoves2: " << m2
                   << "\nfirst difference, turn " << at << ": " << *diff;
        }
    }
    RecordProperty("turns", turns);
}

std::string subjectName(const ::testing::TestParamInfo<size_t>& info) {
    std::string name = subjects()[info.param].name;
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    return name;
}

INSTANTIATE_TEST_SUITE_P(Levels, Differential, ::testing::Range(size_t{0}, subjects().size()),
                         subjectName);

}  // namespace
}  // namespace zelvane::testing
