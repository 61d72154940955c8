// Smoke test of the SDL renderer on an offscreen window: a known scene is drawn and pixels
// are checked where each kind of drawable should have landed.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>

#include <cstdio>
#include <filesystem>

#include "platform/engine.h"
#include "platform/render/camera.h"
#include "platform/render/canvas.h"
#include "platform/render/line_renderer.h"
#include "platform/render/sprite_renderer.h"
#include "platform/render/text_mesh.h"
#include "platform/render/tilemap.h"
#include "platform/sdl/sdl_renderer.h"

namespace zelvane::platform {
namespace {

struct Rgb {
    int r, g, b;
};

class RenderSmoke : public ::testing::Test {
protected:
    static constexpr int W = 200, H = 100;  // 2:1, camera size 1 -> 50 px per unit
    SDL_Window* window = nullptr;
    SDL_Renderer* sdl = nullptr;
    std::unique_ptr<SdlRenderer> renderer;
    Engine engine;

    void SetUp() override {
        ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
        window = SDL_CreateWindow("smoke", 0, 0, W, H, SDL_WINDOW_HIDDEN);
        ASSERT_NE(window, nullptr) << SDL_GetError();
        sdl = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
        ASSERT_NE(sdl, nullptr) << SDL_GetError();
        renderer = std::make_unique<SdlRenderer>(
            sdl, SdlRendererOptions{ZELVANE_FIXTURE_DIR "/sprites", findFont("", false), findFont("", true)});
        engine.setRenderer(renderer.get());
        engine.setScreenSize(W, H);
    }
    void TearDown() override {
        engine.setRenderer(nullptr);
        renderer.reset();
        if (sdl) SDL_DestroyRenderer(sdl);
        if (window) SDL_DestroyWindow(window);
        SDL_Quit();
    }

    // Pixel at (x, y) from the top-left of the frame drawn last.
    Rgb pixel(int x, int y) {
        Uint32 p = 0;
        const SDL_Rect r{x, y, 1, 1};
        SDL_RenderReadPixels(sdl, &r, SDL_PIXELFORMAT_ARGB8888, &p, 4);
        return {static_cast<int>((p >> 16) & 255), static_cast<int>((p >> 8) & 255), static_cast<int>(p & 255)};
    }
};

void expectNear(Rgb got, Rgb want, const char* where) {
    EXPECT_NEAR(got.r, want.r, 8) << where;
    EXPECT_NEAR(got.g, want.g, 8) << where;
    EXPECT_NEAR(got.b, want.b, 8) << where;
}

TEST_F(RenderSmoke, DrawsTheWorldThroughTheCameraAndTheInterfaceOnTop) {
    engine.registerScene("S", [](Engine& e, Scene&) {
        auto& cam = e.createObject("cam");
        cam.setTag("MainCamera");
        auto& c = cam.addComponent<Camera>();
        c.orthographicSize = 1;
        c.backgroundColor = {0, 0, 0, 1};

        // A green tile covering world (-2..-1, -1..0): pixels x 0..50, y 50..100.
        auto& mapObject = e.createObject("map");
        auto& map = mapObject.addComponent<Tilemap>();
        map.setTile({-2, -1, 0}, std::make_shared<TileKind>(TileKind{"floor", {0, 1, 0, 1}, false, Sprite{"square.svg"}}));

        // A red sprite centred at (0.5, 0.5): pixels x 100..150, y 0..50, drawn over a blue
        // one of lower order at the same place.
        auto& under = e.createObject("under");
        under.transform().localPosition = {0.5f, 0.5f, 0};
        under.addComponent<SpriteRenderer>(Sprite{"square.svg"}, 0).color = {0, 0, 1, 1};
        auto& over = e.createObject("over");
        over.transform().localPosition = {0.5f, 0.5f, 0};
        over.addComponent<SpriteRenderer>(Sprite{"square.svg"}, 1).color = {1, 0, 0, 1};

        // A flipped two-colour sprite at (1.5, -0.5): blue on the left half now.
        auto& flipped = e.createObject("flipped");
        flipped.transform().localPosition = {1.5f, -0.5f, 0};
        flipped.addComponent<SpriteRenderer>(Sprite{"half.svg"}, 0).flipX = true;

        // A white horizontal line across y = -0.5 from x = -1 to 0 (pixels 50..100, y 75).
        auto& line = e.createObject("line");
        auto& l = line.addComponent<LineRenderer>();
        l.positions = {{-1, -0.5f, 0}, {0, -0.5f, 0}};
        l.width = 0.2f;

        // The interface: a yellow square in the top-left corner, 20 x 20 pixels.
        auto& ui = e.createObject("ui");
        ui.addComponent<Canvas>();
        auto& box = e.createObject("box", &ui);
        box.addComponent<RectTransform>().place({0, 1}, {10, -10}, {20, 20});
        box.addComponent<UIImage>().color = {1, 1, 0, 1};
    });
    engine.loadSceneNow("S");
    engine.runFrame(1 / 60.f);

    expectNear(pixel(25, 75), {0, 255, 0}, "tile");
    expectNear(pixel(125, 25), {255, 0, 0}, "sprite on top");
    expectNear(pixel(160, 75), {0, 0, 255}, "flipped sprite, left half");
    expectNear(pixel(190, 75), {255, 0, 0}, "flipped sprite, right half");
    expectNear(pixel(75, 75), {255, 255, 255}, "line");
    expectNear(pixel(75, 60), {0, 0, 0}, "background above the line");
    expectNear(pixel(5, 5), {255, 255, 0}, "interface over the world");
    expectNear(pixel(25, 35), {0, 0, 0}, "background");
}

TEST_F(RenderSmoke, TextAndScreenshots) {
    engine.registerScene("S", [](Engine& e, Scene&) {
        auto& cam = e.createObject("cam");
        cam.addComponent<Camera>().orthographicSize = 1;
        auto& ui = e.createObject("ui");
        ui.addComponent<Canvas>();
        auto& label = e.createObject("label", &ui);
        label.addComponent<RectTransform>().stretch();
        auto& t = label.addComponent<UIText>();
        t.text = "Zelvane é ✓";
        t.fontSize = 40;
        t.color = {1, 1, 1, 1};
    });
    engine.loadSceneNow("S");
    engine.runFrame(1 / 60.f);
    int lit = 0;
    for (int x = 0; x < W; x += 2)
        for (int y = 30; y < 70; y += 2) lit += pixel(x, y).r > 128;
    EXPECT_GT(lit, 40) << "the text should cover part of the middle band";

    const auto file = std::filesystem::temp_directory_path() / "zelvane-smoke.png";
    ASSERT_TRUE(renderer->saveScreenshot(file.string()));
    SDL_Surface* png = IMG_Load(file.string().c_str());
    ASSERT_NE(png, nullptr);
    EXPECT_EQ(png->w, W);
    EXPECT_EQ(png->h, H);
    SDL_FreeSurface(png);
    std::filesystem::remove(file);
}

}  // namespace
}  // namespace zelvane::platform
