// The program run headless, in process: a level laid out and drawn offscreen to a PNG.
#include <SDL_image.h>
#include <gif_lib.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "app/app.h"
#include "content/stream_data.h"
#include "platform/preferences.h"
#include "progress/game_data.h"
#include "progress/record/persistent_data.h"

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
    // band (the title and the turn clock's row) and the pad: walls are light slate there.
    int bright = 0;
    for (int x = 40; x < 410; x += 5) {
        const Rgb p = at(s, x, 254);  // the level's top wall row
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

// A screenshot that cannot be written fails the run with the I/O status, whatever the outcome.
TEST(Headless, AScreenshotThatCannotBeWrittenFailsTheRun) {
    namespace fs = std::filesystem;
    const auto dir = fs::temp_directory_path() / "zelvane-headless-full";
    fs::remove_all(dir);
    Options o;
    o.headless = true;
    o.frames = 2;
    o.dataDir = (dir / "data").string();
    o.level = ZELVANE_ASSET_DIR "/Levels/story/debut.json";
    for (const bool replay : {false, true}) {
        SCOPED_TRACE(replay);
        o.screenshot = "/dev/full";
        o.moves = replay ? std::optional<std::string>("W") : std::nullopt;
        {
            App app;
            ASSERT_EQ(app.start(o), 0);
            while (app.runFrame()) {
            }
            EXPECT_EQ(app.exitStatus(), EXIT_IO_ERROR);
        }
        EXPECT_TRUE(fs::is_character_file("/dev/full"));
    }
    fs::remove_all(dir);
}

// --gif: every GIF_EVERY-th frame of the run, at the run's size, in a GIF giflib reads; a GIF
// that cannot be written fails the run with the I/O status.
TEST(Headless, AGifHoldsEveryFourthFrameAndAFailedWriteFailsTheRun) {
    namespace fs = std::filesystem;
    const auto dir = fs::temp_directory_path() / "zelvane-headless-gif";
    fs::remove_all(dir);
    fs::create_directories(dir);
    Options o;
    o.headless = true;
    o.frames = 13;  // frames 1, 5, 9 and 13
    o.width = 390;
    o.height = 844;
    o.safeArea = std::array<int, 4>{47, 0, 34, 0};
    o.dataDir = (dir / "data").string();
    o.level = ZELVANE_ASSET_DIR "/Levels/story/debut.json";
    o.gif = (dir / "run.gif").string();
    {
        App app;
        ASSERT_EQ(app.start(o), 0);
        while (app.runFrame()) {
        }
        ASSERT_EQ(app.exitStatus(), 0);
    }
    int error = 0;
    GifFileType* in = DGifOpenFileName(o.gif->c_str(), &error);
    ASSERT_NE(in, nullptr) << GifErrorString(error);
    ASSERT_EQ(DGifSlurp(in), GIF_OK);
    EXPECT_EQ(in->SWidth, 390);
    EXPECT_EQ(in->SHeight, 844);
    EXPECT_EQ(in->ImageCount, 4);
    DGifCloseFile(in, &error);

    o.gif = "/dev/full";
    {
        App app;
        ASSERT_EQ(app.start(o), 0);
        while (app.runFrame()) {
        }
        EXPECT_EQ(app.exitStatus(), EXIT_IO_ERROR);
    }
    fs::remove_all(dir);
}

// A file in the working folder at a content path does not stand in for the packaged level,
// and a level file from outside is never scored.
TEST(Headless, AnOutsideFileNeverTakesAContentLevelsPlaceOrScore) {
    namespace fs = std::filesystem;
    const auto dir = fs::temp_directory_path() / "zelvane-headless-collide";
    fs::remove_all(dir);
    for (const char* path : {"Levels/story/debut.json", "Levels/story/zz_mine.json"}) {
        fs::create_directories((dir / path).parent_path());
        std::ofstream(dir / path) << "{}";  // won in one turn: start and exit meet at 0, 0
    }
    const fs::path before = fs::current_path();
    fs::current_path(dir);
    auto run = [&](const char* level) {
        Options o;
        o.headless = true;
        o.dataDir = (dir / "data").string();
        o.level = level;
        o.mode = "story";
        o.moves = "W";
        content::StreamData::ClearAllCaches();
        progress::GameData::currentLevel = -1;  // as at the start of a program
        App app;
        EXPECT_EQ(app.start(o), 0);
        while (app.runFrame()) {
        }
        return app.exitStatus();
    };
    EXPECT_EQ(run("Levels/story/debut.json"), 2);    // the packaged debut: still playing
    EXPECT_EQ(run("Levels/story/zz_mine.json"), 0);  // the file: won, but nobody's score
    fs::current_path(before);
    platform::Preferences::open((dir / "data" / platform::Preferences::FILE_NAME).string());
    const auto record = progress::GameData::GetFromPreferences();
    ASSERT_TRUE(record && record->data);
    EXPECT_EQ(record->data->score.count("levels.story.zz_mine"), 0u);
    for (const auto& [id, score] : record->data->score) EXPECT_EQ(score, 9999) << id;  // none won
    EXPECT_EQ(record->data->bestStoryLevelIdx, 0);
    EXPECT_EQ(record->data->globalTurnCount, 1);  // the won file's turn counts all the same
    platform::Preferences::close();
    progress::GameData::currentLevel = -1;
    fs::remove_all(dir);
}

// A level file from outside the index loads the texts and no level of the index (once the
// device has a progress record; a first start builds one from the story's levels); a level of
// the index loads them all, as the menus and the next level need them.
TEST(Headless, ALevelFileLoadsTheTextsButNotTheIndexsLevels) {
    namespace fs = std::filesystem;
    const auto dir = fs::temp_directory_path() / "zelvane-headless-light";
    fs::remove_all(dir);
    auto run = [&](const std::string& level) {
        Options o;
        o.headless = true;
        o.frames = 3;
        o.dataDir = (dir / "data").string();
        o.level = level;
        content::StreamData::ClearAllCaches();
        progress::GameData::currentLevel = -1;  // as at the start of a program
        App app;
        EXPECT_EQ(app.start(o), 0);
        while (app.runFrame()) {
        }
        EXPECT_EQ(app.exitStatus(), 0) << level;
    };
    const std::string file = ZELVANE_FIXTURE_DIR "/levels/every_object.json";
    run(file);  // the first start: the record is made
    run(file);
    EXPECT_TRUE(content::StreamData::Levels.empty());
    EXPECT_FALSE(content::StreamData::translationDict.empty());
    run("Levels/story/debut.json");
    EXPECT_GT(content::StreamData::Levels.size(), 10u);
    content::StreamData::ClearAllCaches();
    progress::GameData::currentLevel = -1;
    fs::remove_all(dir);
}

// An input script drives the menus as a player would: Down, then Enter on the mode page opens
// the second mode, which is stored as the current one.
TEST(Headless, AnInputScriptDrivesTheMenu) {
    namespace fs = std::filesystem;
    const auto dir = fs::temp_directory_path() / "zelvane-headless-script";
    fs::remove_all(dir);
    fs::create_directories(dir);
    // Continue, story, challenges, duo: three turns of the wheel, then Enter once it rests.
    std::ofstream(dir / "script.txt") << "# the mode chooser, then the fourth mode\n"
                                         "10 down Down\n11 up Down\n13 down Down\n14 up Down\n"
                                         "16 down Down\n17 up Down\n80 down Return\n81 up Return\n";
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
