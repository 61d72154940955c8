// Doc M's route and instances.
#include "engine/doc_m.h"

#include "engine/level/doc_m_route.h"
#include "engine/move_helpers.h"
#include "platform/engine.h"

namespace zelvane::engine {

// Plays one route with a line of walkers: createDocs spawns an instance for each loop begun, gives
// it the expanded route and sets its turn a loop length behind the newest. TickTurn tops up the
// instances and then steps them, while UpdateOrientation only turns them. The route lists come
// from level::buildDocMRoute and are held through shared pointers.
Vec3 DocM::GetVec3FromOrientation(Orientation o) { return MoveHelpers::step(o); }

void DocM::BuildFullPath(const Data& data, PathList& finalPath, OrientationList& orientations,
                         TeleportList& teleportations, Vec3 positionOffset) {
    level::buildDocMRoute(data, finalPath, orientations, teleportations, positionOffset);
}

void DocM::createDocs(int turnCount, int L, platform::GameObject& parent, Vec3 positionOffset) {
    // With L = 10 and an offset of 12, turn 0 needs 12 / 10 + 1 = 2 instances: the first gets turn
    // 12 + 0 - 1 = 11, the second 11 - 10 = 1.
    const int needed = (turnCount + data.offset) / L + 1;
    while (static_cast<int>(docs.size()) < needed) {
        if (!docMPool)
            docMPool = std::make_unique<GameObjectArrayPool>(engine(), instanceTemplate, POOL_SIZE);
        platform::GameObject& o = docMPool->Spawn();
        o.transform().setPosition({-20, -20, 0});
        o.setParent(&parent);
        // Every instance walks the same route: it is built once and shared, read-only.
        if (!route_ || routeOffset_ != positionOffset) {
            // Fresh lists, not a refill of the old ones: instances spawned with an earlier offset
            // keep the lists they already hold.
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
        // The counter starts one step short of the place shown: an instance with turn 11 stands at
        // step 12. This also takes it off its parking spot at (-20, -20).
        o.transform().setPosition(follower.GetPosition(follower.turn + 1));
        follower.UpdateOrientation(std::nullopt);
    }
}

void DocM::TickTurn(int turnCount, int L, platform::GameObject& parent, Vec3 positionOffset,
                    const AnimateTPFn& animateTP, const IsHolomurFn& isHolomur) {
    // Before the loop, so that an instance created this turn also takes its step this turn.
    createDocs(turnCount, L, parent, positionOffset);
    for (auto& d : docs)
        if (d) d->TickTurn(animateTP, isHolomur);
}

void DocM::UpdateOrientation() {
    for (auto& d : docs)
        if (d) d->UpdateOrientation(std::nullopt);
}

}  // namespace zelvane::engine
