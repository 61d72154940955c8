// Doc M's route and instances.
#include "engine/doc_m.h"

#include <cmath>

#include "engine/move_helpers.h"
#include "platform/engine.h"

namespace zelvane::engine {

namespace {
// Rounds to the nearest integer, halves to the even one (2.5 -> 2, 3.5 -> 4).
int roundHalfToEven(double v) {
    const double r = std::round(v);
    if (std::abs(v - std::trunc(v)) == 0.5) return static_cast<int>(2.0 * std::round(v / 2.0));
    return static_cast<int>(r);
}
}  // namespace

Vec3 DocM::GetVec3FromOrientation(Orientation o) { return MoveHelpers::step(o); }

void DocM::BuildFullPath(const Data& data, PathList& finalPath, OrientationList& orientations,
                         TeleportList& teleportations, Vec3 positionOffset) {
    if (data.path.size() < 2 || data.orientations.size() < 2) return;
    finalPath.clear();
    orientations.clear();
    teleportations.clear();
    // Facings beyond the list (a level whose lists differ) repeat its last one.
    auto facing = [&data](size_t i) { return data.orientations[std::min(i, data.orientations.size() - 1)]; };
    for (size_t i = 1; i < data.path.size(); ++i) {
        const Vec3 a = data.path[i - 1], b = data.path[i];
        const int n = std::max(1, roundHalfToEven(platform::distance(a, b)));
        if (a.z > 0) {
            // A teleport segment takes exactly one turn whatever its length.
            finalPath.push_back(a + positionOffset);
            orientations.push_back(facing(i - 1));
            teleportations.push_back(a + GetVec3FromOrientation(facing(i - 1)));
            continue;
        }
        for (int j = 0; j < n; ++j) {
            finalPath.push_back(platform::lerpUnclamped(a, b, static_cast<float>(j) / static_cast<float>(n)) +
                                positionOffset);
            orientations.push_back(facing(i - 1));
            teleportations.push_back(std::nullopt);
        }
    }
    finalPath.push_back(data.path.back() + positionOffset);
    orientations.push_back(facing(data.path.size() - 1));
    teleportations.push_back(std::nullopt);
}

void DocM::createDocs(int turnCount, int L, platform::GameObject& parent, Vec3 positionOffset) {
    const int needed = (turnCount + data.offset) / L + 1;
    while (static_cast<int>(docs.size()) < needed) {
        if (!docMPool) docMPool = std::make_unique<GameObjectArrayPool>(engine(), instanceTemplate, POOL_SIZE);
        platform::GameObject& o = docMPool->Spawn();
        o.transform().setPosition({-20, -20, 0});
        o.setParent(&parent);
        // Every instance walks the same route: it is built once and shared, read-only.
        if (!route_ || routeOffset_ != positionOffset) {
            auto route = std::make_shared<PathList>();
            auto facings = std::make_shared<OrientationList>();
            auto teleports = std::make_shared<TeleportList>();
            BuildFullPath(data, *route, *facings, *teleports, positionOffset);
            route_ = route;
            facings_ = facings;
            teleports_ = teleports;
            routeOffset_ = positionOffset;
        }
        auto& follower = o.addComponent<PathFollower>();
        follower.path = route_;
        follower.orientations = facings_;
        follower.teleportations = teleports_;
        follower.turn = docs.empty() ? data.offset + turnCount - 1 : docs.back()->turn - L;
        o.setActive(true);
        docs.emplace_back(&follower);
        o.transform().setPosition(follower.GetPosition(follower.turn + 1));
        follower.UpdateOrientation(std::nullopt);
    }
}

void DocM::TickTurn(int turnCount, int L, platform::GameObject& parent, Vec3 positionOffset,
                    const AnimateTPFn& animateTP, const IsHolomurFn& isHolomur) {
    createDocs(turnCount, L, parent, positionOffset);
    for (auto& d : docs)
        if (d) d->TickTurn(animateTP, isHolomur);
}

void DocM::UpdateOrientation() {
    for (auto& d : docs)
        if (d) d->UpdateOrientation(std::nullopt);
}

}  // namespace zelvane::engine
