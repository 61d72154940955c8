// A still picture of a level as the game draws it: the real play scene with the level laid
// and the heroes on their starts (or where a move string has taken them after some turns,
// echoes and Doc M included), no interface, the camera fitted to the level's tiles, on the
// dark ground. Drawn offscreen, so it needs no display.
#pragma once

#include <string>

namespace zelvane::tools {

struct RenderRequest {
    std::string level;   // a level file
    std::string output;  // the PNG to write
    int width = 220;     // picture size in pixels
    int height = 180;
    std::string assets;   // the game's assets folder (palette, sprites, translations)
    std::string dataDir;  // a scratch data folder (the play scene reads a progress store)
    std::string moves;    // hero one's moves (U, R, D, L, W) played before the picture
    std::string moves2;   // hero two's
    int turn = -1;        // the picture after this many turns of the moves; -1: all of them
};

// 0 when the picture was written; otherwise the exit status to end with (64 usage, also a
// turn beyond the moves or a move that is none of the five letters, 65 a level
// that cannot be used, 66 a file that cannot be read or written, 70 drawing failed), with
// the reason on stderr.
int renderLevel(const RenderRequest& request);

}  // namespace zelvane::tools
