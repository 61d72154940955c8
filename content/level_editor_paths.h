// Where the player's own levels live: the folder "mylevels" of the data folder. Level set-up
// opens the edited level from here; the level editor saves here.
#pragma once

#include <string>
#include <string_view>

namespace zelvane::content {

class LevelEditorPaths {
public:
    static constexpr const char* FOLDER = "mylevels";
    // The folder joined with `levelName` (a file name such as "level_001.json"); the folder
    // itself for the empty name.
    static std::string GetLevelFilePath(std::string_view levelName);
};

}  // namespace zelvane::content
