// Stored solutions: one small JSON file beside each level, "<level>.solution.json", holding
// each hero's moves (the text form U, R, D, L, W), the turns they take and whether they are
// known to be the shortest. zelvane-verify replays them; a hint feature can show them.
//   {"moves": "RRDD", "moves2": "", "turns": 4, "optimal": true}
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

namespace zelvane::rules {

struct Solution {
    std::string moves;   // hero one
    std::string moves2;  // hero two; empty in a one-hero level
    int turns = 0;
    bool optimal = false;
    friend bool operator==(const Solution&, const Solution&) = default;
};

// A solution file that cannot be used; the message names the file and the problem.
class SolutionFormatError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// "Levels/story/debut.json" -> "Levels/story/debut.solution.json".
std::string solutionPathFor(std::string_view levelPath);

// Parses a solution file; throws SolutionFormatError (bad JSON, a missing or mistyped member,
// a move that is none of U, R, D, L, W).
Solution parseSolution(std::string_view json, std::string_view fileName);

// The file text: indented, members in the order above, a final newline.
std::string writeSolution(const Solution& solution);

}  // namespace zelvane::rules
