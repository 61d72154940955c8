// The progress store: the record's three sources, its writes and their errors, the settings,
// and the rules of best levels, scores and turn counts.
#include "progress/game_data.h"

#include <gtest/gtest.h>

#include "platform/credentials.h"
#include "platform/engine.h"
#include "platform/log.h"
#include "platform/preferences.h"
#include "tests/content/content_fixture.h"

namespace zelvane::testing {
namespace {

using platform::Preferences;
using progress::GameData;
using progress::GameMode;
using progress::HolderPtr;

// Drives GameData through its static calls and checks both what they return and what they leave in
// the preference store. A test usually puts a record or single keys in place, makes one call, then
// reads the record back through Get, so a result counts only once it has been written.
// Asynchronous calls give promises, which await settles and rejection turns into the error text.
// The tests need a preference store that starts without progress, since several expect defaults or
// absent keys before their first write.
class GameDataTest : public ContentTest {
protected:
    void SetUp() override {
        ContentTest::SetUp();
        // The multi level sits between two story levels on purpose: a position in the index is
        // then not a position among the story levels. Story level 2 is s2, although s2 is the
        // fourth path.
        packagedIndex({"Levels/story/s0.json", "Levels/multi/m0.json", "Levels/story/s1.json",
                       "Levels/story/s2.json"});
    }
    // Goes through Get each time instead of keeping a holder, so it picks up text put straight
    // into the preferences, as the unusable-record test needs.
    HolderPtr record() { return await(GameData::Get(false)); }
    // A record stored as it is, as an earlier run would have left it.
    void store(const progress::PersistentData& d) {
        // Persist takes a shared holder, so the plain data is wrapped first. With false as second
        // argument no upload is tried, and the call succeeds without an account.
        auto h = std::make_shared<progress::PersistentDataHolder>();
        h->data = d;
        await(GameData::Persist(h, false));
    }
};

TEST_F(GameDataTest, AFirstStartBuildsAndStoresAnEmptyRecord) {
    const HolderPtr h = record();
    ASSERT_TRUE(h && h->data);
    // The whole map is compared, so it also shows that the multi level gets no entry. 9999 stands
    // for a level without a recorded score; being high, it lets a first win of, say, 15 turns
    // replace it as a lower score.
    EXPECT_EQ(h->data->score, (std::map<std::string, int>{{"levels.story.s0", 9999},
                                                          {"levels.story.s1", 9999},
                                                          {"levels.story.s2", 9999}}));
    EXPECT_EQ(h->data->bestStoryLevelIdx, 0);
    EXPECT_EQ(h->data->globalTurnCount, 0);
    // The challenge index starts at -1 while the story and multi ones start at 0, so a default of
    // 0 for all three would fail here.
    EXPECT_EQ(h->data->lastChallengeLevelIdx, -1);
    EXPECT_EQ(h->data->lastMultiLevelIdx, 0);
    EXPECT_TRUE(Preferences::hasKey(GameData::SERIALIZED_DATA));
    // Building the first record also sets a sync time, although nothing was uploaded.
    EXPECT_TRUE(GameData::getLastSyncTime());
}

TEST_F(GameDataTest, AnOlderVersionsProgressIsTakenOnceByPosition) {
    Preferences::setInt("bestLevelstory", 2);
    Preferences::setInt("globalTurnCount", 57);
    Preferences::setInt("scorestory0", 12);
    Preferences::setInt("scorestory2", 30);  // the third story level
    Preferences::setInt("scorestory1", 99);  // never won in that version: absent below
    // Deleting the key makes the score absent rather than zero, so s1 must come out as 9999 and
    // not as 0 or 99.
    Preferences::deleteKey("scorestory1");
    const HolderPtr h = record();
    EXPECT_EQ(h->data->bestStoryLevelIdx, 2);
    EXPECT_EQ(h->data->globalTurnCount, 57);
    EXPECT_EQ(h->data->score.at("levels.story.s0"), 12);
    EXPECT_EQ(h->data->score.at("levels.story.s1"), 9999);
    // The number in the older key counts story levels only: scorestory2 lands on s2. Counting over
    // the whole index would give it to s1.
    EXPECT_EQ(h->data->score.at("levels.story.s2"), 30);
    // Once stored, the record wins over the older keys.
    Preferences::setInt("globalTurnCount", 1000);
    EXPECT_EQ(record()->data->globalTurnCount, 57);
    EXPECT_TRUE(Preferences::hasKey("bestLevelstory"));  // left in place
}

// Text that cannot be parsed or has the wrong shape is logged as an error, while a null data
// member is replaced silently. Either way the caller gets a usable record.
TEST_F(GameDataTest, AnUnusableStoredRecordIsRebuiltAndReplaced) {
    struct Case {
        const char* text;
        bool logged;
    } cases[] = {{"", false},
                 {R"({"data":null})", false},
                 {"{ broken", true},
                 {R"({"data":{"score":[]}})", true}};
    for (const auto& c : cases) {
        // The older key marks where the rebuilt record came from: a turn count of 5 can only be
        // read from here, since no case's text holds one.
        Preferences::setInt("globalTurnCount", 5);
        Preferences::setString(GameData::SERIALIZED_DATA, c.text);
        platform::LogCapture log;
        EXPECT_EQ(record()->data->globalTurnCount, 5) << c.text;
        EXPECT_EQ(log.contains(platform::LogLevel::Error, "serializedData: "), c.logged) << c.text;
        // The rebuilt record must also have overwritten the bad text, otherwise each later start
        // would rebuild and log again. The next line reads it back straight from the preferences.
        EXPECT_NE(Preferences::getString(GameData::SERIALIZED_DATA).value_or(""), c.text);
        EXPECT_TRUE(GameData::GetFromPreferences()->data);
    }
}

TEST_F(GameDataTest, PersistRefusesNothingAndAnUploadWithoutAnAccount) {
    EXPECT_EQ(rejection(GameData::Persist(nullptr, false)), "dataH should not be null.");
    EXPECT_FALSE(Preferences::hasKey(GameData::SERIALIZED_DATA));
    auto h = record();
    h->data->stat["x"] = 1;
    // The local write comes before the upload, so a rejection here does not mean that the progress
    // was lost. Callers must not take it as "not saved".
    EXPECT_EQ(rejection(GameData::Persist(h, true)), "Could not send data to server.");
    EXPECT_EQ(GameData::GetFromPreferences()->data->stat.at("x"), 1);  // written all the same
    // With an account but no web service to reach, the upload fails; the record is stored.
    GameData::saveEmail("a@b.c");
    GameData::saveToken("t0k3n");
    h->data->stat["x"] = 2;
    // This error is a translated text, so it is looked up through T, unlike the fixed messages
    // above. The new value 2 tells this write from the earlier one.
    EXPECT_EQ(rejection(GameData::Persist(h, true)),
              content::StreamData::T("ui.error.cantReachServer"));
    EXPECT_EQ(GameData::GetFromPreferences()->data->stat.at("x"), 2);
}

// Story keeps the furthest level: with 7 stored, a win of 3 leaves 7 and a win of 8 gives 8.
// Challenges and multi keep the latest win even when it is lower: 7 stored and 4 won gives 4.
TEST_F(GameDataTest, BestLevelsFollowTheRuleOfEachMode) {
    struct Case {
        GameMode mode;
        int before, won;  // the stored value, the level index + 1 of the win
        int after;
    } cases[] = {
        {GameMode::story, 7, 3, 7},      {GameMode::story, 7, 8, 8},
        {GameMode::challenges, 7, 4, 4}, {GameMode::challenges, -1, 1, 1},
        {GameMode::multi, 5, 2, 2},
    };
    for (const auto& c : cases) {
        progress::PersistentData d;
        // All three fields get the same starting value, so a write to the wrong mode's field
        // leaves the expected one unchanged and fails the cases where the value must move.
        d.bestStoryLevelIdx = d.lastChallengeLevelIdx = d.lastMultiLevelIdx = c.before;
        store(d);
        await(GameData::endLevel(c.mode, c.won, "levels.story.s0", 10));
        EXPECT_EQ(GameData::getBestLevelIdx(*record(), c.mode), c.after)
            << content::modeName(c.mode);
    }
    const auto h = record();
    // Demo and editor have fixed answers that do not depend on the record: 999 and 0.
    EXPECT_EQ(GameData::getBestLevelIdx(*h, GameMode::demo), 999);
    EXPECT_EQ(GameData::getBestLevelIdx(*h, GameMode::editor), 0);
    // No best level in the other modes: nothing of the win is stored.
    store(progress::PersistentData{});
    // The mode must be refused before anything is changed: a late refusal would leave 10 turns
    // counted and a score of 10 for s0.
    EXPECT_EQ(rejection(GameData::endLevel(GameMode::demo, 1, "levels.story.s0", 10)),
              "Mode demo best level is not implemented");
    EXPECT_EQ(record()->data->globalTurnCount, 0);
    EXPECT_EQ(GameData::getScore(*record(), "levels.story.s0"), 9999);
}

TEST_F(GameDataTest, OnlyALowerScoreReplacesTheRecordedOne) {
    struct Step {
        int turns, recorded;
    } steps[] = {{15, 15}, {12, 12}, {15, 12}, {12, 12}};
    // The steps share one stored record, so their order matters: 15 is recorded first, 12 replaces
    // it, the next 15 is ignored and an equal 12 changes nothing.
    for (const auto& s : steps) {
        await(GameData::endLevel(GameMode::story, 1, "levels.story.s1", s.turns));
        EXPECT_EQ(await(GameData::getScore("levels.story.s1")), s.recorded) << s.turns;
    }
    // An id that is in no index reads as 9999 instead of failing.
    EXPECT_EQ(await(GameData::getScore("levels.unknown")), 9999);
    // Won and lost attempts both count their turns.
    EXPECT_EQ(await(GameData::getGlobalTurnCount()), 15 + 12 + 15 + 12);
    await(GameData::incTurnCount(8));
    // The four wins add 54 turns, including those that did not improve the score, and 8 more make
    // 62. The plain turnCount call must agree with the stored total.
    EXPECT_EQ(await(GameData::getGlobalTurnCount()), 62);
    EXPECT_EQ(GameData::turnCount(), 62);
}

TEST_F(GameDataTest, SettingsReadTheirDefaultsAndNamesIgnoringCase) {
    EXPECT_EQ(GameData::getCurrentMode(), GameMode::story);
    // With nothing saved the mode is story, but a text that names no mode gives none, so the two
    // cases must stay apart. The spelling "infinte" belongs to the stored text as well as to the
    // enumerator.
    const std::pair<const char*, GameMode> modes[] = {{"STORY", GameMode::story},
                                                      {"Challenges", GameMode::challenges},
                                                      {"infinte", GameMode::infinte},
                                                      {"nonsense", GameMode::none}};
    for (const auto& [text, mode] : modes) {
        Preferences::setString(GameData::CURRENT_MODE, text);
        EXPECT_EQ(GameData::getCurrentMode(), mode) << text;
    }
    GameData::saveCurrentMode(GameMode::editor);
    // Saving the mode also updates this static flag, so code that writes the preference directly
    // would leave the flag behind.
    EXPECT_TRUE(GameData::editorMode);
    EXPECT_EQ(Preferences::getString(GameData::CURRENT_MODE).value_or(""), "editor");

    EXPECT_EQ(GameData::Lang(), content::Language::None);
    GameData::setLang(content::Language::None);  // the current value: nothing is written
    EXPECT_FALSE(Preferences::hasKey("lang"));
    // Written past setLang to get an upper-case name into the store. An unknown name falls back to
    // None, the same answer as for no stored language.
    Preferences::setString("lang", "FR");
    EXPECT_EQ(GameData::Lang(), content::Language::fr);
    Preferences::setString("lang", "klingon");
    EXPECT_EQ(GameData::Lang(), content::Language::None);

    EXPECT_FALSE(GameData::AutoSave());
    GameData::setAutoSave(true);
    // The flag is stored as an integer, so 1 is what other readers of this key must expect.
    EXPECT_EQ(Preferences::getInt(GameData::AUTOSAVE), 1);
    EXPECT_EQ(GameData::LastEditedLevel(), "");
    EXPECT_EQ(GameData::CachedAddonsVersion(), "");
}

TEST_F(GameDataTest, EachScreenShapeKeepsItsOwnInputPosition) {
    platform::Engine engine;
    engine.setScreenSize(450, 800);
    // The shape comes from the engine's current screen size: 450 by 800 uses the vertical
    // position, 800 by 450 the horizontal one. Each has its own default.
    EXPECT_EQ(GameData::inputStaticAnchoredPosition(engine), (platform::Vec2{0, 150}));
    engine.setScreenSize(800, 450);
    EXPECT_EQ(GameData::inputStaticAnchoredPosition(engine), (platform::Vec2{265, 150}));
    engine.setScreenSize(450, 800);
    // The setter also goes by the current shape, so the size is turned back to upright first. Only
    // the vertical position moves; the horizontal one keeps its default.
    GameData::setInputStaticAnchoredPosition(engine, {-40, 220});
    EXPECT_EQ(GameData::inputStaticVerticalAnchoredPosition(), (platform::Vec2{-40, 220}));
    EXPECT_EQ(GameData::inputStaticHorizontalAnchoredPosition(), (platform::Vec2{265, 150}));
}

TEST_F(GameDataTest, CountersStopAtTheEndsOfTheirRange) {
    // Found by fuzzing: a stored record near the end of the range made a won level overflow.
    progress::PersistentData d;
    // Seven below the largest 32-bit value, so the 17 turns of the win would pass it by 10. The
    // sum must stop at 2147483647, as wrapping would make it negative.
    d.globalTurnCount = 2147483640;
    d.stat = {{"up", 2147483647}, {"down", -2147483647}};
    store(d);
    await(GameData::endLevel(GameMode::story, 1, "levels.story.s0", 17));
    await(GameData::increaseStat("up", 1));
    // -2147483647 less 5 lies below the smallest 32-bit value, so this counter stops at
    // -2147483648.
    await(GameData::increaseStat("down", -5));
    const HolderPtr h = record();
    EXPECT_EQ(h->data->globalTurnCount, 2147483647);
    EXPECT_EQ(h->data->stat.at("up"), 2147483647);
    EXPECT_EQ(h->data->stat.at("down"), -2147483648);
    // Reaching the limit does not refuse the win: its score is recorded as usual.
    EXPECT_EQ(h->data->score.at("levels.story.s0"), 17);
}

TEST_F(GameDataTest, CountersAndTheAccountsSecrets) {
    // A counter never written reads as 0, so the first increase needs no set-up.
    EXPECT_EQ(await(GameData::getStat("wins")), 0);
    await(GameData::increaseStat("wins", 2));
    await(GameData::increaseStat("wins", 3));
    EXPECT_EQ(await(GameData::getStat("wins")), 5);

    EXPECT_FALSE(GameData::hasKRVAccountAndToken());
    GameData::saveEmail("player@example.org");
    GameData::saveToken("secret-token");
    GameData::saveActivation("00-11-22");
    EXPECT_TRUE(GameData::hasKRVAccountAndToken());
    EXPECT_EQ(GameData::getToken().value_or(""), "secret-token");
    EXPECT_EQ(GameData::getActivation(), "00-11-22");
    // The secrets are not in the preference store as text.
    EXPECT_FALSE(Preferences::hasKey(GameData::TOKEN));
    // The token is kept under a key derived by Credentials, and its stored form must not contain
    // the readable text.
    EXPECT_EQ(Preferences::getString(platform::Credentials::storageKey(GameData::TOKEN))
                  .value_or("")
                  .find("secret"),
              std::string::npos);
    // One call drops both the account and the token.
    GameData::resetAccount();
    EXPECT_FALSE(GameData::hasKRVAccount());
    EXPECT_FALSE(GameData::hasToken());
    EXPECT_EQ(GameData::GetKRVAccount(), "");
}

}  // namespace
}  // namespace zelvane::testing
