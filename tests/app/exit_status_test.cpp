// The headless replay's exit statuses, run through the real program: each row is a command
// line and the status (and a part of the message) it must end with.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// What one run of the program left behind. The status stays −1 unless the program ended by a
// normal exit, so a crash cannot pass for one of the expected statuses.
struct Finished {
    int status = -1;
    std::string output;  // stdout and stderr
};

// Runs the game with `args`, its data in `dataDir`, and `videoDriver` as SDL's video driver.
Finished run(const std::vector<std::string>& args, const fs::path& dataDir,
             const char* videoDriver) {
    // The output goes beside the data folder, not into it (root/0 writes root/0.out), so the
    // program finds nothing there that the test did not put in. The parent folder must already
    // exist.
    const fs::path out = dataDir.parent_path() / (dataDir.filename().string() + ".out");
    // The environment and the output streams are changed in the child only, so the test process
    // and later runs keep their own.
    const pid_t child = fork();
    if (child == 0) {
        const std::string data = dataDir.string();
        setenv("ZELVANE_DATA_DIR", data.c_str(), 1);
        setenv("SDL_VIDEODRIVER", videoDriver, 1);
        // Stderr becomes a duplicate of the reopened stdout, so both share one file position and
        // do not overwrite each other. On failure _exit leaves without flushing the stdio buffers
        // copied from the test process.
        if (!freopen(out.c_str(), "w", stdout) || dup2(fileno(stdout), 2) < 0) _exit(127);
        // execv wants an array of non-const pointers that ends with a null. The strings belong to
        // args and need to last only until the program is replaced.
        std::vector<char*> argv{const_cast<char*>(ZELVANE_BIN)};
        for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(ZELVANE_BIN, argv.data());
        // Reached only if execv fails; no test here expects 127, so a program that cannot be
        // started shows up as a wrong status.
        _exit(127);
    }
    Finished r;
    int status = 0;
    // Waiting comes before reading, so the file holds all that the program wrote.
    waitpid(child, &status, 0);
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::ifstream in(out);
    std::stringstream text;
    text << in.rdbuf();
    r.output = text.str();
    return r;
}

TEST(ExitStatus, EachOutcomeOfAHeadlessReplayHasItsStatus) {
    const std::string debut = "Levels/story/debut.json";
    const std::string win = "DDDRRURRRRDR";
    struct Case {
        const char* name;
        std::vector<std::string> args;
        int status;
        const char* says;                 // a part of what the program prints
        // The two defaulted members come last so that most rows can leave them out. Values are
        // matched by position: a row that sets the video driver must also write the store flag, as
        // "failed start" does with false.
        bool unusableStore = false;       // a folder where the store's file should be
        const char* video = "offscreen";  // SDL's video driver
    } cases[] = {
        {"won", {"--headless", "--level", debut, "--moves", win}, 0, R"("outcome": "won")"},
        {"lost", {"--headless", "--level", debut, "--moves", "WWWWWW"}, 1, R"("outcome": "lost")"},
        {"lost, then taken back",
         {"--headless", "--level", debut, "--moves", "WWWWWWZ"},
         2,
         R"("outcome": "playing", "turns": 5)"},
        {"still playing",
         {"--headless", "--level", debut, "--moves", "RR W"},
         2,
         R"("outcome": "playing")"},
        {"usage", {"--headless", "--moves", "RX"}, 64, "'X' is not a move"},
        {"usage: a step that is none",
         {"--headless", "--level", debut, "--moves", "R", "--step", "slow"},
         64,
         "--step: 'slow' is not a step"},
        {"usage: fast frames for a picture",
         {"--headless", "--level", debut, "--moves", "R", "--step", "fast", "--screenshot",
          "out.png"},
         64,
         "--step fast cannot be used with --screenshot"},
        {"usage: hashes without a replay", {"--headless", "--state-hash"}, 64, "needs --moves"},
        {"usage: a boot clock with a window",
         {"--boot-clock"},
         64,
         "--boot-clock needs --headless"},
        {"unusable level file",
         {"--headless", "--level", ZELVANE_FIXTURE_DIR "/levels/broken_tile_entry.json", "--moves",
          "R"},
         65,
         "broken_tile_entry.json"},
        {"unreadable level file",
         {"--headless", "--level", "/nonexistent/level.json", "--moves", "R"},
         66,
         "/nonexistent/level.json"},
        {"failed start",
         {"--level", debut, "--moves", "R"},
         70,
         "cannot start the display",
         false,
         "nonexistent"},
        {"won, result not stored",
         {"--headless", "--level", debut, "--moves", win},
         74,
         "the result could not be stored on this device",
         true},
        {"lost, result not stored",
         {"--headless", "--level", debut, "--moves", "WWWWWW"},
         74,
         "the result could not be stored on this device",
         true},
    };
    // The process id keeps test processes running at the same time out of each other's folders;
    // removing the tree first clears what an earlier run with the same id may have left.
    const fs::path root = fs::temp_directory_path() / ("zelvane-exit-" + std::to_string(getpid()));
    fs::remove_all(root);
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each row starts with an empty data folder of its own, so a result stored by one replay
        // cannot affect the next.
        const fs::path data = root / std::to_string(n++);
        fs::create_directories(data);
        // A folder under the store's file name cannot be opened as a database file. The rows that
        // use it expect 74 even though the same moves otherwise end with 0 or 1, so a failed store
        // outranks the outcome.
        if (c.unusableStore) fs::create_directories(data / "preferences.sqlite");
        const Finished r = run(c.args, data, c.video);
        EXPECT_EQ(r.status, c.status) << r.output;
        // Only a part is looked for, as the program may print more around it.
        EXPECT_NE(r.output.find(c.says), std::string::npos) << r.output;
    }
    fs::remove_all(root);
}

// --state-hash: a line "turn N HASH" after each turn's checks, before the outcome line; the
// same with either step, as the fast replay decides every turn as the exact frames do.
TEST(ExitStatus, TheStateHashesComeOneLineATurnTheSameWithEitherStep) {
    const fs::path root = fs::temp_directory_path() / ("zelvane-hash-" + std::to_string(getpid()));
    fs::remove_all(root);
    std::string outputs[2];
    int n = 0;
    for (const char* step : {"exact", "fast"}) {
        // Separate folders keep the second replay from seeing what the first one stored.
        const fs::path data = root / step;
        fs::create_directories(data);
        const Finished r = run({"--headless", "--level", "Levels/story/debut.json", "--moves",
                                "DDDRRURRRRDR", "--state-hash", "--step", step},
                               data, "offscreen");
        EXPECT_EQ(r.status, 0) << r.output;
        outputs[n++] = r.output;
    }
    // The whole output is compared, outcome line included, so the lines need checking in detail
    // for one of the two only.
    EXPECT_EQ(outputs[1], outputs[0]);
    std::istringstream lines(outputs[0]);
    std::string line;
    // The replay has 12 moves and each one is a turn. Reading from the first line on also proves
    // that nothing is printed before the hashes.
    for (int turn = 1; turn <= 12; ++turn) {
        ASSERT_TRUE(std::getline(lines, line));
        EXPECT_TRUE(
            std::regex_match(line, std::regex("turn " + std::to_string(turn) + " [0-9a-f]{16}")))
            << line;
    }
    ASSERT_TRUE(std::getline(lines, line));
    // rfind with position 0 tests for a prefix, leaving the rest of the outcome line free.
    EXPECT_EQ(line.rfind(R"({"outcome": "won", "turns": 12)", 0), 0u) << line;
    fs::remove_all(root);
}

// --boot-clock: one line, once, with a moment of the monotonic clock inside the run.
TEST(ExitStatus, TheBootClockIsPrintedOnceAtAMomentOfTheRun) {
    const fs::path data = fs::temp_directory_path() / ("zelvane-clock-" + std::to_string(getpid()));
    fs::remove_all(data);
    fs::create_directories(data);
    // The steady clock is read here because its values can be compared between processes on Linux
    // and it does not jump when the wall clock is set.
    auto now = [] {
        return std::chrono::duration_cast<std::chrono::nanoseconds>(
                   std::chrono::steady_clock::now().time_since_epoch())
            .count();
    };
    // Taken before the fork, and its counterpart after the wait, so the two readings enclose the
    // child's whole life.
    const long long before = now();
    const Finished r =
        run({"--headless", "--level", "Levels/story/debut.json", "--frames", "3", "--boot-clock"},
            data, "offscreen");
    const long long after = now();
    EXPECT_EQ(r.status, 0) << r.output;
    std::smatch m;
    // The pattern must match the entire output, so a second clock line or a stray message fails
    // the test. The match refers into r.output, which must stay unchanged until the number is
    // read.
    ASSERT_TRUE(std::regex_match(r.output, m, std::regex("first-frame ([0-9]+)\n"))) << r.output;
    const long long clock = std::stoll(m[1].str());
    EXPECT_GT(clock, before);
    EXPECT_LT(clock, after);
    fs::remove_all(data);
}

}  // namespace
