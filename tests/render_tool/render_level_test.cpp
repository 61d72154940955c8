// zelvane-render's picture: a PNG of the asked size, the level's tiles filling it edge to
// edge along the longer side, the dark ground around them, nothing of the interface.
#include "tools/render/render_level.h"

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/level/ascii_level.h"
#include "engine/level/level_file.h"
#include "scenes/style.h"

namespace zelvane::testing {
namespace {

namespace fs = std::filesystem;

class RenderLevel : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("zelvane-render-test-" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }

    // A level file of a picture, written under the scratch folder.
    std::string levelFile(const std::vector<std::string>& picture) {
        level::AsciiLevelOptions o;
        o.origin = {-4, -1, 0};
        const std::string path = (dir / "level.json").string();
        std::ofstream(path) << level::writeLevel(level::levelFromAscii(picture, o), true);
        return path;
    }
    tools::RenderRequest request(const std::string& level) {
        tools::RenderRequest r;
        r.level = level;
        r.output = (dir / "out.png").string();
        r.width = 200;
        r.height = 100;
        r.assets = ZELVANE_ASSET_DIR;
        r.dataDir = (dir / "data").string();
        return r;
    }
    fs::path dir;
};

struct Rgb {
    int r, g, b;
};

Rgb at(SDL_Surface* s, int x, int y) {
    const auto* row = static_cast<const Uint8*>(s->pixels) + y * s->pitch;
    Uint32 value = 0;
    std::memcpy(&value, row + x * s->format->BytesPerPixel, s->format->BytesPerPixel);
    Uint8 r = 0, g = 0, b = 0;
    SDL_GetRGB(value, s->format, &r, &g, &b);
    return {r, g, b};
}

bool isGround(Rgb c) {
    const auto& g = scenes::style::BACKGROUND;
    auto near = [](int v, float f) {
        return std::abs(v - static_cast<int>(std::lround(f * 255))) <= 3;
    };
    return near(c.r, g.r) && near(c.g, g.g) && near(c.b, g.b);
}

// How many pixels differ between two 200 x 100 pictures of an eight-cell-wide room around the
// centre of a cell of its middle row (cells are 200 / 8.8 pixels wide).
int differingAround(SDL_Surface* a, SDL_Surface* b, int column) {
    const int cx = static_cast<int>((column + 0.9f) * 200 / 8.8f);
    int n = 0;
    for (int y = 45; y < 55; ++y)
        for (int x = cx - 5; x < cx + 5; ++x) {
            const Rgb p = at(a, x, y), q = at(b, x, y);
            n += p.r != q.r || p.g != q.g || p.b != q.b;
        }
    return n;
}

TEST_F(RenderLevel, WritesAPictureOfTheAskedSizeWithTheLevelFittedOnTheGround) {
    // Eight cells by three: wider than the picture's 2:1, so the width decides the fit.
    const auto r = request(levelFile({"########",  //
                                      "#S....E#",  //
                                      "########"}));
    ASSERT_EQ(tools::renderLevel(r), 0);
    SDL_Surface* png = IMG_Load(r.output.c_str());
    ASSERT_NE(png, nullptr) << IMG_GetError();
    EXPECT_EQ(png->w, 200);
    EXPECT_EQ(png->h, 100);
    // The tiles reach close to the left and right edges (a margin of 0.4 cell, 9 pixels)...
    EXPECT_FALSE(isGround(at(png, 14, 50)));
    EXPECT_FALSE(isGround(at(png, 100, 50)));
    EXPECT_FALSE(isGround(at(png, 185, 50)));
    EXPECT_TRUE(isGround(at(png, 3, 50)));
    EXPECT_TRUE(isGround(at(png, 196, 50)));
    // ...and the free band above and below is the bare ground: no title, no pads, no fade.
    for (int x = 0; x < 200; x += 10) {
        EXPECT_TRUE(isGround(at(png, x, 1))) << x;
        EXPECT_TRUE(isGround(at(png, x, 98))) << x;
    }
    SDL_FreeSurface(png);
}

TEST_F(RenderLevel, TheHeroIsDrawnOnItsStart) {
    // The same room with the start two cells apart: only the two cells differ.
    auto picture = [&](const char* row) {
        auto r = request(levelFile({"########", row, "########"}));
        EXPECT_EQ(tools::renderLevel(r), 0);
        return IMG_Load(r.output.c_str());
    };
    SDL_Surface* left = picture("#S....E#");
    SDL_Surface* right = picture("#..S..E#");
    ASSERT_NE(left, nullptr);
    ASSERT_NE(right, nullptr);
    auto differing = [&](int column) { return differingAround(left, right, column); };
    EXPECT_GT(differing(1), 20);
    EXPECT_GT(differing(3), 20);
    EXPECT_EQ(differing(5), 0);  // the plain floor between them and the exit
    SDL_FreeSurface(left);
    SDL_FreeSurface(right);
}

TEST_F(RenderLevel, MovesTakeTheHeroWhereTheyLeadByTheAskedTurn) {
    const std::string level = levelFile({"########", "#S....E#", "########"});
    auto picture = [&](const char* moves, int turn) {
        auto r = request(level);
        r.moves = moves;
        r.turn = turn;
        r.output = (dir / (std::string("turn") + std::to_string(turn) + ".png")).string();
        EXPECT_EQ(tools::renderLevel(r), 0);
        return IMG_Load(r.output.c_str());
    };
    SDL_Surface* start = picture("", -1);
    SDL_Surface* two = picture("RRRR", 2);  // two of the four moves
    ASSERT_NE(start, nullptr);
    ASSERT_NE(two, nullptr);
    auto differing = [&](int column) { return differingAround(start, two, column); };
    EXPECT_GT(differing(1), 20);  // gone from its start...
    EXPECT_GT(differing(3), 20);  // ...to two cells on, not four
    EXPECT_EQ(differing(5), 0);
    SDL_FreeSurface(start);
    SDL_FreeSurface(two);

    auto r = request(level);
    r.moves = "RR";
    r.turn = 3;  // beyond the moves
    EXPECT_EQ(tools::renderLevel(r), 64);
    r.moves = "RX";
    r.turn = -1;
    EXPECT_EQ(tools::renderLevel(r), 64);
    EXPECT_FALSE(fs::exists(r.output));
}

TEST_F(RenderLevel, ALevelThatCannotBeReadWritesNothing) {
    auto r = request((dir / "missing.json").string());
    EXPECT_EQ(tools::renderLevel(r), 66);
    EXPECT_FALSE(fs::exists(r.output));
    std::ofstream((dir / "bad.json").string()) << "{\"tiles\": 3}";
    r.level = (dir / "bad.json").string();
    EXPECT_EQ(tools::renderLevel(r), 65);
    EXPECT_FALSE(fs::exists(r.output));
}

}  // namespace
}  // namespace zelvane::testing
