// Tilemap cells, colours, colliders and bounds.
#include "platform/render/tilemap.h"

#include <gtest/gtest.h>

#include "platform/engine.h"

namespace zelvane::platform {
namespace {

// Checks that a Tilemap's bounds, colours, colliders and cell coordinates follow from the tiles
// placed in it and from its transform. SetUp registers a scene whose builder stores the new
// component in map, then loads that scene, so map is set before a test body runs.
class TilemapTest : public ::testing::Test {
protected:
    Engine engine;
    Tilemap* map = nullptr;
    TileKindRef floor = std::make_shared<TileKind>(TileKind{"floor", Color::white(), false});
    TileKindRef holo = std::make_shared<TileKind>(TileKind{"holo", {0.4f, 0.9f, 1, 0.6f}, true});
    void SetUp() override {
        engine.registerScene("S", [this](Engine& e, Scene&) {
            map = &e.createObject("map").addComponent<Tilemap>();
        });
        engine.loadSceneNow("S");
    }
};

TEST_F(TilemapTest, BoundsGrowWithTilesAndShrinkOnlyWhenCompressed) {
    map->setTile({-2, 1, 0}, floor);
    map->setTile({3, 4, 0}, holo);
    // Both end cells count: x runs from -2 to 3, which is 6 cells, and y from 1 to 4, which is 4.
    EXPECT_EQ(map->cellBounds(), (BoundsInt{{-2, 1, 0}, {6, 4, 1}}));
    map->setTile({3, 4, 0}, nullptr);
    EXPECT_EQ(map->cellBounds().size.x, 6);  // erasing does not shrink
    map->compressBounds();
    EXPECT_EQ(map->cellBounds(), (BoundsInt{{-2, 1, 0}, {1, 1, 1}}));
    map->clearAllTiles();
    map->compressBounds();
    EXPECT_EQ(map->cellBounds().volume(), 0);
}

TEST_F(TilemapTest, ColourAndColliderComeFromTheKind) {
    map->setTiles({{0, 0, 0}, {1, 0, 0}}, {floor, holo});
    EXPECT_EQ(map->getColor({0, 0, 0}), Color::white());
    EXPECT_FALSE(map->hasCollider({0, 0, 0}));
    EXPECT_TRUE(map->hasCollider({1, 0, 0}));
    EXPECT_EQ(map->getTile({1, 0, 0})->name, "holo");
    EXPECT_EQ(map->getTile({5, 5, 0}), nullptr);
    // One position with no kind: the two lists must match in length.
    EXPECT_THROW(map->setTiles({{0, 0, 0}}, {}), std::invalid_argument);
}

TEST_F(TilemapTest, CellAndWorldFollowTheMapOrigin) {
    map->transform().localPosition = {10, -5, 0};
    EXPECT_EQ(map->cellToWorld({1, 2, 0}), (Vec3{11, -3, 0}));
    EXPECT_EQ(map->worldToCell({11.9f, -2.1f, 0.7f}), (Vec3Int{1, 2, 0}));
    // The point lies 0.5 below the origin on x and y, and cells round down to -1; cutting off the
    // fraction would give 0.
    EXPECT_EQ(map->worldToCell({9.5f, -5.5f, 0}), (Vec3Int{-1, -1, 0}));
}

}  // namespace
}  // namespace zelvane::platform
