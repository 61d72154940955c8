// The player's level folder.
#include "content/level_editor_paths.h"

#include <stdexcept>

#include "platform/files.h"
#include "platform/json_form.h"

namespace zelvane::content {

bool LevelEditorPaths::isLevelName(std::string_view levelName) {
    if (levelName.empty() || levelName.size() > MAX_NAME_BYTES || levelName == "." ||
        levelName == "..")
        return false;
    // Read as unsigned char, the bytes of UTF-8 letters are 0x80 or more and pass; as signed
    // values they would be below 0x20 and be refused.
    for (unsigned char c : levelName)
        if (c == '/' || c == '\\' || c == ':' || c < 0x20 || c == 0x7F) return false;
    return true;
}

std::string LevelEditorPaths::GetLevelFilePath(std::string_view levelName) {
    const std::string folder = platform::Files::join(platform::Files::dataRoot(), FOLDER);
    // Answered before the name check, because isLevelName refuses the empty name and the request
    // for the folder would throw.
    if (levelName.empty()) return folder;
    if (!isLevelName(levelName))
        throw std::invalid_argument("\"" + platform::json_form::printable(levelName) +
                                    "\" is not a level name (a file name in " + FOLDER + ")");
    return platform::Files::join(folder, levelName);
}

}  // namespace zelvane::content
