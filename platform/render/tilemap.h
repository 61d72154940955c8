// The level grid: one layer of unit cells, each holding a tile kind or nothing.
// Cell (x, y) covers the world square from the map's origin + (x, y) to + (x + 1, y + 1);
// cells have no depth, so every world z maps to cell z = 0.
// The recorded bounds grow as tiles are set and shrink only with compressBounds().
#pragma once

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/game_object.h"
#include "platform/math.h"
#include "platform/render/material.h"
#include "platform/render/sprite.h"

namespace zelvane::platform {

// One entry of a tile palette. Colour and collider are rule properties (walkability, sight);
// the picture is the look.
struct TileKind {
    std::string name;
    Color color;
    bool collider = false;
    Sprite sprite;
    // Extra pictures; a cell picks one by a hash of its position, for variety.
    std::vector<Sprite> variants;
    // Draws soft contact shadows on neighbouring floor (walls and solid things).
    bool castsShadow = false;
    BlendMode blend = BlendMode::Alpha;
    // Share of the tile's alpha that pulses with the map material's "_AnimTime" (holographic
    // walls flicker softly; the time stops with the world between turns).
    float shimmer = 0;
};

using TileKindRef = std::shared_ptr<const TileKind>;

class Tilemap final : public Component {
public:
    DrawKind drawKind() const override { return DrawKind::Tilemap; }
    // The kind at a cell, or null.
    const TileKind* getTile(Vec3Int cell) const;
    TileKindRef getTileRef(Vec3Int cell) const;
    bool hasTile(Vec3Int cell) const { return getTile(cell) != nullptr; }
    // Sets (or, with null, erases) one cell.
    void setTile(Vec3Int cell, TileKindRef kind);
    // Sets many cells in one batch (cells[i] gets kinds[i]); sizes must match.
    void setTiles(const std::vector<Vec3Int>& cells, const std::vector<TileKindRef>& kinds);
    void clearAllTiles();

    // The colour of the cell's tile (white when empty) and whether it has a collider.
    Color getColor(Vec3Int cell) const;
    bool hasCollider(Vec3Int cell) const;

    // Bounds of every cell set since the last compress (they do not shrink on erase).
    BoundsInt cellBounds() const { return bounds_; }
    // Shrinks the bounds to the cells that hold tiles (zero size when none).
    void compressBounds();
    size_t tileCount() const { return cells_.size(); }
    // Every occupied cell (unordered).
    std::vector<Vec3Int> occupiedCells() const;

    // World position of a cell's lower-left corner, and the cell that holds a world position.
    Vec3 cellToWorld(Vec3Int cell) const;
    Vec3Int worldToCell(Vec3 world) const;
    Vec3 cellCenterWorld(Vec3Int cell) const { return cellToWorld(cell) + Vec3{0.5f, 0.5f, 0}; }

    int sortingOrder = -100;
    // The map's material; the game drives its "_AnimTime" (animated tiles shimmer with it).
    std::shared_ptr<Material> material = std::make_shared<Material>();
    // Drawn on a cell without collider along each side that touches a shadow-casting tile;
    // the picture is the shadow of a neighbour above (rotated for the other sides).
    Sprite edgeShadow;
    // Changes whenever a tile changes (renderers cache on it).
    uint64_t revision() const { return revision_; }

    // What the render pass draws, rebuilt only when the tiles change: every tile with its
    // chosen picture, rows from the top, and every shadowed edge of a floor cell.
    struct TileDraw {
        Vec3Int cell;
        const TileKind* kind;
        const Sprite* sprite;
    };
    struct EdgeDraw {
        Vec3Int cell;
        float angle;  // the shadow picture's rotation: 0 for a caster above, clockwise
    };
    const std::vector<TileDraw>& tileDraws() const;
    const std::vector<EdgeDraw>& edgeDraws() const;

private:
    void grow(Vec3Int cell);
    void rebuildDraws() const;
    std::unordered_map<Vec3Int, TileKindRef> cells_;
    BoundsInt bounds_;
    bool boundsEmpty_ = true;
    uint64_t revision_ = 0;
    mutable uint64_t drawsRevision_ = ~0ull;
    mutable std::vector<TileDraw> tileDraws_;
    mutable std::vector<EdgeDraw> edgeDraws_;
};

}  // namespace zelvane::platform
