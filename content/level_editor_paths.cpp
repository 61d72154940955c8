// The player's level folder.
#include "content/level_editor_paths.h"

#include "platform/files.h"

namespace zelvane::content {

std::string LevelEditorPaths::GetLevelFilePath(std::string_view levelName) {
    const std::string folder = platform::Files::join(platform::Files::dataRoot(), FOLDER);
    return levelName.empty() ? folder : platform::Files::join(folder, levelName);
}

}  // namespace zelvane::content
