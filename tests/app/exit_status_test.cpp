// The headless replay's exit statuses, run through the real program: each row is a command
// line and the status (and a part of the message) it must end with.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct Finished {
    int status = -1;
    std::string output;  // stdout and stderr
};

// Runs the game with `args`, its data in `dataDir`, and `videoDriver` as SDL's video driver.
Finished run(const std::vector<std::string>& args, const fs::path& dataDir,
             const char* videoDriver) {
    const fs::path out = dataDir.parent_path() / (dataDir.filename().string() + ".out");
    const pid_t child = fork();
    if (child == 0) {
        const std::string data = dataDir.string();
        setenv("ZELVANE_DATA_DIR", data.c_str(), 1);
        setenv("SDL_VIDEODRIVER", videoDriver, 1);
        if (!freopen(out.c_str(), "w", stdout) || dup2(fileno(stdout), 2) < 0) _exit(127);
        std::vector<char*> argv{const_cast<char*>(ZELVANE_BIN)};
        for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(ZELVANE_BIN, argv.data());
        _exit(127);
    }
    Finished r;
    int status = 0;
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
    const fs::path root = fs::temp_directory_path() / ("zelvane-exit-" + std::to_string(getpid()));
    fs::remove_all(root);
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path data = root / std::to_string(n++);
        fs::create_directories(data);
        if (c.unusableStore) fs::create_directories(data / "preferences.sqlite");
        const Finished r = run(c.args, data, c.video);
        EXPECT_EQ(r.status, c.status) << r.output;
        EXPECT_NE(r.output.find(c.says), std::string::npos) << r.output;
    }
    fs::remove_all(root);
}

}  // namespace
