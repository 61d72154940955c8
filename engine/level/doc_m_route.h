// Doc M's route, expanded from his waypoints into one position, facing and teleport entry per
// turn. One function, shared by the game (DocM) and the level tools, so the rule cannot drift.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "engine/level/level_data.h"

namespace zelvane::level {

// A walking segment from waypoint i - 1 to i takes n = max(1, its length rounded to the
// nearest integer, halves to even) turns; a segment starting at a waypoint with z > 0 is a
// teleport taking exactly one turn, its pad one step in front of that waypoint (along its
// facing, without `positionOffset`). Positions get `positionOffset` added. The three lists are
// left as they are when the route has fewer than two waypoints or facings; otherwise they are
// replaced and always have the same length. Facings beyond a shorter list repeat its last.
void buildDocMRoute(const DocMData& data, std::vector<platform::Vec3>& positions,
                    std::vector<Orientation>& orientations,
                    std::vector<std::optional<platform::Vec3>>& teleportations,
                    platform::Vec3 positionOffset);

// The longest route a level may give Doc M, in turns (one entry per turn of buildDocMRoute's
// lists): as many as the largest grid has cells. A longer one is refused when the file is
// read, before any list is built.
constexpr std::int64_t MAX_ROUTE_STEPS = std::int64_t{1} << 20;

// The length of the lists buildDocMRoute would build for `data` (0 when it would leave them
// alone), counted without building them; any waypoints, even far apart, give a finite count.
std::int64_t docMRouteLength(const DocMData& data);

// Nearest integer, halves to the even one (2.5 -> 2, 3.5 -> 4).
int roundHalfToEven(double v);

}  // namespace zelvane::level
