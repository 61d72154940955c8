// Doc M's route expansion.
#include "engine/level/doc_m_route.h"

#include <algorithm>
#include <cmath>

namespace zelvane::level {

using platform::Vec3;

int roundHalfToEven(double v) {
    // A value ending in .5 has a half ending in .25 or .75, never a tie, so doubling the rounded
    // half gives the even neighbour: 2.5 -> 1.25 -> 1 -> 2, 3.5 -> 1.75 -> 2 -> 4.
    if (std::abs(v - std::trunc(v)) == 0.5) return static_cast<int>(2.0 * std::round(v / 2.0));
    return static_cast<int>(std::round(v));
}

// Must count by the same rules as buildDocMRoute, so a change to either needs the other changed
// too.
std::int64_t docMRouteLength(const DocMData& data) {
    if (data.path.size() < 2 || data.orientations.size() < 2) return 0;
    std::int64_t steps = 1;  // the last waypoint
    for (size_t i = 1; i < data.path.size(); ++i) {
        const Vec3 a = data.path[i - 1], b = data.path[i];
        // The test below is negated so that a NaN length also returns early instead of reaching
        // the int cast.
        const double length = platform::distance(a, b);
        // Beyond every limit already: stop before the rounding below leaves an int's range.
        if (a.z <= 0 && !(length < static_cast<double>(MAX_ROUTE_STEPS)))
            return MAX_ROUTE_STEPS + 1;
        steps += a.z > 0 ? 1 : std::max(1, roundHalfToEven(length));
    }
    return steps;
}

void buildDocMRoute(const DocMData& data, std::vector<Vec3>& positions,
                    std::vector<Orientation>& orientations,
                    std::vector<std::optional<Vec3>>& teleportations, Vec3 positionOffset) {
    if (data.path.size() < 2 || data.orientations.size() < 2) return;
    positions.clear();
    orientations.clear();
    teleportations.clear();
    // The size check above keeps the list non-empty, so size() - 1 cannot wrap.
    auto facing = [&data](size_t i) {
        return data.orientations[std::min(i, data.orientations.size() - 1)];
    };
    for (size_t i = 1; i < data.path.size(); ++i) {
        const Vec3 a = data.path[i - 1], b = data.path[i];
        if (a.z > 0) {
            positions.push_back(a + positionOffset);
            orientations.push_back(facing(i - 1));
            teleportations.push_back(a + stepOf(facing(i - 1)));
            continue;
        }
        const int n = std::max(1, roundHalfToEven(platform::distance(a, b)));
        // j stops before n, so b is left to the next segment or the final push and is not doubled:
        // (0,0,0) to (3,0,0) gives x = 0, 1, 2 here and 3 from whatever follows.
        for (int j = 0; j < n; ++j) {
            positions.push_back(
                platform::lerpUnclamped(a, b, static_cast<float>(j) / static_cast<float>(n)) +
                positionOffset);
            orientations.push_back(facing(i - 1));
            teleportations.push_back(std::nullopt);
        }
    }
    positions.push_back(data.path.back() + positionOffset);
    orientations.push_back(facing(data.path.size() - 1));
    teleportations.push_back(std::nullopt);
}

}  // namespace zelvane::level
