// The level editor in the real play scene, headless: painting and its wall border, the tools
// that place and remove objects, the pad sub-tools, the save panel's names, the load list,
// autosave, and the switch from editing to playing.
#include "editor/level_editor.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "content/stream_data.h"
#include "editor/editor_widgets.h"
#include "editor/level_editor_files.h"
#include "engine/level/level_file.h"
#include "platform/render/camera.h"
#include "platform/render/canvas.h"
#include "platform/render/line_renderer.h"
#include "platform/render/tilemap.h"
#include "platform/render/ui_button.h"
#include "tests/engine/play_scene.h"

namespace zelvane::testing {
namespace {

namespace fs = std::filesystem;
using editor::LevelEditor;
using editor::LevelEditorTool;
using platform::GameObject;
using platform::Vec2;
using platform::Vec3;
using platform::Vec3Int;
using progress::GameData;

// A door (t/T), a disassembler of two pads (p) and one of three (q), inside the editing square.
const std::vector<std::string> ROOM = {
    "#########", "#S..t.pE#", "#..T.p.q#", "#.q..q..#", "#########",
};
constexpr const char* EDITED = "room.json";

// Tests act on the level either directly through ActAt, in world coordinates, or through simulated
// mouse, touch and keys, which take effect when a frame runs.
class Editor : public ::testing::Test {
protected:
    // May be called several times in one test; each call drops the old scene and starts again from
    // an untouched ROOM. Autosave is off by default, so that a file changes only through the save
    // a test is about.
    void open(bool autosave = false) {
        s.reset();
        content::StreamData::ClearAllCaches();
        LevelEditor::lastEditState = true;
        level::AsciiLevelOptions options;
        options.origin = {-4, -2, 0};
        // Chapter, level and best score are nothing the editor's tools draw. They are set so that
        // the save panel's test can see them carried over into a file with a new name.
        options.chapter = "07";
        options.level = "03";
        options.bestScore = 12;
        s = std::make_unique<PlayScene>(ROOM, options, [autosave](level::LevelData& l) {
            GameData::saveCurrentMode(progress::GameMode::editor);
            GameData::setAutoSave(autosave);
            GameData::setLastEditedLevel(EDITED);
            const std::string folder = LevelEditor::GetLevelFilePath("");
            platform::Files::makeDirectories(folder);
            ASSERT_TRUE(platform::Files::writeText(LevelEditor::GetLevelFilePath(EDITED),
                                                   level::writeLevel(l, true)));
        });
        s->frames(4);  // the editing view opens 16 ms after the start
        ASSERT_EQ(ed().focus, editor::Focus::Editing);
    }
    void TearDown() override {
        s.reset();
        GameData::saveCurrentMode(progress::GameMode::story);
        content::StreamData::ClearAllCaches();
    }

    // Looked up on each call, because a scene change replaces the editor and its tilemap.
    // References taken from ed(), map() or field() end with the scene they came from.
    LevelEditor& ed() { return *s->engine.scene().findComponents<LevelEditor>(true).front(); }
    platform::Tilemap& map() { return *ed().tilemap; }
    GameObject& field() { return map().gameObject(); }
    // Looks at the field's direct children and keeps their order. Tests rely on that order: index
    // 0 is the group of two pads, index 1 the group of three, and a newly added object comes last.
    std::vector<GameObject*> tagged(std::string_view tag) {
        std::vector<GameObject*> out;
        for (GameObject* c : field().children())
            if (c->compareTag(tag)) out.push_back(c);
        return out;
    }
    void select(LevelEditorTool t) { ed().Select(ed().toolOf(t)); }
    // A press (and release) at the centre of a cell, as the pointer would do it.
    void pressCell(Vec3Int c) {
        // The flag tells a new press (true) from a pointer still held down (false). Tools with
        // several tiles step on with a new press only.
        ed().ActAt({static_cast<float>(c.x) + 0.5f, static_cast<float>(c.y) + 0.5f}, true);
    }
    // An empty cell gives an empty string, so it can be told from a wall in a comparison.
    std::string tileAt(Vec3Int c) {
        const platform::TileKind* k = map().getTile(c);
        return k ? k->name : "";
    }
    // Uses the camera as it is now. Points worked out before a zoom no longer match the same world
    // position after it.
    Vec2 screenOf(Vec2 world) {
        return platform::Camera::main(s->engine)->worldToScreenPoint({world.x, world.y, 0});
    }
    // Matches the handle by the identity of the object it belongs to and passes over inactive
    // ones. Null means the object has no handle at this moment; run a frame after adding or
    // replacing objects before asking.
    editor::LevelEditorDrag* handleOf(const GameObject& related) {
        for (GameObject* h : ed().dynamicTools()->children()) {
            auto* d = h->getComponent<editor::LevelEditorDrag>();
            if (h->activeSelf() && d && d->relatedObject.get() == &related) return d;
        }
        return nullptr;
    }
    // A missing file reads as empty text, so a comparison with real content fails without throwing
    // on the absent value.
    std::string savedText(const std::string& name = EDITED) {
        return platform::Files::readText(LevelEditor::GetLevelFilePath(name)).value_or("");
    }
    level::LevelData saved(const std::string& name = EDITED) {
        return level::parseLevel(savedText(name), name);
    }
    // Counts through the whole data folder and not just the levels' own, so that a level written
    // one folder up by a name such as ../escape.json is noticed too.
    size_t filesInDataFolder() {
        size_t n = 0;
        for (const auto& e : fs::recursive_directory_iterator(s->data.path))
            if (e.is_regular_file() && e.path().extension() == ".json") ++n;
        return n;
    }

    std::unique_ptr<PlayScene> s;
};

TEST_F(Editor, BordersFollowEveryNonWallTileAndVanishWhenItGoes) {
    open();
    for (const auto tool : {LevelEditorTool::PlaceFloor, LevelEditorTool::PlaceHolomur,
                            LevelEditorTool::PlaceDecoration}) {
        SCOPED_TRACE(static_cast<int>(tool));
        // Starts from an empty map, so that the tile counts below depend on the one press alone.
        map().clearAllTiles();
        map().compressBounds();
        select(tool);
        pressCell({1, 1, 0});
        // The painted tile and the eight walls around it: 1 + 8 = 9.
        EXPECT_EQ(map().tileCount(), 9u);
        for (int y = 0; y <= 2; ++y)
            for (int x = 0; x <= 2; ++x)
                if (x != 1 || y != 1) {
                    EXPECT_EQ(tileAt({x, y, 0}), "wall") << x << "," << y;
                }
        EXPECT_NE(tileAt({1, 1, 0}), "wall");
        // Wall over the only other tile: the border has nothing left to surround.
        select(LevelEditorTool::PlaceWall);
        // A wall needs a neighbour that is not a wall. Once the centre is a wall too, none of the
        // nine cells has one, so all of them go, the one just placed included.
        pressCell({1, 1, 0});
        EXPECT_EQ(map().tileCount(), 0u);
        EXPECT_TRUE(ed().dirty);
    }
}

TEST_F(Editor, ToolsOfSeveralKindsCycleOncePerPressAndOnesOfOneKindPaintWhileHeld) {
    open();
    select(LevelEditorTool::PlaceDecoration);
    const Vec3Int c{0, 1, 0};
    // The fourth entry repeats the first: the cycle has three tiles and starts over.
    for (const char* expected : {"decoration", "floor_metal", "echo", "decoration"}) {
        pressCell(c);
        ed().ActAt({0.5f, 1.5f}, false);  // held: no further step
        EXPECT_EQ(tileAt(c), expected);
    }
    select(LevelEditorTool::PlaceFloor);
    // Floor is a single kind, so there is no step to take and a held pointer is enough to paint
    // over the decoration.
    ed().ActAt({0.5f, 1.5f}, false);
    EXPECT_EQ(tileAt(c), "floor");
    select(LevelEditorTool::Move);  // no tile list: paints nothing
    // x = -3.5 lies in cell -4, because cells are found by rounding down. That cell is part of the
    // left wall and must stay one.
    ed().ActAt({-3.5f, 0.5f}, true);
    EXPECT_EQ(tileAt({-4, 0, 0}), "wall");
}

TEST_F(Editor, TheMousePaintsByDragInsideTheSquareOnlyAndTheRightButtonErases) {
    open();
    select(LevelEditorTool::PlaceFloor);
    auto& in = s->input();
    // A stroke from the cell (-2, 2) to (1, 2) over the top wall, and on beyond the square.
    in.mouseMove(screenOf({-1.5f, 2.5f}));
    in.mouseButton(0, true);
    s->frame();
    // One cell per frame: -0.5, 0.5 and 1.5 fall in the cells -1, 0 and 1.
    for (float x : {-0.5f, 0.5f, 1.5f}) {
        in.mouseMove(screenOf({x, 2.5f}));
        s->frame();
    }
    // The button is still down when the pointer reaches cell 6, outside the square, so a stroke
    // that began inside must not paint there.
    in.mouseMove(screenOf({6.5f, 2.5f}));
    s->frame();
    in.mouseButton(0, false);
    s->frame();
    for (int x = -2; x <= 1; ++x) EXPECT_EQ(tileAt({x, 2, 0}), "floor") << x;
    EXPECT_EQ(tileAt({-1, 3, 0}), "wall");  // the border moved up
    EXPECT_EQ(tileAt({6, 2, 0}), "");
    // Right button: empty, and the border closes in again.
    in.mouseMove(screenOf({1.5f, 2.5f}));
    in.mouseButton(1, true);
    s->frame();
    in.mouseButton(1, false);
    s->frame();
    // The erased cell still touches the floor at (0, 2), so it comes back as border and not as an
    // empty cell.
    EXPECT_EQ(tileAt({1, 2, 0}), "wall");
}

TEST_F(Editor, TwoFingersZoomTheViewAndNeverPaint) {
    open();
    select(LevelEditorTool::PlaceFloor);
    auto* cam = platform::Camera::main(s->engine);
    const float before = cam->orthographicSize;
    using platform::TouchPhase;
    // One finger, a quick tap: it paints as it lifts.
    const Vec2 tap = screenOf({-2.5f, 4.5f});
    // The finger goes down and up in separate frames. Painting waits for the lift, because a
    // second finger could still turn the touch into a zoom.
    s->input().touch(3, TouchPhase::Began, tap);
    s->frame();
    s->input().touch(3, TouchPhase::Ended, tap);
    s->frames(2);
    EXPECT_EQ(tileAt({-3, 4, 0}), "floor");
    // Counted after the tap, which added a floor tile and its border, so that the comparison at
    // the end covers the two-finger gesture alone.
    const size_t tiles = map().tileCount();
    // Fingers on empty cells of the square, the second a frame after the first, then spread.
    const Vec2 a = screenOf({-2.5f, 4.5f}), b = screenOf({2.5f, 4.5f});
    // The first finger is alone for a frame, the moment at which it could be mistaken for a
    // painting stroke.
    s->input().touch(1, TouchPhase::Began, a);
    s->frame();
    s->input().touch(2, TouchPhase::Began, b);
    s->frame();
    s->input().touch(1, TouchPhase::Moved, {a.x - 60, a.y});
    s->input().touch(2, TouchPhase::Moved, {b.x + 60, b.y});
    s->frame();
    s->frame();
    // A smaller orthographic size shows less of the world, so spreading the fingers zooms in.
    EXPECT_LT(cam->orthographicSize, before);
    s->input().touch(1, TouchPhase::Ended, {a.x - 60, a.y});
    s->input().touch(2, TouchPhase::Ended, {b.x + 60, b.y});
    s->frames(2);
    EXPECT_EQ(map().tileCount(), tiles);
    // The buttons zoom back out, no further than the whole square.
    for (int i = 0; i < 10; ++i) ed().zoomBy(0.8f);
    s->frame();
    // Ten steps of 0.8 multiply to about 0.11. An exact match with the first size therefore shows
    // the zoom stopping at its limit, not the steps happening to undo the spread.
    EXPECT_EQ(cam->orthographicSize, before);
}

TEST_F(Editor, PressesOutsideTheSquareDoNothingEvenOnTiles) {
    open();
    // Puts a wall tile outside the square by hand, so that the first point below, (6.5, 0.5), hits
    // an existing tile. Setting it this way does not mark the level dirty.
    map().setTile({6, 0, 0}, map().getTileRef({-4, 0, 0}));
    select(LevelEditorTool::PlaceFloor);
    const size_t before = map().tileCount();
    // One point beyond the right side, one beyond the left and one at y = 6, which already counts
    // as outside.
    for (Vec2 p : {Vec2{6.5f, 0.5f}, Vec2{-6.2f, 0.5f}, Vec2{0.5f, 6.0f}}) ed().ActAt(p, true);
    EXPECT_EQ(map().tileCount(), before);
    EXPECT_EQ(tileAt({6, 0, 0}), "wall");
    EXPECT_FALSE(ed().dirty);
}

TEST_F(Editor, AStartToolLeavesExactlyOneMarkerAndNewObjectsGetHandles) {
    open();
    for (const auto& [tool, tag] : {std::pair{LevelEditorTool::Player1Start, "Start"},
                                    std::pair{LevelEditorTool::Player2Start, "Start2"},
                                    std::pair{LevelEditorTool::End, "End"}}) {
        SCOPED_TRACE(tag);
        select(tool);
        pressCell({0, 0, 0});
        // The second press must take the marker along from (0, 0) to (1, 0), whose centre is (1.5,
        // 0.5), and leave none behind. ROOM has a Start and an End already but no Start2, so both
        // replacing and creating are covered.
        pressCell({1, 0, 0});
        s->frame();  // replaced handles go at the end of the frame
        ASSERT_EQ(tagged(tag).size(), 1u);
        EXPECT_EQ(tagged(tag)[0]->transform().position(), (Vec3{1.5f, 0.5f, 0}));
        EXPECT_NE(handleOf(*tagged(tag)[0]), nullptr);
    }
    select(LevelEditorTool::PlaceCollectible);
    pressCell({2, 0, 0});
    pressCell({2, 0, 0});  // several may share a cell
    EXPECT_EQ(tagged("Collectible").size(), 2u);
    // A new door selects Move, its parts side by side.
    select(LevelEditorTool::AddDoor);
    // The first part goes to the centre of the pressed cell, (-1.5, -0.5), and the second one cell
    // to the right, at x = -0.5.
    pressCell({-2, -1, 0});
    EXPECT_EQ(ed().selected()->tool, LevelEditorTool::Move);
    // ROOM already has a door, so the new one is the last in the list.
    GameObject* door = tagged("Door").back();
    EXPECT_EQ(door->child(0).transform().position(), (Vec3{-1.5f, -0.5f, 0}));
    EXPECT_EQ(door->child(1).transform().position(), (Vec3{-0.5f, -0.5f, 0}));
}

TEST_F(Editor, RemovingAPartRemovesTheGroupOnlyWhenTooFewPartsWouldStay) {
    struct Case {
        const char* name;
        const char* tag;
        size_t group;  // which group of that tag
        size_t groupsLeft;
        size_t partsLeft;  // in the first group of the tag still there
    } cases[] = {
        {"door", "Door", 0, 0, 0},
        {"three pads", "MolecularDisassembler", 1, 2, 2},
        {"two pads", "MolecularDisassembler", 0, 1, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh room for each case, as the group indices and counts assume that nothing has been
        // removed yet.
        open();
        select(LevelEditorTool::Remove);
        s->frame();
        GameObject& part = tagged(c.tag)[c.group]->child(0);
        // A copy, not a reference: the part may be gone after the press and must not be touched
        // again.
        const Vec3 at = part.transform().position();
        ed().ActAt({at.x, at.y}, true);
        s->frame();
        EXPECT_EQ(tagged(c.tag).size(), c.groupsLeft);
        if (c.groupsLeft > 0) {
            EXPECT_EQ(tagged(c.tag)[0]->childCount(), c.partsLeft);
        }
        EXPECT_TRUE(ed().dirty);
    }
    // The start and the exit move, they are never removed.
    const Vec3 start = tagged("Start")[0]->transform().position();
    // Still the scene of the last case, with the Remove tool selected.
    ed().ActAt({start.x, start.y}, true);
    EXPECT_EQ(tagged("Start").size(), 1u);
}

TEST_F(Editor, TheAddSubToolInsertsAPadRightAfterItsOwnOneCellToTheRight) {
    open();
    select(LevelEditorTool::Move);
    s->frame();
    GameObject* q = tagged("MolecularDisassembler")[1];
    ASSERT_EQ(q->childCount(), 3u);
    // The addresses of the first two pads are kept, so that the checks below prove the order of
    // the very same objects and not just their number.
    GameObject* first = &q->child(0);
    GameObject* second = &q->child(1);
    auto* h = handleOf(*first);
    ASSERT_NE(h, nullptr);
    // The sub-tool hangs below the pad's handle and is pressed directly; the true argument finds
    // it even while it is inactive.
    h->gameObject().getComponentInChildren<editor::EditorToolMDAdd>(true)->press();
    ASSERT_EQ(q->childCount(), 4u);
    EXPECT_EQ(&q->child(0), first);
    EXPECT_EQ(q->child(1).name(), "TP");
    EXPECT_EQ(q->child(1).transform().position(), (first->transform().position() + Vec3{1, 0, 0}));
    EXPECT_EQ(&q->child(2), second);
    s->frame();
    // Guide lines: one line and one arrowhead per pad (2 + 4), and one per door.
    GameObject* guides = ed().gameObject().findDescendant("GuideLines");
    ASSERT_NE(guides, nullptr);
    // 2 lines for each of the 2 + 4 pads make 12, and the door adds one: 13.
    EXPECT_EQ(guides->getComponentsInChildren<platform::LineRenderer>().size(), 2u * (2 + 4) + 1);
    // The remove sub-tool on a pad of four leaves three.
    handleOf(q->child(1))
        ->gameObject()
        .getComponentInChildren<editor::EditorToolMDRemove>(true)
        ->press();
    EXPECT_EQ(q->childCount(), 3u);
}

TEST_F(Editor, DraggingAHandleInMoveModeMovesItsObjectCellByCell) {
    open();
    select(LevelEditorTool::Move);
    s->frame();
    GameObject* trigger = &tagged("Door")[0]->child(0);
    const Vec3 from = trigger->transform().position();
    ed().ActAt({from.x, from.y}, true);
    // From the centre of a cell, +1.3 ends at 1.8 and -0.9 at -0.4 of that cell, so the pointer is
    // one cell right and one down. The object snaps to whole cells, hence the move of exactly (1,
    // -1).
    ed().ActAt({from.x + 1.3f, from.y - 0.9f}, false);
    EXPECT_EQ(trigger->transform().position(), (from + Vec3{1, -1, 0}));
    // The handle follows its object and keeps a z one lower.
    EXPECT_EQ(handleOf(*trigger)->transform().position(), (from + Vec3{1, -1, -1}));
    EXPECT_TRUE(ed().dirty);
}

// Blank input falls back to noname_ with the number passed in, here 42. Outer spaces are trimmed
// and inner ones kept. The extension is compared with case, so lab.JSON gets a second one, and
// accented letters pass unchanged.
TEST(LevelNames, TypedTextGivesAJsonFileName) {
    struct Case {
        const char* typed;
        const char* name;
    } cases[] = {{"", "noname_42.json"},      {"   ", "noname_42.json"},
                 {"lab", "lab.json"},         {"lab.json", "lab.json"},
                 {" my lab ", "my lab.json"}, {"lab.JSON", "lab.JSON.json"},
                 {"été", "été.json"}};
    for (const Case& c : cases)
        EXPECT_EQ(editor::levelNameFromInput(c.typed, 42), c.name) << c.typed;
}

TEST_F(Editor, TheSavePanelRefusesNamesOutsideTheFolderAndWritesNothing) {
    open();
    auto& ui = *ed().saveUI;
    std::vector<std::string> saves;
    // Collects the names the panel lets through, so an empty list means that no refused name
    // reached a listener.
    ui.onSave.add([&](const std::string& n) { saves.push_back(n); });
    ed().save->click();
    s->frame();
    // Typed on the keyboard: the first key replaces the edited level's name; control
    // characters never enter.
    EXPECT_EQ(ui.levelNameInput->text(), EDITED);
    // The literal is split on purpose: a hex escape takes all the hex digits that follow, so \x02b
    // in one piece would be the single character 0x2b.
    s->input().typeText(
        "a/\x02"
        "b");
    s->frame();
    EXPECT_EQ(ui.levelNameInput->text(), "a/b");
    s->input().keyDown(platform::Key::Return);
    s->frame();
    s->input().keyUp(platform::Key::Return);
    EXPECT_NE(ui.feedback->text.find("a/b.json"), std::string::npos);
    for (const char* typed :
         {"../escape", "/tmp/abs", "a/b", "a\\b", "c:x", "bad\x01name", "tab\there"}) {
        SCOPED_TRACE(typed);
        // Setting the text directly bypasses the filter on typed characters, so the control
        // characters do reach Validate. The message must not repeat them raw.
        ui.levelNameInput->setText(typed);
        ui.Validate();
        EXPECT_NE(ui.feedback->text, "");
        EXPECT_EQ(ui.feedback->text.find('\x01'), std::string::npos);
    }
    EXPECT_TRUE(saves.empty());
    // SaveLevel itself refuses such a name too.
    bool written = true;
    // written starts as true, so the check passes only if the callback has run, without waiting
    // for a frame, and reported false.
    ed().SaveLevel("../escape.json").then([&](bool w) { written = w; });
    EXPECT_FALSE(written);
    // The one file is room.json, written by open().
    EXPECT_EQ(filesInDataFolder(), 1u);
    // A plain name is saved, with the designer data of the level being edited.
    ed().Select(ed().toolOf(LevelEditorTool::PlaceFloor));
    ui.Show();
    ui.levelNameInput->setText("fresh");
    ui.Validate();
    ASSERT_EQ(saves, std::vector<std::string>{"fresh.json"});
    // Chapter, level and best score come from the level open() set up; the id is the new file name
    // without its extension.
    const level::LevelData d = saved("fresh.json");
    EXPECT_EQ(d.chapter, "07");
    EXPECT_EQ(d.level, "03");
    EXPECT_EQ(d.bestScore, 12);
    EXPECT_EQ(d.id, "fresh");
    EXPECT_EQ(d.path, "");
    // Saving under another name moves the editor to that file, which is what later saves go to.
    EXPECT_EQ(GameData::LastEditedLevel(), "fresh.json");
    EXPECT_FALSE(ed().dirty);
}

TEST_F(Editor, AnotherLevelIsReplacedOnlyOnTheSecondPress) {
    open();
    // The bare {} serves as a marker: as long as the file still reads so, nothing has overwritten
    // it.
    ASSERT_TRUE(platform::Files::writeText(LevelEditor::GetLevelFilePath("other.json"), "{}"));
    auto& ui = *ed().saveUI;
    ed().save->click();
    s->frame();
    ui.levelNameInput->setText("other");
    ui.Validate();
    EXPECT_NE(ui.feedback->text.find("other.json"), std::string::npos);
    EXPECT_EQ(savedText("other.json"), "{}");
    // The same name confirmed again is the consent. The first press only named the file in the
    // feedback and left it alone.
    ui.Validate();
    EXPECT_NE(savedText("other.json"), "{}");
    EXPECT_EQ(ui.feedback->text, "");
    // The level being edited is saved over without a word.
    ed().save->click();
    s->frame();
    ui.levelNameInput->setText("other.json");
    // other.json became the edited level with the save above, so a single press is now enough.
    ui.Validate();
    EXPECT_EQ(ui.feedback->text, "");
}

TEST_F(Editor, TheLoadListHasOneEntryPerLevelFile) {
    open();
    for (const char* n : {"b.json", "c.json"})
        ASSERT_TRUE(platform::Files::writeText(LevelEditor::GetLevelFilePath(n), "{}"));
    // Neither of these may be listed: one has another extension, the other lies in a subfolder.
    ASSERT_TRUE(platform::Files::writeText(LevelEditor::GetLevelFilePath("notes.txt"), "x"));
    platform::Files::makeDirectories(LevelEditor::GetLevelFilePath("sub"));
    ASSERT_TRUE(platform::Files::writeText(LevelEditor::GetLevelFilePath("sub") + "/d.json", "{}"));
    ed().load->click();
    s->frame();
    auto& ui = *ed().loadUI;
    EXPECT_EQ(ui.names(), (std::vector<std::string>{"b.json", "c.json", "room.json"}));
    auto* list = ui.list->getComponent<platform::RectTransform>();
    // 185 = 50 + 3 * 45. The entries sit at -50, -95 and -140, so the list's height has to grow by
    // 45 with each file for the last one to fit.
    EXPECT_EQ(list->sizeDelta.y, 185);
    ASSERT_EQ(ui.list->childCount(), 3u);
    for (size_t i = 0; i < 3; ++i)
        EXPECT_EQ(ui.list->child(i).getComponent<platform::RectTransform>()->anchoredPosition.y,
                  -50 - 45 * static_cast<float>(i));
    // Choosing an entry opens it: the scene comes again with that level.
    ui.onLoad.raise("b.json");
    EXPECT_EQ(GameData::LastEditedLevel(), "b.json");
}

TEST_F(Editor, AutosaveWritesOnceWhenChangesHaveRestedAndClearsTheMarker) {
    open(true);
    const std::string before = savedText();
    select(LevelEditorTool::PlaceFloor);
    pressCell({0, 2, 0});
    EXPECT_TRUE(ed().dirtyIndicator->activeSelf() || ed().dirty);
    s->frames(80);  // 1.33 s
    EXPECT_EQ(savedText(), before);
    // 80 + 15 = 95 frames come to about 1.58 s since the change.
    s->frames(15);  // past 1.5 s
    EXPECT_NE(savedText(), before);
    EXPECT_FALSE(ed().dirty);
    s->frame();
    EXPECT_FALSE(ed().dirtyIndicator->activeSelf());
    // With the file gone, a further write would show as its return. 200 frames without an edit are
    // more than twice the waiting time, so autosave must have nothing left to do.
    fs::remove(LevelEditor::GetLevelFilePath(EDITED));
    s->frames(200);
    EXPECT_FALSE(fs::exists(LevelEditor::GetLevelFilePath(EDITED)));
}

TEST_F(Editor, SwitchingToPlayWritesTheLevelFirstAndOpensItInPlay) {
    open();
    select(LevelEditorTool::PlaceFloor);
    pressCell({0, 2, 0});
    ed().editState->setIsOn(false);
    // Compared before any frame runs, while map() is still the drawn map. After the scene change
    // it would be the one loaded from the file, and the check would prove nothing about the save.
    EXPECT_EQ(saved().tiles, level::LevelData::fromMap(map(), EDITED).tiles);
    s->frames(4);  // the scene again, in the playing view
    EXPECT_EQ(ed().focus, editor::Focus::Playing);
    EXPECT_TRUE(s->rules().enabled());
    // The new scene has read its level from the file, so this tile came through the save.
    EXPECT_EQ(tileAt({0, 2, 0}), "floor");
    // And back: editing goes on from the file.
    ed().editState->setIsOn(true);
    s->frames(4);
    EXPECT_EQ(ed().focus, editor::Focus::Editing);
    // The rules rest while editing and run in the playing view, so that the level does not play
    // while it is being drawn.
    EXPECT_FALSE(s->rules().enabled());
}

TEST_F(Editor, ARestartWhileEditingSavesFirst) {
    open();
    select(LevelEditorTool::PlaceFloor);
    pressCell({0, 2, 0});
    // The save must happen while the event is being handled: no frame runs before the file is
    // read, and autosave is off.
    s->engine.events().trigger(GameData::RestartLevel{});
    EXPECT_EQ(saved().tiles, level::LevelData::fromMap(map(), EDITED).tiles);
    EXPECT_FALSE(ed().dirty);
}

TEST_F(Editor, LeavingTheSceneWhileEditingKeepsWhatWasDrawn) {
    open();
    select(LevelEditorTool::PlaceFloor);
    pressCell({0, 2, 0});
    // Copied now, because the tilemap goes away with the scene.
    const auto drawn = level::LevelData::fromMap(map(), EDITED).tiles;
    s->engine.loadScene("Game");
    s->frames(2);
    EXPECT_EQ(saved().tiles, drawn);
}

TEST(EditorOutsideItsMode, LeavesNothingOfItselfInThePlayScene) {
    // No fixture and no setup callback here, so neither the editor mode nor a last edited level is
    // set for this scene.
    PlayScene s(ROOM);
    s.frame();
    EXPECT_EQ(s.engine.scene().findRoot("EditorUI"), nullptr);
    // The component is part of the play scene in every mode and merely sits on an inactive object,
    // hence the search that includes inactive ones.
    auto editors = s.engine.scene().findComponents<LevelEditor>(true);
    ASSERT_EQ(editors.size(), 1u);
    EXPECT_FALSE(editors.front()->gameObject().activeInHierarchy());
    EXPECT_TRUE(s.rules().enabled());
    EXPECT_EQ(s.tap(platform::Key::Right), 1);  // the level plays as ever
}

}  // namespace
}  // namespace zelvane::testing
