// The game's own web client against the real service on loopback: authorisation by the
// e-mail link, progress shared by two devices, a refused token and a new authorisation, the
// menu's contact (add-ons, this week's keys, synchronisation), reward codes through the keys,
// play without the service, and failing or slow answers that must lose nothing.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "online/api/addon_download.h"
#include "online/api/korvath_api.h"
#include "online/api/online_settings.h"
#include "online/service_keys.h"
#include "online/sync_screen.h"
#include "platform/credentials.h"
#include "platform/device.h"
#include "platform/engine.h"
#include "platform/log.h"
#include "platform/render/canvas.h"
#include "platform/render/ui_button.h"
#include "progress/game_data.h"
#include "scenes/screen_kit.h"
#include "scenes/sync_screen_view.h"
#include "service/testing/service_harness.h"
#include "tests/content/content_fixture.h"

namespace zelvane::testing {
namespace {

using online::api::InvalidTokenException;
using online::api::KorvathAPI;
using progress::GameData;
using progress::HolderPtr;

// Plays the real client against a service running in the same process, whose clock, stored codes
// and e-mail links the tests control directly. GameData and the client settings are static, so two
// devices are played one after the other: useDevice() swaps the data folder, and a new device has
// no account until authorise() runs. sync() also waits for the upload, which has to be finished
// before another device looks for the progress. BadEndpoint takes the service's place for broken
// answers, and MenuOverlay adds the scene that starts the same contacts by itself.
const char* EMAIL = "player@example.org";

class ClientAndService : public ContentTest {
protected:
    void SetUp() override {
        ContentTest::SetUp();
        // The game's own texts: the service's refusals must have theirs.
        fs::create_directories(assets() / "Lang");
        for (const char* lang : {"Lang/en.json", "Lang/fr.json"})
            fs::copy_file(fs::path(ZELVANE_ASSET_DIR) / lang, assets() / lang);
        packagedIndex({"Levels/story/s0.json", "Levels/story/s1.json"});
        store = "sqlite:" + (root / "service.db").string();
        startService();
        useDevice("phone");
        online::useServiceKeyCheck();
        GameData::setEventBus(&engine.events());
    }
    void TearDown() override {
        // Answers still on their way are delivered first, while the hook, the bus and the service
        // they may need exist.
        drain();
        GameData::keyCheckHook = nullptr;
        GameData::setEventBus(nullptr);
        // These settings are static like the hook and the bus above, and would otherwise reach
        // into the next test.
        online::api::Online::set({});
        svc.reset();
        ContentTest::TearDown();
    }

    // The service on the test's own store (kept across restarts), the client pointed at it.
    void startService() {
        service::Settings s;
        s.database = store;
        // Unless a test has prepared content of its own, the service keeps its default folder.
        if (!serviceContent.empty()) s.contentDir = serviceContent.string();
        // The new harness is built before the old one is released, so a restart calls svc.reset()
        // first; otherwise two services would have the same database open.
        svc = std::make_unique<service::testing::ServiceHarness>(s);
        pointClientAt(svc->url(), 5);
    }
    static void pointClientAt(const std::string& url, int timeoutSeconds) {
        online::api::OnlineSettings o;
        o.apiUrl = url;
        o.timeoutSeconds = timeoutSeconds;
        online::api::Online::set(o);
    }
    // A device of its own: a data folder (record, preferences, credentials) and identifier.
    void useDevice(const std::string& name) {
        // The old device's preferences are closed before the folders change, and the new ones are
        // opened from the new folder. Coming back to a name finds the device as it was left, since
        // its folder is not cleared.
        platform::Preferences::close();
        const fs::path folder = root / ("device-" + name);
        fs::create_directories(folder);
        platform::Files::configure(assets().string(), folder.string());
        platform::Preferences::open((folder / platform::Preferences::FILE_NAME).string());
        // Cached content belongs to the previous device's folder and must be read again.
        content::StreamData::ClearAllCaches();
        // Written after the open, so that the identifier lands in this device's preferences.
        platform::Preferences::setString(platform::Device::ID_KEY, "device-" + name);
    }
    // The game's authorisation: the e-mail is asked for, the player accepts the link, the
    // first token is checked (the poll's check) and the account stored.
    void authorise() {
        await(KorvathAPI::AuthorizeDevice(EMAIL));
        ASSERT_TRUE(svc->acceptLastDevice());
        // This check also stores the token: only the e-mail is saved afterwards, and yet account
        // and token are both expected.
        await(KorvathAPI::CheckInitialToken(EMAIL));
        GameData::saveEmail(EMAIL);
        ASSERT_TRUE(GameData::hasKRVAccountAndToken());
    }
    // Delivers every answer still on its way (an upload follows each synchronisation).
    static void drain() {
        // Bounded, so that a request without an end cannot hang the test.
        for (int i = 0; i < 1000 && platform::Http::pending() > 0; ++i) {
            platform::Http::pump();
            platform::Http::wait(5);
        }
    }
    static void sync() {
        await(GameData::Synchronize());
        drain();
    }
    static int score(const std::string& level) { return await(GameData::getScore(level)); }
    // A better score, stored on the device; its upload may fail (no account, no service).
    static void play(const std::string& level, int score) {
        // rejection() takes the error instead of letting it end the test, so the same call serves
        // with and without a service.
        rejection(GameData::saveScore(level, score));
    }
    static std::string token() { return GameData::getToken().value_or(""); }

    platform::Engine engine;
    std::string store;
    fs::path serviceContent;
    std::unique_ptr<service::testing::ServiceHarness> svc;
};

TEST_F(ClientAndService, TwoDevicesOfOneAccountShareTheirProgress) {
    authorise();
    play("Levels/story/s0.json", 12);
    await(GameData::incTurnCount(40));
    sync();

    useDevice("tablet");
    // 9999 is the score of a level without a result; since lower is better, any real result
    // replaces it.
    EXPECT_EQ(score("Levels/story/s0.json"), 9999) << "a new device starts empty";
    authorise();
    sync();
    EXPECT_EQ(score("Levels/story/s0.json"), 12);
    // The tablet improves 12 to 8 and adds a level the phone has not played; after its
    // synchronisation the phone must have both.
    play("Levels/story/s0.json", 8);
    play("Levels/story/s1.json", 20);
    sync();

    useDevice("phone");
    sync();
    EXPECT_EQ(score("Levels/story/s0.json"), 8);
    EXPECT_EQ(score("Levels/story/s1.json"), 20);
    // A lower bound, because the test is about the 40 turns not being lost.
    EXPECT_GE(await(GameData::getGlobalTurnCount()), 40);
}

TEST_F(ClientAndService, ARefusedTokenIsReplacedByANewAuthorisationWithoutLosingProgress) {
    authorise();
    play("Levels/story/s0.json", 15);
    // Moves the service's clock one step beyond the token's lifetime, so that the token lapses
    // without real waiting.
    svc->advance(svc->service().settings().tokenLifetime + 1);
    try {
        sync();
        FAIL() << "a lapsed token was accepted";
    } catch (const InvalidTokenException&) {
    }
    EXPECT_EQ(score("Levels/story/s0.json"), 15);
    authorise();
    sync();
    // The phone's own copy proves nothing about the upload; a second device can only have the 15
    // from the service.
    useDevice("tablet");
    authorise();
    sync();
    EXPECT_EQ(score("Levels/story/s0.json"), 15);
}

TEST_F(ClientAndService, RewardCodesAndThisWeeksCodeAreEarnedOnceThroughTheKeys) {
    svc->service().store().setKeyCode("SPRING24", 5);
    const std::string weekly = GameData::getWeeklyCode(GameData::now());
    const int thisWeek = GameData::getWeeklyIndex(GameData::now());
    EXPECT_EQ(await(GameData::earnKeys("SPRING24")).amount, 5);
    EXPECT_EQ(await(GameData::earnKeys(weekly)).amount, svc->service().settings().weeklyAmount);
    // Both rewards are kept side by side: the 5 of SPRING24 plus the weekly amount taken from the
    // service's settings.
    EXPECT_EQ(await(GameData::getRemainingKeys()), 5 + svc->service().settings().weeklyAmount);
    struct Refused {
        std::string code, message;
    } refused[] = {
        {"SPRING24", "You already have these keys."},
        {"NOSUCHCODE", "This code is not valid."},
        {"weekly" + std::to_string(thisWeek + 3), "This weekly reward belongs to another week."},
        {"weekly" + std::to_string(thisWeek - 2), "This weekly reward belongs to another week."},
    };
    for (const auto& r : refused)
        EXPECT_EQ(rejection(GameData::earnKeys(r.code)), r.message) << r.code;
    // With the service gone, an untried code must report the missing connection and not be called
    // invalid.
    svc.reset();
    EXPECT_EQ(rejection(GameData::earnKeys("SUMMER24")),
              content::StreamData::T("ui.error.cantReachServer"));
}

TEST_F(ClientAndService, WhatIsPlayedWithoutTheServiceReachesItAtTheNextContact) {
    authorise();
    sync();
    // Kept for comparison: a contact that fails must leave the token as it was, or the device
    // would need a new authorisation.
    const std::string before = token();
    svc.reset();  // the service is down when the game starts
    play("Levels/story/s0.json", 11);
    await(GameData::incTurnCount(7));
    EXPECT_FALSE(rejection(GameData::Synchronize()).empty());
    EXPECT_EQ(token(), before);

    // The restarted service opens the same database, so the account and its token are still known
    // and no new sign-in is needed on the phone.
    startService();
    sync();
    useDevice("tablet");
    authorise();
    sync();
    EXPECT_EQ(score("Levels/story/s0.json"), 11);
    EXPECT_GE(await(GameData::getGlobalTurnCount()), 7);
}

TEST_F(ClientAndService, ProgressStoredWhileTheServiceAnswersIsKept) {
    authorise();
    sync();
    // Changes only the device's record, with false passed to both Get and Persist, so that a
    // result appears without an upload of its own in the middle of a synchronisation.
    auto winLocally = [](const char* level, int score) {
        const HolderPtr record = await(GameData::Get(false));
        record->data->score[level] = score;
        await(GameData::Persist(record, false));
    };
    // The synchronisation's upload is on its way when a level is won.
    await(GameData::Synchronize());
    winLocally("Levels/story/s1.json", 9);
    drain();
    EXPECT_EQ(score("Levels/story/s1.json"), 9);
    // The synchronisation read the record before the service's copy came.
    auto pending = GameData::Synchronize();
    winLocally("Levels/story/s0.json", 7);
    await(pending);
    drain();
    EXPECT_EQ(score("Levels/story/s0.json"), 7);
    sync();
    useDevice("tablet");
    authorise();
    sync();
    EXPECT_EQ(score("Levels/story/s0.json"), 7);
    EXPECT_EQ(score("Levels/story/s1.json"), 9);
}

// A stand-in for a broken deployment in front of the service: answers 500 with a page that is
// no error record, or answers too late.
class BadEndpoint {
public:
    explicit BadEndpoint(std::function<void(httplib::Response&)> answer) {
        server_.Get(".*", [answer](const httplib::Request&, httplib::Response& r) { answer(r); });
        server_.Post(".*", [answer](const httplib::Request&, httplib::Response& r) { answer(r); });
        // Port 0 is not needed: the system picks a free port, and it is known before the thread
        // starts, so url() is valid once the constructor returns.
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        // Waits for the listener, so that the first request cannot come too early.
        waitUntilRunning(server_);
    }
    ~BadEndpoint() {
        // listen_after_bind returns only once the server is stopped, so joining first would wait
        // forever.
        server_.stop();
        thread_.join();
    }
    std::string url() const { return "http://127.0.0.1:" + std::to_string(port_); }

private:
    httplib::Server server_;
    std::thread thread_;
    int port_ = 0;
};

TEST_F(ClientAndService, FailedAndLateAnswersLoseNeitherProgressNorToken) {
    authorise();
    sync();
    struct Case {
        const char* name;
        std::function<void(httplib::Response&)> answer;
    } cases[] = {
        {"500 page",
         [](httplib::Response& r) {
             r.status = 500;
             r.set_content("<html>Internal Server Error</html>", "text/html");
         }},
        {"garbage 200",
         [](httplib::Response& r) { r.set_content("{\"data\":{\"score\":7", "application/json"); }},
        {"too late",
         [](httplib::Response& r) {
             // 2.5 s is well beyond the 1 s timeout given to the client below.
             std::this_thread::sleep_for(std::chrono::milliseconds(2500));
             r.set_content("{}", "application/json");
         }},
    };
    int best = 30;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Read again in each round, since the successful synchronisation that ended the previous
        // one may have brought a new token.
        const std::string before = token();
        {
            BadEndpoint bad(c.answer);
            pointClientAt(bad.url(), 1);
            // The decrement comes first, so the rounds play 29, 28 and 27; each is better than the
            // last and has to be stored.
            play("Levels/story/s0.json", --best);
            EXPECT_FALSE(rejection(GameData::Synchronize()).empty());
            EXPECT_EQ(rejection(GameData::earnKeys("ANYCODE")).empty(), false);
            EXPECT_EQ(token(), before);
            EXPECT_EQ(score("Levels/story/s0.json"), best);
            // The remaining answers are collected before the block ends and the endpoint is
            // destroyed.
            drain();
        }
        pointClientAt(svc->url(), 5);
        sync();
    }
    useDevice("tablet");
    authorise();
    sync();
    EXPECT_EQ(score("Levels/story/s0.json"), best);
}

// The menu's overlay against the service: the player signs in on the screen, and each opening
// of the menu fetches new add-ons, collects this week's keys and synchronises.
class MenuOverlay : public ClientAndService {
protected:
    static constexpr float STEP = 1 / 64.f;

    void SetUp() override {
        // Must come before the base setup, which starts the service and passes it this folder.
        serviceContentFiles();
        ClientAndService::SetUp();
        engine.registerScene("LevelSelector", [this](platform::Engine& e, platform::Scene&) {
            ++menuOpenings;
            screen = &scenes::attachMenuOverlay(e, scenes::kit::screen(e, "Overlay"), [this] {
                ++weeklyTries;
                // From the second opening on, this week's code is already earned and the call is
                // refused; the error is dropped, and weeklyEarned grows only by what was really
                // gained.
                GameData::earnKeys(GameData::getWeeklyCode(GameData::now()))
                    .then([this](const progress::KeyTransaction& t) { weeklyEarned += t.amount; })
                    .catchError([](const platform::Error&) {});
            });
        });
    }
    void serviceContentFiles(int version = 1) {
        serviceContent = root / "service-content";
        // The level's best score tells the versions apart: 11 for version 1 and 12 for version 2.
        // The extra level exists from version 2 on.
        put(serviceContent / "Levels/story/s1.json", levelText("01", "02", 10 + version));
        std::vector<std::string> levels = {"Levels/story/s1.json"};
        if (version > 1) {
            put(serviceContent / "Levels/story/extra.json", levelText("01", "03"));
            levels.push_back("Levels/story/extra.json");
        }
        put(serviceContent / "addonsIndex.json", content::writeIndex({levels, {}}, true));
    }
    void openMenu() {
        engine.loadSceneNow("LevelSelector");
        settle();
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) {
            platform::Http::pump();
            engine.runFrame(STEP);
        }
    }
    void settle() {
        // One frame runs before the loop looks, so that requests begun by the new scene are
        // already counted as pending.
        frames(1);
        for (int i = 0; i < 600 && platform::Http::pending() > 0; ++i) {
            platform::Http::wait(5);
            frames(1);
        }
        frames(2);
    }

    platform::LogCapture log;
    online::SyncScreen* screen = nullptr;
    int menuOpenings = 0;
    int weeklyTries = 0;
    int weeklyEarned = 0;
};

TEST_F(MenuOverlay, SignInThenEachMenuOpeningFetchesAddonsKeysAndProgress) {
    openMenu();
    EXPECT_EQ(weeklyTries, 1);
    // The keys are earned before any sign-in: the weekly code needs the service but no account.
    EXPECT_EQ(weeklyEarned, svc->service().settings().weeklyAmount);
    EXPECT_EQ(GameData::CachedAddonsVersion(), svc->service().addonsVersion());
    EXPECT_EQ(await(content::StreamData::loadLevel("Levels/story/s1.json")).bestScore, 11);

    // The player signs in on the screen and accepts the e-mail's link.
    play("Levels/story/s0.json", 13);
    screen->versionButton->click();
    screen->syncEmail->text = EMAIL;
    screen->syncButton->click();
    settle();
    ASSERT_TRUE(svc->acceptLastDevice());
    // Each round runs one frame more than the check interval, so that a check surely falls due.
    // Eight rounds are the limit for the sign-in to complete.
    for (int i = 0; i < 8 && !GameData::hasKRVAccountAndToken(); ++i) {
        frames(static_cast<int>(online::SyncScreen::CHECK_INTERVAL / STEP) + 1);
        settle();
    }
    ASSERT_TRUE(GameData::hasKRVAccountAndToken());
    settle();

    // New and updated add-ons on the service; the menu opens again.
    svc.reset();
    serviceContentFiles(2);
    startService();
    const std::string version = svc->service().addonsVersion();
    // Without a changed version the menu would have nothing to fetch, and the checks below would
    // mean little.
    ASSERT_NE(version, GameData::CachedAddonsVersion());
    openMenu();
    // The first opening, the return after the sign-in and the opening just made.
    EXPECT_EQ(menuOpenings, 3) << "the sign-in returns to the menu";
    EXPECT_EQ(weeklyTries, menuOpenings);
    EXPECT_EQ(weeklyEarned, svc->service().settings().weeklyAmount) << "once a week";
    EXPECT_EQ(GameData::CachedAddonsVersion(), version);
    EXPECT_EQ(await(content::StreamData::loadLevel("Levels/story/s1.json")).bestScore, 12);
    EXPECT_EQ(await(content::StreamData::loadLevel("Levels/story/extra.json")).bestScore, 10);

    // The other device sees the first one's score and keys.
    useDevice("tablet");
    authorise();
    sync();
    EXPECT_EQ(score("Levels/story/s0.json"), 13);
    EXPECT_EQ(await(GameData::getRemainingKeys()), svc->service().settings().weeklyAmount);
}

TEST_F(MenuOverlay, WithoutTheServiceTheMenuPlaysOfflineAndSkipsTheWeeklyKeys) {
    svc.reset();
    openMenu();
    // The weekly callback is not even tried when the first contact fails, so the player gets no
    // error about keys.
    EXPECT_EQ(weeklyTries, 0);
    EXPECT_TRUE(log.contains(platform::LogLevel::Warning, "API unreachable, playing offline"));
}

}  // namespace
}  // namespace zelvane::testing
