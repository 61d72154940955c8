// Tilemap cells and bounds.
#include "platform/render/tilemap.h"

#include <algorithm>
#include <stdexcept>

namespace zelvane::platform {

// Stores tiles in a hash map from cell to shared tile kind, and keeps beside it a recorded bounds
// box and a revision number. Setting or clearing tiles raises the revision. The two draw lists are
// built lazily: asking for either compares its recorded revision with the current one and rebuilds
// both when they differ. Lookups of colour and collider go through the same cell search and fall
// back to white and false for an empty cell.
const TileKind* Tilemap::getTile(Vec3Int cell) const {
    auto it = cells_.find(cell);
    return it == cells_.end() ? nullptr : it->second.get();
}

TileKindRef Tilemap::getTileRef(Vec3Int cell) const {
    auto it = cells_.find(cell);
    return it == cells_.end() ? nullptr : it->second;
}

// The box is half-open: its upper corner lies one past the last cell. With bounds at (2, 3, 0) of
// size (1, 1, 1), growing to (0, 5, 0) gives lo (0, 3, 0), hi (3, 6, 1) and so size (3, 3, 1).
void Tilemap::grow(Vec3Int c) {
    // The first cell replaces the box; merging it with the default box would pull the origin into
    // the bounds.
    if (boundsEmpty_) {
        bounds_ = {c, {1, 1, 1}};
        boundsEmpty_ = false;
        return;
    }
    const Vec3Int lo{std::min(bounds_.position.x, c.x), std::min(bounds_.position.y, c.y),
                     std::min(bounds_.position.z, c.z)};
    const Vec3Int hiOld = bounds_.max();
    const Vec3Int hi{std::max(hiOld.x, c.x + 1), std::max(hiOld.y, c.y + 1),
                     std::max(hiOld.z, c.z + 1)};
    bounds_ = {lo, hi - lo};
}

void Tilemap::setTile(Vec3Int cell, TileKindRef kind) {
    // Raised before either branch, so an erase also makes the draw lists stale.
    ++revision_;
    if (!kind) {
        cells_.erase(cell);
        return;
    }
    cells_[cell] = std::move(kind);
    grow(cell);
}

void Tilemap::setTiles(const std::vector<Vec3Int>& cells, const std::vector<TileKindRef>& kinds) {
    // Checked before the first write, so a mismatch leaves the map untouched.
    if (cells.size() != kinds.size())
        throw std::invalid_argument("setTiles: cells and kinds differ in length");
    for (size_t i = 0; i < cells.size(); ++i) setTile(cells[i], kinds[i]);
}

void Tilemap::clearAllTiles() {
    ++revision_;
    cells_.clear();
    bounds_ = {};
    boundsEmpty_ = true;
}

Color Tilemap::getColor(Vec3Int cell) const {
    const TileKind* k = getTile(cell);
    return k ? k->color : Color::white();
}

bool Tilemap::hasCollider(Vec3Int cell) const {
    const TileKind* k = getTile(cell);
    return k != nullptr && k->collider;
}

void Tilemap::compressBounds() {
    boundsEmpty_ = true;
    bounds_ = {};
    // With the empty flag set, the first cell starts a new box. The revision stays, since the draw
    // lists don't depend on the bounds.
    for (const auto& [cell, kind] : cells_) grow(cell);
}

std::vector<Vec3Int> Tilemap::occupiedCells() const {
    std::vector<Vec3Int> out;
    out.reserve(cells_.size());
    for (const auto& [cell, kind] : cells_) out.push_back(cell);
    return out;
}

namespace {
uint32_t cellHash(Vec3Int c) {
    // The casts make negative coordinates wrap as unsigned values, so the arithmetic is defined
    // for them too; z takes no part.
    uint32_t h = static_cast<uint32_t>(c.x) * 73856093u ^ static_cast<uint32_t>(c.y) * 19349663u;
    h ^= h >> 13;
    h *= 0x5bd1e995u;
    return h ^ (h >> 15);
}
}  // namespace

void Tilemap::rebuildDraws() const {
    tileDraws_.clear();
    edgeDraws_.clear();
    for (const auto& [cell, kind] : cells_) {
        const Sprite* s = &kind->sprite;
        // With three variants the pick is 0 to 3: 0 keeps the main sprite and 2 takes variants[1].
        if (!kind->variants.empty()) {
            // A cell always picks the same variant, so the floor looks the same every run.
            const uint32_t pick = cellHash(cell) % (kind->variants.size() + 1);
            if (pick > 0) s = &kind->variants[pick - 1];
        }
        // The entry holds raw pointers into a kind owned by the map's shared pointer, so use them
        // only until the tiles next change.
        tileDraws_.push_back({cell, kind.get(), s});
        if (kind->collider) continue;
        static const Vec3Int sides[4] = {{0, 1, 0}, {1, 0, 0}, {0, -1, 0}, {-1, 0, 0}};
        for (int i = 0; i < 4; ++i) {
            const TileKind* n = getTile(cell + sides[i]);
            if (n != nullptr && n->castsShadow)
                edgeDraws_.push_back({cell, 90.0f * static_cast<float>(i)});
        }
    }
    // Higher rows come first and x rises within a row: (5, 2) goes before (0, 1).
    auto byRow = [](const auto& a, const auto& b) {
        return a.cell.y != b.cell.y ? a.cell.y > b.cell.y : a.cell.x < b.cell.x;
    };
    std::sort(tileDraws_.begin(), tileDraws_.end(), byRow);
    // Edges of one cell compare equal; the stable sort keeps them in the order up, right, down,
    // left.
    std::stable_sort(edgeDraws_.begin(), edgeDraws_.end(), byRow);
    drawsRevision_ = revision_;
}

const std::vector<Tilemap::TileDraw>& Tilemap::tileDraws() const {
    if (drawsRevision_ != revision_) rebuildDraws();
    return tileDraws_;
}

const std::vector<Tilemap::EdgeDraw>& Tilemap::edgeDraws() const {
    if (drawsRevision_ != revision_) rebuildDraws();
    return edgeDraws_;
}

// The grid's cells have no depth (cell size z = 0): every world z lies in layer z = 0.
Vec3 Tilemap::cellToWorld(Vec3Int cell) const {
    return transform().position() + Vec3{static_cast<float>(cell.x), static_cast<float>(cell.y), 0};
}

Vec3Int Tilemap::worldToCell(Vec3 world) const {
    // Rounding down, not towards zero, puts x = -0.25 from the origin in cell -1.
    const Vec3Int c = floorToInt(world - transform().position());
    return {c.x, c.y, 0};
}

}  // namespace zelvane::platform
