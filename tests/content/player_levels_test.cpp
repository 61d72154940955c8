// The player's level folder: listing, deleting, renaming, exporting and importing; refused
// names and files that are no levels change nothing on disk.
#include "content/player_levels.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "content/level_editor_paths.h"
#include "engine/level/ascii_level.h"
#include "engine/level/level_file.h"
#include "platform/files.h"

namespace zelvane::content {
namespace {

namespace fs = std::filesystem;
using S = LevelFileStatus;

// Runs the player's level operations on real files in a temporary tree and judges them by both the
// returned status and what is left on disk. Each test starts with two valid levels whose middle
// rows differ, so comparing tiles tells which one survived a rename or an import. levelText builds
// such a level by putting a six-character row between two walls of the same width. Refusals are
// checked by comparing snapshots of the whole tree, which also holds a folder outside the data
// folder.
std::string levelText(const char* row = "#S..E#") {
    return level::writeLevel(level::levelFromAscii({"######", row, "######"}), true);
}

// Every file under a folder with its content: what "writes nothing" is checked against.
std::map<std::string, std::string> snapshot(const fs::path& root) {
    std::map<std::string, std::string> out;
    // Iterating over a missing folder would throw, so it counts as holding no files.
    if (!fs::exists(root)) return out;
    // Only files are recorded, not folders. Links are followed, and fs::relative resolves them, so
    // link.json is filed under its target, outside/x.json. A file that cannot be read is kept with
    // "?" so that it still has an entry.
    for (const auto& e : fs::recursive_directory_iterator(root))
        if (e.is_regular_file())
            out[fs::relative(e.path(), root).string()] =
                platform::Files::readText(e.path().string()).value_or("?");
    return out;
}

class PlayerLevelsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Numbers the folders within one process, while the process id separates test processes
        // running side by side: the first two tests get names ending in -1 and -2.
        static int made = 0;
        root = fs::temp_directory_path() / ("zelvane-player-levels-" + std::to_string(::getpid()) +
                                            "-" + std::to_string(++made));
        fs::remove_all(root);
        fs::create_directories(root / "data");
        // A sibling of the data folder: beyond the player's reach, yet under root, so snapshots
        // notice a write there.
        fs::create_directories(root / "outside");
        // PlayerLevels takes no folder argument and works in the configured data folder, so this
        // must precede any call to it.
        platform::Files::configure(ZELVANE_ASSET_DIR, (root / "data").string());
        folder = root / "data" / LevelEditorPaths::FOLDER;
        put("level_001.json", levelText());
        put("b.json", levelText("#S.E.#"));
    }
    void TearDown() override { fs::remove_all(root); }

    // Creates the folder each time, so it works before anything exists there. A failed ASSERT
    // leaves only this helper; the calling test goes on.
    void put(const std::string& name, const std::string& text) {
        fs::create_directories(folder);
        ASSERT_TRUE(platform::Files::writeText((folder / name).string(), text));
    }
    // An unreadable file gives the fallback text and no failure here, so callers assert that the
    // operation succeeded before comparing contents.
    std::string read(const fs::path& p) {
        return platform::Files::readText(p.string()).value_or("");
    }

    fs::path root, folder;
};

TEST_F(PlayerLevelsTest, ListsTheLevelFilesByName) {
    put("notes.txt", "not a level");
    // A folder whose name ends in .json must not be listed: the ending alone does not make a
    // level.
    fs::create_directories(folder / "sub.json");
    EXPECT_EQ(PlayerLevels::list(), (std::vector<std::string>{"b.json", "level_001.json"}));
    fs::remove_all(folder);
    // The call itself recreates the folder removed above, which is why the check for the folder
    // comes after it.
    EXPECT_TRUE(PlayerLevels::list().empty());
    EXPECT_TRUE(fs::is_directory(folder));  // made for the editor to save into
}

TEST_F(PlayerLevelsTest, LevelNamesOfTypedNames) {
    EXPECT_EQ(PlayerLevels::levelNameOf("  mine "), "mine.json");
    EXPECT_EQ(PlayerLevels::levelNameOf("mine.json"), "mine.json");
    // The ending is matched by exact case, so .JSON counts as part of the name and .json is still
    // added.
    EXPECT_EQ(PlayerLevels::levelNameOf("mine.JSON"), "mine.JSON.json");
    EXPECT_EQ(PlayerLevels::levelNameOf("   "), "");
}

// Refused operations leave every file as it was, inside the data folder and outside it.
TEST_F(PlayerLevelsTest, RefusalsWriteNothing) {
    put("c.json", "{ not json");
    const std::string outsideFile = (root / "outside" / "x.json").string();
    ASSERT_TRUE(platform::Files::writeText(outsideFile, "keep"));
    // The name is a plain one inside the folder, but it leads outside; this is what the delete
    // through a link case relies on.
    fs::create_symlink(outsideFile, folder / "link.json");
    // Taken after all the setup above, so any later difference comes from one of the cases.
    const auto before = snapshot(root);
    struct Case {
        const char* what;
        // Held as a function so that the operation runs inside the loop, not while the table is
        // being built.
        std::function<LevelFileResult()> run;
        S expected;
    };
    const std::vector<Case> cases = {
        {"delete a missing level", [] { return PlayerLevels::remove("nope.json"); }, S::Missing},
        {"delete outside", [] { return PlayerLevels::remove("../preferences.db"); }, S::BadName},
        {"delete through a link", [] { return PlayerLevels::remove("link.json"); }, S::BadName},
        {"rename onto another", [] { return PlayerLevels::rename("b.json", "level_001"); },
         S::Exists},
        {"rename out of the folder", [] { return PlayerLevels::rename("b.json", "../b"); },
         S::BadName},
        {"rename to nothing", [] { return PlayerLevels::rename("b.json", "  "); }, S::BadName},
        {"rename a missing one", [] { return PlayerLevels::rename("z.json", "y"); }, S::Missing},
        {"import over a level", [] { return PlayerLevels::importText(levelText(), "x", "b"); },
         S::Exists},
        {"import no JSON", [] { return PlayerLevels::importText("{ nope", "x.json", "new"); },
         S::Invalid},
        {"import a wrong type",
         [] { return PlayerLevels::importText(R"({"tiles": "many"})", "x.json", "new"); },
         S::Invalid},
        {"import no tiles", [] { return PlayerLevels::importText("{}", "x.json", "new"); },
         S::Invalid},
        {"import bad tile entries",
         [] {
             std::string t = levelText();
             // The 10 is the length of the searched text, which must match writeLevel's spacing
             // exactly; if it were not found, replace would throw. The result is still valid JSON,
             // so the refusal has to come from checking the tiles and not from the parser.
             t.replace(t.find("\"tiles\": ["), 10, "\"tiles\": [\n 99,");
             return PlayerLevels::importText(t, "x.json", "new");
         },
         S::Invalid},
        {"import under a path", [] { return PlayerLevels::importText(levelText(), "x", "a/b"); },
         S::BadName},
        {"import a missing file",
         [this] { return PlayerLevels::importFile((root / "outside" / "none.json").string()); },
         S::Missing},
        {"export a broken level",
         [this] {
             // The target does not exist yet, so the snapshot also shows that a refused export
             // leaves no partial file behind.
             return PlayerLevels::exportTo("c.json", (root / "outside" / "c.json").string());
         },
         S::Invalid},
        {"export over a file", [&] { return PlayerLevels::exportTo("b.json", outsideFile); },
         S::Exists},
    };
    for (const Case& c : cases) {
        const LevelFileResult r = c.run();
        EXPECT_EQ(r.status, c.expected) << c.what << ": " << r.detail;
        // Checked after each case against the same first snapshot. A case that did write would
        // make the later ones fail too, so the first failure reported is the one to look at.
        EXPECT_EQ(snapshot(root), before) << c.what;
    }
}

TEST_F(PlayerLevelsTest, InvalidImportsSayWhy) {
    const LevelFileResult r = PlayerLevels::importText(R"({"tiles": "many"})", "mine.json", "m");
    EXPECT_EQ(r.messageKey(), "leveleditor.levels.invalid");
    // The detail names the source given as the second argument, not the level name "m" it would
    // have been saved under, and also the field at fault.
    EXPECT_NE(r.detail.find("mine.json"), std::string::npos) << r.detail;
    EXPECT_NE(r.detail.find("tiles"), std::string::npos) << r.detail;
}

TEST_F(PlayerLevelsTest, DeleteAndRename) {
    EXPECT_TRUE(PlayerLevels::remove("b.json").ok());
    EXPECT_FALSE(fs::exists(folder / "b.json"));

    const LevelFileResult r = PlayerLevels::rename("level_001.json", "My Level");
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(r.name, "My Level.json");
    EXPECT_EQ(PlayerLevels::list(), std::vector<std::string>{"My Level.json"});
    // Parsed under the name "m", so the id "my level" can only come from the file's text: renaming
    // rewrites the id, in lower case, as well as moving the file.
    const level::LevelData moved = level::parseLevel(read(folder / "My Level.json"), "m");
    EXPECT_EQ(moved.id, "my level");  // the id follows the name
    EXPECT_EQ(moved.tiles, level::parseLevel(levelText(), "t").tiles);

    put("other.json", levelText("#S.E.#"));
    EXPECT_EQ(PlayerLevels::rename("other.json", "My Level").status, S::Exists);
    // The third argument allows replacing. The source must be gone afterwards, and the tiles must
    // be those of other.json, not of the level that held the name.
    EXPECT_TRUE(PlayerLevels::rename("other.json", "My Level", true).ok());
    EXPECT_EQ(PlayerLevels::list(), std::vector<std::string>{"My Level.json"});
    EXPECT_EQ(level::parseLevel(read(folder / "My Level.json"), "m").tiles,
              level::parseLevel(levelText("#S.E.#"), "t").tiles);
}

// Out and back in again: the same level, under the name chosen.
TEST_F(PlayerLevelsTest, ExportThenImport) {
    const fs::path out = root / "outside" / "shared.json";
    ASSERT_TRUE(PlayerLevels::exportTo("b.json", out.string()).ok());
    // Export copies the text unchanged; import, by contrast, gives the level a new id, so further
    // down only the tiles are compared.
    EXPECT_EQ(read(out), read(folder / "b.json"));
    EXPECT_EQ(PlayerLevels::exportTo("b.json", out.string()).status, S::Exists);
    EXPECT_TRUE(PlayerLevels::exportTo("b.json", out.string(), true).ok());

    // With no name given, the level takes that of the imported file.
    const LevelFileResult in = PlayerLevels::importFile(out.string());
    ASSERT_TRUE(in.ok()) << in.detail;
    EXPECT_EQ(in.name, "shared.json");
    const level::LevelData back = level::parseLevel(read(folder / "shared.json"), "s");
    EXPECT_EQ(back.id, "shared");
    EXPECT_EQ(back.tiles, level::parseLevel(read(folder / "b.json"), "b").tiles);

    EXPECT_EQ(PlayerLevels::importFile(out.string()).status, S::Exists);
    // level_001.json began with the row "#S..E#", so finding b's tiles there shows that the
    // content was replaced, while the id follows the chosen name and not shared.json.
    EXPECT_TRUE(PlayerLevels::importFile(out.string(), "level_001", true).ok());
    const level::LevelData replaced = level::parseLevel(read(folder / "level_001.json"), "l");
    EXPECT_EQ(replaced.id, "level_001");
    EXPECT_EQ(replaced.tiles, back.tiles);
}

}  // namespace
}  // namespace zelvane::content
