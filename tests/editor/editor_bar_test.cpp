// The panels of the editor's bar in the real play scene, headless: the solver's verdict on the
// level as drawn (worker thread and slices), "Play solution" playing the win, "My levels"
// renaming and deleting the open level, and Escape closing whichever panel is open.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>

#include "content/stream_data.h"
#include "editor/editor_widgets.h"
#include "editor/level_editor.h"
#include "editor/level_editor_files.h"
#include "engine/level/level_file.h"
#include "platform/render/ui_button.h"
#include "scenes/editor_scene.h"
#include "scenes/editor_verdict_panel.h"
#include "scenes/level_menu.h"
#include "scenes/player_levels_panel.h"
#include "tests/engine/play_scene.h"

namespace zelvane::testing {
namespace {

using editor::Focus;
using editor::LevelEditor;
using editor::LevelEditorTool;
using platform::Files;
using platform::Key;
using progress::GameData;
using rules::SolverVerdict;
using rules::VerdictState;
using scenes::EditorVerdictPanel;
using scenes::PlayerLevelsPanel;

// A corridor walled in the middle: no way from the start to the exit until that cell is floor.
const std::vector<std::string> CORRIDOR = {"#########", "#S..#..E#", "#########"};
// With the origin at (-4, -1), column 4 of the corridor's middle row lands on x = 0, y = 0. If the
// map or the origin changes, this cell has to follow.
constexpr platform::Vec3Int WALL_CELL{0, 0, 0};
constexpr const char* EDITED = "corridor.json";

// Tests work the bar through its buttons, keys and panel methods and step the frames by hand, so
// an effect checked without a frame in between must have happened inside the call itself.
class EditorBar : public ::testing::Test {
protected:
    // The previous scene goes before the caches are cleared and the next one is built.
    // lastEditState is static and outlives a scene, so it is set here; a test that ended in the
    // playing view would otherwise decide how the next one opens.
    void open(SolverVerdict::Mode mode = SolverVerdict::Mode::Slices, bool autosave = false) {
        s.reset();
        content::StreamData::ClearAllCaches();
        LevelEditor::lastEditState = true;
        level::AsciiLevelOptions options;
        options.origin = {-4, -1, 0};
        s = std::make_unique<PlayScene>(
            CORRIDOR, options,
            [autosave](level::LevelData& l) {
                GameData::saveCurrentMode(progress::GameMode::editor);
                GameData::setAutoSave(autosave);
                GameData::setLastEditedLevel(EDITED);
                Files::makeDirectories(LevelEditor::GetLevelFilePath(""));
                // The level is written to disk under the name set as last edited, so that the
                // editor has a real file to save over, rename and delete. ASSERT_TRUE returns from
                // the enclosing function, which is why this lambda returns nothing.
                ASSERT_TRUE(Files::writeText(LevelEditor::GetLevelFilePath(EDITED),
                                             level::writeLevel(l, true)));
            },
            [mode](scenes::SceneSettings& settings) { settings.verdictMode = mode; });
        s->frames(4);  // the editing view opens 16 ms after the start
        ASSERT_EQ(ed().focus, Focus::Editing);
    }
    // The scene is destroyed while the editor mode is still set; only then does the mode go back
    // to story, so that later tests do not start in the editor.
    void TearDown() override {
        s.reset();
        GameData::saveCurrentMode(progress::GameMode::story);
        content::StreamData::ClearAllCaches();
    }

    // The true argument takes in inactive objects, which is how a closed panel can be asked
    // whether it is shown. The search runs anew on each call because a switch to playing replaces
    // the scene: a reference kept from ed() must not be used after that.
    template <class C>
    C* find() {
        auto found = s->engine.scene().findComponents<C>(true);
        return found.empty() ? nullptr : found.front();
    }
    LevelEditor& ed() { return *find<LevelEditor>(); }
    EditorVerdictPanel& verdict() { return *find<EditorVerdictPanel>(); }
    PlayerLevelsPanel& levels() { return *find<PlayerLevelsPanel>(); }
    bool shown(const platform::Component& c) { return c.gameObject().activeInHierarchy(); }
    // The mount is found by name under the EditorUI root and must itself carry the button. The
    // frame at the end lets the click take effect before the caller looks.
    void clickBar(const char* mount) {
        platform::GameObject* o = s->engine.scene().findRoot("EditorUI")->findDescendant(mount);
        ASSERT_NE(o, nullptr) << mount;
        ASSERT_TRUE(o->activeInHierarchy()) << mount;
        o->getComponent<platform::UIButton>()->click();
        s->frame();
    }
    // Acts at the centre of the cell, (0.5, 0.5), as a fresh press. It runs no frame and saves
    // nothing.
    void paintWallCell() {
        ed().Select(ed().toolOf(LevelEditorTool::PlaceFloor));
        ed().ActAt({WALL_CELL.x + 0.5f, WALL_CELL.y + 0.5f}, true);
    }
    // Frames until the verdict is in (a worker thread gets real time to think as well).
    VerdictState verdictState() {
        const bool thread = verdict().verdict().mode() == SolverVerdict::Mode::Thread;
        // An edit made just before has not been through a frame yet. Without these two, the loop
        // could return at once with the verdict on the level before the edit.
        s->frames(2);
        for (int i = 0; i < 5000; ++i) {
            const VerdictState state = verdict().verdict().state();
            if (state != VerdictState::Idle && state != VerdictState::Searching) return state;
            s->frame();
            if (thread) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        // Reached after 5000 frames without a result. The state is then still Idle or Searching,
        // so the caller's comparison fails instead of the test hanging.
        return verdict().verdict().state();
    }
    // The key is held for one frame and up for another, so two calls in a row count as two
    // separate presses.
    void key(Key k) {
        s->input().keyDown(k);
        s->frame();
        s->input().keyUp(k);
        s->frame();
    }
    bool menuOpen() { return find<scenes::DriverMenu>()->IsMenuOpen(); }
    bool fileExists(const std::string& name) {
        return Files::exists(LevelEditor::GetLevelFilePath(name));
    }

    std::unique_ptr<PlayScene> s;
};

// Runs the same body with the solver on a worker thread and in slices; both have to reach the same
// verdicts.
class EditorBarVerdict : public EditorBar,
                         public ::testing::WithParamInterface<SolverVerdict::Mode> {};

TEST_P(EditorBarVerdict, FollowsEveryEditOfTheLevelAsDrawn) {
    open(GetParam());
    EXPECT_FALSE(shown(verdict()));
    clickBar(scenes::VERDICT_MOUNT);
    ASSERT_TRUE(shown(verdict()));
    EXPECT_EQ(verdictState(), VerdictState::Unsolvable) << verdict().statusText();
    EXPECT_FALSE(verdict().playButton().gameObject().activeSelf());
    paintWallCell();
    ASSERT_EQ(verdictState(), VerdictState::Solved) << verdict().statusText();
    EXPECT_TRUE(verdict().verdict().verdict().optimal);
    // The start is at x = -3 and the exit at x = 3 on the same row, so the shortest way through
    // the opened cell takes 6 steps.
    EXPECT_EQ(verdict().verdict().verdict().turns, 6);
    EXPECT_TRUE(verdict().playButton().gameObject().activeSelf());
    // Nothing of it was saved: the verdict reads the field itself.
    EXPECT_TRUE(ed().dirty);
}

// The last argument names the two runs Thread and Slices in the test output, in place of bare
// indices.
INSTANTIATE_TEST_SUITE_P(Modes, EditorBarVerdict,
                         ::testing::Values(SolverVerdict::Mode::Thread,
                                           SolverVerdict::Mode::Slices),
                         [](const auto& info) {
                             return info.param == SolverVerdict::Mode::Thread ? "Thread" : "Slices";
                         });

TEST_F(EditorBar, PlaySolutionSavesSwitchesToPlayAndWins) {
    open();
    clickBar(scenes::VERDICT_MOUNT);
    paintWallCell();
    ASSERT_EQ(verdictState(), VerdictState::Solved);
    // No frame runs between this click and the comparison of the file with the live tilemap, so
    // the save has to be finished when click() returns.
    verdict().playButton().click();
    // Saved first, as the switch to playing does, then laid again in the playing view.
    EXPECT_EQ(
        level::parseLevel(Files::readText(LevelEditor::GetLevelFilePath(EDITED)).value(), EDITED)
            .tiles,
        level::LevelData::fromMap(*ed().tilemap, EDITED).tiles);
    // The editor is looked up again inside the condition, since the one that was clicked belongs
    // to the scene being replaced. Waiting for Started() as well keeps the next wait from
    // beginning on rules that are not running yet.
    ASSERT_TRUE(s->until(
        [&] {
            return find<LevelEditor>()->focus == Focus::Playing && s->rules().enabled() &&
                   s->rules().Started();
        },
        120));
    ASSERT_TRUE(s->until([&] { return s->rules().IsWon(); }, 2000));
    // The same 6 turns as the optimal verdict: the win came from the solver's moves.
    EXPECT_EQ(s->rules().endTurn, 6);
    s->frames(2);
    EXPECT_EQ(s->engine.persistentScene().findRoot("SolutionPlayback"), nullptr);
}

TEST_F(EditorBar, MyLevelsRenameAndDeleteOfTheOpenLevelMoveTheEditorAlong) {
    // Autosave is on here, so a late write under an old name would bring a renamed or deleted file
    // back and fail the checks at the end.
    open(SolverVerdict::Mode::Slices, true);
    // A second level gives the editor something to move to once the open one is deleted.
    ASSERT_TRUE(Files::writeText(LevelEditor::GetLevelFilePath("another.json"),
                                 Files::readText(LevelEditor::GetLevelFilePath(EDITED)).value()));
    clickBar(scenes::MY_LEVELS_MOUNT);
    ASSERT_TRUE(shown(levels()));
    EXPECT_EQ(ed().focus, Focus::Managing);
    // Reads the last edited name at the time of the call, so the same lambda picks corridor.json
    // first and renamed.json after the rename, wherever the list has put it.
    auto chooseOpenLevel = [&] {
        const auto& names = levels().names();
        const auto at = std::find(names.begin(), names.end(), GameData::LastEditedLevel());
        ASSERT_NE(at, names.end());
        levels().select(static_cast<int>(at - names.begin()));
    };
    chooseOpenLevel();
    levels().nameField().value = "renamed.json";
    levels().rename();
    // Both rename() and remove() are followed by an answer; true confirms the pending question.
    levels().answer(true);
    EXPECT_EQ(GameData::LastEditedLevel(), "renamed.json");
    EXPECT_FALSE(fileExists(EDITED));
    const auto& listed = ed().loadUI->names();
    EXPECT_NE(std::find(listed.begin(), listed.end(), "renamed.json"), listed.end());
    EXPECT_EQ(std::find(listed.begin(), listed.end(), EDITED), listed.end());

    chooseOpenLevel();
    levels().remove();
    levels().answer(true);
    EXPECT_FALSE(fileExists("renamed.json"));
    EXPECT_EQ(GameData::LastEditedLevel(), "another.json");
    EXPECT_EQ(ed().loadUI->names(), std::vector<std::string>{"another.json"});
    // Closing opens the level now edited; autosave brings nothing back.
    key(Key::Escape);
    // At 60 frames a second this is over 3 s, longer than the 1.5 s that autosave waits.
    s->frames(200);
    EXPECT_EQ(find<LevelEditor>()->focus, Focus::Editing);
    EXPECT_FALSE(fileExists("renamed.json"));
    EXPECT_FALSE(fileExists(EDITED));
    EXPECT_FALSE(menuOpen());
}

TEST_F(EditorBar, TypingInMyLevelsTriggersNoShortcut) {
    open();
    clickBar(scenes::MY_LEVELS_MOUNT);
    editor::EditorTool* before = ed().selected();
    PlayerLevelsPanel& panel = levels();
    panel.nameField().focused = true;
    panel.nameField().value.clear();
    // A real keyboard gives both a character and a key press. The text goes in here and the key
    // follows below, so the field must end up with one 5 and the tool shortcut must stay silent.
    s->input().typeText("5");
    key(Key::Num5);
    key(Key::Tab);
    key(Key::F5);
    EXPECT_EQ(panel.nameField().value, "5");
    EXPECT_EQ(ed().selected(), before);
    EXPECT_EQ(ed().focus, Focus::Managing);
    EXPECT_TRUE(LevelEditor::lastEditState);  // F5 did not switch to playing
}

TEST_F(EditorBar, EscapeClosesTheOpenPanelAndOnlyThenOpensTheMenu) {
    open();
    struct Case {
        const char* name;
        std::function<void()> openIt;
        std::function<bool()> isOpen;
    };
    const Case cases[] = {
        {"save", [&] { ed().save->click(); }, [&] { return shown(*ed().saveUI); }},
        {"load", [&] { ed().load->click(); }, [&] { return shown(*ed().loadUI); }},
        {"verdict", [&] { clickBar(scenes::VERDICT_MOUNT); }, [&] { return shown(verdict()); }},
        {"my levels", [&] { clickBar(scenes::MY_LEVELS_MOUNT); }, [&] { return shown(levels()); }},
    };
    for (const Case& c : cases) {
        c.openIt();
        // The save and load cases click without running a frame, unlike clickBar, so one is run
        // here for all four.
        s->frame();
        ASSERT_TRUE(c.isOpen()) << c.name;
        key(Key::Escape);
        s->frames(30);  // the save panel gives the editing back 300 ms later
        EXPECT_FALSE(c.isOpen()) << c.name;
        EXPECT_FALSE(menuOpen()) << c.name;
        EXPECT_EQ(ed().focus, Focus::Editing) << c.name;
    }
    // No panel is open any more, so this Escape gets through to the menu.
    key(Key::Escape);
    EXPECT_TRUE(menuOpen());
}

}  // namespace
}  // namespace zelvane::testing
