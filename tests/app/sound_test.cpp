// The mute outlives the program: runs of the program in process, one after the other on the
// same data folder, with M pressed by an input script.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "app/app.h"
#include "platform/preferences.h"
#include "presentation/audio_script.h"

namespace zelvane::app {
namespace {

namespace fs = std::filesystem;

class MuteAcrossRuns : public ::testing::Test {
protected:
    fs::path dir = fs::temp_directory_path() / ("zelvane-mute-" + std::to_string(::getpid()));
    void SetUp() override {
        fs::remove_all(dir);
        fs::create_directories(dir);
        std::ofstream(dir / "press-m.txt") << "5 down M\n6 up M\n";
    }
    void TearDown() override {
        platform::Preferences::close();
        fs::remove_all(dir);
    }
    // One run of the program on the play scene (M pressed when asked); the stored mute after it.
    std::optional<int> run(bool pressM) {
        Options o;
        o.headless = true;
        o.frames = 20;
        o.dataDir = (dir / "data").string();
        o.level = ZELVANE_ASSET_DIR "/Levels/story/debut.json";
        if (pressM) o.input = (dir / "press-m.txt").string();
        {
            App app;
            EXPECT_EQ(app.start(o), 0);
            while (app.runFrame()) {
            }
            EXPECT_EQ(app.exitStatus(), 0);
            EXPECT_NE(presentation::AudioScript::source, nullptr);
        }
        EXPECT_EQ(presentation::AudioScript::source, nullptr);  // gone with the program
        return platform::Preferences::getInt(presentation::AudioScript::MUTE_KEY);
    }
};

TEST_F(MuteAcrossRuns, TheMuteChosenInOneRunHoldsInTheNext) {
    EXPECT_EQ(run(true), 1);   // M mutes, and the choice is stored
    EXPECT_EQ(run(false), 1);  // the next run leaves it as it found it
    // M in a third run unmutes: that run began muted, as stored.
    EXPECT_EQ(run(true), 0);
}

}  // namespace
}  // namespace zelvane::app
