// Synchronisation of the progress record with a fake service: the merge rule, Synchronize,
// the upload of Persist, the service's copy for a new device, and play without network whose
// progress reaches the service at the next contact.
#include <gtest/gtest.h>

#include "online/api/korvath_api.h"
#include "platform/engine.h"
#include "progress/game_data.h"
#include "tests/online/fake_service.h"

namespace zelvane::testing {
namespace {

using progress::ChangeNotif;
using progress::GameData;
using progress::GameMode;
using progress::HolderPtr;
using progress::KeyTransaction;
using progress::PersistentData;
using progress::PersistentDataHolder;

// Checks how the device's progress record and the service's copy are merged, stored and uploaded,
// and what remains when the service fails. SyncTest collects the change lists published on the
// engine's event bus, and serviceHolds() turns the fake service into a small store that hands out
// one record and keeps uploads. Synchronize without arguments is rejected when there is no
// account, so account() comes before it. Its promise settles before its upload has arrived, so
// tests that inspect the upload pump the HTTP client until two /data requests, a GET and then a
// POST, are recorded.
KeyTransaction key(int amount, const char* device) {
    KeyTransaction t;
    t.date = *progress::DateTime::parse("2024-05-03T14:22:31+02:00");
    t.device = device;
    t.amount = amount;
    return t;
}

// Even an empty record makes a holder that has one, unlike PersistentDataHolder{}, which the merge
// test uses for a missing record.
PersistentDataHolder holder(PersistentData d) {
    PersistentDataHolder h;
    h.data = std::move(d);
    return h;
}

class SyncTest : public OnlineTest {
protected:
    void SetUp() override {
        OnlineTest::SetUp();
        packagedIndex({"Levels/story/s0.json", "Levels/story/s1.json"});
        GameData::setEventBus(&engine.events());
        published = engine.events().listen<std::vector<ChangeNotif>>(
            [this](const std::vector<ChangeNotif>& c) { events.push_back(c); });
    }
    void TearDown() override {
        // The bus belongs to this fixture's engine, so GameData must drop it before the engine
        // goes.
        GameData::setEventBus(nullptr);
        OnlineTest::TearDown();
    }
    void account() {
        GameData::saveEmail("p@example.org");
        GameData::saveToken("tk");
    }
    // The service holds `remote`: GET /data answers it, POST /data stores the upload and
    // answers it back.
    void serviceHolds(PersistentData remote) {
        // Set before the handler is installed, so that no request can see an empty store.
        stored = toJson(holder(std::move(remote)));
        service.answer([this](const httplib::Request& req, httplib::Response& res) {
            // httplib calls handlers on its own worker threads, and a GET may run beside a POST.
            std::lock_guard<std::mutex> lock(storedMutex);
            if (req.method == "POST") stored = req.body;
            // Every answer hands out a new token, which the client is expected to keep in place of
            // "tk".
            res.set_header("Set-Cookie", "nextToken=rotated; Path=/");
            res.set_content(stored, "application/json");
        });
    }

    platform::Engine engine;
    // Declared after the engine and therefore destroyed before it, while the bus it listens to
    // still exists.
    platform::Subscription published;
    std::vector<std::vector<ChangeNotif>> events;
    std::mutex storedMutex;
    std::string stored;
};

TEST_F(SyncTest, TheMergeKeepsTheBestOfBothSides) {
    PersistentData local, server;
    // A lower score is better: "a" takes 12 over 14 and "b" takes 30 over 9999. "c" and "d" exist
    // on one side only and are both kept.
    local.score = {{"a", 14}, {"b", 9999}, {"c", 5}};
    server.score = {{"a", 12}, {"b", 30}, {"d", 7}};
    // "lvl1" is on both sides with different amounts, and the device's 1 must stand against the
    // server's 9; amounts are neither added nor compared.
    local.acquiredKeys = {{"lvl1", key(1, "here")}};
    server.acquiredKeys = {{"lvl1", key(9, "there")}, {"week3", key(2, "there")}};
    server.consumedKeys = {{"02", key(5, "there")}};
    local.globalTurnCount = 400;
    server.globalTurnCount = 900;
    local.bestStoryLevelIdx = 6;
    server.bestStoryLevelIdx = 4;
    local.lastChallengeLevelIdx = 3;
    server.lastChallengeLevelIdx = 9;
    local.lastMultiLevelIdx = 1;
    server.lastMultiLevelIdx = 8;
    local.stat = {{"x", 1}};
    server.stat = {{"x", 5}, {"y", 2}};

    PersistentDataHolder l = holder(local);
    // The list starts with an old entry to show that the merge replaces its contents instead of
    // appending.
    std::vector<ChangeNotif> changes{ChangeNotif::create("stale", "", {})};
    GameData::Synchronize(l, holder(server), changes);
    const PersistentData& m = *l.data;
    EXPECT_EQ(m.score, (std::map<std::string, int>{{"a", 12}, {"b", 30}, {"c", 5}, {"d", 7}}));
    EXPECT_EQ(m.acquiredKeys.at("lvl1"), key(1, "here"));
    EXPECT_EQ(m.acquiredKeys.at("week3"), key(2, "there"));  // with its date and device
    EXPECT_EQ(m.consumedKeys.at("02"), key(5, "there"));
    // The higher turn count wins, 900 over 400.
    EXPECT_EQ(m.globalTurnCount, 900);
    EXPECT_EQ(m.bestStoryLevelIdx, 6);
    // The last played levels and the statistics stay the device's own, even where the server's
    // numbers are higher (9 against 3, 8 against 1).
    EXPECT_EQ(m.lastChallengeLevelIdx, 3);
    EXPECT_EQ(m.lastMultiLevelIdx, 1);
    EXPECT_EQ(m.stat, local.stat);
    // Only keys gained from the server are announced, acquired ones first; the changed scores and
    // turn count give no entry.
    EXPECT_EQ(changes, (std::vector<ChangeNotif>{
                           ChangeNotif::create("acquireKeys", "week3", toJson(key(2, "there"))),
                           ChangeNotif::create("consumedKeys", "02", toJson(key(5, "there")))}));
    // A server holder without a record changes nothing.
    PersistentDataHolder again = holder(local);
    GameData::Synchronize(again, PersistentDataHolder{}, changes);
    EXPECT_EQ(again, holder(local));
    EXPECT_TRUE(changes.empty());
}

TEST_F(SyncTest, SynchronizeMergesStoresUploadsAndAnnounces) {
    EXPECT_EQ(rejection(GameData::Synchronize()), "ui.error.noAccount");
    account();
    PersistentData remote;
    remote.acquiredKeys = {{"week1", key(2, "phone")}};
    remote.globalTurnCount = 77;
    serviceHolds(remote);
    const HolderPtr merged = await(GameData::Synchronize());
    EXPECT_EQ(merged->data->acquiredKeys.count("week1"), 1u);
    // Stored on the device, uploaded, and the token rotated.
    EXPECT_EQ(GameData::GetFromPreferences()->data->globalTurnCount, 77);
    // The merge is already stored when the promise settles, but the upload is still travelling.
    // The loop is bounded, so a missing upload shows up in the size check below.
    for (int i = 0; i < 400 && service.requests("/data").size() < 2; ++i) {
        platform::Http::pump();
        platform::Http::wait(5);
    }
    const auto r = service.requests("/data");
    ASSERT_EQ(r.size(), 2u);
    EXPECT_EQ(r[1].method, "POST");
    EXPECT_EQ(progress::holderFromJson(r[1].body).data->acquiredKeys.count("week1"), 1u);
    EXPECT_EQ(token(), "rotated");
    ASSERT_FALSE(events.empty());
    // One entry, for the key "week1"; the turn count that rose to 77 is stored without being
    // announced.
    EXPECT_EQ(events.front().size(), 1u);
    EXPECT_EQ(events.front()[0].dataType, "acquireKeys");
}

TEST_F(SyncTest, ARefusedTokenIsAnInvalidTokenFailure) {
    // A recognisable record is written first, so that the failed synchronisation has something it
    // could damage.
    PersistentData mine;
    mine.globalTurnCount = 31;
    await(GameData::Persist(std::make_shared<PersistentDataHolder>(holder(mine)), false));
    account();
    service.answer(json(403, R"({"errorKey":"InvalidToken"})"));
    // The exception type sets a refused token apart from other failures, and the account screen
    // needs that to ask for a new authorisation.
    EXPECT_THROW(await(GameData::Synchronize()), online::api::InvalidTokenException);
    EXPECT_EQ(GameData::GetFromPreferences()->data->globalTurnCount, 31);  // untouched
}

TEST_F(SyncTest, ANewDeviceTakesTheServicesRecord) {
    account();
    PersistentData remote;
    remote.bestStoryLevelIdx = 2;
    remote.score = {{"levels.story.s0", 8}};
    serviceHolds(remote);
    EXPECT_EQ(await(GameData::Get(true))->data->bestStoryLevelIdx, 2);
    // A service that answers garbage: the record is rebuilt on the device instead.
    service.answer(json(200, "garbage"));
    // The index fetched just before was 2, so the 0 shows that the result is a rebuilt record and
    // not the one fetched earlier.
    EXPECT_EQ(await(GameData::Get(true))->data->bestStoryLevelIdx, 0);
}

// Played without network: every result stays on the device, nothing is lost, and the next
// synchronisation sends what was played.
TEST_F(SyncTest, ProgressPlayedOfflineReachesTheServiceAtTheNextContact) {
    account();
    struct Fault {
        const char* name;
        FakeService::Handler answer;
    } faults[] = {
        {"500", json(500, R"({"errorKey":"x","errorMessage":"down"})")},
        {"garbage", json(200, "<<<")},
    };
    // The same level is won with the same score in both rounds, so the best stays 9 while the
    // turns add up to 9 and then 18.
    int turns = 0;
    for (const auto& f : faults) {
        SCOPED_TRACE(f.name);
        service.answer(f.answer);
        // The await must not throw: a failed upload does not fail the end of a level, because the
        // result is already on the device.
        const auto result = await(GameData::endLevel(GameMode::story, 1, "levels.story.s0", 9));
        turns += 9;
        EXPECT_EQ(result.best, 9);
        EXPECT_TRUE(GameData::resultStored());
        EXPECT_EQ(GameData::GetFromPreferences()->data->score.at("levels.story.s0"), 9);
        EXPECT_EQ(GameData::GetFromPreferences()->data->globalTurnCount, turns);
    }
    serviceAbsent();
    await(GameData::endLevel(GameMode::story, 2, "levels.story.s1", 11));
    EXPECT_EQ(GameData::GetFromPreferences()->data->score.at("levels.story.s1"), 11);
    EXPECT_EQ(GameData::GetFromPreferences()->data->bestStoryLevelIdx, 2);

    // The service is back.
    FakeService back;
    auto s = online::api::Online::settings();
    // Only the address changes; the other settings are copied so that the client goes on as
    // configured.
    s.apiUrl = back.url();
    online::api::Online::set(s);
    // The service answers with an empty record, so whatever the upload contains can only come from
    // the device.
    back.answer(json(200, toJson(holder(PersistentData{}))));
    await(GameData::Synchronize());
    for (int i = 0; i < 400 && back.requests("/data").size() < 2; ++i) {
        platform::Http::pump();
        platform::Http::wait(5);
    }
    const auto r = back.requests("/data");
    ASSERT_EQ(r.size(), 2u);
    const auto uploaded = progress::holderFromJson(r[1].body);
    EXPECT_EQ(uploaded.data->score.at("levels.story.s0"), 9);
    EXPECT_EQ(uploaded.data->score.at("levels.story.s1"), 11);
    EXPECT_EQ(uploaded.data->bestStoryLevelIdx, 2);
}

TEST_F(SyncTest, AChosenLanguageIsSentOnlyWithAnAccount) {
    // Of the three calls only the last sends something: here there is no account yet, and the
    // second call repeats the language already set.
    GameData::setLang(content::Language::fr);
    account();
    GameData::setLang(content::Language::fr);  // unchanged: nothing to send
    GameData::setLang(content::Language::en);
    for (int i = 0; i < 400 && platform::Http::pending() > 0; ++i) {
        platform::Http::pump();
        platform::Http::wait(5);
    }
    const auto r = service.requests("/lang");
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0].query, "value=en");
}

}  // namespace
}  // namespace zelvane::testing
