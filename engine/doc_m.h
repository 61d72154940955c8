// DocM: Doc M, who walks his own route with a time loop of his own. His route (waypoints with
// a facing each, teleport segments, an offset) is expanded into one step per turn, and one
// PathFollower instance plays it for each of his loops, each a loop length behind the
// previous one.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/level/doc_m_record.h"
#include "engine/object_pool.h"
#include "engine/path_follower.h"
#include "platform/object.h"

namespace zelvane::engine {

class DocM final : public level::DocMRecord {
public:
    using Data = level::DocMData;

    // Scene setting: the template of an instance (tagged "DocMEntity").
    std::string instanceTemplate;
    static constexpr int POOL_SIZE = 100;

    // The instances, oldest first.
    std::vector<platform::Ref<PathFollower>> docs;

    // Makes sure (turnCount + offset) / L + 1 instances exist; a new one starts a loop
    // length behind the newest.
    void createDocs(int turnCount, int turnBeforeLoop, platform::GameObject& parent,
                    Vec3 positionOffset);
    // One turn: new instances as the loops come, then every instance's step.
    void TickTurn(int turnCount, int turnBeforeLoop, platform::GameObject& parent,
                  Vec3 positionOffset, const AnimateTPFn& animateTP, const IsHolomurFn& isHolomur);
    // Every instance turns to face its next step.
    void UpdateOrientation();

    // Expands the waypoints into one position, facing and teleport entry per turn. Lists are
    // left as they are when the route has fewer than two waypoints or facings.
    static void BuildFullPath(const Data& data, PathList& finalPath, OrientationList& orientations,
                              TeleportList& teleportations, Vec3 positionOffset);
    static Vec3 GetVec3FromOrientation(Orientation o);

private:
    std::unique_ptr<GameObjectArrayPool> docMPool;  // made with the first instance
    std::shared_ptr<const PathList> route_;
    std::shared_ptr<const OrientationList> facings_;
    std::shared_ptr<const TeleportList> teleports_;
    Vec3 routeOffset_;
};

}  // namespace zelvane::engine
