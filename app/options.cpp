// Command-line parsing.
#include "app/options.h"

#include <fmt/format.h>

#include <charconv>

#include "content/game_mode.h"
#include "content/localisation.h"
#include "platform/render/shader_lod.h"

namespace zelvane::app {

// Turns the argument vector into an Options value. parseOptions walks the arguments once, from
// left to right, hands values that need checking to the small parsers around it, and stops at the
// first bad argument. Checks between options wait until the walk is over, so options may come in
// any order. Problems are reported as text in ParseResult::error, and the options beside it may
// then be only partly filled, so callers must test the error first. fastReplay reads the finished
// Options to choose the replay's frame stepping.
bool parseInt(const std::string& s, int& out, int min, int max) {
    int v = 0;
    const auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    // std::from_chars stops at the first character that doesn't fit, so the end pointer must be
    // compared too: "12px" parses as 12 but ends early and is refused. Empty text and values too
    // big for an int come back as an error code, and a leading space or plus sign isn't accepted.
    if (ec != std::errc() || p != s.data() + s.size() || v < min || v > max) return false;
    out = v;
    return true;
}

// Splits at the first 'x' only: "450x800" gives "450" and "800", while "450x800x2" leaves "800x2"
// for the height, which parseInt refuses.
bool parseSize(const std::string& s, int& width, int& height, int min, int max) {
    const auto x = s.find('x');
    // Parsed into locals first, so that a good width followed by a bad height changes neither
    // output.
    int w = 0, h = 0;
    // The npos test has to come first: npos + 1 wraps round to 0, so without it "450" would be
    // read twice and pass as 450x450.
    if (x == std::string::npos || !parseInt(s.substr(0, x), w, min, max) ||
        !parseInt(s.substr(x + 1), h, min, max))
        return false;
    width = w;
    height = h;
    return true;
}

// Walks the text field by field, with `from` at the start of the current one. One missing or bad
// field rejects the whole text, so callers never see a partly filled array.
std::optional<std::array<int, 4>> parseInsets(const std::string& s) {
    std::array<int, 4> out{};
    size_t from = 0;
    for (size_t k = 0; k < 4; ++k) {
        // The fourth field runs to the end of the text instead of to a comma, so a fifth value is
        // caught: "1,2,3,4,5" leaves "4,5" for the last field, which is not a number. With
        // "10,0,20,0" the fields start at 0, 3, 5 and 8.
        const size_t comma = k < 3 ? s.find(',', from) : s.size();
        if (comma == std::string::npos || !parseInt(s.substr(from, comma - from), out[k], 0, 4096))
            return std::nullopt;
        // A comma that was found lies before the end, so `from` is at most s.size() and the next
        // substr can't throw. "1,2,3," gives an empty fourth field, which parseInt refuses.
        from = comma + 1;
    }
    return out;
}

// Only builds the text; printing it is up to the caller. Defaults and rates are written out by
// hand here, so a change to Options or GIF_EVERY (60 / 4 = 15 pictures a second) must be repeated
// in this text, as must a new option in parseOptions.
std::string usage() {
    return "Usage: zelvane [options]\n"
           "\n"
           "Zelvane, a turn-based time-loop puzzle game.\n"
           "\n"
           "Options:\n"
           "  --level PATH        play a level: a level file, or a level of the content index\n"
           "                      such as Levels/story/debut.json\n"
           "  --mode MODE         the play mode: story, multi, demo, challenges or editor\n"
           "                      (stored as the current mode; editor opens the level editor)\n"
           "  --level-index N     play level N (from 0) of the mode's list\n"
           "  --lang LANG         the device's language, en or fr (instead of the locale's)\n"
           "  --headless          run without a window (fixed time step, no sound)\n"
           "  --screenshot OUT    write the last rendered frame to OUT (PNG); with --headless\n"
           "                      the frame is rendered offscreen\n"
           "  --gif OUT           with --headless, write an animated GIF of the run's frames\n"
           "                      (15 a second) to OUT\n"
           "  --moves MOVES       replay hero one's moves: U, R, D, L (a step) and W (wait);\n"
           "                      prints the outcome as one line of JSON and exits with 0 (won),\n"
           "                      1 (lost) or 2 (still playing)\n"
           "  --moves2 MOVES      hero two's moves in a two-hero level\n"
           "  --state-hash        with --moves: before the JSON line, print \"turn N HASH\" after\n"
           "                      each turn's end-of-turn checks (the rules' state)\n"
           "  --step STEP         a headless replay's frames: exact (1/60 s) or fast (whole\n"
           "                      steps of 3/60 s; the default without --screenshot, --gif,\n"
           "                      --input and --frames, which need exact)\n"
           "  --input SCRIPT      play the timed key, mouse, touch and controller events of a\n"
           "                      script file (docs/input-scripts.md)\n"
           "  --frames N          number of frames a headless run plays (default: a few)\n"
           "  --boot-clock        with --headless: print \"first-frame CLOCK\" once the first\n"
           "                      frame has run (CLOCK: the system's monotonic clock in\n"
           "                      nanoseconds; bench/boot-time times the start with it)\n"
           "  --size WxH          window or offscreen size in pixels (default 450x800)\n"
           "  --safe-area T,R,B,L lay the screen out inside these insets in pixels (top, right,\n"
           "                      bottom, left), as for a phone's notch (also $ZELVANE_SAFE_AREA)\n"
           "  --quality LEVEL     start at the rendering level performance or quality (the\n"
           "                      in-level menu switches it; also $ZELVANE_QUALITY)\n"
           "  --data-dir DIR      folder for progress and player levels (also $ZELVANE_DATA_DIR)\n"
           "  --assets DIR        folder of the game's assets (also $ZELVANE_ASSETS)\n"
           "  --api-url URL       the web service (https://host; also $ZELVANE_API_URL);\n"
           "                      none: the game plays offline (docs/online.md)\n"
           "  --matomo-url URL    the analytics endpoint (https://host/piwik.php; also\n"
           "                      $ZELVANE_MATOMO_URL); none: no analytics are sent\n"
           "  --ca-file PEM       certificate authorities trusted besides the system's (also\n"
           "                      $ZELVANE_CA_FILE)\n"
           "  --online-settings FILE  the online settings file (also $ZELVANE_ONLINE_SETTINGS;\n"
           "                      default: online.json in the assets, then in the data folder)\n"
           "  --version           print the version and exit\n"
           "  -h, --help          print this help and exit\n";
}

// The match is exact, including case. An empty result is how parseOptions tells a bad level from a
// good one.
std::optional<int> parseQuality(const std::string& s) {
    if (s == "performance") return platform::ShaderLOD::PERFORMANCE;
    if (s == "quality") return platform::ShaderLOD::QUALITY;
    return std::nullopt;
}

// `args` must not include the program's own name, because parsing starts at index 0 and would
// treat it as an option. A repeated option overwrites its earlier value. --help and --version only
// set flags and don't end the walk, so a bad argument after them is still an error.
ParseResult parseOptions(const std::vector<std::string>& args) {
    ParseResult r;
    Options& o = r.options;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Fetches the current option's value, or sets the error and returns false, upon which the
        // caller returns at once. The next argument is taken whatever it looks like: in "--gif
        // --headless" the second word becomes the GIF's path, and the check after the loop then
        // reports that --headless is missing.
        auto value = [&](std::string& out) {
            if (i + 1 >= args.size()) {
                r.error = fmt::format("option {} needs a value", a);
                return false;
            }
            // `i` is captured by reference, so this also moves the main loop past the value. `a`
            // was bound before and still names the option.
            out = args[++i];
            return true;
        };
        std::string v;
        if (a == "-h" || a == "--help") {
            o.help = true;
        } else if (a == "--version") {
            o.version = true;
        } else if (a == "--headless") {
            o.headless = true;
        } else if (a == "--level") {
            if (!value(v)) return r;
            o.level = v;
        } else if (a == "--mode") {
            if (!value(v)) return r;
            const auto mode = content::parseGameMode(v);
            // The parser can also yield the `none` mode, which is no choice for a player and is
            // refused like an unknown word.
            if (!mode || *mode == content::GameMode::none) {
                r.error = fmt::format(
                    "--mode: '{}' is not a mode (story, multi, demo, challenges, editor)", v);
                return r;
            }
            // Stores the name modeName gives for the parsed mode, not the text as typed, so later
            // code compares against one spelling.
            o.mode = std::string(content::modeName(*mode));
        } else if (a == "--level-index") {
            if (!value(v)) return r;
            int n = 0;
            if (!parseInt(v, n, 0, 1'000'000)) {
                r.error = fmt::format("--level-index: '{}' is not a level number (0 or more)", v);
                return r;
            }
            o.levelIndex = n;
        } else if (a == "--lang") {
            if (!value(v)) return r;
            const auto lang = content::parseLanguage(v);
            if (!lang || *lang == content::Language::None) {
                r.error = fmt::format("--lang: '{}' is not a language (en, fr)", v);
                return r;
            }
            o.lang = std::string(content::languageName(*lang));
        } else if (a == "--screenshot") {
            if (!value(v)) return r;
            o.screenshot = v;
        } else if (a == "--data-dir") {
            if (!value(v)) return r;
            o.dataDir = v;
        } else if (a == "--assets") {
            if (!value(v)) return r;
            o.assetDir = v;
        } else if (a == "--api-url") {
            if (!value(v)) return r;
            o.apiUrl = v;
        } else if (a == "--matomo-url") {
            if (!value(v)) return r;
            o.matomoUrl = v;
        } else if (a == "--ca-file") {
            if (!value(v)) return r;
            o.caFile = v;
        } else if (a == "--online-settings") {
            if (!value(v)) return r;
            o.onlineSettings = v;
        } else if (a == "--moves") {
            if (!value(v)) return r;
            o.moves = v;
        } else if (a == "--moves2") {
            if (!value(v)) return r;
            o.moves2 = v;
        } else if (a == "--boot-clock") {
            o.bootClock = true;
        } else if (a == "--state-hash") {
            o.stateHash = true;
        } else if (a == "--step") {
            if (!value(v)) return r;
            // Since only these two words get through, fastReplay can take any stored step other
            // than "fast" as exact.
            if (v != "exact" && v != "fast") {
                r.error = fmt::format("--step: '{}' is not a step (exact, fast)", v);
                return r;
            }
            o.step = v;
        } else if (a == "--input") {
            if (!value(v)) return r;
            o.input = v;
        } else if (a == "--frames") {
            if (!value(v)) return r;
            // The minimum of 1 keeps 0 free to mean that --frames was not given, which the --step
            // check below and fastReplay rely on. A refused value leaves the field untouched.
            if (!parseInt(v, o.frames, 1, 10'000'000)) {
                r.error = fmt::format("--frames: '{}' is not a number of frames", v);
                return r;
            }
        } else if (a == "--size") {
            if (!value(v)) return r;
            if (!parseSize(v, o.width, o.height, 64, 8192)) {
                r.error = fmt::format("--size: '{}' is not WIDTHxHEIGHT (64 to 8192 each)", v);
                return r;
            }
        } else if (a == "--gif") {
            if (!value(v)) return r;
            o.gif = v;
        } else if (a == "--quality") {
            if (!value(v)) return r;
            o.shaderLOD = parseQuality(v);
            if (!o.shaderLOD) {
                r.error = fmt::format("--quality: '{}' is not a level (performance, quality)", v);
                return r;
            }
        } else if (a == "--safe-area") {
            if (!value(v)) return r;
            o.safeArea = parseInsets(v);
            if (!o.safeArea) {
                r.error = fmt::format(
                    "--safe-area: '{}' is not TOP,RIGHT,BOTTOM,LEFT (0 to 4096 each)", v);
                return r;
            }
        } else {
            r.error = fmt::format("unknown option '{}'", a);
            return r;
        }
    }
    // Each of these checks overwrites the error, so when several fail the last one is reported:
    // --level with --level-index and also --gif without --headless gives the --gif message.
    if (o.level && o.levelIndex) r.error = "--level and --level-index cannot be used together";
    if (o.gif && !o.headless) r.error = "--gif needs --headless";
    // Moves for either hero are enough, although the message names only --moves.
    if (o.stateHash && !o.moves && !o.moves2) r.error = "--state-hash needs --moves";
    if (o.step && !o.headless) r.error = "--step needs --headless";
    if (o.bootClock && !o.headless) r.error = "--boot-clock needs --headless";
    // An unset optional never equals "fast", so the default stepping passes here and is settled in
    // fastReplay.
    if (o.step == "fast" && (o.screenshot || o.gif || o.input || o.frames > 0))
        r.error = "--step fast cannot be used with --screenshot, --gif, --input or --frames";
    return r;
}

// Without --headless and moves for at least one hero there is no replay to speed up. "--headless
// --moves RR" is fast; adding "--frames 100" or "--step exact" makes it exact.
bool fastReplay(const Options& o) {
    if (!o.headless || (!o.moves && !o.moves2)) return false;
    // An explicit step decides alone. The outputs that need exact frames aren't looked at again,
    // because parseOptions has already refused them together with "fast".
    if (o.step) return *o.step == "fast";
    return !o.screenshot && !o.gif && !o.input && o.frames == 0;
}

}  // namespace zelvane::app
