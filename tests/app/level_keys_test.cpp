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

constexpr const char* LEVEL = "Levels/story/01_loop02.json";
constexpr const char* LEVEL_ID = "levels.story.01_loop02";
// The key on the upper row, then down to the exit out of the echo's sight.
constexpr const char* WITH_THE_KEY = "RUURRDWDRR";

Options replayWithTheKey(const fs::path& data) {
    Options o;
    o.headless = true;
    o.dataDir = data.string();
    o.level = LEVEL;
    o.moves = WITH_THE_KEY;
    return o;
}

std::shared_ptr<progress::PersistentDataHolder> storedRecord(const fs::path& data) {
    platform::Preferences::open((data / platform::Preferences::FILE_NAME).string());
    auto record = progress::GameData::GetFromPreferences();
    platform::Preferences::close();
    return record;
}

TEST(LevelKeys, AWonLevelsKeyIsCreditedOnceAndSurvivesARestart) {
    const fs::path dir =
        fs::temp_directory_path() / ("zelvane-level-keys-" + std::to_string(getpid()));
    fs::remove_all(dir);
    const std::string id = LEVEL_ID;
    std::map<std::string, progress::KeyTransaction> first;
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        const Options o = replayWithTheKey(dir / "data");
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
        const auto record = storedRecord(dir / "data");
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

// The key earned elsewhere (another device's record merged, a code typed) while the level is
// played: the win's own credit is refused without a fuss, and the result is stored.
TEST(LevelKeys, AKeyEarnedDuringTheLevelIsNotCreditedAgain) {
    const fs::path dir =
        fs::temp_directory_path() / ("zelvane-level-keys2-" + std::to_string(getpid()));
    fs::remove_all(dir);
    content::StreamData::ClearAllCaches();
    testing::internal::CaptureStdout();
    std::optional<progress::KeyTransaction> earlier;
    {
        App app;
        ASSERT_EQ(app.start(replayWithTheKey(dir / "data")), 0);
        for (int frame = 0; app.runFrame(); ++frame)
            if (frame == 5)
                progress::GameData::earnKeys(LEVEL_ID).then(
                    [&](const progress::KeyTransaction& t) { earlier = t; });
        EXPECT_EQ(app.exitStatus(), 0);
    }
    const std::string said = testing::internal::GetCapturedStdout();
    EXPECT_NE(said.find(R"("outcome": "won")"), std::string::npos) << said;
    EXPECT_NE(said.find(R"("keysTaken": 1)"), std::string::npos) << said;
    ASSERT_TRUE(earlier);
    EXPECT_EQ(progress::GameData::storeProblem(), progress::StoreProblem::none);
    const auto record = storedRecord(dir / "data");
    ASSERT_TRUE(record && record->data);
    EXPECT_EQ(record->data->acquiredKeys,
              (std::map<std::string, progress::KeyTransaction>{{LEVEL_ID, *earlier}}));
    EXPECT_EQ(record->data->score.at(LEVEL_ID), 10);
    content::StreamData::ClearAllCaches();
    fs::remove_all(dir);
}

}  // namespace
}  // namespace zelvane::app
