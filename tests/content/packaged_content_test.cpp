// The packaged content: the index, every level (it fits the camera and is won by its stored
// solution, played in the real scenes), and the two translation files.
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "app/app.h"
#include "content/localisation.h"
#include "content/stream_data.h"
#include "platform/files.h"
#include "platform/preferences.h"
#include "tests/content/content_fixture.h"
#include "tools/rules/solution_file.h"

namespace zelvane::testing {
namespace {

using content::GameMode;
using content::StreamData;

// Loads the shipped index, levels, replays and translations through the same content code the game
// uses, and checks them as data and by playing them. Every test starts from a fixture that points
// the process-wide file settings, preferences, caches and locale at the real assets plus a
// throwaway data folder. The level tests await the index first and then read the parsed levels
// from StreamData. The replay test hands each level and its stored moves to a headless app, while
// the translation tests read the language files directly.
class PackagedContent : public ::testing::Test {
protected:
    void SetUp() override {
        data = fs::temp_directory_path() / ("zelvane-packaged-" + std::to_string(getpid()));
        // The name holds just the process id, so tests run in one process reuse it; wiping it here
        // and in TearDown keeps one test's files from the next.
        fs::remove_all(data);
        platform::Files::configure(ZELVANE_ASSET_DIR, data.string());
        platform::Preferences::open("");
        // StreamData's caches outlive a test. Without this, texts read under another test's
        // folders could still answer after the configure call above.
        StreamData::ClearAllCaches();
        content::DeviceLocale::setOverride("en");
    }
    // Undoes the process-wide preferences, caches and locale override. The file settings keep
    // pointing at the deleted folder, so a test that follows has to configure its own.
    void TearDown() override {
        platform::Preferences::close();
        StreamData::ClearAllCaches();
        content::DeviceLocale::setOverride("");
        fs::remove_all(data);
    }
    fs::path data;
};

// Every packaged level, with the winning replay stored beside it (hero one's moves, hero two's).
struct Solved {
    std::string path;
    rules::Solution solution;
};
// The result can be shorter than the input: a level without a replay is reported and left out, and
// the others still get played.
std::vector<Solved> packagedSolutions(const std::vector<level::LevelData>& levels) {
    std::vector<Solved> out;
    for (const auto& l : levels) {
        const auto file = rules::solutionPathFor(l.path);
        const auto text = platform::Files::readAsset(file);
        if (!text) {
            // A non-fatal failure is needed because this function returns a value, which the
            // ASSERT macros do not allow; it also lets one run report every missing replay.
            ADD_FAILURE() << l.path << " has no " << file;
            continue;
        }
        out.push_back({l.path, rules::parseSolution(*text, file)});
    }
    return out;
}

// GetIndex has to finish first: it parses the listed levels, and getLevelDatas hands them out
// without waiting.
TEST_F(PackagedContent, EveryLevelLoadsFitsTheCameraAndHasASolution) {
    const auto index = await(StreamData::GetIndex());
    for (const auto& l : StreamData::getLevelDatas(index.levels)) {
        SCOPED_TRACE(l.path);
        EXPECT_TRUE(platform::Files::readAsset(rules::solutionPathFor(l.path)));
        // Within x in [-6, 6) and y in [-5, 5.5): the play camera shows it on every screen shape.
        EXPECT_GE(l.bounds.position.x, -6);
        // The far edge is position plus size and may touch the limit: a level from -6 with width
        // 12 ends at 6 and passes, width 13 ends at 7 and fails.
        EXPECT_LE(l.bounds.position.x + l.bounds.size.x, 6);
        EXPECT_GE(l.bounds.position.y, -5);
        EXPECT_LE(l.bounds.position.y + l.bounds.size.y, 5);
        // Chapter and level numbers are text padded to two characters, such as "01"; this checks
        // the length, not that they are digits.
        EXPECT_EQ(l.chapter.size(), 2u);
        EXPECT_EQ(l.level.size(), 2u);
        EXPECT_GT(l.bestScore, 0);
    }
    // Every mode of the menu can be played.
    for (GameMode m : {GameMode::story, GameMode::multi, GameMode::demo, GameMode::challenges})
        EXPECT_GE(StreamData::getModeLevels(index.levels, m).size(), 2u) << content::modeName(m);
}

TEST_F(PackagedContent, EachStoredSolutionWinsItsLevelInTheRealScenes) {
    const auto index = await(StreamData::GetIndex());
    const auto solved = packagedSolutions(StreamData::getLevelDatas(index.levels));
    // With no replays the loop below would run zero times and the test would pass without playing
    // anything.
    EXPECT_FALSE(solved.empty());
    for (const auto& s : solved) {
        SCOPED_TRACE(s.path);
        app::Options o;
        o.headless = true;
        o.dataDir = data.string();
        o.level = s.path;  // a content path
        o.moves = s.solution.moves;
        // Set only when the replay has moves for hero two; otherwise the option keeps its default.
        if (!s.solution.moves2.empty()) o.moves2 = s.solution.moves2;
        app::App app;
        // A failed start ends the whole test, since there is nothing to run; a level that is
        // merely not won is recorded below and the next one is still played.
        ASSERT_EQ(app.start(o), 0);
        // Plays until the app itself reports the end by returning false; the exit status is read
        // only after that.
        while (app.runFrame()) {
        }
        EXPECT_EQ(app.exitStatus(), 0);  // won
    }
}

TEST_F(PackagedContent, BothLanguagesHoldTheSameKeysAndEveryNamedOne) {
    const auto read = [](const char* file) {
        // A set makes the comparison independent of the order in the files, and a key listed twice
        // counts once.
        std::set<std::string> keys;
        const auto text = platform::Files::readAsset(file);
        for (const auto& item : content::parseTranslations(text.value_or(""), file)) {
            EXPECT_FALSE(item.value.empty()) << file << " " << item.key;
            keys.insert(item.key);
        }
        return keys;
    };
    const auto en = read("Lang/en.json");
    // Equality alone would miss a key absent from both files, so the list below is checked too. It
    // is checked against English only, because this line carries the result over to French.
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
            // The size test comes first because size() - 5 is unsigned: for a key of three
            // characters it would wrap to a huge position and compare would throw.
            if (item.key.size() < 5 || item.key.compare(item.key.size() - 5, 5, "-text") != 0)
                continue;
            size_t start = 0;
            // The <= keeps an empty last paragraph in the check. "Doc: a" has 6 characters, so
            // start becomes 8 and the loop ends; with two trailing newlines the size is 8, and the
            // empty paragraph at 8 is examined and fails.
            while (start <= item.value.size()) {
                // When no blank line follows, find returns npos, and the minimum turns that into
                // the end of the text.
                const size_t end = std::min(item.value.find("\n\n", start), item.value.size());
                const std::string paragraph = item.value.substr(start, end - start);
                // Without a colon this takes the whole paragraph, so the failure message below
                // shows the offending text.
                const std::string speaker = paragraph.substr(0, paragraph.find(':'));
                EXPECT_NE(paragraph.find(':'), std::string::npos) << file << " " << item.key;
                EXPECT_TRUE(speaker == "Doc" || speaker == "Doc2" || speaker == "Echo")
                    << file << " " << item.key << ": '" << speaker << "'";
                // Skips exactly the two newlines found. A third one would begin the next
                // paragraph, giving the speaker "\nEcho", which is refused.
                start = end + 2;
            }
        }
    }
}

}  // namespace
}  // namespace zelvane::testing
