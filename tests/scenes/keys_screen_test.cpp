// The keys screen on a scene of its own: its pages, what they show of the record, the code
// field by keyboard and by touch, the weekly reward, the key count's refresh, and every text
// fitting its box. With $ZELVANE_KEYS_PICTURES set to a folder, it also draws each page there
// (PNG, phone and desktop sizes, English and French).
#include "scenes/keys_screen.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "content/localisation.h"
#include "content/stream_data.h"
#include "platform/engine.h"
#include "platform/files.h"
#include "platform/input.h"
#include "platform/preferences.h"
#include "platform/render/canvas.h"
#include "platform/render/ui_button.h"
#include "platform/sdl/sdl_renderer.h"
#include "progress/game_data.h"
#include "scenes/screen_kit.h"
#include "tests/content/content_fixture.h"
#include "tests/support/engine_driver.h"
#include "tests/support/text_fit.h"

namespace zelvane::testing {
namespace {

namespace fs = std::filesystem;
using content::StreamData;
using platform::UIText;
using progress::DateTime;
using progress::GameData;
using progress::KeyTransaction;
using scenes::KeysScreen;

// Each test runs the keys screen with preferences in a scratch folder and with the clock, time
// zone and device name replaced, so dates and waiting times come out the same on each run. Keys
// are stored through GameData; show() then loads the scene, whose builder attaches a new screen
// and sets `screen`, so nothing may use `screen` before the first show(). The tests act on it by
// taps, key presses or direct calls and read the texts it holds. The replaced functions are static
// and some of them capture the fixture, which is why TearDown clears them.
constexpr float STEP = 1.0f / 60.0f;
struct Size {
    int w, h;
};
// In microseconds, the unit of DateTime::unixMicros. The product, 86,400,000,000, does not fit in
// 32 bits, hence the LL.
constexpr std::int64_t DAY = 86'400LL * 1'000'000;

// Collects the texts that the fit check tries in the screen's boxes. English is read first, so it
// comes before French in each list; an unreadable file counts as "{}" and adds no text.
std::map<std::string, std::vector<std::string>> keysTranslations() {
    std::map<std::string, std::vector<std::string>> out;
    for (const char* file : {"en.json", "fr.json"})
        for (const auto& item : content::parseTranslations(
                 platform::Files::readText(std::string(ZELVANE_ASSET_DIR "/Lang/") + file)
                     .value_or("{}"),
                 file))
            if (item.key.rfind("keys.", 0) == 0 || item.key.rfind("ui.", 0) == 0)
                out[item.key].push_back(item.value);
    return out;
}

// Holds the engine, the frozen time and the helpers that store keys and drive the screen.
class KeysScreenTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The tests of one process share this path, so the folder is emptied both before and after
        // each of them.
        data = fs::temp_directory_path() / ("zelvane-keys-screen-" + std::to_string(getpid()));
        fs::remove_all(data);
        platform::Files::configure(ZELVANE_ASSET_DIR, data.string());
        platform::Preferences::open((data / platform::Preferences::FILE_NAME).string());
        GameData::timeZone = [](std::int64_t) { return 60; };
        // Returns `now`, which playing frames does not move: game time passes in a test while the
        // date stands still.
        GameData::wallClock = [this] { return DateTime{now, 0}; };
        GameData::deviceIdentifier = [] { return std::string("test"); };
        // Runs again at each load of the scene, so a pointer to an earlier screen must not be kept
        // across show().
        engine.registerScene("Keys", [this](platform::Engine& e, platform::Scene&) {
            platform::GameObject& canvas = scenes::kit::screen(e, "Overlay");
            screen = &KeysScreen::attach(e, canvas);
        });
        speak("en");
    }
    void TearDown() override {
        GameData::timeZone = nullptr;
        GameData::wallClock = nullptr;
        GameData::deviceIdentifier = nullptr;
        // Set only by the tests that need an answer for a code, but cleared after each test so
        // that it cannot serve the next one.
        GameData::keyCheckHook = nullptr;
        // The preferences file lies in the scratch folder, so it is closed before the folder is
        // removed.
        platform::Preferences::close();
        StreamData::ClearAllCaches();
        content::DeviceLocale::setOverride("");
        fs::remove_all(data);
    }

    void speak(const char* language) {
        content::DeviceLocale::setOverride(language);
        // Texts already loaded are in the old language; they are dropped before the index is
        // awaited again, so that T() answers in the new one.
        StreamData::ClearAllCaches();
        await(StreamData::GetIndex());
    }
    // Loads the scene afresh at the given size. The two frames let the overlay fill in its texts
    // before a test reads them.
    void show(int width = 390, int height = 844) {
        engine.setScreenSize(width, height);
        engine.loadSceneNow("Keys");
        frames(2);
    }
    void frames(int n) { zelvane::testing::playFrames(engine, n, STEP); }
    void press(platform::Key k) { zelvane::testing::pressKey(engine, k, STEP); }
    void tap(const platform::GameObject& o) { zelvane::testing::tapWidget(engine, o, STEP); }
    // Stored keys: source -> (days after the origin, amount).
    void earned(const std::map<std::string, std::pair<int, int>>& keys, int spent = 0) {
        auto h = await(GameData::Get(false));
        // Adds to what is stored: keys from an earlier call stay, and only a source of the same
        // name is replaced.
        for (const auto& [source, when] : keys)
            h->data->acquiredKeys[source] =
                KeyTransaction{DateTime{GameData::startDate().unixMicros + when.first * DAY, 60},
                               "test", when.second};
        // All spending goes under one source, so a second amount would replace the first. A call
        // without an amount leaves the earlier spending in place.
        if (spent > 0) h->data->consumedKeys["chapter"] = KeyTransaction{{}, "test", spent};
        await(GameData::Persist(h, false));
    }
    // This week's reward not collected yet.
    void forgetWeekly() {
        // The code is worked out from the frozen clock, so it is the same one that
        // TryActivateWeeklies looks for in that test.
        auto h = await(GameData::Get(false));
        h->data->acquiredKeys.erase(GameData::getWeeklyCode(GameData::now()));
        await(GameData::Persist(h, false));
    }
    // Finds a widget by its object name, the first match winning. An unknown name throws with that
    // name in the message, so a renamed keypad key is easy to trace.
    platform::GameObject& named(const char* name) {
        for (auto* o : screen->keysUI->getComponentsInChildren<platform::RectTransform>(true))
            if (o->gameObject().name() == name) return o->gameObject();
        throw std::runtime_error(std::string("no ") + name);
    }
    // One entry for each key counter found in the scene: just the keys button's at first, and the
    // screen's own as well once it is open.
    std::vector<std::string> counts() {
        std::vector<std::string> out;
        for (auto* c : engine.scene().findComponents<scenes::UpdateKeyCount>())
            out.push_back(c->text->text);
        return out;
    }

    fs::path data;
    platform::Engine engine;
    KeysScreen* screen = nullptr;
    // 400 days are 57 weeks and 1 day, so with the 5 hours added the current week is 29 hours old,
    // which decides the waiting time expected in the weekly test.
    std::int64_t now = GameData::startDate().unixMicros + 400 * DAY + 5 * 3'600'000'000LL;
};

TEST_F(KeysScreenTest, TheMainPageListsTheLatestThreeEarningsNewestFirst) {
    const std::string intro =
        StreamData::T("keys.text") + "\n\n" + StreamData::T("keys.latest") + "\n";
    show();
    screen->open();
    EXPECT_TRUE(screen->isOpen());
    EXPECT_EQ(screen->keysText->text, intro);  // no keys: the two texts only

    std::map<std::string, std::pair<int, int>> ten;
    // Key i is earned on day 3 * i with an amount of i + 1. The latest three are therefore code9
    // on day 27 with 10 keys, code8 on day 24 with 9 and code7 on day 21 with 8, which gives the
    // dates three days apart below.
    for (int i = 0; i < 10; ++i) ten["code" + std::to_string(i)] = {i * 3, i + 1};
    earned(ten);
    // The list is made when the screen opens, so it has to be opened again to show the new keys.
    screen->open();
    EXPECT_EQ(screen->keysText->text, intro +
                                          "08 December 2019: 10 (code9)\n"
                                          "05 December 2019: 9 (code8)\n"
                                          "02 December 2019: 8 (code7)");
    speak("fr");
    screen->open();
    EXPECT_NE(screen->keysText->text.find("08 décembre 2019: 10 (code9)"), std::string::npos);
}

TEST_F(KeysScreenTest, TheCountShowsEarnedMinusSpentAndRefreshesAtMostEveryFiveSeconds) {
    // 7 + 5 earned less 5 spent gives the 7 expected below.
    earned({{"a", {0, 7}}, {"b", {1, 5}}}, 5);
    show();
    EXPECT_EQ(counts(), (std::vector<std::string>{"\u00d77"}));  // the keys button
    // One more key and no new spending: 13 - 5 = 8. The counter is not told about it and finds out
    // at its next refresh.
    earned({{"c", {2, 1}}});
    // Four seconds of frames, still within the five, so the old number stays.
    frames(60 * 4);
    EXPECT_EQ(counts(), (std::vector<std::string>{"\u00d77"}));
    // Six seconds in all, past the refresh.
    frames(60 * 2);
    EXPECT_EQ(counts(), (std::vector<std::string>{"\u00d78"}));
    screen->open();
    frames(1);
    EXPECT_EQ(counts(), (std::vector<std::string>{"\u00d78", "\u00d78"}));  // and the screen's
}

// A code typed on the keyboard or tapped on the keypad; a level's id earns its key, once.
TEST_F(KeysScreenTest, ACodeIsTypedOrTappedAndItsResultShown) {
    show();
    tap(screen->keysOpenButton->gameObject());
    ASSERT_TRUE(screen->isOpen());
    tap(screen->keysActivateButton->gameObject());
    ASSERT_TRUE(screen->keysCodeInputContent->activeSelf());
    EXPECT_FALSE(screen->keysContent->activeSelf());

    // The field drops the space, which leaves "levels.story.01_loop02x"; the Backspace below then
    // takes off the x.
    engine.input().typeText("levels.story.01_loop0 2x");  // the space is no part of a code
    frames(1);
    press(platform::Key::Backspace);
    EXPECT_EQ(screen->keysCodeInput->text(), "levels.story.01_loop02");
    press(platform::Key::Return);
    EXPECT_EQ(screen->keysFeedbackText->text, "Keys earned: 1");
    // The key is stored under the level's id itself, and that is how a second try is recognised
    // further down.
    EXPECT_TRUE(await(GameData::hasKey("levels.story.01_loop02")));
    EXPECT_EQ(screen->keysCodeInput->text(), "");

    // By touch: shift for capitals, the characters, and the key that takes one back.
    for (const char* key : {"key_^", "key_a", "key_^", "key_b", "key_1", "key_2", "key_<"})
        tap(named(key));
    // The first shift makes the a a capital and the second one ends it before the b; the last key
    // takes back the 2.
    EXPECT_EQ(screen->keysCodeInput->text(), "Ab1");
    tap(screen->keysSubmitCode->gameObject());
    // This code is no level's id and the test sets no keyCheckHook, so there is nobody to ask
    // about it.
    EXPECT_EQ(screen->keysFeedbackText->text, StreamData::T("keys.error.noService"));

    // Set and submitted directly this time: the rule about owned codes does not depend on how the
    // code was entered.
    screen->keysCodeInput->setText("levels.story.01_loop02");
    screen->submitCode();
    EXPECT_EQ(screen->keysFeedbackText->text, StreamData::T("keys.error.alreadyOwn"));

    press(platform::Key::Escape);
    EXPECT_FALSE(screen->isOpen());
    screen->open();  // on its main page again
    EXPECT_TRUE(screen->keysContent->activeSelf());
    EXPECT_FALSE(screen->keysCodeInputContent->activeSelf());
}

TEST_F(KeysScreenTest, TheWeeklyRewardShowsItsPageToAPlayerWhoHasPlayed) {
    const std::string week = std::to_string(GameData::getWeeklyIndex(GameData::now()));
    // Answers any code with 3 keys, the number that the reward page then shows.
    GameData::keyCheckHook = [](const std::string&) { return platform::Promise<int>::resolved(3); };
    for (const int turns : {0, 12}) {
        SCOPED_TRACE(turns);
        // Without this the second round would start with the reward collected in the first, and
        // the page would have no reason to open.
        platform::Preferences::deleteAll();
        await(GameData::incTurnCount(turns));
        show();
        // Asked before this week's keys are collected: a connection is needed.
        EXPECT_EQ(screen->keysNextText->text, StreamData::T("keys.requiresConnection"));
        // The reward is collected in both rounds; only its page depends on the player having taken
        // a turn.
        screen->TryActivateWeeklies();
        EXPECT_TRUE(await(GameData::hasKey("weekly" + week)));
        EXPECT_EQ(screen->isOpen(), turns > 0);
        if (turns > 0) {
            EXPECT_TRUE(screen->keysRewardContent->activeSelf());
            EXPECT_FALSE(screen->keysContent->activeSelf());
            EXPECT_EQ(screen->keysRewardFirstLine->rewardText->text, "Reward of week " + week);
            EXPECT_EQ(screen->keysRewardFirstLine->keyCountText->text, "\u00d73");
            EXPECT_EQ(screen->keysRewardFirstLine->KeyCount(), 3);
        }
        // Owned now: the next opening tells the whole hours left (the week began a day and
        // 5 hours ago).
        show();
        // A week has 168 hours and 24 + 5 = 29 of them are gone, so 139 are left.
        EXPECT_EQ(screen->keysNextText->text, "Next weekly keys in 139 h");
        screen->TryActivateWeeklies();  // already owned: nothing shown
        EXPECT_FALSE(screen->isOpen());
    }
}

TEST_F(KeysScreenTest, EveryTextFitsOnEveryPage) {
    static const auto translations = keysTranslations();
    std::map<std::string, std::pair<int, int>> keys;
    // Long level ids as sources, to make the lines of the main page wide.
    for (int i = 0; i < 3; ++i)
        keys["levels.story.0" + std::to_string(i) + "_capsule04"] = {200 + i, 1};
    earned(keys);
    GameData::keyCheckHook = [](const std::string&) { return platform::Promise<int>::resolved(3); };
    // The reward page opens only for a player with turns on record, so some are needed before its
    // texts can be measured.
    await(GameData::incTurnCount(5));
    for (const char* language : {"en", "fr"})
        for (const Size& size : {Size{390, 844}, {450, 800}, {1280, 720}, {844, 390}}) {
            const int w = size.w, h = size.h;
            speak(language);
            show(w, h);
            const std::string where = fmt::format("{} {}x{}", language, w, h);
            // Plays a frame so that the page just opened is laid out, then measures the scene's
            // roots that carry a Canvas; the others have no texts to fit.
            auto check = [&](const char* page) {
                frames(1);
                for (auto* root : engine.scene().roots()) {
                    if (root->getComponent<platform::Canvas>() == nullptr) continue;
                    EXPECT_TRUE(everyTextFits(*root)) << where << " " << page;
                    EXPECT_TRUE(allFit(translationsThatDoNotFit(*root, translations)))
                        << where << " " << page;
                }
            };
            check("overlay");
            screen->open();
            check("main");
            screen->showCodePage();
            screen->keysCodeInput->setText(std::string(scenes::CodeField::MAX_LENGTH, 'W'));
            // Submitting puts a result text on the page, so that it is measured too.
            screen->submitCode();
            check("code");
            screen->HandleKeysToMenu();
            // The reward is collected in each round, and an owned one shows no page. Forgetting it
            // makes the page open again in the next language and size.
            forgetWeekly();
            screen->TryActivateWeeklies();
            check("reward");
        }
}

// Not a check: pictures of every page for a person to look at.
TEST_F(KeysScreenTest, Pictures) {
    const char* folder = std::getenv("ZELVANE_KEYS_PICTURES");
    // Leaves the test here, so `folder` is not null from this point on.
    if (folder == nullptr) GTEST_SKIP() << "set ZELVANE_KEYS_PICTURES to a folder";
    fs::create_directories(folder);
    // 1 + 3 + 2 keys earned less 5 spent leave a count of 1 in the pictures.
    earned({{"levels.story.01_loop02", {400, 1}}, {"SPRING", {390, 3}}, {"weekly57", {393, 2}}}, 5);
    GameData::keyCheckHook = [](const std::string&) { return platform::Promise<int>::resolved(3); };
    await(GameData::incTurnCount(5));
    for (const char* language : {"en", "fr"})
        for (const Size& size : {Size{390, 844}, {1280, 720}}) {
            const int w = size.w, h = size.h;
            speak(language);
            auto renderer = platform::SdlRenderer::offscreen(
                w, h,
                {ZELVANE_ASSET_DIR "/sprites", platform::findFont(ZELVANE_ASSET_DIR, false),
                 platform::findFont(ZELVANE_ASSET_DIR, true)});
            ASSERT_TRUE(renderer);
            // Attached before show(), so that the scene is loaded with the renderer already in
            // place.
            engine.setRenderer(renderer.get());
            show(w, h);
            auto picture = [&](const char* page) {
                // About two thirds of a second, so that the picture is not taken in the page's
                // first frames.
                frames(40);
                const std::string file =
                    fmt::format("{}/keys-{}-{}-{}x{}.png", folder, page, language, w, h);
                EXPECT_TRUE(renderer->saveScreenshot(file)) << file;
            };
            picture("overlay");
            screen->open();
            picture("main");
            screen->showCodePage();
            // This level's key was stored at the top of the test, so the page is pictured with the
            // message for a code already owned.
            screen->keysCodeInput->setText("levels.story.01_loop02");
            screen->submitCode();
            picture("code");
            screen->HandleKeysToMenu();
            forgetWeekly();
            screen->TryActivateWeeklies();
            picture("reward");
            // The renderer belongs to this round of the loop and is destroyed with it, so the
            // engine must drop its pointer first.
            engine.setRenderer(nullptr);
        }
}

}  // namespace
}  // namespace zelvane::testing
