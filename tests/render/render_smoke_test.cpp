// Smoke test of the SDL renderer on an offscreen window: a known scene is drawn and pixels
// are checked where each kind of drawable should have landed.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/engine.h"
#include "platform/render/camera.h"
#include "platform/render/canvas.h"
#include "platform/render/line_renderer.h"
#include "platform/render/null_renderer.h"
#include "platform/render/sprite_renderer.h"
#include "platform/render/text_mesh.h"
#include "platform/render/tilemap.h"
#include "platform/sdl/sdl_renderer.h"

namespace zelvane::platform {
namespace {

// Draws small scenes with the real SDL renderer on a hidden window and checks the pixels read
// back, so layout, draw order, colour and text are tested end to end. The fixture builds window,
// SDL renderer, backend and engine anew for each test. A drawing test registers a scene, loads it,
// runs one frame and only then samples pixels, in that order. The measuring test needs no scene:
// it compares the SDL backend's text sizes directly with the null renderer's.
struct Rgb {
    int r, g, b;
};

class RenderSmoke : public ::testing::Test {
protected:
    // Size 1 is half the view's height, so 2 units fill 100 pixels. The scenes' positions follow
    // from pixel x = 100 + 50 * worldX and y = 50 - 50 * worldY; changing W, H or the camera size
    // moves every sample point.
    static constexpr int W = 200, H = 100;  // 2:1, camera size 1 -> 50 px per unit
    SDL_Window* window = nullptr;
    SDL_Renderer* sdl = nullptr;
    std::unique_ptr<SdlRenderer> renderer;
    Engine engine;

    // Each step needs the one before it. A failed ASSERT leaves at once and the test body is
    // skipped, but TearDown still runs, with the later pointers still null.
    void SetUp() override {
        ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
        window = SDL_CreateWindow("smoke", 0, 0, W, H, SDL_WINDOW_HIDDEN);
        ASSERT_NE(window, nullptr) << SDL_GetError();
        sdl = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
        ASSERT_NE(sdl, nullptr) << SDL_GetError();
        renderer = std::make_unique<SdlRenderer>(
            sdl, SdlRendererOptions{ZELVANE_FIXTURE_DIR "/sprites", findFont("", false),
                                    findFont("", true)});
        engine.setRenderer(renderer.get());
        engine.setScreenSize(W, H);
    }
    // Undone in reverse: the engine holds a plain pointer to the backend, so it lets go first, and
    // the backend goes before the SDL renderer it was built on. The null checks cover a SetUp that
    // stopped halfway.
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
        // The last argument is the pitch: one row of one 4-byte pixel. In ARGB8888 red sits in
        // bits 16 to 23, green in 8 to 15 and blue in 0 to 7, so 0xFFFF0000 comes out as {255, 0,
        // 0}.
        SDL_RenderReadPixels(sdl, &r, SDL_PIXELFORMAT_ARGB8888, &p, 4);
        return {static_cast<int>((p >> 16) & 255), static_cast<int>((p >> 8) & 255),
                static_cast<int>(p & 255)};
    }
};

// A tolerance of 8 in 255 per channel absorbs rounding in rasterising and blending, yet keeps the
// pure colours used here apart. `where` names the sample in a failure.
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
        map.setTile({-2, -1, 0}, std::make_shared<TileKind>(
                                     TileKind{"floor", {0, 1, 0, 1}, false, Sprite{"square.svg"}}));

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
        // The sprite spans pixels x 150..200, y 50..100, so its halves meet at x = 175; the
        // samples at 160 and 190 fall on either side and would swap colours if flipX were ignored.
        flipped.addComponent<SpriteRenderer>(Sprite{"half.svg"}, 0).flipX = true;

        // A white horizontal line across y = -0.5 from x = -1 to 0 (pixels 50..100, y 75).
        auto& line = e.createObject("line");
        auto& l = line.addComponent<LineRenderer>();
        l.positions = {{-1, -0.5f, 0}, {0, -0.5f, 0}};
        // 0.2 units are 10 pixels, so the line covers y 70..80: the sample at y 75 hits it and the
        // one at y 60 misses it.
        l.width = 0.2f;

        // The interface: a yellow square in the top-left corner, 20 x 20 pixels.
        auto& ui = e.createObject("ui");
        ui.addComponent<Canvas>();
        auto& box = e.createObject("box", &ui);
        // Anchored to the top-left corner with y pointing up: the centre lies 10 right and 10
        // down, so the box covers pixels 0..20 both ways.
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
    // Between the interface box, which ends at y 20, and the tile, which starts at y 50.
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
    // Every second pixel of the middle band: 100 columns by 20 rows, 2000 samples, of which more
    // than 40 must be bright.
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

// The headless layouts are only as good as the null renderer's model of the font: every line of
// every translation measures as the real font draws it, within a pixel (kerning).
TEST_F(RenderSmoke, TheNullRendererMeasuresTextAsTheFontDoes) {
    std::vector<std::string> lines;
    for (const char* file : {"en.json", "fr.json"}) {
        std::ifstream in(std::string(ZELVANE_SOURCE_DIR "/assets/Lang/") + file);
        const auto json = nlohmann::json::parse(in);
        for (const auto& item : json.at("data")) {
            const std::string value = item.at("value").get<std::string>();
            // Splits at line breaks and skips empty lines. With "ab\n\ncd", end is 2, 3, then 6
            // (npos capped to the size), giving "ab" and "cd"; start becomes 7, past the size, and
            // the loop stops.
            for (size_t start = 0; start <= value.size();) {
                const size_t end = std::min(value.find('\n', start), value.size());
                if (end > start) lines.push_back(value.substr(start, end - start));
                start = end + 1;
            }
        }
    }
    // Without a minimum, empty translation files would let the comparison below pass without
    // checking anything.
    ASSERT_GT(lines.size(), 400u);
    NullRenderer null;
    RenderBackend& model = null;
    RenderBackend& font = *renderer;
    int compared = 0;
    for (const std::string& line : lines)
        for (float px : {12.0f, 14.0f, 19.0f, 20.0f, 32.0f, 48.0f})
            for (bool bold : {false, true}) {
                const Vec2 real = font.measureText(line, px, bold);
                const Vec2 guess = model.measureText(line, px, bold);
                EXPECT_NEAR(guess.x, real.x, 1.0f) << line << " at " << px << (bold ? " bold" : "");
                EXPECT_NEAR(guess.y, real.y, 1.0f) << line << " at " << px << (bold ? " bold" : "");
                ++compared;
            }
    // 401 lines at 6 sizes and 2 weights already make 4812 comparisons.
    EXPECT_GT(compared, 4000);
}

// A long text in a small box is drawn wrapped and shrunk inside the box: no lit pixel outside.
TEST_F(RenderSmoke, ALongTextIsDrawnInsideItsBox) {
    engine.registerScene("S", [](Engine& e, Scene&) {
        auto& cam = e.createObject("cam");
        cam.addComponent<Camera>().orthographicSize = 1;
        auto& ui = e.createObject("ui");
        ui.addComponent<Canvas>();
        auto& label = e.createObject("label", &ui);
        // Centred on 200 x 100, a 120 x 50 box covers x 40..160 and y 25..75, the bounds `inBox`
        // tests; change them together.
        label.addComponent<RectTransform>().place({0.5f, 0.5f}, {0, 0}, {120, 50});
        auto& t = label.addComponent<UIText>();
        t.text = "Vous avez croisé votre passé, réessayez";
        t.fontSize = 20;
        t.color = {1, 1, 1, 1};
    });
    engine.loadSceneNow("S");
    engine.runFrame(1 / 60.f);
    int inside = 0, outside = 0;
    for (int x = 0; x < W; ++x)
        for (int y = 0; y < H; ++y) {
            // Stricter than the 128 used for the label test, so that faint smoothed glyph edges
            // spilling out count too. Every pixel is read because a single one outside fails the
            // test.
            const bool lit = pixel(x, y).r > 40;
            const bool inBox = x >= 40 && x < 160 && y >= 25 && y < 75;
            (inBox ? inside : outside) += lit;
        }
    // Keeps an empty frame from passing, since drawing nothing would also leave nothing outside.
    EXPECT_GT(inside, 150);
    EXPECT_EQ(outside, 0);
}

}  // namespace
}  // namespace zelvane::platform
