// zelvane-render: a small picture of a level as the game draws it.
//   zelvane-render LEVEL OUT.png [--moves MOVES [--moves2 MOVES2] [--turn N]] [--size WxH]
//                  [--assets DIR]
// Exit status: 0 written, 64 usage error, 65 a level that cannot be used, 66 a file that
// cannot be read or written, 70 drawing failed.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/options.h"
#include "tools/render/render_level.h"

namespace {

const char* USAGE =
    "usage: zelvane-render LEVEL OUT.png [--moves MOVES [--moves2 MOVES2] [--turn N]]\n"
    "                      [--size WxH] [--assets DIR]\n"
    "  LEVEL          a level file\n"
    "  OUT.png        the picture to write\n"
    "  --moves MOVES  hero one's moves (U, R, D, L, W) played first; --moves2: hero two's\n"
    "  --turn N       the picture after N turns of the moves (default: all of them)\n"
    "  --size WxH     picture size in pixels (default 220x180)\n"
    "  --assets DIR   the game's assets (also $ZELVANE_ASSETS); default: the source tree's\n";

}  // namespace

int main(int argc, char** argv) {
    zelvane::tools::RenderRequest r;
    if (const char* env = std::getenv("ZELVANE_ASSETS")) r.assets = env;
    if (r.assets.empty()) r.assets = ZELVANE_ASSET_DIR;
    std::vector<std::string> positional;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool valued = arg == "--size" || arg == "--assets" || arg == "--moves" ||
                            arg == "--moves2" || arg == "--turn";
        if (valued && i + 1 < argc) {
            const std::string value = argv[++i];
            if (arg == "--assets") {
                r.assets = value;
            } else if (arg == "--moves") {
                r.moves = value;
            } else if (arg == "--moves2") {
                r.moves2 = value;
            } else if (arg == "--turn") {
                if (!zelvane::app::parseInt(value, r.turn, 0, 1'000'000)) {
                    std::fputs(USAGE, stderr);
                    return 64;
                }
            } else if (!zelvane::app::parseSize(value, r.width, r.height, 1, 8192)) {
                std::fputs(USAGE, stderr);
                return 64;
            }
        } else if (arg == "--help" || arg == "-h") {
            std::fputs(USAGE, stdout);
            return 0;
        } else if (!arg.empty() && arg[0] == '-') {
            std::fputs(USAGE, stderr);
            return 64;
        } else {
            positional.push_back(arg);
        }
    }
    if (positional.size() != 2 || (r.turn >= 0 && r.moves.empty() && r.moves2.empty())) {
        std::fputs(USAGE, stderr);
        return 64;
    }
    r.level = positional[0];
    r.output = positional[1];
    // A scratch data folder: the play scene opens a progress store, which must not be the
    // player's own.
    namespace fs = std::filesystem;
    const fs::path data =
        fs::temp_directory_path() / ("zelvane-render-" + std::to_string(::getpid()));
    r.dataDir = data.string();
    const int status = zelvane::tools::renderLevel(r);
    std::error_code ec;
    fs::remove_all(data, ec);
    return status;
}
