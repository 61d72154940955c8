// zelvane-solve: the shortest win of a level, found with the compact rules model.
//   zelvane-solve LEVEL [--max-turns N] [--time-limit S] [--json] [--write] [--table-mb M]
//                 [--threads N] [--assets DIR]
// Prints the moves, the turn count, whether the win is proved the shortest, and the search
// figures; --json prints exactly one line instead. --write stores the solution beside the
// level and sets the level's bestScore to it. Exit status: 0 solved, 1 no win found, 64 usage
// error, 65 a level that cannot be used, 66 a file that cannot be read or written.
#include <fmt/format.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>

#include "engine/level/level_file.h"
#include "engine/level/palette.h"
#include "engine/level/tile_check.h"
#include "tools/rules/board.h"
#include "tools/rules/solution_file.h"
#include "tools/rules/solver.h"

namespace {

using namespace zelvane;

// The values follow the sysexits convention, which keeps them apart from the plain 0 and 1 that
// tell whether a win was found.
constexpr int EXIT_USAGE = 64, EXIT_DATA = 65, EXIT_NOINPUT = 66;

// The defaults quoted here are plain text: the real ones are the initialisers in Args, so a change
// to 60, 60 or 64 has to be made in both places.
const char* USAGE =
    "usage: zelvane-solve LEVEL [--max-turns N] [--time-limit S] [--json] [--write]\n"
    "                     [--table-mb M] [--threads N] [--assets DIR]\n"
    "  LEVEL           a level file\n"
    "  --max-turns N   longest win looked for (default 60)\n"
    "  --time-limit S  seconds of search at most (default 60)\n"
    "  --json          one line of JSON: solved, optimal, turns, moves, moves2, nodes, seconds\n"
    "  --write         store the win as LEVEL's .solution.json and set the level's bestScore\n"
    "  --table-mb M    memory for the table of searched positions (default 64; 0: none)\n"
    "  --threads N     threads for the long bounds (default: the machine's cores)\n"
    "  --assets DIR    the game's assets, for the tile palette (also $ZELVANE_ASSETS)\n";

// Returns nullopt only when the file cannot be opened; an empty file gives an empty string, which
// is left to the parsers to judge. Binary mode hands the bytes over without newline translation.
std::optional<std::string> readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Replaces whatever the file held. A path that cannot be opened leaves the stream failed, so the
// insertion does nothing and the result is false.
bool writeFile(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    return static_cast<bool>(out);
}

struct Args {
    std::string level;
    int maxTurns = 60;
    double timeLimit = 60;
    bool json = false;
    bool write = false;
    int tableMegabytes = 64;
    int threads = 0;  // 0: one per core
    std::string assets;
};

// Returns nullopt for anything it cannot accept, and main answers that with the usage text. The
// assets directory is settled by precedence: the built-in path gives way to a non-empty
// ZELVANE_ASSETS, and --assets overrides both because the loop runs after them.
std::optional<Args> parseArgs(int argc, char** argv) {
    Args a;
    if (const char* env = std::getenv("ZELVANE_ASSETS")) a.assets = env;
    if (a.assets.empty()) a.assets = ZELVANE_ASSET_DIR;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // Takes the argument after the option and moves `i` onto it, so the loop's own increment
        // steps past it: with --max-turns at 1 and 80 at 2, `i` becomes 2 here and 3 on the next
        // round. Call it once per option.
        auto value = [&]() -> std::optional<std::string> {
            if (i + 1 >= argc) return std::nullopt;
            return std::string(argv[++i]);
        };
        try {
            if (arg == "--max-turns") {
                const auto v = value();
                if (!v) return std::nullopt;
                a.maxTurns = std::stoi(*v);
                if (a.maxTurns < 1 || a.maxTurns > 10000) return std::nullopt;
            } else if (arg == "--time-limit") {
                const auto v = value();
                if (!v) return std::nullopt;
                a.timeLimit = std::stod(*v);
                // Written as a negated comparison so that NaN, which stod accepts as text, is
                // refused along with zero and negative values.
                if (!(a.timeLimit > 0)) return std::nullopt;
            } else if (arg == "--table-mb") {
                const auto v = value();
                if (!v) return std::nullopt;
                a.tableMegabytes = std::stoi(*v);
                if (a.tableMegabytes < 0 || a.tableMegabytes > 65536) return std::nullopt;
            } else if (arg == "--threads") {
                const auto v = value();
                if (!v) return std::nullopt;
                a.threads = std::stoi(*v);
                // The 0 that stands for one thread per core cannot be typed; it is reached only by
                // leaving the option out.
                if (a.threads < 1 || a.threads > 256) return std::nullopt;
            } else if (arg == "--assets") {
                const auto v = value();
                if (!v) return std::nullopt;
                a.assets = *v;
            } else if (arg == "--json") {
                a.json = true;
            } else if (arg == "--write") {
                // Only the first argument without a leading dash becomes the level. A second one,
                // an empty one or an unknown option falls through to the usage error.
                a.write = true;
            } else if (!arg.empty() && arg[0] != '-' && a.level.empty()) {
                a.level = arg;
            } else {
                return std::nullopt;
            }
        } catch (const std::exception&) {
            // stoi and stod throw on text that is no number and on values out of range, so both
            // end as usage errors.
            return std::nullopt;
        }
    }
    if (a.level.empty()) return std::nullopt;
    return a;
}

// Escapes just the quote and the backslash, which is enough for move strings; control characters
// would pass through unchanged, so don't use it for arbitrary text.
std::string jsonText(const std::string& s) {
    std::string out = "\"";
    for (char c : s) {
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    return out + "\"";
}

}  // namespace

int main(int argc, char** argv) {
    const std::optional<Args> args = parseArgs(argc, argv);
    if (!args) {
        std::fputs(USAGE, stderr);
        return EXIT_USAGE;
    }
    const std::string paletteFile = args->assets + "/palette.json";
    const auto paletteText = readFile(paletteFile);
    if (!paletteText) {
        fmt::print(stderr, "zelvane-solve: cannot read the tile palette {} (is --assets right?)\n",
                   paletteFile);
        return EXIT_NOINPUT;
    }
    const auto levelText = readFile(args->level);
    if (!levelText) {
        fmt::print(stderr, "zelvane-solve: cannot read {}\n", args->level);
        return EXIT_NOINPUT;
    }

    // Declared outside the try block because both outlive it: the board is searched and `data` is
    // written back with a new bestScore.
    level::LevelData data;
    rules::Board board;
    try {
        const level::TilePalette palette = level::loadPalette(*paletteText, paletteFile);
        data = level::parseLevel(*levelText, args->level);
        // The board is compiled for the same turn limit that the search gets below; keep the two
        // equal.
        board = rules::Board::compile(data, palette.kinds, args->maxTurns);
    } catch (const std::exception& e) {
        fmt::print(stderr, "zelvane-solve: {}\n", e.what());
        return EXIT_DATA;
    }

    rules::SolveOptions options;
    options.maxTurns = args->maxTurns;
    options.timeLimit = args->timeLimit;
    options.tableMegabytes = static_cast<size_t>(args->tableMegabytes);
    // hardware_concurrency() may return 0 when the count is unknown, hence the floor of 1.
    options.threads = args->threads > 0
                          ? args->threads
                          : static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    // Progress goes to stderr, so stdout still carries exactly one line under --json.
    options.progress = [](const rules::SolveProgress& p) {
        fmt::print(stderr, "searching wins of {} turns: {} nodes, {:.2f} M nodes/s, {:.0f} s\n",
                   p.depth, p.nodes, static_cast<double>(p.nodes) / p.seconds / 1e6, p.seconds);
    };
    const rules::SolveResult r = rules::solve(board, options);
    const double rate = r.seconds > 0 ? static_cast<double>(r.nodes) / r.seconds : 0;

    if (args->json) {
        // Doubled braces print as single ones, and fmt writes bools as true and false, which is
        // valid JSON. An unsolved level gets the same line with solved false.
        fmt::print(
            "{{\"solved\": {}, \"optimal\": {}, \"turns\": {}, \"moves\": {}, \"moves2\": {}, "
            "\"nodes\": {}, \"seconds\": {:.3f}}}\n",
            r.solved, r.optimal, r.turns, jsonText(r.moves), jsonText(r.moves2), r.nodes,
            r.seconds);
    } else {
        if (r.solved) {
            fmt::print("{}: won in {} turns{}\n", args->level, r.turns,
                       r.optimal ? " (the shortest win)" : " (not proved the shortest)");
            fmt::print("moves:  {}\n", r.moves);
            if (board.playerCount > 1) fmt::print("moves2: {}\n", r.moves2);
        } else if (r.unreachable) {
            // Tested before `exhausted` because a result can carry both flags, and this is the
            // more telling message.
            fmt::print("{}: no win: an exit cannot be reached at all\n", args->level);
        } else if (r.exhausted) {
            fmt::print("{}: no win in {} turns or fewer (every move string searched)\n",
                       args->level, args->maxTurns);
        } else {
            fmt::print(
                "{}: no win found within the time limit of {} s; none takes {} turns or fewer\n",
                args->level, args->timeLimit, r.provedNoneUpTo);
        }
        fmt::print("search: {} nodes in {:.3f} s ({:.2f} M nodes/s)\n", r.nodes, r.seconds,
                   rate / 1e6);
    }

    // A win not proved the shortest is stored too, with its flag saying so. The solution goes
    // first: if that write fails, the level file is still untouched.
    if (args->write && r.solved) {
        const rules::Solution solution{r.moves, r.moves2, r.turns, r.optimal};
        const std::string solutionFile = rules::solutionPathFor(args->level);
        if (!writeFile(solutionFile, rules::writeSolution(solution))) {
            fmt::print(stderr, "zelvane-solve: cannot write {}\n", solutionFile);
            return EXIT_NOINPUT;
        }
        // An equal score leaves the level file alone, so repeating a run does not rewrite it. A
        // different one is replaced whether it was higher or lower.
        if (data.bestScore != r.turns) {
            const int before = data.bestScore;
            data.bestScore = r.turns;
            std::string text = level::writeLevel(data, true);
            // The empty test must come first, since back() on an empty string is undefined.
            if (text.empty() || text.back() != '\n') text += '\n';  // as the files are kept
            if (!writeFile(args->level, text)) {
                fmt::print(stderr, "zelvane-solve: cannot write {}\n", args->level);
                return EXIT_NOINPUT;
            }
            if (!args->json) fmt::print("bestScore {} -> {} in {}\n", before, r.turns, args->level);
        }
        if (!args->json) fmt::print("wrote {}\n", solutionFile);
    }
    // Status 1 covers both a search that proved there is no win and one that ran out of time.
    return r.solved ? 0 : 1;
}
