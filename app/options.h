// Command-line options of the zelvane program.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

namespace zelvane::app {

struct Options {
    // --level PATH: play this level: a level file, or a path of the content index such as
    // "Levels/story/debut.json" (then played as that level of its mode).
    std::optional<std::string> level;
    std::optional<std::string> mode;        // --mode MODE: a play mode's name ("story", ...)
    std::optional<int> levelIndex;          // --level-index N: play level N of the mode
    std::optional<std::string> lang;        // --lang en|fr: the device's language
    bool headless = false;                  // --headless: no window, fixed time step
    std::optional<std::string> screenshot;  // --screenshot OUT.png
    // --gif OUT.gif: with --headless, an animated GIF of the frames drawn (every GIF_EVERY-th)
    std::optional<std::string> gif;
    int width = 450, height = 800;  // --size WxH (window or offscreen size)
    // --safe-area TOP,RIGHT,BOTTOM,LEFT (also $ZELVANE_SAFE_AREA): a notch's insets in pixels
    // to lay the screen out for, as a phone's browser reports them.
    std::optional<std::array<int, 4>> safeArea;
    // --quality performance|quality (also $ZELVANE_QUALITY): the rendering level to start at,
    // the engine's shader level-of-detail limit (platform/render/shader_lod.h).
    std::optional<int> shaderLOD;
    int frames = 0;                       // --frames N: headless frames to run (0: enough)
    std::optional<std::string> dataDir;   // --data-dir DIR
    std::optional<std::string> assetDir;  // --assets DIR
    // --api-url URL, --matomo-url URL, --ca-file PEM, --online-settings FILE: the online
    // services' deployment settings (docs/online.md).
    std::optional<std::string> apiUrl, matomoUrl, caFile, onlineSettings;
    std::optional<std::string> moves;   // --moves MOVES: hero one's moves (U R D L W)
    std::optional<std::string> moves2;  // --moves2 MOVES: hero two's moves
    std::optional<std::string> input;   // --input SCRIPT: timed input events to play
    // --step exact|fast: a headless replay's frames; none: fast for a replay nobody watches
    // (no --screenshot, --gif, --input or --frames), exact otherwise.
    std::optional<std::string> step;
    bool stateHash = false;  // --state-hash: a replay prints the rules' state after each turn
    bool bootClock = false;  // --boot-clock: print the monotonic clock once the first frame ran
    bool help = false;
    bool version = false;
};

// Exit statuses of the program besides 0: a headless replay ends with 1 (lost) or 2 (still
// playing); errors use the values from 64 on.
inline constexpr int EXIT_USAGE = 64;     // the command line could not be understood
inline constexpr int EXIT_DATA = 65;      // a file given to the program is not usable
inline constexpr int EXIT_NO_INPUT = 66;  // a file given to the program cannot be read
inline constexpr int EXIT_SOFTWARE = 70;  // the program could not start (display, first scene)
inline constexpr int EXIT_IO_ERROR = 74;  // a file the program writes could not be written

// A headless run's GIF takes every GIF_EVERY-th frame of the 60 Hz step: 15 pictures a second.
inline constexpr int GIF_EVERY = 4;

struct ParseResult {
    Options options;
    std::string error;  // empty when the command line was understood
};

ParseResult parseOptions(const std::vector<std::string>& args);
// Whether a headless replay of these options plays fast frames (engine/move_replay.h).
bool fastReplay(const Options& options);
std::string usage();

// A whole decimal number within [min, max] (nothing else in the text); `out` is left alone
// otherwise.
bool parseInt(const std::string& s, int& out, int min, int max);
// "TOP,RIGHT,BOTTOM,LEFT", four whole numbers of pixels from 0 to 4096; nothing otherwise.
std::optional<std::array<int, 4>> parseInsets(const std::string& s);
// "performance" or "quality": that level's shader level-of-detail limit; nothing otherwise.
std::optional<int> parseQuality(const std::string& s);
// "WIDTHxHEIGHT", each within [min, max]; the sizes are left alone otherwise.
bool parseSize(const std::string& s, int& width, int& height, int min, int max);

}  // namespace zelvane::app
