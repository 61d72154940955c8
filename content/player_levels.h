// The player's own levels, as files of the level folder ("mylevels"): listing, deleting,
// renaming, and carrying one level out of the game (export) or into it (import). Every name
// goes through LevelEditorPaths, so nothing is read or written outside the folder; nothing
// is ever replaced unless the caller says so (after asking the player); an import is a level
// file checked like any level the game reads, and a refused one writes nothing.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/level/palette.h"

namespace zelvane::content {

enum class LevelFileStatus {
    Ok,
    BadName,      // not a plain file name (LevelEditorPaths::isLevelName)
    Missing,      // no level of that name (or no file at the source path)
    Exists,       // the target exists: ask, then call again with replace = true
    Invalid,      // not a level file (LevelFileResult::detail says why)
    Unreadable,   // the file could not be read
    WriteFailed,  // writing, renaming or deleting failed
};

struct LevelFileResult {
    LevelFileStatus status = LevelFileStatus::Ok;
    std::string name;    // the level name the operation used (with ".json")
    std::string detail;  // Invalid or Unreadable: the problem, in English, naming the file
    bool ok() const { return status == LevelFileStatus::Ok; }
    // The translation key of the outcome, for the panel: "leveleditor.levels.<status>".
    std::string messageKey() const;
};

class PlayerLevels {
public:
    // A typed name as a level name: surrounding spaces trimmed, ".json" appended when missing.
    // The result may still be refused (isLevelName).
    static std::string levelNameOf(std::string_view typed);
    // The levels of the folder (files "*.json" directly in it), sorted by name. Creates the
    // folder when it is missing.
    static std::vector<std::string> list();
    static bool exists(std::string_view levelName);

    // Deletes a level.
    static LevelFileResult remove(std::string_view levelName);
    // Renames a level (the new name through levelNameOf); a level it can read gets the id of
    // its new name. An existing target is refused unless `replace`.
    static LevelFileResult rename(std::string_view from, std::string_view to, bool replace = false);

    // The file text of a level, checked to be a level (for a download in the browser).
    static std::optional<std::string> exportText(std::string_view levelName,
                                                 LevelFileResult& result);
    // Writes a copy of a level to `path` (anywhere the player chose). An existing file is
    // refused unless `replace`.
    static LevelFileResult exportTo(std::string_view levelName, const std::string& path,
                                    bool replace = false);

    // Adds a level from level-file text (`source` names it in messages) under `levelName`
    // (through levelNameOf). The text must be a level file with tiles (and, given a palette,
    // tile kinds it knows); the level is stored in the editor's indented form with the id of
    // its name. An existing level is refused unless `replace`.
    static LevelFileResult importText(std::string_view text, std::string_view source,
                                      std::string_view levelName, bool replace = false,
                                      const level::Palette* palette = nullptr);
    // The same from a file anywhere; an empty `levelName` takes the file's own name.
    static LevelFileResult importFile(const std::string& path, std::string_view levelName = {},
                                      bool replace = false,
                                      const level::Palette* palette = nullptr);
};

}  // namespace zelvane::content
