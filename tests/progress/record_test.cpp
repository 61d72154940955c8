// The progress record's JSON form and its dates.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

#include "progress/record/persistent_data.h"

namespace zelvane::progress {
namespace {

DateTime at(const char* text) { return DateTime::parse(text).value(); }

TEST(Record, WritesTheFixedFormAndReadsItBack) {
    PersistentDataHolder h;
    PersistentData& d = h.data.emplace();
    d.score = {{"levels.story.debut", 12}, {"levels.story.x", 9999}};
    d.bestStoryLevelIdx = 2;
    d.globalTurnCount = 57;
    d.acquiredKeys["levels.story.k"] = {at("2024-05-03T14:22:31.1234567+02:00"), "dev-1", 1};
    d.consumedKeys["03"] = {at("2024-05-04T00:00:00.0000000-05:30"), "dev-2", 5};
    d.stat["restarts"] = 3;
    d.lastMultiLevelIdx = 1;
    const std::string json = toJson(h);
    EXPECT_EQ(
        json,
        R"({"data":{"score":{"levels.story.debut":12,"levels.story.x":9999},"bestStoryLevelIdx":2,)"
        R"("globalTurnCount":57,"acquiredKeys":{"levels.story.k":{"date":"2024-05-03T14:22:31.1234560+02:00",)"
        R"("device":"dev-1","amount":1}},"consumedKeys":{"03":{"date":"2024-05-04T00:00:00.0000000-05:30",)"
        R"("device":"dev-2","amount":5}},"stat":{"restarts":3},"lastChallengeLevelIdx":-1,"lastMultiLevelIdx":1}})");
    const PersistentDataHolder back = holderFromJson(json);
    ASSERT_TRUE(back.data);
    // The same moments (dates are read into the device's local time).
    EXPECT_EQ(back.data->acquiredKeys.at("levels.story.k").date.unixMicros,
              d.acquiredKeys.at("levels.story.k").date.unixMicros);
    EXPECT_EQ(back.data->consumedKeys.at("03").amount, 5);
    EXPECT_EQ(back.data->score, d.score);
    EXPECT_EQ(back.data->stat, d.stat);
    EXPECT_EQ(back.data->lastChallengeLevelIdx, -1);
    EXPECT_EQ(toJson(holderFromJson(toJson(back))), toJson(back));
}

TEST(Record, ScoreKeysOfAnyTextAreWrittenInOrderBetweenPlainOnes) {
    // Plain keys take a quicker road than escaped ones; the commas and values stay in place.
    PersistentDataHolder h;
    PersistentData& d = h.data.emplace();
    d.score = {{"\x01", -2147483648},
               {"a\"b", 0},
               {"z", 2147483647},
               {"\xC3\xA9", 7},
               {"\xFF", 1}};  // invalid UTF-8: written as U+FFFD
    const std::string json = toJson(h);
    EXPECT_EQ(json.substr(0, json.find(",\"bestStoryLevelIdx\"")),
              "{\"data\":{\"score\":{\"\\u0001\":-2147483648,\"a\\\"b\":0,\"z\":2147483647,"
              "\"\xC3\xA9\":7,\"\xEF\xBF\xBD\":1}");
    d.score.erase("\xFF");
    EXPECT_EQ(holderFromJson(toJson(h)), h);
}

TEST(Record, ReadsLenientlyWhereNothingIsLostAndRefusesTheRest) {
    // Unknown members ignored, missing ones constructed, null maps and whole floats accepted.
    const auto h = holderFromJson(
        R"({"data":{"bestStoryLevelIdx":4.0,"score":null,"extra":[1,2],"stat":{"a":1}},"v":2})");
    ASSERT_TRUE(h.data);
    EXPECT_EQ(h.data->bestStoryLevelIdx, 4);
    EXPECT_TRUE(h.data->score.empty());
    EXPECT_EQ(h.data->lastChallengeLevelIdx, -1);
    EXPECT_EQ(h.data->stat.at("a"), 1);
    EXPECT_FALSE(holderFromJson(R"({"data":null})").data);
    EXPECT_FALSE(holderFromJson(R"({})").data);
    for (const char* bad :
         {"", "{", "[]", "12", R"({"data":[]})", R"({"data":{"score":{"a":"x"}}})",
          R"({"data":{"globalTurnCount":1.5}})", R"({"data":{"globalTurnCount":3000000000}})",
          R"({"data":{"acquiredKeys":{"k":{"date":"yesterday"}}}})"})
        EXPECT_THROW(holderFromJson(bad), RecordFormatError) << bad;
}

TEST(Record, RefusalsSayWhereInPrintableText) {
    // The stored text may hold any bytes; the message goes to the log as one clean line.
    struct Case {
        std::string text;
        const char* message;
    } cases[] = {
        {R"({"data":{"stat":{"a\u0001\tb":"x"}}})",
         "data.stat.a??b: expected an integer, got a string"},
        {"{\"data\":{\"acquiredKeys\":{\"k\":{\"date\":\"\x7F\"}}}}",
         "data.acquiredKeys.k.date: not a date: ?"},
        {"{\"data\":\xC3\xA9}",
         "not valid JSON: parse error at line 1, column 9: syntax error while parsing value - "
         "invalid literal; last read: '\"data\":?'"},
    };
    for (const auto& c : cases) {
        try {
            holderFromJson(c.text);
            ADD_FAILURE() << "accepted: " << c.text;
        } catch (const RecordFormatError& e) {
            EXPECT_EQ(std::string(e.what()), c.message);
        }
    }
}

// The device's local time west of UTC and off the hour, for one test.
class LocalTimeWest {
public:
    LocalTimeWest() {
        if (const char* tz = std::getenv("TZ")) saved_ = tz;
        setenv("TZ", "<-0330>3:30", 1);
        tzset();
    }
    ~LocalTimeWest() {
        if (saved_)
            setenv("TZ", saved_->c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }

private:
    std::optional<std::string> saved_;
};

TEST(Record, WhatIsReadIsWrittenAndReadBackTheSame) {
    // Found by fuzzing: a transaction without a date read as UTC, every other in local time.
    LocalTimeWest zone;
    const char* texts[] = {
        R"({"data":{"acquiredKeys":{"w":{"device":"d","amount":2}}}})",
        R"({"data":{"consumedKeys":{"c":{"date":"2024-05-07 09:10:11 -05:00","amount":5}},)"
        R"("stat":{"a":-2147483648}}})",
    };
    for (const char* text : texts) {
        const PersistentDataHolder h = holderFromJson(text);
        EXPECT_EQ(holderFromJson(toJson(h)), h) << text;
    }
}

TEST(Record, TheGamesOwnFormReadsLikeAnyOtherSpellingOfIt) {
    // The game's own compact form takes a quicker road than other JSON; both must agree, and
    // a canonical-looking text that is wrong still gets the full reader's message.
    PersistentDataHolder h;
    PersistentData& d = h.data.emplace();
    d.score = {{"", 0}, {"a", -2147483648}, {"levels.story.b", 2147483647}, {"z", 9999}};
    d.acquiredKeys["k"] = {at("2024-05-03T14:22:31.1234560+02:00").toLocal(), "dev", 3};
    d.consumedKeys["c é"] = {at("2024-05-04T00:00:00Z").toLocal(), "d\"q", -1};  // escaped
    d.stat["s"] = 7;
    d.lastChallengeLevelIdx = 4;
    const std::string json = toJson(h);
    std::string spaced = json;
    spaced.insert(spaced.find(":{") + 1, " ");  // the same record, not in the compact form
    EXPECT_EQ(holderFromJson(json), h);
    EXPECT_EQ(holderFromJson(spaced), h);
    // A duplicate key counts by its last value on both roads.
    EXPECT_EQ(holderFromJson(R"({"data":{"score":{"a":1,"a":2},"bestStoryLevelIdx":0,)"
                             R"("globalTurnCount":0,"acquiredKeys":{},"consumedKeys":{},)"
                             R"("stat":{},"lastChallengeLevelIdx":-1,"lastMultiLevelIdx":0}})")
                  .data->score.at("a"),
              2);
    const std::pair<const char*, const char*> refused[] = {
        {R"({"data":{"score":{"a":012}}})", "not valid JSON"},
        {R"({"data":{"score":{"a":2147483648}}})", "data.score.a: integer out of range"},
        {R"({"data":{"score":{"a":1}},"bestStoryLevelIdx":0}})", "not valid JSON"},
    };
    for (const auto& [text, says] : refused) {
        try {
            holderFromJson(text);
            ADD_FAILURE() << text;
        } catch (const RecordFormatError& e) {
            EXPECT_NE(std::string(e.what()).find(says), std::string::npos) << e.what();
        }
    }
}

TEST(Dates, ReadTheFormsOfTheRecordAndTheCalendarOrigin) {
    struct Case {
        const char* text;
        std::int64_t unixSeconds;
        int offset;
    } cases[] = {
        {"2019-11-11 00:00:00 +00:00", 1573430400, 0},
        {"2019-11-11T00:00:00Z", 1573430400, 0},
        {"2019-11-11T01:30:00+01:30", 1573430400, 90},
        {"2019-11-10T19:00:00.5-0500", 1573430400, -300},
        {"2000-02-29T12:00:00+00", 951825600, 0},
    };
    for (const auto& c : cases) {
        const auto d = DateTime::parse(c.text);
        ASSERT_TRUE(d) << c.text;
        EXPECT_EQ(d->unixMicros / 1'000'000, c.unixSeconds) << c.text;
        EXPECT_EQ(d->offsetMinutes, c.offset) << c.text;
        EXPECT_EQ(DateTime::parse(d->toIso8601()), d) << c.text;
    }
    EXPECT_EQ(DateTime::parse("2019-11-10T19:00:00.5-0500")->unixMicros % 1'000'000, 500000);
    // The first and last moments read, shown in any offset that is read, read back.
    for (const char* edge : {"0001-01-02T00:00:00Z", "9999-12-30T23:59:59.999999Z"})
        for (int offset : {-18 * 60, 0, 18 * 60}) {
            DateTime d = at(edge);
            d.offsetMinutes = offset;
            EXPECT_EQ(DateTime::parse(d.toIso8601()), d) << edge << " " << offset;
        }
    for (const char* bad :
         {"", "2019-13-01T00:00:00Z", "2019-02-30T00:00:00Z", "2019-11-11T25:00:00Z", "2019-11-11",
          "2019-11-11T00:00:00+2", "2019-11-11T00:00:00Zjunk",
          // Found by fuzzing: moments that some local time would show with a year of other
          // than four digits, which would then be written and never read again.
          "0000-01-01T00:00:00+14:00", "0001-01-01T12:00:00Z", "9999-12-31T00:00:00Z",
          "9999-12-30T23:59:59-01:00"})
        EXPECT_FALSE(DateTime::parse(bad)) << bad;
    EXPECT_EQ(dateFromJson(dateToJson(at("2024-01-02T03:04:05.6789+01:00"))),
              at("2024-01-02T03:04:05.6789+01:00"));
    EXPECT_FALSE(dateFromJson("not json"));
}

}  // namespace
}  // namespace zelvane::progress
