// Solution files.
#include "tools/rules/solution_file.h"

#include <fmt/format.h>

#include <nlohmann/json.hpp>

namespace zelvane::rules {

using Json = nlohmann::json;

// A path without the ".json" ending is kept whole: "Levels/a" also becomes
// "Levels/a.solution.json".
std::string solutionPathFor(std::string_view levelPath) {
    std::string base(levelPath);
    constexpr std::string_view EXT = ".json";
    if (base.size() >= EXT.size() && base.compare(base.size() - EXT.size(), EXT.size(), EXT) == 0)
        base.resize(base.size() - EXT.size());
    return base + ".solution.json";
}

// Members are checked in a fixed order and the first problem is the one reported. Each type is
// tested before the value is read, so the library's own type errors do not reach the caller.
// Unknown members are ignored.
Solution parseSolution(std::string_view text, std::string_view fileName) {
    Json root;
    try {
        root = Json::parse(text.begin(), text.end());
    } catch (const Json::parse_error& e) {
        throw SolutionFormatError(fmt::format("{}: not valid JSON: {}", fileName, e.what()));
    }
    if (!root.is_object())
        throw SolutionFormatError(fmt::format("{}: expected an object", fileName));
    // Returns a reference into root, valid only while root lives and is not changed.
    auto member = [&](const char* name) -> const Json& {
        auto it = root.find(name);
        if (it == root.end())
            throw SolutionFormatError(fmt::format("{}: member \"{}\" is missing", fileName, name));
        return *it;
    };
    // An empty text passes, but the member itself must exist, so a one-hero level still needs
    // "moves2".
    auto moves = [&](const char* name) {
        const Json& m = member(name);
        if (!m.is_string())
            throw SolutionFormatError(
                fmt::format("{}: member \"{}\" must be a text", fileName, name));
        const std::string s = m.get<std::string>();
        for (char c : s)
            if (std::string_view("URDLW").find(c) == std::string_view::npos)
                throw SolutionFormatError(
                    fmt::format("{}: \"{}\" holds '{}', which is not a move (U, R, D, L, W)",
                                fileName, name, c));
        return s;
    };
    Solution s;
    s.moves = moves("moves");
    s.moves2 = moves("moves2");
    const Json& turns = member("turns");
    // The range is checked as long long before narrowing to int, so a huge number is refused
    // instead of being cut. 4.0 is refused too, as JSON stores it as a float. The count is not
    // compared with the length of the moves.
    if (!turns.is_number_integer() || turns.get<long long>() < 0 ||
        turns.get<long long>() > 1000000)
        throw SolutionFormatError(
            fmt::format("{}: member \"turns\" must be a whole number of turns", fileName));
    s.turns = turns.get<int>();
    const Json& optimal = member("optimal");
    if (!optimal.is_boolean())
        throw SolutionFormatError(
            fmt::format("{}: member \"optimal\" must be true or false", fileName));
    s.optimal = optimal.get<bool>();
    return s;
}

// Doubled braces print as single ones. parseSolution reads the result back to an equal Solution if
// the moves hold only its five letters and turns is within its range.
std::string writeSolution(const Solution& s) {
    // The moves are plain letters: nothing to escape.
    return fmt::format(
        "{{\n    \"moves\": \"{}\",\n    \"moves2\": \"{}\",\n    \"turns\": {},\n    \"optimal\": "
        "{}\n}}\n",
        s.moves, s.moves2, s.turns, s.optimal ? "true" : "false");
}

}  // namespace zelvane::rules
