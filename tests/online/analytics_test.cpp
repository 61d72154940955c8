// Analytics: the visitor id, the request of each event (sent to a fake Matomo server), the URL
// encoding of its values, the custom data and the path's text.
#include "online/api/analytics.h"

#include <gtest/gtest.h>

#include <regex>

#include "platform/engine.h"
#include "progress/game_data.h"
#include "tests/online/fake_service.h"

namespace zelvane::testing {
namespace {

using online::api::Analytics;

// Pins whatever would change from run to run (the stored visitor id, the random source and the
// screen size) so that a request can be compared as a whole text. A test calls an Analytics
// method, then sent() drives the client until the request has reached the fake server and hands
// back what was recorded. The level set up here gives the label that the level events carry.
class AnalyticsTest : public OnlineTest {
protected:
    void SetUp() override {
        OnlineTest::SetUp();
        platform::Preferences::setString(Analytics::VISITOR_ID_KEY, "abcdef0123456789");
        // Ignores its bounds and gives 42 for each draw, which the request shows padded to six
        // digits as rand=000042.
        Analytics::setRandom([](int, int) { return 42; });
        Analytics::setScreenSize([] { return std::pair<int, int>{450, 800}; });
        level.chapter = "02";
        level.level = "07";
        level.path = "Levels/story/my level.json";
    }
    // The random source and the screen size are static and would outlast this test, so empty
    // functions replace the lambdas before the base tears down the rest.
    void TearDown() override {
        Analytics::setRandom({});
        Analytics::setScreenSize({});
        OnlineTest::TearDown();
    }
    // The one request the fake server got, after the client sent it.
    Recorded sent() {
        // The client makes progress only while it is pumped. The 400 rounds are a ceiling: an
        // answer that never comes fails the count below instead of hanging the test.
        for (int i = 0; i < 400 && platform::Http::pending() > 0; ++i) {
            platform::Http::pump();
            platform::Http::wait(5);
        }
        // The records are copied before they are cleared, so the next call of sent() counts only
        // its own event.
        auto r = service.requests();
        service.clear();
        // An ASSERT cannot be used in a function that returns a value, so the test goes on after a
        // wrong count and the next line must not read r[0] of an empty list.
        EXPECT_EQ(r.size(), 1u);
        return r.empty() ? Recorded{} : r[0];
    }
    level::LevelData level;
};

TEST_F(AnalyticsTest, ARequestCarriesTheSiteVisitorPlatformAndScreen) {
    // Comparing the whole text fixes the order of the parameters too. Empty custom data adds no
    // cvar at the end.
    EXPECT_EQ(Analytics::GetRequest("GameOver", ""),
              service.url() +
                  "/piwik.php?idsite=5&rec=1&action_name=GameOver&apiv=1&rand=000042"
                  "&_id=abcdef0123456789&ua=" +
                  Analytics::UA() + "&res=450x800");
    // The same request without data is a prefix of this one, so its length cuts off everything but
    // cvar. Braces, quotes, colon, brackets, comma and space are encoded, while letters and digits
    // stay: "a b" becomes %22a%20b%22.
    EXPECT_EQ(Analytics::GetRequest("X", "{\"1\":[\"a b\", 1]}")
                  .substr(Analytics::GetRequest("X", "").size()),
              "&cvar=%7B%221%22%3A%5B%22a%20b%22%2C%201%5D%7D");
}

TEST_F(AnalyticsTest, EachEventSendsItsParameters) {
    using Params = std::multimap<std::string, std::string>;
    // Built from the fixture's level: C with chapter 02, L with level 07, then @ and the path.
    const std::string label = "C02L07@Levels/story/my level.json";
    const std::string data = Analytics::customData(12, 3.5, 0, "['1,2']");
    // Each row sends one event and lists the parameters that belong to it alone. The LevelFailed
    // row passes the value 0 to show that a zero is still sent as e_v and not left out.
    struct Case {
        const char* name;
        std::function<void()> send;
        Params expected;  // besides idsite, rec, apiv, rand, _id, ua, res
    } cases[] = {
        {"GameOver", [] { Analytics::GameOver(); }, {{"action_name", "GameOver"}}},
        {"BackToMenu", [] { Analytics::BackToMenu(); }, {{"action_name", "BackToMenu"}}},
        {"CapsuleLeft",
         [this] { Analytics::CapsuleLeft(level); },
         {{"action_name", "CapsuleLeft"},
          {"e_c", "Level"},
          {"e_a", "CapsuleLeft"},
          {"e_n", label}}},
        {"LevelStart",
         [this] { Analytics::LevelStart(level); },
         {{"action_name", "LevelStart"}, {"e_c", "Level"}, {"e_a", "Start"}, {"e_n", label}}},
        {"LevelCompleted",
         [&] { Analytics::LevelCompleted(level, data); },
         {{"action_name", "LevelStart"},
          {"e_c", "Level"},
          {"e_a", "Completed"},
          {"e_n", label},
          {"cvar", data}}},
        {"LevelFailed",
         [&] { Analytics::LevelFailed(level, 0, data); },
         {{"action_name", "LevelStart"},
          {"e_c", "Level"},
          {"e_a", "Failed"},
          {"e_n", label},
          {"e_v", "0"},
          {"cvar", data}}},
        {"LevelNote",
         [this] { Analytics::LevelNote(level, 4); },
         {{"action_name", "LevelStart"},
          {"e_c", "Level"},
          {"e_a", "Note"},
          {"e_n", label},
          {"e_v", "4"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.send();
        const Recorded r = sent();
        // A POST with an empty body: the parameters travel in the address only.
        EXPECT_EQ(r.method, "POST");
        EXPECT_EQ(r.path, "/piwik.php");
        EXPECT_EQ(r.body, "");
        Params extra = r.params;
        // On a multimap, erase returns how many entries it removed, so a parameter that is missing
        // (0) or sent twice (2) fails here. What is left must be exactly the row's own parameters,
        // so an unexpected one fails as well.
        for (const char* fixed : {"idsite", "rec", "apiv", "rand", "_id", "ua", "res"})
            EXPECT_EQ(extra.erase(fixed), 1u) << fixed;
        EXPECT_EQ(extra, c.expected);
    }
    // The label's space travels encoded.
    Analytics::LevelStart(level);
    // The params compared above were already decoded by the server. Only the raw query shows the
    // encoding: @ as %40, / as %2F and the space as %20.
    EXPECT_NE(sent().query.find("e_n=C02L07%40Levels%2Fstory%2Fmy%20level.json"),
              std::string::npos);
}

TEST_F(AnalyticsTest, TheVisitorIdIsKeptOnceMade) {
    EXPECT_NE(Analytics::GetRequest("A", "").find("&_id=abcdef0123456789&"), std::string::npos);
    // Without the stored id, InitVisitorId has to make one: 16 lowercase hexadecimal digits. The
    // second call finds that id and must leave it alone, or one visitor would count as several.
    platform::Preferences::deleteKey(Analytics::VISITOR_ID_KEY);
    Analytics::InitVisitorId();
    const std::string made = platform::Preferences::getString(Analytics::VISITOR_ID_KEY, "");
    EXPECT_TRUE(std::regex_match(made, std::regex("[0-9a-f]{16}")));
    Analytics::InitVisitorId();
    EXPECT_EQ(Analytics::visitorId(), made);
}

TEST_F(AnalyticsTest, TextsOfTheCustomDataAndThePath) {
    EXPECT_EQ(
        Analytics::customData(12, 3.5, 2, "['1,2']"),
        R"({"1":["turnCount", 12],"2":["duration", 3.5],"3":["restartCount", 2],"4":["path", "['1,2']"]})");
    // A path of 300 characters goes in and no run of 201 may come out, so at most 200 of them are
    // kept.
    EXPECT_EQ(Analytics::customData(1, 1, 0, std::string(300, 'x')).find(std::string(201, 'x')),
              std::string::npos);
    // Coordinates are rounded to the nearest whole number and the third is dropped: 2.2 and 3.7
    // give 2,4, and -0.6 and 0.4 give -1,0. Cutting off the decimals would give 2,3 and 0,0.
    EXPECT_EQ(Analytics::serializePath({{2.2f, 3.7f, 0}, {-0.6f, 0.4f, 0}}), "['2,4','-1,0']");
    EXPECT_EQ(Analytics::serializePath({}), "[]");
    // The well-known SHA-1 digest of "abc", in lowercase hexadecimal.
    EXPECT_EQ(Analytics::Hash("abc"), "a9993e364706816aba3e25717850c26c9cd0d89d");
}

TEST_F(AnalyticsTest, StartingALevelAndEndingAModeAreReported) {
    packagedIndex({"Levels/story/a.json", "Levels/story/b.json", "Levels/challenges/c.json"});
    platform::Engine engine;
    // The scenes do nothing when built, so changing to one needs no real game content.
    for (const char* scene : {"Game", "TheEnd", "LevelSelector"})
        engine.registerScene(scene, [](platform::Engine&, platform::Scene&) {});
    // Levels are indexed from 0 but labelled from 1: index 1 is the second story file, b.json,
    // reported as C01L02.
    progress::GameData::gotoLevel(engine, 1, content::GameMode::story);
    const Recorded start = sent();
    EXPECT_EQ(start.params.find("e_a")->second, "Start");
    EXPECT_EQ(start.params.find("e_n")->second, "C01L02@Levels/story/b.json");
    progress::GameData::gotoNextLevel(engine);  // past the story's last level
    EXPECT_EQ(sent().params.find("action_name")->second, "GameOver");
    // The index lists a single challenge, so index 0 is also the last one.
    progress::GameData::currentLevel = 0;
    progress::GameData::saveCurrentMode(content::GameMode::challenges);
    progress::GameData::gotoNextLevel(engine);  // the chapter's last challenge: the menu
    EXPECT_TRUE(service.requests().empty());    // a challenge chapter is no mode's end
}

TEST_F(AnalyticsTest, NothingIsSentWithoutAnEndpoint) {
    // Changes a copy of the current settings, so only the analytics address goes missing.
    auto s = online::api::Online::settings();
    s.matomoBaseUrl = "";
    online::api::Online::set(s);
    Analytics::GameOver();
    // Checked without pumping: the event must not even be queued.
    EXPECT_EQ(platform::Http::pending(), 0u);
    EXPECT_TRUE(service.requests().empty());
}

}  // namespace
}  // namespace zelvane::testing
