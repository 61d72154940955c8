// Where the player's own levels live: the folder "mylevels" of the data folder. Level set-up
// opens the edited level from here; the level editor saves here. A level is named by a plain
// file name, so that no name (a stored "lastEditedLevel", a typed one) reads or writes
// anywhere else.
#pragma once

#include <string>
#include <string_view>

namespace zelvane::content {

class LevelEditorPaths {
public:
    static constexpr const char* FOLDER = "mylevels";
    // The longest level name, in bytes (what file systems take as one name).
    static constexpr size_t MAX_NAME_BYTES = 255;

    // True when `levelName` is a plain file name: not empty, at most MAX_NAME_BYTES, neither
    // "." nor "..", without '/', '\\', ':' (so no folder, drive or URL) or control bytes.
    static bool isLevelName(std::string_view levelName);
    // The folder joined with `levelName` (a file name such as "level_001.json"); the folder
    // itself for the empty name. Throws std::invalid_argument for any other non-level name.
    static std::string GetLevelFilePath(std::string_view levelName);
};

}  // namespace zelvane::content
