// The account screen's texts fit their boxes in both languages on a phone, a small phone and
// a desktop, in each of its states, with a long e-mail address; SYNC_SCREEN_PNG=DIR also
// writes a picture of each state (for a look, not a check).
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "content/localisation.h"
#include "content/stream_data.h"
#include "online/sync_screen.h"
#include "platform/engine.h"
#include "platform/files.h"
#include "platform/preferences.h"
#include "platform/render/ui_button.h"
#include "platform/sdl/sdl_renderer.h"
#include "progress/game_data.h"
#include "scenes/screen_kit.h"
#include "scenes/sync_screen_view.h"
#include "tests/support/text_fit.h"

namespace zelvane::testing {
namespace {

namespace fs = std::filesystem;
using content::StreamData;
using progress::GameData;

// Builds the account screen for two languages at three sizes and walks it through the states
// no-account, account and reauth, which makes 18 fit checks. A new engine is made for each size,
// but the account in GameData is shared by the whole run, so the order of the steps decides which
// state is shown. The check lambda runs a frame after a change, measures the texts under root, and
// draws the same state offscreen only when a picture folder is given.
TEST(SyncScreenTexts, EveryStateFitsInBothLanguages) {
    const fs::path data =
        fs::temp_directory_path() / ("zelvane-sync-fit-" + std::to_string(::getpid()));
    // The process id keeps parallel runs apart, and this clears what an earlier process with the
    // same id may have left.
    fs::remove_all(data);
    platform::Files::configure(ZELVANE_ASSET_DIR, data.string());
    const char* pictures = std::getenv("SYNC_SCREEN_PNG");
    const std::string email = "marie-christine.longname@exemple-tres-long.fr";
    struct Size {
        int width, height;
    } sizes[] = {{390, 844}, {320, 568}, {1280, 720}};
    for (const char* language : {"en", "fr"}) {
        content::DeviceLocale::setOverride(language);
        // The caches go after the language is set, so that texts loaded for the previous language
        // are not reused.
        StreamData::ClearAllCaches();
        // Nothing is pumped between the call and the assertion, so the index has to arrive
        // synchronously here.
        bool loaded = false;
        StreamData::GetIndex().then([&](const content::StreamDataIndex&) { loaded = true; });
        ASSERT_TRUE(loaded);
        for (const Size size : sizes) {
            platform::Engine engine;
            engine.setScreenSize(size.width, size.height);
            // Both pointers are filled by the scene's builder and are valid only after
            // loadSceneNow, while this engine lives.
            online::SyncScreen* screen = nullptr;
            platform::GameObject* root = nullptr;
            engine.registerScene("LevelSelector", [&](platform::Engine& e, platform::Scene&) {
                root = &scenes::kit::screen(e, "Overlay");
                screen = &scenes::buildSyncScreen(e, *root);
            });
            engine.loadSceneNow("LevelSelector");
            engine.runFrame(1 / 60.f);
            const std::string where = fmt::format("{} {}x{}", language, size.width, size.height);
            auto check = [&](const std::string& state) {
                engine.runFrame(1 / 60.f);
                EXPECT_TRUE(everyTextFits(*root)) << where << " " << state;
                if (pictures == nullptr) return;
                auto r = platform::SdlRenderer::offscreen(size.width, size.height, {});
                // Without an offscreen renderer the picture is skipped and the test still counts,
                // since the fit was checked above.
                if (!r) return;
                engine.setRenderer(r.get());
                engine.runFrame(1 / 60.f);
                r->saveScreenshot(fmt::format("{}/{}-{}x{}-{}.png", pictures, language, size.width,
                                              size.height, state));
                // The renderer dies with this call of the lambda, so the engine must let go of it
                // first.
                engine.setRenderer(nullptr);
            };
            // The previous size left an account stored; without this reset the first state would
            // show that account.
            GameData::resetAccount();
            screen->versionButton->click();
            // No mail is sent here, so the message is filled in by hand: the three characters
            // "{0}" give way to the long address. A translation without "{0}" would make replace
            // throw std::out_of_range.
            screen->syncSubtextText->text =
                StreamData::T("synchronize.sentMail")
                    .replace(StreamData::T("synchronize.sentMail").find("{0}"), 3, email);
            check("no-account");
            GameData::saveEmail(email);
            GameData::saveToken("tk");
            screen->versionButton->click();
            check("account");
            screen->StartReauth();
            check("reauth");
        }
    }
    content::DeviceLocale::setOverride("");
    StreamData::ClearAllCaches();
    // Closed before the removal, so that the preferences hold nothing open in the folder.
    platform::Preferences::close();
    fs::remove_all(data);
}

}  // namespace
}  // namespace zelvane::testing
