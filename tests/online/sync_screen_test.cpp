// The account screen in a scene with a fake service: what it shows with and without an
// account, the authorisation and its poll, re-authorisation, change of account, the status
// line, the change log, and the contact when the menu opens (also with no network at all).
#include "online/sync_screen.h"

#include <gtest/gtest.h>

#include "platform/engine.h"
#include "platform/input.h"
#include "platform/log.h"
#include "platform/render/canvas.h"
#include "platform/render/ui_button.h"
#include "progress/game_data.h"
#include "scenes/screen_kit.h"
#include "scenes/sync_screen_view.h"
#include "tests/online/fake_service.h"

namespace zelvane::testing {
namespace {

using online::SyncScreen;
using platform::LogLevel;
using progress::GameData;

// Drives the account screen through its buttons and fields inside a running engine and checks what
// it shows, stores and sends. The screen is rebuilt whenever LevelSelector loads, so the screen
// pointer changes with each return to the menu and menuLoads counts those returns. Nothing
// advances by itself: answers arrive through Http::pump and the poll's time passes in frames, so
// the tests alternate settle() for answers with seconds() for time. A test programs the fake
// service with service.answer before the action that sends the request.
class SyncScreenTest : public OnlineTest {
protected:
    // A power of two is exact in a float, so frame times add up without rounding: 19 s are exactly
    // 1216 frames.
    static constexpr float STEP = 1 / 64.f;

    void SetUp() override {
        OnlineTest::SetUp();
        packagedIndex({"Levels/story/s0.json"});
        GameData::setEventBus(&engine.events());
        engine.registerScene("LevelSelector", [this](platform::Engine& e, platform::Scene&) {
            ++menuLoads;
            screen = &scenes::buildSyncScreen(e, scenes::kit::screen(e, "Overlay"));
        });
        engine.loadSceneNow("LevelSelector");
        // The load made by this setup is not counted, so that menuLoads tells only the returns to
        // the menu.
        menuLoads = 0;
        frames(1);
    }
    void TearDown() override {
        // GameData keeps the bus statically while the engine is a member of the fixture, so the
        // link is cut before the engine is destroyed.
        GameData::setEventBus(nullptr);
        OnlineTest::TearDown();
    }
    // Frames of the engine, the HTTP client pumped before each (as the app does).
    void frames(int n) {
        for (int i = 0; i < n; ++i) {
            platform::Http::pump();
            engine.runFrame(STEP);
        }
    }
    // The 0.5 rounds to the nearest frame: 1.2 s are 76.8 steps and become 77 frames.
    void seconds(float s) { frames(static_cast<int>(s / STEP + 0.5f)); }
    // Frames until the client has no request running (answers delivered).
    void settle() {
        // The limit lets a request that does not end fail the test's checks instead of hanging it.
        // Each round also runs a frame, so waiting moves the game's clock too, by at most 401
        // frames or about 6.3 s; tests that count seconds have to leave room for that.
        for (int i = 0; i < 400 && platform::Http::pending() > 0; ++i) {
            platform::Http::wait(5);
            frames(1);
        }
        frames(1);
    }
    // Looks at the whole chain of parents, so a component inside a hidden panel counts as not
    // shown.
    bool shown(const platform::Component* c) const { return c->gameObject().activeInHierarchy(); }
    bool screenOpen() const { return screen->synchronizeUI->activeInHierarchy(); }

    platform::LogCapture log;
    platform::Engine engine;
    SyncScreen* screen = nullptr;
    int menuLoads = 0;
};

TEST_F(SyncScreenTest, TheScreenAsksForAnEmailOrShowsTheAccount) {
    EXPECT_FALSE(screenOpen());
    // The expected texts are localisation keys, because that is what the screen shows here in
    // place of translated sentences.
    EXPECT_EQ(screen->contentText->text, "ui.contentTextPurchased");
    screen->versionButton->click();
    EXPECT_TRUE(screenOpen());
    EXPECT_EQ(screen->syncFeedbackText->text, "synchronize.textNoAccount");
    EXPECT_TRUE(shown(screen->syncEmail.get()));
    EXPECT_FALSE(shown(screen->syncChangeAccountButton.get()));
    EXPECT_EQ(screen->syncSubtextText->text, "synchronize.date");  // never: its key here

    GameData::saveEmail("p@example.org");
    GameData::saveToken("tk");
    // The account was stored behind the screen's back; clicking the button again makes the screen
    // choose its contents anew.
    screen->versionButton->click();
    EXPECT_EQ(screen->syncFeedbackText->text, "synchronize.textWithAccount");
    EXPECT_FALSE(shown(screen->syncEmail.get()));
    EXPECT_TRUE(shown(screen->syncChangeAccountButton.get()));

    // Escape while the screen shows goes back to the menu.
    engine.input().keyDown(platform::Key::Escape);
    frames(2);
    EXPECT_EQ(menuLoads, 1);
}

TEST_F(SyncScreenTest, AnAcceptedDeviceUploadsOnceAndReturnsToTheMenu) {
    int checks = 0;
    // The handler runs on the fake service's threads, so the counter is changed under a lock.
    std::mutex m;
    service.answer([&](const httplib::Request& req, httplib::Response& res) {
        std::lock_guard<std::mutex> lock(m);
        if (req.path == "/data" && req.method == "GET") {
            // Three refusals while the player has not opened the e-mail, then the first token.
            if (++checks <= 3) {
                res.status = 403;
                res.set_content(R"({"errorKey":"InvalidToken"})", "application/json");
                return;
            }
            // The token travels as the nextToken cookie, not in the body; the check of token()
            // below expects this value.
            res.set_header("Set-Cookie", "nextToken=first; Path=/");
        }
        // An upload is answered with its own body, as if the service had stored exactly what the
        // device sent.
        res.set_content(req.method == "POST" ? req.body : "{}", "application/json");
    });
    screen->versionButton->click();
    screen->syncEmail->text = " p@example.org ";  // as a phone keyboard leaves it
    screen->syncButton->click();
    settle();
    EXPECT_EQ(service.requests("/auth").size(), 1u);
    EXPECT_EQ(screen->syncSubtextText->text, "synchronize.sentMail");
    EXPECT_TRUE(SyncScreen::polling());

    // The three refused checks fall within these 19 s and the fourth in the 1.2 s that follow,
    // which fits one check about every 5 s. Until the fourth, no account is stored although the
    // mail was sent.
    seconds(19);
    settle();
    EXPECT_EQ(menuLoads, 0);
    EXPECT_FALSE(GameData::hasKRVAccount());
    seconds(1.2f);
    settle();
    EXPECT_EQ(menuLoads, 1);
    // The spaces typed around the address are not part of the stored one.
    EXPECT_EQ(GameData::GetKRVAccount(), "p@example.org");
    EXPECT_EQ(token(), "first");
    EXPECT_TRUE(GameData::getLastSyncTime());
    int uploads = 0;
    // The comparison adds 1 for a POST and 0 for a GET, so the polling checks do not count as
    // uploads.
    for (const auto& r : service.requests("/data")) uploads += r.method == "POST";
    EXPECT_EQ(uploads, 1);
    EXPECT_EQ(checks, 4);
}

TEST_F(SyncScreenTest, ASecondStartLeavesOnlyTheSecondPoll) {
    screen->versionButton->click();
    screen->syncEmail->text = "p@example.org";
    service.answer([](const httplib::Request& req, httplib::Response& res) {
        if (req.path == "/data") res.status = 403;
        res.set_content(req.path == "/data" ? R"({"errorKey":"InvalidToken"})" : "{}",
                        "application/json");
    });
    screen->syncButton->click();
    settle();
    // Two seconds separate the starts, so that the checks of two polls would fall at different
    // times.
    seconds(2);
    screen->syncButton->click();
    settle();
    EXPECT_EQ(service.requests("/auth").size(), 2u);
    seconds(4);  // 6 s after the first start, 4 after the second: no check yet
    settle();
    // A poll left over from the first start would have made its check by now, because it would be
    // 6 s old.
    EXPECT_EQ(service.requests("/data").size(), 0u);
    seconds(1.5f);
    settle();
    // 5.5 s after the second start, one check has been made: the running poll counts from the
    // second start.
    EXPECT_EQ(service.requests("/data").size(), 1u);
}

TEST_F(SyncScreenTest, ARefusedTokenOpensTheReauthorisationAndChangingAccountForgetsIt) {
    GameData::saveEmail("p@example.org");
    GameData::saveToken("old");
    GameData::setCachedAddonsVersion("v1");
    service.answer([](const httplib::Request& req, httplib::Response& res) {
        // The served version equals the cached one, so no add-ons are fetched and the refusal on
        // the other paths is what the test sees.
        if (req.path == "/") return res.set_content(R"({"zvl_addons":"v1"})", "application/json");
        res.status = 403;
        res.set_content(R"({"errorKey":"InvalidToken"})", "application/json");
    });
    screen->UpdateFromServer();
    settle();
    EXPECT_TRUE(screen->reauthRequired);
    EXPECT_TRUE(screenOpen());
    EXPECT_EQ(screen->syncFeedbackText->text, "ui.reauthText");
    // Its leave button only closes the screen.
    screen->synctoMenuButton->click();
    EXPECT_FALSE(screenOpen());
    EXPECT_EQ(menuLoads, 0);

    // The start button authorises the stored e-mail again.
    service.answer(json(200, "{}"));
    screen->versionButton->click();
    screen->syncButton->click();
    settle();
    const auto auth = service.requests("/auth");
    ASSERT_EQ(auth.size(), 1u);
    // rfind with position 0 tests for a prefix: the cookie must begin with the stored address, and
    // more may follow the semicolon.
    EXPECT_EQ(auth[0].cookie.rfind("email=p@example.org;", 0), 0u);

    screen->syncChangeAccountButton->click();
    EXPECT_FALSE(GameData::hasKRVAccount());
    EXPECT_FALSE(GameData::hasToken());
    EXPECT_FALSE(screen->reauthRequired);
    EXPECT_TRUE(shown(screen->syncEmail.get()));
    // With reauthRequired cleared, the button that only closed the screen before now loads the
    // menu, so menuLoads goes from 0 to 1.
    screen->synctoMenuButton->click();
    frames(1);
    EXPECT_EQ(menuLoads, 1);
}

TEST_F(SyncScreenTest, TheMenusContactDownloadsAddonsCollectsKeysAndSynchronises) {
    int weeklies = 0;
    // The screen calls this hook when the menu's contact succeeds; the test only counts the calls.
    screen->tryActivateWeeklies = [&] { ++weeklies; };
    GameData::saveEmail("p@example.org");
    GameData::saveToken("tk");
    GameData::setCachedAddonsVersion("v1");
    service.answer([](const httplib::Request& req, httplib::Response& res) {
        if (req.path == "/") return res.set_content(R"({"zvl_addons":"v1"})", "application/json");
        res.set_content(req.method == "POST" ? req.body : "{}", "application/json");
    });
    screen->UpdateFromServer();
    settle();
    EXPECT_EQ(weeklies, 1);
    EXPECT_TRUE(service.requests("/zvl/addons/addonsIndex.json").empty());  // same version
    EXPECT_FALSE(service.requests("/data").empty());

    // A new version: the index and its levels, then the version is kept.
    service.clear();
    service.answer([](const httplib::Request& req, httplib::Response& res) {
        if (req.path == "/") return res.set_content(R"({"zvl_addons":"v2"})", "application/json");
        if (req.path == "/zvl/addons/addonsIndex.json")
            return res.set_content(R"({"levels":["Levels/story/new.json"],"langs":[]})",
                                   "application/json");
        // The path is the index entry appended to the add-ons folder, and the file is stored on
        // the device under the same relative path.
        if (req.path == "/zvl/addons/Levels/story/new.json")
            return res.set_content(levelText("01", "02"), "application/json");
        res.set_content(req.method == "POST" ? req.body : "{}", "application/json");
    });
    screen->UpdateFromServer();
    settle();
    // The download goes in stages, from version to index to level file, and the last frame of one
    // settle may begin a request; the second settle sees it through.
    settle();
    EXPECT_EQ(GameData::CachedAddonsVersion(), "v2");
    EXPECT_TRUE(fs::exists(addons() / "Levels/story/new.json"));
    EXPECT_TRUE(log.contains(LogLevel::Info, "Changes : newLevel:Levels/story/new.json = "));
}

TEST_F(SyncScreenTest, WithoutNetworkTheMenuPlaysOffline) {
    int weeklies = 0;
    screen->tryActivateWeeklies = [&] { ++weeklies; };
    GameData::saveEmail("p@example.org");
    GameData::saveToken("tk");
    serviceAbsent();
    screen->UpdateFromServer();
    settle();
    EXPECT_TRUE(log.contains(LogLevel::Warning, "API unreachable, playing offline"));
    // Neither the weekly keys nor a new authorisation are asked for: an unreachable service says
    // nothing about the token.
    EXPECT_EQ(weeklies, 0);
    EXPECT_FALSE(screen->reauthRequired);
    EXPECT_FALSE(screenOpen());
}

TEST_F(SyncScreenTest, ChangeListsAreLoggedLineByLine) {
    SyncScreen::HandleNotifications({});
    EXPECT_EQ(log.count(LogLevel::Info), 0);
    // Both entries go into one log message, joined by a line break, in the form type:id = value;
    // an empty list logs nothing at all.
    SyncScreen::HandleNotifications({progress::ChangeNotif::create("acquireKeys", "w1", "{a}"),
                                     progress::ChangeNotif::create("acquireKeys", "w2", "{b}")});
    EXPECT_TRUE(
        log.contains(LogLevel::Info, "Changes : acquireKeys:w1 = {a}\nacquireKeys:w2 = {b}"));
}

// The time is shown as written, with its +01:00 offset left unapplied. 23:05 becomes 11:05 PM for
// en-US and stays 23:05 for fr-FR, while de-DE gets the year-first form.
TEST(SyncScreenDates, TheGeneralPatternOfEachCulture) {
    const auto d = *progress::DateTime::parse("2026-12-25T23:05:09+01:00");
    EXPECT_EQ(online::generalDateTime(d, "en-US"), "12/25/2026 11:05:09 PM");
    EXPECT_EQ(online::generalDateTime(d, "fr-FR"), "25/12/2026 23:05:09");
    EXPECT_EQ(online::generalDateTime(d, "de-DE"), "2026-12-25 23:05:09");
}

}  // namespace
}  // namespace zelvane::testing
