// The packaged content: the index, every level (it fits the camera and is won by its stored
// solution, played in the real scenes), and the two translation files.
#include <gtest/gtest.h>

#include <set>

#include "app/app.h"
#include "content/localisation.h"
#include "content/stream_data.h"
#include "platform/files.h"
#include "platform/preferences.h"
#include "tests/content/content_fixture.h"

namespace zelvane::testing {
namespace {

using content::GameMode;
using content::StreamData;

class PackagedContent : public ::testing::Test {
protected:
    void SetUp() override {
        data = fs::temp_directory_path() / ("zelvane-packaged-" + std::to_string(getpid()));
        fs::remove_all(data);
        platform::Files::configure(ZELVANE_ASSET_DIR, data.string());
        platform::Preferences::open("");
        StreamData::ClearAllCaches();
        content::DeviceLocale::setOverride("en");
    }
    void TearDown() override {
        platform::Preferences::close();
        StreamData::ClearAllCaches();
        content::DeviceLocale::setOverride("");
        fs::remove_all(data);
    }
    fs::path data;
};

// One winning replay per packaged level (hero one's moves, hero two's).
struct Solution {
    const char* path;
    const char* moves;
    const char* moves2;
};
const Solution SOLUTIONS[] = {
    {"Levels/story/debut.json", "DDDRRURRRRDR", ""},
    {"Levels/story/first_door.json", "RRWRRDDLLLL", ""},
    {"Levels/story/capsule_run.json", "RRRRRRDDL", ""},
    {"Levels/story/hold_and_fetch.json", "RRRUWDRRWWRRDUR", ""},
    {"Levels/story/holo_hideout.json", "RRRRRRRRULLLLLLLL", ""},
    {"Levels/multi/side_by_side.json", "RRRR", "RRRR"},
    {"Levels/multi/door_for_door.json", "RRRRRRUWDRR", "RRRDWURRRRR"},
    {"Levels/demo/walk_in.json", "RRRRDDLLLL", ""},
    {"Levels/demo/the_door.json", "LLWWLLDDRRRR", ""},
    {"Levels/challenges/c01_detour.json", "RRRRRRDDDLLD", ""},
    {"Levels/challenges/c01_patience.json", "RRUWDRRRRDDLLWWLLLL", ""},
    {"Levels/challenges/c02_key_run.json", "RRWRRRRRRDDLLLLLLLL", ""},
    {"Levels/challenges/c02_two_capsules.json", "RRRRULLLLLLLLDWRRRRD", ""},
};

TEST_F(PackagedContent, EveryLevelLoadsFitsTheCameraAndHasASolution) {
    const auto index = await(StreamData::GetIndex());
    std::set<std::string> solved;
    for (const auto& s : SOLUTIONS) solved.insert(s.path);
    for (const auto& l : StreamData::getLevelDatas(index.levels)) {
        SCOPED_TRACE(l.path);
        EXPECT_TRUE(solved.count(l.path));
        // Within x in [-6, 6) and y in [-5, 5.5): the play camera shows it on every screen shape.
        EXPECT_GE(l.bounds.position.x, -6);
        EXPECT_LE(l.bounds.position.x + l.bounds.size.x, 6);
        EXPECT_GE(l.bounds.position.y, -5);
        EXPECT_LE(l.bounds.position.y + l.bounds.size.y, 5);
        EXPECT_EQ(l.chapter.size(), 2u);
        EXPECT_EQ(l.level.size(), 2u);
        EXPECT_GT(l.bestScore, 0);
    }
    // Every mode of the menu can be played.
    for (GameMode m : {GameMode::story, GameMode::multi, GameMode::demo, GameMode::challenges})
        EXPECT_GE(StreamData::getModeLevels(index.levels, m).size(), 2u) << content::modeName(m);
}

TEST_F(PackagedContent, EachStoredSolutionWinsItsLevelInTheRealScenes) {
    for (const auto& s : SOLUTIONS) {
        SCOPED_TRACE(s.path);
        app::Options o;
        o.headless = true;
        o.dataDir = data.string();
        o.level = s.path;  // a content path
        o.moves = s.moves;
        if (*s.moves2) o.moves2 = s.moves2;
        app::App app;
        ASSERT_EQ(app.start(o), 0);
        while (app.runFrame()) {
        }
        EXPECT_EQ(app.exitStatus(), 0);  // won
    }
}

TEST_F(PackagedContent, BothLanguagesHoldTheSameKeysAndEveryNamedOne) {
    const auto read = [](const char* file) {
        std::set<std::string> keys;
        const auto text = platform::Files::readAsset(file);
        for (const auto& item : content::parseTranslations(text.value_or(""), file)) {
            EXPECT_FALSE(item.value.empty()) << file << " " << item.key;
            keys.insert(item.key);
        }
        return keys;
    };
    const auto en = read("Lang/en.json");
    EXPECT_EQ(en, read("Lang/fr.json"));
    for (const char* key : {"ui.chapter",
                            "ui.level",
                            "ui.play",
                            "ui.playLevel",
                            "ui.score",
                            "ui.place",
                            "ui.validate",
                            "ui.unlock",
                            "ui.challenge",
                            "ui.challengeSelectionTitle",
                            "ui.chapterSelectionTitle",
                            "ui.gamemodeSelection",
                            "ui.levelSelection",
                            "ui.selectChallenge",
                            "ui.selectChapter",
                            "ui.error",
                            "ui.error.cantReachServer",
                            "ui.error.noAccount",
                            "ui.inProgress",
                            "ui.contentTextPurchased",
                            "ui.reauthText",
                            "mode.continue",
                            "mode.continue.title",
                            "mode.story",
                            "mode.multi",
                            "mode.demo",
                            "mode.challenges",
                            "mode.editor",
                            "mode.infinite",
                            "mode.chapterLocked",
                            "mode.levelLocked",
                            "mode.challengeLocked",
                            "keys.acquired",
                            "keys.error.alreadyOwn",
                            "keys.latest",
                            "keys.next",
                            "keys.requiresConnection",
                            "keys.text",
                            "keys.weeklyReward",
                            "synchronize.date",
                            "synchronize.never",
                            "synchronize.sentMail",
                            "synchronize.textNoAccount",
                            "synchronize.textWithAccount",
                            "leveleditor.play",
                            "leveleditor.edit",
                            "leveleditor.fileAlreadyExists",
                            "tips.controlTheFirst",
                            "tips.holdToContinue",
                            "tips.skipTurn",
                            "tips.otherWay",
                            "tips.finishToUnlock",
                            "levels.story.chapter01-title",
                            "levels.story.chapter01-text",
                            "levels.story.chapter02-title",
                            "levels.story.chapter02-text",
                            "levels.story.chapter10-title",
                            "levels.multi.chapter10-title",
                            "levels.demo.chapter10-title"})
        EXPECT_TRUE(en.count(key)) << key;
}

TEST_F(PackagedContent, ChapterIntroductionsAreSpeakerParagraphsInBothLanguages) {
    for (const char* file : {"Lang/en.json", "Lang/fr.json"}) {
        const auto text = platform::Files::readAsset(file);
        for (const auto& item : content::parseTranslations(text.value_or(""), file)) {
            if (item.key.size() < 5 || item.key.compare(item.key.size() - 5, 5, "-text") != 0)
                continue;
            size_t start = 0;
            while (start <= item.value.size()) {
                const size_t end = std::min(item.value.find("\n\n", start), item.value.size());
                const std::string paragraph = item.value.substr(start, end - start);
                const std::string speaker = paragraph.substr(0, paragraph.find(':'));
                EXPECT_NE(paragraph.find(':'), std::string::npos) << file << " " << item.key;
                EXPECT_TRUE(speaker == "Doc" || speaker == "Doc2" || speaker == "Echo")
                    << file << " " << item.key << ": '" << speaker << "'";
                start = end + 2;
            }
        }
    }
}

}  // namespace
}  // namespace zelvane::testing
