// The tile palette file.
#include "engine/level/palette.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/files.h"

namespace zelvane::level {
namespace {

using platform::BlendMode;
using platform::Color;

// Feeds JSON text to the palette loader and checks the kinds, colours and messages that come out,
// then the roles worked out from a kind's colour and collider. The first two tests use inline
// JSON, so they need no asset: one good palette, then a table of bad ones whose messages are
// compared word for word. The last test reads the game's own palette and is skipped when there is
// none.
TEST(PaletteTest, ReadsKindsInOrderWithDefaultsForWhatIsLeftOut) {
    const TilePalette p = loadPalette(R"({
        "edgeShadow": "tiles/shadow_edge.svg",
        "tiles": [
            {"name": "floor", "color": "#ffffff", "collider": false, "sprite": "tiles/floor.svg",
             "variants": ["tiles/floor_b.svg", "tiles/floor_c.svg"]},
            {"name": "holo", "color": "#3399ff80", "collider": true, "castsShadow": true,
             "blend": "additive", "sprite": "tiles/holo.svg"},
            {"name": "bare"}
        ]})",
                                      "palette.json");
    EXPECT_EQ(p.edgeShadow.path, "tiles/shadow_edge.svg");
    // Stops the test here on a wrong count, since the indexing below would read past the end.
    ASSERT_EQ(p.kinds.size(), 3u);
    const platform::TileKind& floor = *p.kinds[0];
    EXPECT_EQ(floor.name, "floor");
    EXPECT_EQ(floor.color, Color::white());
    EXPECT_EQ(floor.sprite.path, "tiles/floor.svg");
    ASSERT_EQ(floor.variants.size(), 2u);
    // The variants are only the extra pictures: the sprite itself is not among them, so index 1 is
    // floor_c.
    EXPECT_EQ(floor.variants[1].path, "tiles/floor_c.svg");

    const platform::TileKind& holo = *p.kinds[1];
    EXPECT_TRUE(holo.collider);
    EXPECT_TRUE(holo.castsShadow);
    EXPECT_EQ(holo.blend, BlendMode::Additive);
    // In "#3399ff80" the pairs are red, green, blue and alpha. Red 0x33 is 51, and 51 / 255 = 0.2;
    // alpha 0x80 is 128, about 0.502.
    EXPECT_FLOAT_EQ(holo.color.r, 0x33 / 255.f);
    EXPECT_FLOAT_EQ(holo.color.b, 1.f);
    EXPECT_FLOAT_EQ(holo.color.a, 0x80 / 255.f);

    const platform::TileKind& bare = *p.kinds[2];
    EXPECT_EQ(bare.color, Color::white());
    EXPECT_FALSE(bare.collider);
    EXPECT_TRUE(bare.sprite.empty());
    EXPECT_EQ(bare.blend, BlendMode::Alpha);

    // The lookup hands back the palette's own entry, not an equal copy, and it is case-sensitive:
    // "Holo" finds nothing.
    EXPECT_EQ(findKind(p.kinds, "holo"), p.kinds[1]);
    EXPECT_EQ(findKind(p.kinds, "Holo"), nullptr);
}

TEST(PaletteTest, BadFilesNameTheFileAndTheProblem) {
    const std::pair<const char*, const char*> cases[] = {
        {"[]", "expected an object, got an array"},
        {"{}", "tiles: missing"},
        {R"({"tiles": {}})", "tiles: expected an array, got an object"},
        {R"({"edgeShadow": 3, "tiles": []})", "edgeShadow: expected a string, got an integer"},
        {R"({"tiles": [{"name": "a"}, {"color": "#ffffff"}]})", "tiles[1].name: missing"},
        {R"({"tiles": [{"name": ""}]})", "tiles[0].name: is empty"},
        {R"({"tiles": [{"name": "a"}, {"name": "a"}]})",
         "tiles[1].name: \"a\" is already the name of another kind"},
        {R"({"tiles": [{"name": "a", "color": "red"}]})",
         "tiles[0].color: expected a colour \"#RRGGBB\" or \"#RRGGBBAA\", got \"red\""},
        {R"({"tiles": [{"name": "a", "color": "ffffff"}]})",
         "tiles[0].color: expected a colour \"#RRGGBB\" or \"#RRGGBBAA\", got \"ffffff\""},
        {R"({"tiles": [{"name": "a", "color": "#fffff"}]})",
         "tiles[0].color: expected a colour \"#RRGGBB\" or \"#RRGGBBAA\", got \"#fffff\""},
        {R"({"tiles": [{"name": "a", "collider": "yes"}]})",
         "tiles[0].collider: expected a boolean, got a string"},
        {R"({"tiles": [{"name": "a", "variants": ["x", 1]}]})",
         "tiles[0].variants[1]: expected a string, got an integer"},
        {R"({"tiles": [{"name": "a", "blend": "screen"}]})",
         "tiles[0].blend: expected \"alpha\" or \"additive\", got \"screen\""},
        {R"({"tiles": [7]})", "tiles[0]: expected an object, got an integer"},
    };
    for (const auto& [json, problem] : cases) {
        SCOPED_TRACE(json);
        try {
            loadPalette(json, "assets/palette.json");
            // Records the failure without leaving the test, so the remaining cases still run.
            ADD_FAILURE() << "accepted";
        } catch (const PaletteFormatError& e) {
            // The full text is compared: the file name as passed in, then the path to the value,
            // then the problem. An unnamed second tile reads "tiles[1].name: missing".
            EXPECT_EQ(std::string(e.what()), std::string("assets/palette.json: ") + problem);
        }
    }
    try {
        loadPalette("{\"tiles\": [", "assets/palette.json");
        ADD_FAILURE() << "accepted";
    } catch (const PaletteFormatError& e) {
        // What follows the prefix is left open, so only the start is compared: rfind with position
        // 0 can match only at the beginning and gives 0 there.
        EXPECT_EQ(std::string(e.what()).rfind("assets/palette.json: not valid JSON: ", 0), 0u);
    }
}

TEST(PaletteTest, TheGamesPaletteLoadsWithTheKindsLevelsName) {
    const auto text = platform::Files::readText(std::string(ZELVANE_ASSET_DIR) + "/palette.json");
    if (!text) GTEST_SKIP() << "no assets/palette.json yet";
    const TilePalette p = loadPalette(*text, "assets/palette.json");
    for (const char* name : {"floor", "wall", "holo", "decoration", "echo"})
        EXPECT_NE(findKind(p.kinds, name), nullptr) << name;
    // What each kind is to the rules (the game and the solver both read it from here).
    const struct {
        const char* name;
        TileRole role;
    } roles[] = {{"floor", TileRole::Ground},     {"wall", TileRole::Wall},
                 {"holo", TileRole::Holographic}, {"decoration", TileRole::Decor},
                 {"echo", TileRole::Ground},      {"floor_metal", TileRole::Ground},
                 {"wall_dark", TileRole::Wall}};
    for (const auto& r : roles) {
        const platform::TileKindRef kind = findKind(p.kinds, r.name);
        // Has to be an ASSERT: the next lines dereference the kind, and floor_metal and wall_dark
        // are not covered by the name loop above.
        ASSERT_NE(kind, nullptr) << r.name;
        EXPECT_EQ(tileRole(*kind), r.role) << r.name;
        EXPECT_EQ(walkable(r.role), r.role == TileRole::Ground || r.role == TileRole::Holographic);
        // The role alone must tell what the collider flag tells, so code holding just a role
        // agrees with the kind.
        EXPECT_EQ(blocksSight(r.role), kind->collider) << r.name;
    }
    // Only pure white counts as white: a barely tinted tile with a collider is holographic.
    EXPECT_EQ(tileRole(platform::Color{1, 1, 1, 0.99f}, true), TileRole::Holographic);
    // The same strictness without a collider: blue at 0.99 is enough to make the tile decor.
    EXPECT_EQ(tileRole(platform::Color{1, 1, 0.99f, 1}, false), TileRole::Decor);
}

}  // namespace
}  // namespace zelvane::level
