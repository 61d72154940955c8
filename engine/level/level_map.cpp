// The level record's conversions with the playing field: reading a map into a record, and
// laying a record onto a map with the scene's objects (the part of the level model that needs
// the engine's templates).
#include <fmt/format.h>

#include <cctype>
#include <unordered_map>

#include "engine/level/asset_provider.h"
#include "engine/level/doc_m_record.h"
#include "engine/level/level_data.h"
#include "engine/level/tile_check.h"
#include "platform/engine.h"
#include "platform/log.h"
#include "platform/render/sprite_renderer.h"
#include "platform/render/tilemap.h"

namespace zelvane::level {

using platform::Engine;
using platform::GameObject;
using platform::Vec3;
using platform::Vec3Int;

// --- fromMap -------------------------------------------------------------------------------

LevelData LevelData::fromMap(platform::Tilemap& tilemap, std::string_view assetPath) {
    LevelData d;
    // The bounds must be compressed before they are read, because they fix both the length of
    // tiles and which cell each index stands for.
    tilemap.compressBounds();
    d.bounds = tilemap.cellBounds();
    d.version = 1;

    const std::int64_t volume = d.bounds.volume();
    d.tiles.reserve(static_cast<size_t>(volume));
    // Maps a kind's name to its index in tileTypes, so each name is listed once, in order of first
    // appearance. Cells holding floor, wall, nothing, floor give tileTypes [floor, wall] and tiles
    // [0, 1, -1, 0].
    std::unordered_map<std::string, std::int32_t> indexOf;
    for (std::int64_t i = 0; i < volume; ++i) {
        const platform::TileKind* kind = tilemap.getTile(cellOfTile(d.bounds, i));
        if (kind == nullptr) {
            // An empty cell still takes a slot: entry i must stay paired with cellOfTile(bounds,
            // i), which updateMap uses to find the cell again.
            d.tiles.push_back(-1);
            continue;
        }
        // The size of tileTypes, taken before the push below, is the index a new name is about to
        // get. For a known name try_emplace changes nothing and the iterator gives the earlier
        // index.
        auto [it, added] =
            indexOf.try_emplace(kind->name, static_cast<std::int32_t>(d.tileTypes.size()));
        if (added) d.tileTypes.push_back(kind->name);
        d.tiles.push_back(it->second);
    }

    // Only direct children are read, and the tag alone decides what each one is; other tags are
    // passed over. Single positions keep the last match, while the lists grow in child order.
    for (GameObject* child : tilemap.gameObject().children()) {
        const std::string& tag = child->tag();
        const Vec3 at = child->transform().position();
        if (tag == "Start") {
            d.start = at;
        } else if (tag == "End") {
            d.end = at;
        } else if (tag == "Start2") {
            d.start2 = at;
        } else if (tag == "End2") {
            d.end2 = at;
        } else if (tag == "Collectible") {
            d.collectibles.push_back(at);
        } else if (tag == "Key") {
            d.keys.push_back(at);
        } else if (tag == "Door") {
            if (child->childCount() < 2) {
                platform::log::warning("Door '{}' has {} parts, needs a trigger and a door",
                                       child->name(), child->childCount());
                continue;
            }
            // Part 0 is the trigger and part 1 the door, the same order in which updateMap places
            // them. Changing it in one place only would swap the two on a round trip.
            d.doors.push_back(
                {child->child(1).transform().position(), child->child(0).transform().position()});
        } else if (tag == "DocM") {
            if (const auto* record = child->getComponent<DocMRecord>())
                d.docM = record->data;
            else
                platform::log::warning("Doc M object '{}' carries no route", child->name());
        } else if (tag == "MolecularDisassembler") {
            MDContainer md;
            // Pad order is kept, since updateMap gives list entry i to part i of the group.
            for (GameObject* pad : child->children())
                md.list.push_back(pad->transform().position());
            d.molecularDisassemblers.push_back(std::move(md));
        }
    }
    d.id = AssetPathToId(assetPath);
    return d;
}

// --- updateMap -----------------------------------------------------------------------------

void LevelData::updateMap(const LevelData& data, platform::Tilemap& tilemap,
                          const platform::Matrix4x4& matrix) {
    // A copy: templates may hold a provider that publishes while we build.
    const SceneAssets assets = AssetProvider::shared();
    GameObject& map = tilemap.gameObject();
    Engine& engine = map.engine();

    // 1. Nothing of the previous level may survive into the steps below.
    tilemap.clearAllTiles();
    while (map.childCount() > 0) engine.destroyImmediate(map.child(map.childCount() - 1));

    // Positions go through the whole matrix, but an orientation is a discrete value, so a matrix
    // with a rotation applies exactly one Rotate to it. A matrix that only moves the level leaves
    // orientations alone.
    const bool turn = !matrix.rotationIsIdentity();
    auto mapOrientation = [turn](Orientation o) { return turn ? Rotate(o) : o; };
    // Gives null when the template is not supplied, so callers must test the result before using
    // it. New objects become children of the map, where the next updateMap clears them and fromMap
    // finds them.
    auto create = [&](const std::string& templateName, Vec3 at) -> GameObject* {
        if (!AssetProvider::supplies(engine, templateName)) return nullptr;
        GameObject& o = engine.instantiate(templateName, &map);
        o.transform().setPosition(matrix.multiplyPoint(at));
        return &o;
    };

    // 2. Doc M.
    if (data.docM && AssetProvider::supplies(engine, assets.docMTemplate)) {
        GameObject& o = engine.instantiate(assets.docMTemplate, &map);
        if (auto* record = o.getComponentInChildren<DocMRecord>(true)) {
            // The route is transformed in a copy, because the level record is const and keeps its
            // own coordinates.
            DocMData route = *data.docM;
            for (Vec3& p : route.path) p = matrix.multiplyPoint(p);
            for (Orientation& f : route.orientations) f = mapOrientation(f);
            record->data = std::move(route);
        } else {
            platform::log::warning("Doc M template '{}' carries no route record",
                                   assets.docMTemplate);
        }
    }

    // 3-6. Starts and exits.
    create(assets.startTemplate, data.start);
    // The zero vector stands for "no second start". The test is on the stored value, before the
    // matrix could move it.
    if (!(data.start2 == Vec3{})) {
        if (GameObject* o = create(assets.start2Template, data.start2)) {
            o->setName(o->name() + "2");
            // fromMap goes by tag, so this is what makes the object come back as start2.
            o->setTag("Start2");
            if (auto* sprite = o->getComponentInChildren<platform::SpriteRenderer>(true))
                sprite->color = assets.start2Color;
        }
    }
    create(assets.endTemplate, data.end);
    if (!(data.end2 == Vec3{})) {
        // The second exit comes from the same template as the first, so the tag set below is what
        // lets fromMap tell them apart.
        if (GameObject* o = create(assets.endTemplate, data.end2)) {
            o->setName(o->name() + "2");
            o->setTag("End2");
        }
    }

    // 7. Capsules, keys, doors, disassemblers.
    for (const Vec3& p : data.collectibles)
        if (GameObject* o = create(assets.collectibleTemplate, p)) o->setActive(true);
    for (const Vec3& p : data.keys)
        if (GameObject* o = create(assets.keyTemplate, p)) o->setActive(true);
    if (AssetProvider::supplies(engine, assets.doorTemplate)) {
        for (const Door& door : data.doors) {
            // The trigger and the door each have their own position, so the parts are placed one
            // by one and the group itself is not moved, which is why create is not used here.
            GameObject& group = engine.instantiate(assets.doorTemplate, &map);
            if (group.childCount() >= 2) {
                group.child(0).transform().setPosition(matrix.multiplyPoint(door.trigger));
                group.child(1).transform().setPosition(matrix.multiplyPoint(door.door));
            } else {
                platform::log::error("Door template '{}' needs a trigger part and a door part",
                                     assets.doorTemplate);
            }
            group.setActive(true);
        }
    }
    if (AssetProvider::supplies(engine, assets.disassemblerTemplate)) {
        const bool extraPads = AssetProvider::supplies(engine, assets.disassemblerPadTemplate);
        for (const MDContainer& md : data.molecularDisassemblers) {
            GameObject& group = engine.instantiate(assets.disassemblerTemplate, &map);
            // Template pads are used first and extra ones are added as needed. With two pads in
            // the template, a list of three reuses both and instantiates one more, while a list of
            // one uses the first and leaves the second to the removal loop below.
            for (size_t i = 0; i < md.list.size(); ++i) {
                GameObject* pad = nullptr;
                if (i < group.childCount())
                    pad = &group.child(i);
                else if (extraPads)
                    pad = &engine.instantiate(assets.disassemblerPadTemplate, &group);
                if (pad == nullptr) {
                    platform::log::error("No pad template for pad {} of a disassembler", i);
                    // extraPads does not change during the loop, so every later pad would fail as
                    // well; the group keeps the pads placed so far.
                    break;
                }
                pad->transform().setPosition(matrix.multiplyPoint(md.list[i]));
            }
            // Template pads beyond the list go: the group's parts are exactly its pads, which
            // is what teleporting and fromMap read.
            while (group.childCount() > md.list.size())
                engine.destroyImmediate(group.child(group.childCount() - 1));
        }
    }

    // 8. Tiles, in one batch; a bad grid sets none.
    validateTiles(data, assets.palette);
    // Runs parallel to tileTypes, so each name is searched for once instead of once per tile. The
    // loop below indexes it without a range check of its own, so validateTiles has to stay ahead
    // of it.
    std::vector<platform::TileKindRef> kindOfType;
    kindOfType.reserve(data.tileTypes.size());
    for (const std::string& name : data.tileTypes)
        kindOfType.push_back(findKind(assets.palette, name));
    std::vector<Vec3Int> cells;
    std::vector<platform::TileKindRef> kinds;
    cells.reserve(data.tiles.size());
    kinds.reserve(data.tiles.size());
    for (size_t i = 0; i < data.tiles.size(); ++i) {
        const Vec3Int c = cellOfTile(data.bounds, static_cast<std::int64_t>(i));
        // The cell's centre is transformed, not its corner, so that flooring lands in the right
        // cell after a turn. Under a quarter turn (x, y) -> (-y, x), cell (2, 0) has its centre at
        // (2.5, 0.5), which goes to (-0.5, 2.5) and floors to (-1, 2); its corner would give (0,
        // 2), one cell off.
        cells.push_back(platform::floorToInt(matrix.multiplyPoint(
            {static_cast<float>(c.x) + 0.5f, static_cast<float>(c.y) + 0.5f, 0})));
        const std::int32_t t = data.tiles[i];
        // A negative index is an empty cell and becomes a null kind, keeping kinds the same length
        // as cells for setTiles.
        kinds.push_back(t < 0 ? nullptr : kindOfType[static_cast<size_t>(t)]);
    }
    tilemap.setTiles(cells, kinds);
}

}  // namespace zelvane::level
