// The level editor's verdict panel and "My levels" panel, headless: what they say in each
// state and language, what their buttons do, and that a question stands between a button and
// any change on disk. With $ZELVANE_PANEL_SHOTS set, the screenshot test also writes its
// pictures there.
#include <fmt/format.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "content/level_editor_paths.h"
#include "content/localisation.h"
#include "content/stream_data.h"
#include "engine/level/ascii_level.h"
#include "engine/level/level_file.h"
#include "engine/level/palette.h"
#include "platform/engine.h"
#include "platform/files.h"
#include "platform/input.h"
#include "platform/preferences.h"
#include "platform/render/canvas.h"
#include "platform/render/ui_button.h"
#include "platform/sdl/sdl_renderer.h"
#include "scenes/editor_verdict_panel.h"
#include "scenes/player_levels_panel.h"
#include "scenes/screen_kit.h"
#include "tests/support/engine_driver.h"
#include "tests/support/text_fit.h"

namespace zelvane::testing {
namespace {

namespace fs = std::filesystem;
using content::StreamData;
using platform::GameObject;
using rules::SolverVerdict;
using scenes::EditorVerdictPanel;
using scenes::PlayerLevelsPanel;

namespace kit = scenes::kit;

// Each test mounts a panel on the canvas of a bare scene, "Harness", acts through the panel's
// methods, its buttons or keyboard input, and reads back its texts and the level files in a
// scratch folder. The fixture points the file layer at that folder, so the panel and the test look
// at the same files. A verdict moves on only as frames are played, so those tests alternate
// between a change, a number of frames and a look at the state. The levels panel answers its calls
// at once, and a change that needs consent waits in question() until answer() is called.
constexpr float STEP = 1.0f / 60.0f;

// Closes one row in walls above and below, which leaves left and right as the only ways to go. The
// row is seven characters wide, like the two walls.
level::LevelData levelOf(const char* row) {
    return level::levelFromAscii({"#######", row, "#######"});
}
// The start is in column 1 and the exit in column 5, so the shortest win is 5 - 1 = 4 moves to the
// right, the "RRRR" that the play button hands over.
const char* const OPEN = "#S...E#";    // won in 4 turns
// The wall in column 3 cuts the start in column 1 off from the exit in column 4.
const char* const WALLED = "#S.#E.#";  // the exit cannot be reached

// The editor's translations (key -> its text in each language).
std::map<std::string, std::vector<std::string>> editorTranslations() {
    // English is read before French, so a key present in both files has its English text at index
    // 0 and its French one at index 1. A file that cannot be read counts as "{}" and adds nothing,
    // which leaves the lists shorter instead of failing here.
    std::map<std::string, std::vector<std::string>> out;
    for (const char* file : {"en.json", "fr.json"})
        for (const auto& item : content::parseTranslations(
                 platform::Files::readText(std::string(ZELVANE_ASSET_DIR "/Lang/") + file)
                     .value_or("{}"),
                 file))
            if (item.key.rfind("leveleditor.verdict.", 0) == 0 ||
                item.key.rfind("leveleditor.levels.", 0) == 0)
                out[item.key].push_back(item.value);
    return out;
}

// Gives each test an engine, a palette and an empty data folder, and undoes the process-wide
// settings (language, text caches, preferences) that would otherwise leak into the next test.
class EditorPanels : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps parallel runs apart and this counter keeps the tests of one process
        // apart, so no two of them share a folder.
        static int made = 0;
        root = fs::temp_directory_path() / ("zelvane-editor-panels-" + std::to_string(::getpid()) +
                                            "-" + std::to_string(++made));
        // A process id can come round again, so a folder left by an earlier run is removed first.
        fs::remove_all(root);
        // Only "data" is made here; the level folder inside it appears with the first put().
        fs::create_directories(root / "data");
        platform::Files::configure(ZELVANE_ASSET_DIR, (root / "data").string());
        folder = root / "data" / content::LevelEditorPaths::FOLDER;
        palette = level::loadPalette(
                      platform::Files::readText(ZELVANE_ASSET_DIR "/palette.json").value_or(""),
                      "palette.json")
                      .kinds;
        speak("en");
        // The builder runs at each load of the scene, so loading "Harness" again gives a new
        // canvas without the panels of the round before.
        engine.registerScene(
            "Harness", [](platform::Engine& e, platform::Scene&) { kit::screen(e, "Harness"); });
        engine.loadSceneNow("Harness");
    }
    void TearDown() override {
        // The engine is given a bare pointer to a renderer that the test owns. When an ASSERT
        // leaves the screenshot test early, that renderer is already destroyed, so the pointer has
        // to be dropped here.
        engine.setRenderer(nullptr);
        content::DeviceLocale::setOverride("");
        StreamData::ClearAllCaches();
        platform::Preferences::close();
        // With an error code, a folder that cannot be removed does not throw out of TearDown.
        std::error_code ec;
        fs::remove_all(root, ec);
    }

    // The order matters: the language is set, then the caches are emptied, then the index is asked
    // for again, so that the texts are loaded in the new language. The check on `loaded` also
    // needs the promise to call back before then() returns. A failed ASSERT leaves only this
    // helper, not the test that called it.
    void speak(const char* language) {
        content::DeviceLocale::setOverride(language);
        StreamData::ClearAllCaches();
        bool loaded = false;
        StreamData::GetIndex().then([&](const content::StreamDataIndex&) { loaded = true; });
        ASSERT_TRUE(loaded) << language;
    }
    // Looked up at each call, because a reload replaces the object. The scene must be loaded
    // first, since the result is dereferenced unchecked.
    GameObject& canvas() { return *engine.scene().findRoot("Harness"); }
    void frames(int n) { zelvane::testing::playFrames(engine, n, STEP); }
    // Frames until the verdict is in (slices, so that frames alone drive it).
    void settle(const EditorVerdictPanel& panel) {
        // Idle counts as waiting too: after levelChanged() the panel stays idle until the edits
        // have settled, and only then searches. The cap of 2000 frames is about 33 seconds of game
        // time; when it is reached the helper returns quietly and the caller's own expectations
        // fail.
        frames(2);
        for (int i = 0; i < 2000 && (panel.verdict().state() == rules::VerdictState::Searching ||
                                     panel.verdict().state() == rules::VerdictState::Idle);
             ++i)
            frames(1);
    }
    // Writes the file directly, without telling a panel: one that is already mounted needs
    // reload() to list it.
    void put(const std::string& name, const char* row = OPEN) {
        fs::create_directories(folder);
        ASSERT_TRUE(platform::Files::writeText((folder / name).string(),
                                               level::writeLevel(levelOf(row), true)));
    }

    fs::path root, folder;
    level::Palette palette;
    // Declared last and so destroyed first, while the palette, whose address the levels panel is
    // given, still exists.
    platform::Engine engine;
};

TEST_F(EditorPanels, VerdictFollowsTheLevelAndPlaysTheWin) {
    const char* row = OPEN;
    std::vector<std::string> played;
    // The first callback captures `row` by reference, so the panel gets the new level on its next
    // request once the test has changed the variable.
    EditorVerdictPanel& panel = scenes::mountVerdictPanel(
        canvas(), palette, [&] { return std::optional<level::LevelData>(levelOf(row)); },
        [&](const std::string& m, const std::string& m2) {
            played = {m, m2};
        },
        {}, SolverVerdict::Mode::Slices);
    settle(panel);
    EXPECT_EQ(panel.statusText(), "Solvable: the shortest win takes 4 turns");
    ASSERT_TRUE(panel.playButton().gameObject().activeInHierarchy());
    panel.playButton().click();
    EXPECT_EQ(played, (std::vector<std::string>{"RRRR", ""}));

    // An edit: the old verdict goes at once, the new one comes once the edits settle.
    row = WALLED;
    // Changing `row` is only half of an edit; this call tells the panel that its verdict is out of
    // date.
    panel.levelChanged();
    frames(1);
    EXPECT_EQ(panel.statusText(), "Checks once you stop editing");
    EXPECT_FALSE(panel.playButton().gameObject().activeInHierarchy());
    // Turns the settling time into frames and stops just short of it: with the frame already
    // played, 4 of them are still to come, so no search may have begun.
    frames(static_cast<int>(EditorVerdictPanel::SETTLE_SECONDS / STEP) - 5);
    EXPECT_EQ(panel.verdict().state(), rules::VerdictState::Idle);  // still editing, maybe
    settle(panel);
    EXPECT_EQ(panel.statusText(), "Unsolvable: an exit cannot be reached");
    EXPECT_FALSE(panel.playButton().gameObject().activeInHierarchy());
}

TEST_F(EditorPanels, VerdictSaysWhatTheSearchIsDoing) {
    std::optional<level::LevelData> level;
    rules::VerdictLimits limits;
    // A limit of three slices lets the search run over several frames, long enough to be seen at
    // work, and still end soon without an answer.
    limits.nodeLimit = EditorVerdictPanel::SLICE_NODES * 3;
    EditorVerdictPanel& panel = scenes::mountVerdictPanel(
        canvas(), palette, [&] { return level; }, {}, limits, SolverVerdict::Mode::Slices);
    settle(panel);
    EXPECT_EQ(panel.statusText(), "Nothing to check");

    level = level::parseLevel(
        platform::Files::readText(ZELVANE_ASSET_DIR "/Levels/challenges/02_hard04.json")
            .value_or(""),
        "hard");
    panel.levelChanged();
    // Two frames beyond the settling time: the search has started but has not used up its nodes.
    frames(static_cast<int>(EditorVerdictPanel::SETTLE_SECONDS / STEP) + 2);
    EXPECT_EQ(panel.statusText(), "Looking for a win…");
    // The pointer is kept over settle(), so the second check is about the same object being hidden
    // when the search ends.
    const GameObject* indicator = panel.gameObject().findDescendant("Indicator");
    ASSERT_NE(indicator, nullptr);
    EXPECT_TRUE(indicator->activeInHierarchy());
    settle(panel);
    EXPECT_EQ(panel.verdict().state(), rules::VerdictState::GaveUp);
    // Only the start of the sentence is compared; what follows it is left free.
    EXPECT_EQ(panel.statusText().rfind("Gave up after", 0), 0u) << panel.statusText();
    EXPECT_FALSE(indicator->activeInHierarchy());

    level::LevelData broken = levelOf(OPEN);
    // One stray value at the end of the tile list makes the level Invalid, a result kept apart
    // from "unsolvable": the solver refuses the level instead of searching it.
    broken.tiles.push_back(99);
    level = broken;
    panel.levelChanged();
    settle(panel);
    EXPECT_EQ(panel.verdict().state(), rules::VerdictState::Invalid);
    EXPECT_EQ(panel.statusText().rfind("The solver cannot check this level", 0), 0u);
}

// The worker thread's verdict reaches the panel as the slices' does.
TEST_F(EditorPanels, VerdictFromTheWorkerThread) {
    EditorVerdictPanel& panel = scenes::mountVerdictPanel(
        canvas(), palette, [&] { return std::optional<level::LevelData>(levelOf(OPEN)); }, {}, {},
        SolverVerdict::Mode::Thread);
    // settle() plays frames without pausing, which could use up its cap before the worker is done.
    // The sleep of 1 ms a frame gives the thread at least 3 seconds of real time. Any end other
    // than Solved runs to the cap and then fails on the text.
    for (int i = 0; i < 3000 && panel.verdict().state() != rules::VerdictState::Solved; ++i) {
        frames(1);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(panel.statusText(), "Solvable: the shortest win takes 4 turns");
}

TEST_F(EditorPanels, LevelsPanelAsksBeforeDeletingOrRenaming) {
    put("a.json");
    put("b.json", WALLED);
    std::vector<std::string> events;
    // Mounted after the files are written, so the list is filled from the start, with a.json at
    // index 0 and b.json at index 1.
    PlayerLevelsPanel& panel = scenes::mountPlayerLevelsPanel(canvas(), &palette);
    panel.onDeleted = [&](const std::string& n) { events.push_back("deleted " + n); };
    panel.onRenamed = [&](const std::string& a, const std::string& b) {
        events.push_back("renamed " + a + " " + b);
    };
    EXPECT_EQ(panel.names(), (std::vector<std::string>{"a.json", "b.json"}));

    // With nothing selected there is nothing to ask about, so the panel only gives a hint.
    panel.remove();
    EXPECT_EQ(panel.feedback(), "Choose a level first");
    panel.select(1);
    EXPECT_EQ(panel.selected(), "b.json");
    EXPECT_EQ(panel.nameField().value, "b.json");
    panel.remove();
    EXPECT_EQ(panel.question(), "Delete b.json? It cannot be undone.");
    panel.answer(false);
    EXPECT_TRUE(fs::exists(folder / "b.json"));
    // The refusal closed the question, so the deletion has to be asked for again before it can be
    // confirmed.
    panel.remove();
    panel.answer(true);
    EXPECT_FALSE(fs::exists(folder / "b.json"));
    EXPECT_EQ(panel.feedback(), "b.json deleted");
    EXPECT_EQ(panel.names(), std::vector<std::string>{"a.json"});

    // The new name typed into the field: a click on it, then the keyboard.
    put("c.json");
    // c.json was written behind the panel's back; after the reload a.json is at index 0 and c.json
    // at index 1.
    panel.reload();
    panel.select(0);
    GameObject* field = panel.gameObject().findDescendant("NameField");
    ASSERT_NE(field, nullptr);
    field->getComponent<platform::UIButton>()->click();
    // Six presses, one for each character of "a.json". Key down and key up fall in separate frames
    // so that each press is seen as a new one.
    for (int i = 0; i < 6; ++i) {
        engine.input().keyDown(platform::Key::Backspace);
        frames(1);
        engine.input().keyUp(platform::Key::Backspace);
        frames(1);
    }
    engine.input().typeText("c");
    frames(1);
    EXPECT_EQ(panel.nameField().value, "c");
    // The typed name has no extension, yet the question speaks of c.json: the panel adds ".json"
    // itself.
    panel.rename();
    EXPECT_EQ(panel.question(), "Rename a.json to c.json?");
    // The first yes agrees to the rename, but the name is taken, so a second question follows and
    // a.json stays where it is until that one is answered too.
    panel.answer(true);
    EXPECT_EQ(panel.question(), "c.json already exists. Replace it?");
    EXPECT_TRUE(fs::exists(folder / "a.json"));
    panel.answer(true);
    EXPECT_FALSE(fs::exists(folder / "a.json"));
    EXPECT_EQ(panel.names(), std::vector<std::string>{"c.json"});
    EXPECT_EQ(panel.selected(), "c.json");
    // The refused deletion left no event, and the rename with its two questions left just one.
    EXPECT_EQ(events, (std::vector<std::string>{"deleted b.json", "renamed a.json c.json"}));
}

TEST_F(EditorPanels, LevelsPanelExportsAndImports) {
    put("mine.json");
    PlayerLevelsPanel& panel = scenes::mountPlayerLevelsPanel(canvas(), &palette);
    std::vector<std::string> imported;
    panel.onImported = [&](const std::string& n) { imported.push_back(n); };
    panel.select(0);
    // Outside the player's level folder, so the later import really brings in a file that the list
    // does not have.
    const fs::path out = root / "shared.json";
    panel.fileField().value = out.string();
    panel.exportLevel();
    EXPECT_EQ(panel.feedback().rfind("Exported to /", 0), 0u) << panel.feedback();
    EXPECT_TRUE(fs::exists(out));
    // The same target a second time: the file now exists, so the export waits for an answer.
    panel.exportLevel();
    EXPECT_NE(panel.question().find("shared.json already exists. Replace it?"), std::string::npos);
    panel.answer(false);

    // Reads the path still in the file field, the one just exported to, and names the level after
    // that file.
    panel.importLevel();
    EXPECT_EQ(panel.feedback(), "shared.json imported");
    EXPECT_EQ(panel.names(), (std::vector<std::string>{"mine.json", "shared.json"}));
    panel.importLevel();
    EXPECT_EQ(panel.question(), "shared.json already exists. Replace it?");
    panel.answer(true);
    // One event for the plain import and one for the confirmed replacement.
    EXPECT_EQ(imported, (std::vector<std::string>{"shared.json", "shared.json"}));

    // A file that is no level: said so, and nothing is written.
    ASSERT_TRUE(platform::Files::writeText((root / "notes.json").string(), "{\"tiles\": 3}"));
    panel.fileField().value = (root / "notes.json").string();
    panel.importLevel();
    EXPECT_EQ(panel.feedback().rfind("This file is not a level: notes.json", 0), 0u)
        << panel.feedback();
    EXPECT_FALSE(fs::exists(folder / "notes.json"));
    // The file is checked before any question is asked, so a bad one ends in feedback alone.
    EXPECT_TRUE(panel.question().empty());

    // The panel stays mounted while the language changes; its next message has to come out in
    // French.
    speak("fr");
    panel.importLevel();
    EXPECT_EQ(panel.feedback().rfind("Ce fichier n'est pas un niveau : notes.json", 0), 0u)
        << panel.feedback();
}

// Every text of both panels fits its box in both languages, on a phone and a wide screen; the
// pictures are written where $ZELVANE_PANEL_SHOTS says.
TEST_F(EditorPanels, EveryTextFitsAndTheShots) {
    const char* shots = std::getenv("ZELVANE_PANEL_SHOTS");
    static const auto translations = editorTranslations();
    put("a_long_name_for_a_level_made_at_night.json");
    put("level_001.json");
    struct Size {
        int w, h;
    };
    for (const Size size : {Size{390, 844}, Size{1280, 720}}) {
        for (const char* language : {"en", "fr"}) {
            SCOPED_TRACE(fmt::format("{}x{} {}", size.w, size.h, language));
            speak(language);
            // Size and language are both set before the scene is loaded again, so the panels of
            // this round are laid out for them from the start.
            engine.setScreenSize(size.w, size.h);
            engine.loadSceneNow("Harness");
            std::unique_ptr<platform::SdlRenderer> renderer;
            if (shots != nullptr) {
                renderer = platform::SdlRenderer::offscreen(
                    size.w, size.h,
                    {ZELVANE_ASSET_DIR "/sprites", platform::findFont(ZELVANE_ASSET_DIR, false),
                     platform::findFont(ZELVANE_ASSET_DIR, true)});
                ASSERT_NE(renderer, nullptr);
                engine.setRenderer(renderer.get());
            }
            auto shoot = [&](const char* what) {
                // Without a shots folder no renderer is made, and the test checks only the fit of
                // the texts.
                if (renderer == nullptr) return;
                engine.render();
                EXPECT_TRUE(renderer->saveScreenshot(
                    fmt::format("{}/{}-{}x{}-{}.png", shots, what, size.w, size.h, language)));
            };
            // A hard level, searched until the node limit; then a small one, won.
            std::optional<level::LevelData> level = level::parseLevel(
                platform::Files::readText(ZELVANE_ASSET_DIR "/Levels/challenges/02_hard04.json")
                    .value_or(""),
                "hard");
            rules::VerdictLimits limits;
            // Twenty slices where the other test has three, so that the search is still running
            // after the 8 frames below.
            limits.nodeLimit = EditorVerdictPanel::SLICE_NODES * 20;
            EditorVerdictPanel& verdict = scenes::mountVerdictPanel(
                canvas(), palette, [&] { return level; }, {}, limits, SolverVerdict::Mode::Slices);
            frames(8);
            ASSERT_EQ(verdict.verdict().state(), rules::VerdictState::Searching);
            EXPECT_TRUE(allFit(translationsThatDoNotFit(verdict.gameObject(), translations, true)));
            shoot("verdict-searching");
            settle(verdict);
            EXPECT_TRUE(everyTextFits(verdict.gameObject()));
            shoot("verdict-gaveup");
            level = levelOf(OPEN);
            verdict.levelChanged();
            settle(verdict);
            EXPECT_TRUE(everyTextFits(verdict.gameObject()));
            shoot("verdict-solved");

            PlayerLevelsPanel& levels = scenes::mountPlayerLevelsPanel(canvas(), &palette);
            // Both panels sit on the same canvas; the verdict is hidden to keep it out of the
            // levels pictures.
            verdict.gameObject().setActive(false);
            // Index 0 is the long name, which puts the longest text into the question.
            levels.select(0);
            levels.remove();
            frames(1);
            EXPECT_TRUE(everyTextFits(levels.gameObject()));
            EXPECT_TRUE(allFit(translationsThatDoNotFit(levels.gameObject(), translations)));
            shoot("levels-question");
            // Closes the question so that the failed import below can show its error.
            levels.answer(false);
            levels.fileField().value = "/nowhere/none.json";
            levels.importLevel();
            frames(1);
            EXPECT_TRUE(everyTextFits(levels.gameObject()));
            shoot("levels-error");
            // The renderer dies at the end of this round, so the engine must let go of it first.
            engine.setRenderer(nullptr);
        }
    }
}

}  // namespace
}  // namespace zelvane::testing
