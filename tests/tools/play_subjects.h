// The levels the tools' tests play through the real game and the compact model — every shipped
// level (with its stored solution), every playable test fixture and a few levels drawn here for
// the mechanics they hold — and the generators of move strings they are played with.
#pragma once

#include <algorithm>
#include <filesystem>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "engine/level/ascii_level.h"
#include "engine/level/level_file.h"
#include "engine/level/palette.h"
#include "engine/level/tile_check.h"
#include "platform/files.h"
#include "tools/rules/board.h"
#include "tools/rules/level_list.h"
#include "tools/rules/rules_model.h"
#include "tools/rules/solution_file.h"

namespace zelvane::testing {

namespace fs = std::filesystem;
using level::AsciiDocMRoute;
using level::AsciiLevelOptions;
using level::Orientation;
using platform::Vec3Int;
using rules::Board;
using rules::Game;
using rules::Outcome;

inline level::TilePalette palette() {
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
inline std::vector<Subject> drawnLevels() {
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

inline std::vector<Subject> loadSubjects() {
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

inline const std::vector<Subject>& subjects() {
    static const std::vector<Subject> all = loadSubjects();
    return all;
}

inline Orientation moveAt(const std::string& s, size_t t) {
    Orientation o = Orientation::NONE;
    if (t < s.size()) rules::moveOf(s[t], o);
    return o;
}

// A walk that keeps its direction now and then and avoids moves the model says lose at once.
inline std::pair<std::string, std::string> survivalWalk(const Board& b, std::mt19937& rng,
                                                        int length, std::string prefix1 = "",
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

inline std::string randomMoves(std::mt19937& rng, int length) {
    std::uniform_int_distribution<int> any(0, 4);
    std::string s;
    for (int i = 0; i < length; ++i) s += rules::moveChar(static_cast<Orientation>(any(rng)));
    return s;
}

}  // namespace zelvane::testing
