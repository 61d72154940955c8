// The program run headless, in process: a level laid out and drawn offscreen to a PNG.
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "app/app.h"
#include "content/stream_data.h"
#include "progress/game_data.h"

namespace zelvane::app {
namespace {

struct Rgb {
    int r, g, b;
};

Rgb at(SDL_Surface* s, int x, int y) {
    SDL_Surface* rgb = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ARGB8888, 0);
    const Uint32 p = static_cast<Uint32*>(rgb->pixels)[y * (rgb->pitch / 4) + x];
    SDL_FreeSurface(rgb);
    return {static_cast<int>((p >> 16) & 255), static_cast<int>((p >> 8) & 255),
            static_cast<int>(p & 255)};
}

TEST(Headless, AScreenshotShowsTheLevelOnItsDarkGround) {
    const auto dir = std::filesystem::temp_directory_path() / "zelvane-headless-test";
    std::filesystem::create_directories(dir);
    const auto png = (dir / "shot.png").string();
    Options o;
    o.headless = true;
    o.screenshot = png;
    o.frames = 20;  // past the 0.2 s fade-in
    o.dataDir = (dir / "data").string();
    o.level = ZELVANE_ASSET_DIR "/Levels/story/debut.json";
    {
        App app;
        ASSERT_EQ(app.start(o), 0);
        while (app.runFrame()) {
        }
        ASSERT_EQ(app.exitStatus(), 0);
    }
    SDL_Surface* s = IMG_Load(png.c_str());
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->w, 450);
    EXPECT_EQ(s->h, 800);
    // The corner is background: dark blue-black.
    const Rgb corner = at(s, 2, 798);
    EXPECT_LT(corner.r + corner.g + corner.b, 60);
    EXPECT_GE(corner.b, corner.r);
    // The level spans the width above the pad, in the middle of the room between the title
    // and the pad: walls are light slate there.
    int bright = 0;
    for (int x = 40; x < 410; x += 5) {
        const Rgb p = at(s, x, 230);  // the level's top wall row
        bright += p.r + p.g + p.b > 200;
    }
    EXPECT_GT(bright, 50);
    SDL_FreeSurface(s);
    std::filesystem::remove_all(dir);
}

// A level of the content that cannot be laid never starts: a replay of it gives up with the
// data status instead of waiting for ever.
TEST(Headless, AReplayOfALevelThatCannotBeLaidEnds) {
    namespace fs = std::filesystem;
    const auto dir = fs::temp_directory_path() / "zelvane-headless-unlaid";
    fs::remove_all(dir);
    fs::create_directories(dir / "assets" / "Levels" / "story");
    fs::copy(ZELVANE_ASSET_DIR "/Lang", dir / "assets" / "Lang");
    fs::copy_file(ZELVANE_ASSET_DIR "/palette.json", dir / "assets" / "palette.json");
    fs::copy_file(ZELVANE_FIXTURE_DIR "/levels/broken_unknown_kind.json",
                  dir / "assets" / "Levels" / "story" / "01_lava01.json");
    std::ofstream(dir / "assets" / "index.json")
        << R"({"levels": ["Levels/story/01_lava01.json"],)"
        << R"( "langs": ["Lang/en.json", "Lang/fr.json"]})";
    Options o;
    o.headless = true;
    o.assetDir = (dir / "assets").string();
    o.dataDir = (dir / "data").string();
    o.level = "Levels/story/01_lava01.json";
    o.moves = "R";
    content::StreamData::ClearAllCaches();  // an earlier test may have read the real index
    {
        App app;
        ASSERT_EQ(app.start(o), 0);
        while (app.runFrame()) {
        }
        EXPECT_EQ(app.exitStatus(), EXIT_DATA);
    }
    fs::remove_all(dir);
}

// An input script drives the menus as a player would: Down, then Enter on the mode page opens
// the second mode, which is stored as the current one.
TEST(Headless, AnInputScriptDrivesTheMenu) {
    namespace fs = std::filesystem;
    const auto dir = fs::temp_directory_path() / "zelvane-headless-script";
    fs::remove_all(dir);
    fs::create_directories(dir);
    std::ofstream(dir / "script.txt") << "# the mode page, then the second mode\n"
                                         "10 down Down\n11 up Down\n20 down Return\n21 up Return\n";
    Options o;
    o.headless = true;
    o.dataDir = (dir / "data").string();
    o.input = (dir / "script.txt").string();
    {
        App app;
        ASSERT_EQ(app.start(o), 0);
        while (app.runFrame()) {
        }
        EXPECT_EQ(app.exitStatus(), 0);
    }
    EXPECT_EQ(progress::GameData::getCurrentMode(), content::GameMode::multi);
    fs::remove_all(dir);
}

}  // namespace
}  // namespace zelvane::app
