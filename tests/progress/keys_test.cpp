// Keys: earning once per source (level keys without the web service, other codes through the
// key check), spending once per destination, the balance, and the weekly calendar in local
// time.
#include <gtest/gtest.h>

#include "engine/level/ascii_level.h"
#include "engine/level/level_file.h"
#include "progress/game_data.h"
#include "tests/content/content_fixture.h"

namespace zelvane::testing {
namespace {

using progress::DateTime;
using progress::GameData;
using progress::KeyTransaction;

// Exercises the key ledger and the weekly calendar of GameData with everything outside replaced.
// The fixture fills GameData's static hooks for device, time zone and clock, and tests that need a
// key check install their own. Earning and spending go through promises and are then checked in
// the stored record, while the calendar calls are plain functions of a date. Because the hooks are
// static, TearDown must clear them before the next test runs.
constexpr std::int64_t MINUTE = 60'000'000;
// Times are counted in microseconds. An hour is already 3,600,000,000, more than a 32-bit integer
// holds, hence the 64-bit type.
constexpr std::int64_t HOUR = 60 * MINUTE;
constexpr std::int64_t DAY = 24 * HOUR;

// 2019-11-11 00:00:00 UTC, the calendar's origin.
std::int64_t origin() { return GameData::startDate().unixMicros; }

class KeysTest : public ContentTest {
protected:
    void SetUp() override {
        ContentTest::SetUp();
        level::AsciiLevelOptions o;
        o.chapter = "01";
        o.level = "01";
        // A real level file is written for s0 because its worth is read from the level: the single
        // k in the row makes it one key. s1 is only listed in the index below.
        asset("Levels/story/s0.json",
              level::writeLevel(level::levelFromAscii({"#####", "#SkE#", "#####"}, o), true));
        // Short texts of the tests' own, so that a refusal shows which message was looked up. The
        // entry ending in a dot is the one expected when a key check answers 0.
        asset("Lang/en.json", R"({"data":[
            {"key":"keys.error.alreadyOwn","value":"Owned already"},
            {"key":"keys.error.noService","value":"No service"},
            {"key":"keys.error.","value":"Refused"}]})");
        packagedIndex({"Levels/story/s0.json", "Levels/story/s1.json"});
        GameData::deviceIdentifier = [] { return std::string("dev-1"); };
        // The offset is in minutes and is added to UTC: 60 puts local time one hour ahead.
        GameData::timeZone = [](std::int64_t) { return 60; };
        // Reads the member at each call and gives offset 0, so a local offset in a result must
        // come from the timeZone hook.
        GameData::wallClock = [this] { return DateTime{clock, 0}; };
    }
    void TearDown() override {
        GameData::deviceIdentifier = nullptr;
        GameData::timeZone = nullptr;
        GameData::wallClock = nullptr;
        // A hook may hold references to a test's local variables, and wallClock holds the fixture
        // itself, so neither may outlive the test.
        GameData::keyCheckHook = nullptr;
        ContentTest::TearDown();
    }
    // Returns a copy, so a record taken before a call can be compared with the one after it.
    progress::PersistentData record() { return *await(GameData::Get(false))->data; }

    // Inside the first week, three days after the origin.
    std::int64_t clock = origin() + 3 * DAY;
};

TEST_F(KeysTest, ALevelsKeyIsEarnedOnceWithoutTheService) {
    int asked = 0;
    GameData::keyCheckHook = [&](const std::string&) {
        ++asked;
        // The hook would answer 5, so an amount of 1 can only come from the level itself. The
        // count of calls confirms that it was never asked.
        return platform::Promise<int>::resolved(5);
    };
    const KeyTransaction t = await(GameData::earnKeys("levels.story.s0"));
    EXPECT_EQ(t.amount, 1);
    EXPECT_EQ(t.device, "dev-1");
    // The same instant as the clock, with the offset changed from 0 to the zone's 60.
    EXPECT_EQ(t.date, (DateTime{clock, 60}));
    // The source's id is what makes a second try fail; the refused call must not replace or add to
    // the first entry, as the size and amount below show.
    EXPECT_EQ(rejection(GameData::earnKeys("levels.story.s0")), "Owned already");
    EXPECT_EQ(asked, 0);
    const auto stored = record().acquiredKeys;
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored.at("levels.story.s0").date.unixMicros, clock);
    EXPECT_EQ(stored.at("levels.story.s0").amount, 1);
    EXPECT_TRUE(await(GameData::hasKey("levels.story.s0")));
    EXPECT_FALSE(await(GameData::hasKey("levels.story.s1")));
}

// Any code that is no level holding keys goes to the key check, which decides its worth.
TEST_F(KeysTest, OtherCodesAreWorthWhatTheKeyCheckSays) {
    struct Case {
        const char* code;
        bool hook;                    // the key check exists
        int amount;                   // its answer, or (below 0) a refusal
        const char* earnedOrRefused;  // "" when earned
    } cases[] = {
        {"SPRING20", true, 3, ""},
        {"levels.story.s1", true, 2, ""},  // a level without keys is no level's key
        {"OLD", true, 0, "Refused"},
        {"WRONG", true, -1, "This code is not valid."},
        {"ANY", false, 0, "No service"},
        {"", true, 4, "Type a code first."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        std::vector<std::string> asked;
        GameData::keyCheckHook = nullptr;
        if (c.hook)
            GameData::keyCheckHook = [&asked, &c](const std::string& code) {
                asked.push_back(code);
                // Two kinds of refusal: a rejection passes its own text through to the player,
                // while an answer of 0 resolves normally and is turned into a translated refusal
                // by earnKeys.
                return c.amount < 0 ? platform::Promise<int>::rejected("This code is not valid.")
                                    : platform::Promise<int>::resolved(c.amount);
            };
        // Earned codes stay in the store from case to case, so each refusal is compared with the
        // record just before it, not with an empty one.
        const auto before = record().acquiredKeys;
        const std::string refused = rejection(GameData::earnKeys(c.code));
        EXPECT_EQ(refused, c.earnedOrRefused);
        // An empty text from rejection means that the promise resolved.
        if (refused.empty()) {
            EXPECT_EQ(record().acquiredKeys.at(c.code).amount, c.amount);
            // Asked exactly once, with the code as it was typed.
            EXPECT_EQ(asked, std::vector<std::string>{c.code});
        } else {
            EXPECT_EQ(record().acquiredKeys, before);  // nothing stored
        }
    }
    // The 3 keys of SPRING20 and the 2 of s1; the refused codes add nothing.
    EXPECT_EQ(await(GameData::getRemainingKeys()), 5);
}

TEST_F(KeysTest, ADestinationOpensOnceAndTheBalanceIsEarnedMinusSpent) {
    GameData::keyCheckHook = [](const std::string&) {
        return platform::Promise<int>::resolved(11);
    };
    await(GameData::earnKeys("levels.story.s0"));
    await(GameData::earnKeys("GIFT"));
    await(GameData::consumeKeys("chapter2", GameData::unlockChallengeCost));
    // The destination decides, not the balance: 7 keys are left, enough to pay 5 again, yet the
    // call is refused and nothing more is spent.
    EXPECT_EQ(rejection(GameData::consumeKeys("chapter2", GameData::unlockChallengeCost)),
              "Already unlocked chapter2. No need to buy it again!");
    const auto h = await(GameData::Get(false));
    // One key from the level and 11 from the code make 12; one unlocking took 5, so 7 remain.
    EXPECT_EQ(GameData::getTotalKeys(*h), 12);
    EXPECT_EQ(GameData::getConsumedKeys(*h), 5);
    EXPECT_EQ(await(GameData::getRemainingKeys()), 7);
    // Amounts from another device are summed without wrapping.
    h->data->acquiredKeys["huge"] =
        KeyTransaction{{}, "x", std::numeric_limits<std::int32_t>::max()};
    // The true sum would be 12 + 2147483647, so the total stops at the largest value. The entry is
    // added only to the holder in memory and is not persisted.
    EXPECT_EQ(GameData::getTotalKeys(*h), std::numeric_limits<std::int32_t>::max());
}

// In each row the wait is the week number times seven days, less the time since the origin: 13
// days is week 2, so 14 - 13 leaves one day. A week's first instant belongs to it and has a full
// week to go. At 25 hours before the origin, one whole day back, the week is 0 and ends at the
// origin.
TEST_F(KeysTest, TheWeekOfADateAndTheTimeToTheNext) {
    struct Case {
        std::int64_t sinceOrigin;
        int week;
        std::int64_t untilNext;
    } cases[] = {
        {0, 1, 7 * DAY},
        {7 * DAY - 1, 1, 1},
        {7 * DAY, 2, 7 * DAY},
        {13 * DAY, 2, DAY},
        {14 * DAY - MINUTE, 2, MINUTE},
        {14 * DAY, 3, 7 * DAY},
        {-HOUR, 1, 7 * DAY + HOUR},  // whole days truncate towards zero
        {-DAY - HOUR, 0, DAY + HOUR},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sinceOrigin);
        // The offset equals the one the zone hook gives, so it cancels out against the origin's
        // and only the elapsed time counts.
        const DateTime d{origin() + c.sinceOrigin, 60};
        EXPECT_EQ(GameData::getWeeklyIndex(d), c.week);
        EXPECT_EQ(GameData::getWeeklyCode(d), "weekly" + std::to_string(c.week));
        EXPECT_EQ(GameData::getNextWeeklyTime(d).count(), c.untilNext);
    }
}

// Weeks follow the local clock: after a change to summer time the new week begins at the
// same local hour, an hour earlier in UTC.
TEST_F(KeysTest, WeeksBeginAtTheSameLocalHourAcrossAChangeOfTime) {
    // The zone moves from 60 to 120 minutes in the middle of week 1, so the origin and the end of
    // that week have different offsets.
    const std::int64_t change = origin() + 3 * DAY;
    GameData::timeZone = [change](std::int64_t t) { return t < change ? 60 : 120; };
    EXPECT_EQ(GameData::startDate(), (DateTime{origin(), 60}));
    // Local time has gained an hour since the origin, so week 2 starts at seven days less one hour
    // in UTC; this is a minute before. The offset 0 given here must be replaced by the zone's 120,
    // or the week would start later.
    const DateTime beforeWeek2{origin() + 7 * DAY - HOUR - MINUTE, 0};
    EXPECT_EQ(GameData::getWeeklyIndex(beforeWeek2), 1);
    EXPECT_EQ(GameData::getNextWeeklyTime(beforeWeek2).count(), MINUTE);
    EXPECT_EQ(GameData::getWeeklyCode(DateTime{origin() + 7 * DAY - HOUR, 0}), "weekly2");
}

}  // namespace
}  // namespace zelvane::testing
