// Level pictures shared by the tests (and the source of tests/fixtures/levels/every_object.json).
#pragma once

#include <string>
#include <vector>

#include "engine/level/ascii_level.h"

namespace zelvane::level::test {

// Each kind of object; doors T sharing trigger t; disassembler p with three pads and q with
// three (more than a two-pad template has); Doc M's route with a teleport waypoint.
inline const std::vector<std::string> EVERYTHING = {
    "#########",  //
    "#S..c..E#",  //
    "#.##H##.#",  //
    "#t.T.U.u#",  //
    "#%.k.p.p#",  //
    "#~.M.2.F#",  //
    "#q.pT.qq#",  //
    "#########",
};

inline AsciiLevelOptions everythingOptions() {
    AsciiLevelOptions o;
    o.origin = {-3, 2, 0};
    o.chapter = "02";
    o.level = "07";
    o.bestScore = 23;
    o.docM = AsciiDocMRoute{{{0, 4, 0}, {3, 4, 1}, {-2, 8, 0}},
                            {Orientation::RIGHT, Orientation::UP, Orientation::DOWN},
                            3};
    return o;
}

inline const std::vector<std::string> TWO_HEROES = {
    "#######",  //
    "#S...E#",  //
    "#.###.#",  //
    "#2...F#",  //
    "#######",
};

inline const std::vector<std::string> DOC_M = {
    "#######",  //
    "#S....#",  //
    "#.###.#",  //
    "#M...E#",  //
    "#######",
};

inline AsciiLevelOptions docMOptions() {
    AsciiLevelOptions o;
    o.chapter = "04";
    o.level = "02";
    o.bestScore = 14;
    o.docM = AsciiDocMRoute{{{1, 1, 0}, {4, 1, 0}, {4, 3, 0}},
                            {Orientation::RIGHT, Orientation::UP, Orientation::NONE},
                            4};
    return o;
}

}  // namespace zelvane::level::test
