// A level's key through the whole program: a headless win with the key taken credits it in
// the stored record, once; the next run of the program hides the key and keeps the credit.
#include <gtest/gtest.h>

#include <filesystem>

#include "app/app.h"
#include "content/stream_data.h"
#include "platform/preferences.h"
#include "progress/game_data.h"
#include "progress/record/persistent_data.h"

namespace zelvane::app {
namespace {

namespace fs = std::filesystem;

TEST(LevelKeys, AWonLevelsKeyIsCreditedOnceAndSurvivesARestart) {
    const fs::path dir =
        fs::temp_directory_path() / ("zelvane-level-keys-" + std::to_string(getpid()));
    fs::remove_all(dir);
    const std::string id = "levels.story.01_loop02";
    // The key on the upper row, then down to the exit out of the echo's sight.
    const std::string withTheKey = "RUURRDWDRR";
    std::map<std::string, progress::KeyTransaction> first;
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        Options o;
        o.headless = true;
        o.dataDir = (dir / "data").string();
        o.level = "Levels/story/01_loop02.json";
        o.moves = withTheKey;
        content::StreamData::ClearAllCaches();
        testing::internal::CaptureStdout();
        {
            App app;
            ASSERT_EQ(app.start(o), 0);
            while (app.runFrame()) {
            }
            EXPECT_EQ(app.exitStatus(), 0);
        }
        const std::string said = testing::internal::GetCapturedStdout();
        // The second run finds the key already earned: it is not shown, so not taken.
        EXPECT_NE(said.find(run == 0 ? R"("keysTaken": 1)" : R"("keysTaken": 0)"),
                  std::string::npos)
            << said;
        platform::Preferences::open((dir / "data" / platform::Preferences::FILE_NAME).string());
        const auto record = progress::GameData::GetFromPreferences();
        platform::Preferences::close();
        ASSERT_TRUE(record && record->data);
        const auto& keys = record->data->acquiredKeys;
        ASSERT_EQ(keys.size(), 1u);
        EXPECT_EQ(keys.at(id).amount, 1);
        if (run == 0) first = keys;
        EXPECT_EQ(keys, first);  // the same transaction, not a new one
        EXPECT_EQ(record->data->score.at(id), 10);
    }
    content::StreamData::ClearAllCaches();
    fs::remove_all(dir);
}

}  // namespace
}  // namespace zelvane::app
