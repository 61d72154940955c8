// What the render pass draws of the map's effects at each level of detail: the final level's
// sweep (tinted and swaying above its height, a line at it), the holographic shimmer and the
// edge shadows, which the performance level leaves out.
#include <gtest/gtest.h>

#include <vector>

#include "platform/engine.h"
#include "platform/render/camera.h"
#include "platform/render/render_backend.h"
#include "platform/render/scene_renderer.h"
#include "platform/render/shader_lod.h"
#include "platform/render/tilemap.h"

namespace zelvane::platform {
namespace {

// Keeps every picture drawn and counts the additive triangles (the sweep's line).
class Recorder final : public RenderBackend {
public:
    std::vector<PictureDraw> pictures;
    int additiveTriangles = 0;
    void beginFrame(int, int, Color) override {
        pictures.clear();
        additiveTriangles = 0;
    }
    void drawPicture(const PictureDraw& d) override { pictures.push_back(d); }
    void drawText(const TextDraw&) override {}
    Vec2 measureText(std::string_view, float, bool, float) override { return {}; }
    void drawTriangles(const std::vector<Vertex>& v, const std::string*, BlendMode b) override {
        if (b == BlendMode::Additive) additiveTriangles += static_cast<int>(v.size() / 3);
    }
    void endFrame() override {}
    bool saveScreenshot(const std::string&) override { return false; }
};

class TilemapEffects : public ::testing::Test {
protected:
    TilemapEffects() {
        engine.setScreenSize(400, 400);
        GameObject& cam = engine.createObject("Main Camera");
        cam.setTag("MainCamera");
        cam.transform().localPosition = {2, 2, -10};
        cam.addComponent<Camera>().orthographicSize = 4;
        map = &engine.createObject("map").addComponent<Tilemap>();
        auto floor = std::make_shared<TileKind>();
        floor->sprite = Sprite{"floor.svg"};
        auto wall = std::make_shared<TileKind>();
        wall->sprite = Sprite{"wall.svg"};
        wall->castsShadow = true;
        auto holo = std::make_shared<TileKind>();
        holo->sprite = Sprite{"holo.svg"};
        holo->shimmer = 0.5f;
        // Rows 0 to 3 of floor, a wall on top of the column x = 0, a holographic cell.
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x) map->setTile({x, y, 0}, floor);
        map->setTile({0, 3, 0}, wall);
        map->setTile({3, 0, 0}, holo);
        map->edgeShadow = Sprite{"shadow.svg"};
    }
    // The floor pictures of row y, as drawn at the map time `time`.
    std::vector<PictureDraw> row(int y, float time) {
        map->material->setFloat("_AnimTime", time);
        renderScene(engine, out);
        const float centre = 200 - (static_cast<float>(y) + 0.5f - 2) * 50;  // pixels
        std::vector<PictureDraw> r;
        for (const PictureDraw& d : out.pictures)
            if (*d.path == "floor.svg" && d.dst.y < centre && d.dst.y + d.dst.h > centre)
                r.push_back(d);
        return r;
    }
    int count(const char* path) {
        int n = 0;
        for (const PictureDraw& d : out.pictures) n += *d.path == path;
        return n;
    }
    Engine engine;
    Tilemap* map = nullptr;
    Recorder out;
};

TEST_F(TilemapEffects, TheSweepTakesTheRowsAboveItsHeightAndTheQualityLevelSwaysThem) {
    struct Case {
        int lod;
        bool sways;
    } cases[] = {{ShaderLOD::QUALITY, true}, {ShaderLOD::PERFORMANCE, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lod);
        engine.setShaderMaximumLOD(c.lod);
        map->material->setFloat("_AnimateOnlyOverY", 2.2f);  // rows 2 and 3 are above it
        const auto below = row(1, 0.3f), above = row(2, 0.3f), later = row(2, 0.7f);
        ASSERT_EQ(below.size(), 4u);
        ASSERT_EQ(above.size(), 4u);
        ASSERT_EQ(later.size(), 4u);
        EXPECT_EQ(below[0].color.r, 1);     // untouched
        EXPECT_LT(above[0].color.r, 0.7f);  // tinted
        EXPECT_EQ(row(1, 0.7f)[0].dst.x, below[0].dst.x);
        EXPECT_EQ(later[0].dst.x != above[0].dst.x || later[0].color.a != above[0].color.a,
                  c.sways);
        EXPECT_GT(out.additiveTriangles, 0);  // the line at the height
    }
    // Above the map, nothing is swept and no line is drawn.
    map->material->setFloat("_AnimateOnlyOverY", 5);
    EXPECT_EQ(row(3, 0.3f)[0].color.r, 1);
    EXPECT_EQ(out.additiveTriangles, 0);
}

TEST_F(TilemapEffects, ThePerformanceLevelLeavesOutTheShimmerAndTheEdgeShadows) {
    auto holoAlpha = [&](float time) {
        map->material->setFloat("_AnimTime", time);
        renderScene(engine, out);
        for (const PictureDraw& d : out.pictures)
            if (*d.path == "holo.svg") return d.color.a;
        return -1.0f;
    };
    engine.setShaderMaximumLOD(ShaderLOD::QUALITY);
    EXPECT_NE(holoAlpha(0), holoAlpha(0.6f));
    EXPECT_GT(count("shadow.svg"), 0);
    engine.setShaderMaximumLOD(ShaderLOD::PERFORMANCE);
    EXPECT_EQ(holoAlpha(0), holoAlpha(0.6f));
    EXPECT_EQ(count("shadow.svg"), 0);
    EXPECT_EQ(count("floor.svg"), 14);  // every tile is still drawn
}

}  // namespace
}  // namespace zelvane::platform
