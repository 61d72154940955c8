// What a won level left in the progress record: the level's best score before and after it.
#pragma once

namespace zelvane::progress {

struct LevelResult {
    // Turns of the level's stored best before the win and after it; 9999: never won before.
    int previousBest = 9999;
    int best = 9999;
    // The win lowered the stored best (a first win always does).
    bool improved() const { return best < previousBest; }
};

}  // namespace zelvane::progress
