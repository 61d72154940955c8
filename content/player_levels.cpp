// The player's level folder: list, delete, rename, export, import.
#include "content/player_levels.h"

#include <filesystem>
#include <system_error>

#include "content/level_editor_paths.h"
#include "engine/level/level_data.h"
#include "engine/level/level_file.h"
#include "engine/level/tile_check.h"
#include "platform/files.h"
#include "platform/log.h"

namespace zelvane::content {

using platform::Files;
namespace fs = std::filesystem;

namespace {

// Manages the level files a player keeps. Operations on a single level turn its name into a path
// with pathOf, make their checks before changing anything on disk, and report a status with the
// name they used. Content passes through readLevel before it is exported or imported, and
// storedText produces the form that import and rename write. Nothing is remembered between calls,
// so the folder itself is the only record and a listing goes out of date as soon as a file
// changes.
constexpr std::string_view EXTENSION = ".json";

LevelFileResult outcome(LevelFileStatus status, std::string name, std::string detail = {}) {
    return {status, std::move(name), std::move(detail)};
}

// The path of a level name, or nothing when it is no level name (or a link leading out of
// the folder).
std::optional<std::string> pathOf(std::string_view name) {
    if (!LevelEditorPaths::isLevelName(name)) return std::nullopt;
    const std::string folder = LevelEditorPaths::GetLevelFilePath("");
    // The name is checked first, so a bad one creates nothing. A good one creates the folder as a
    // side effect, even when the caller is only exists().
    Files::makeDirectories(folder);
    std::string path = LevelEditorPaths::GetLevelFilePath(name);
    if (!Files::resolvesInside(folder, path)) return std::nullopt;
    return path;
}

// The level of a file text, or the problem.
std::optional<level::LevelData> readLevel(std::string_view text, std::string_view source,
                                          const level::Palette* palette, std::string& problem) {
    try {
        level::LevelData data = level::parseLevel(text, source);
        if (data.tiles.empty()) {
            problem = std::string(source) + ": the level has no tiles";
            return std::nullopt;
        }
        // Only the first tile problem is reported. Like an exception from the parser below, it
        // ends up in `problem`, so callers have one kind of failure to handle.
        const std::vector<std::string> problems = level::findTileProblems(data, palette);
        if (!problems.empty()) {
            problem = std::string(source) + ": " + problems.front();
            return std::nullopt;
        }
        return data;
    } catch (const std::exception& e) {
        problem = e.what();
        return std::nullopt;
    }
}

// The level stored under `name` in the editor's form: its id is the name's.
std::string storedText(level::LevelData data, std::string_view name) {
    // The path and old id are replaced before writing, so an imported or renamed level does not
    // carry the identity of the file it came from.
    data.path.clear();
    data.id = level::LevelData::AssetPathToId(name);
    std::string text = level::writeLevel(data, true);
    if (text.empty() || text.back() != '\n') text += '\n';
    return text;
}

}  // namespace

// The keys follow the status names except for Ok, which maps to "done". A new status needs a case
// here, or it falls through to the writeFailed text at the end.
std::string LevelFileResult::messageKey() const {
    switch (status) {
        case LevelFileStatus::Ok:
            return "leveleditor.levels.done";
        case LevelFileStatus::BadName:
            return "leveleditor.levels.badName";
        case LevelFileStatus::Missing:
            return "leveleditor.levels.missing";
        case LevelFileStatus::Exists:
            return "leveleditor.levels.exists";
        case LevelFileStatus::Invalid:
            return "leveleditor.levels.invalid";
        case LevelFileStatus::Unreadable:
            return "leveleditor.levels.unreadable";
        case LevelFileStatus::WriteFailed:
            return "leveleditor.levels.writeFailed";
    }
    return "leveleditor.levels.writeFailed";
}

// "  my level " becomes "my level.json", and inner spaces stay. Only blanks give an empty name,
// not ".json". The suffix test is case-sensitive, so "a.JSON" becomes "a.JSON.json". A second pass
// changes nothing, which lets importFile hand its finished name to importText.
std::string PlayerLevels::levelNameOf(std::string_view typed) {
    const auto first = typed.find_first_not_of(" \t");
    if (first == std::string_view::npos) return {};
    const auto last = typed.find_last_not_of(" \t");
    std::string name(typed.substr(first, last - first + 1));
    // The length is tested first because the subtraction in compare would wrap around for a name
    // shorter than the suffix.
    if (name.size() < EXTENSION.size() ||
        name.compare(name.size() - EXTENSION.size(), EXTENSION.size(), EXTENSION) != 0)
        name += EXTENSION;
    return name;
}

std::vector<std::string> PlayerLevels::list() {
    const std::string folder = LevelEditorPaths::GetLevelFilePath("");
    Files::makeDirectories(folder);
    std::vector<std::string> names;
    for (const std::string& path : Files::list(folder, "*.json"))
        names.push_back(fs::path(path).filename().string());
    return names;
}

// False means either that no such file exists or that the name was refused by pathOf.
bool PlayerLevels::exists(std::string_view levelName) {
    const auto path = pathOf(levelName);
    return path && Files::exists(*path);
}

LevelFileResult PlayerLevels::remove(std::string_view levelName) {
    const std::string name(levelName);
    const auto path = pathOf(name);
    if (!path) return outcome(LevelFileStatus::BadName, name);
    if (!Files::exists(*path)) return outcome(LevelFileStatus::Missing, name);
    if (!Files::remove(*path)) return outcome(LevelFileStatus::WriteFailed, name);
    return outcome(LevelFileStatus::Ok, name);
}

// Only `to` is completed by levelNameOf; `from` must already be a full level name, as list()
// returns it.
LevelFileResult PlayerLevels::rename(std::string_view from, std::string_view to, bool replace) {
    const std::string source(from), target = levelNameOf(to);
    const auto sourcePath = pathOf(source);
    const auto targetPath = pathOf(target);
    if (!sourcePath || !targetPath) return outcome(LevelFileStatus::BadName, target);
    if (!Files::exists(*sourcePath)) return outcome(LevelFileStatus::Missing, source);
    // Renaming "a.json" to "a" gives the same target. Without this exit the call would report
    // Exists or, with `replace`, write the file and then delete it as the source.
    if (target == source) return outcome(LevelFileStatus::Ok, target);
    if (Files::exists(*targetPath) && !replace) return outcome(LevelFileStatus::Exists, target);

    // A level that reads takes its new name's id; any other file is moved as it is.
    std::string error;
    const auto text = Files::readFile(*sourcePath, level::MAX_LEVEL_FILE_BYTES, error);
    if (!text) return outcome(LevelFileStatus::Unreadable, source, error);
    std::string problem;
    // The new file is written before the old one is removed, so a failed write leaves the source
    // in place. No palette is passed, so one is not needed to rename a level.
    if (auto data = readLevel(*text, source, nullptr, problem)) {
        if (!Files::writeText(*targetPath, storedText(std::move(*data), target)))
            return outcome(LevelFileStatus::WriteFailed, target);
        if (!Files::remove(*sourcePath)) {
            Files::remove(*targetPath);  // no level twice
            return outcome(LevelFileStatus::WriteFailed, source);
        }
    } else {
        // The error_code form reports failure without throwing. An existing target gets this far
        // only with `replace`, because of the check above.
        std::error_code ec;
        fs::rename(*sourcePath, *targetPath, ec);
        if (ec) {
            platform::log::error("Could not rename {}: {}", *sourcePath, ec.message());
            return outcome(LevelFileStatus::WriteFailed, target);
        }
        Files::flush();
    }
    return outcome(LevelFileStatus::Ok, target);
}

// Sets `result` on every path, so a caller without a text finds the reason there. The text
// returned is the file's own, not one rewritten by storedText.
std::optional<std::string> PlayerLevels::exportText(std::string_view levelName,
                                                    LevelFileResult& result) {
    const std::string name(levelName);
    const auto path = pathOf(name);
    if (!path) {
        result = outcome(LevelFileStatus::BadName, name);
        return std::nullopt;
    }
    if (!Files::exists(*path)) {
        result = outcome(LevelFileStatus::Missing, name);
        return std::nullopt;
    }
    std::string error;
    auto text = Files::readFile(*path, level::MAX_LEVEL_FILE_BYTES, error);
    if (!text) {
        result = outcome(LevelFileStatus::Unreadable, name, error);
        return std::nullopt;
    }
    std::string problem;
    // The parsed level is dropped; reading it serves only as the check.
    if (!readLevel(*text, name, nullptr, problem)) {
        result = outcome(LevelFileStatus::Invalid, name, problem);
        return std::nullopt;
    }
    result = outcome(LevelFileStatus::Ok, name);
    return text;
}

// The level is checked before the destination, so the player is not asked about overwriting a file
// for a level that cannot be exported.
LevelFileResult PlayerLevels::exportTo(std::string_view levelName, const std::string& path,
                                       bool replace) {
    LevelFileResult result;
    const auto text = exportText(levelName, result);
    if (!text) return result;
    if (path.empty()) return outcome(LevelFileStatus::BadName, result.name);
    if (Files::exists(path) && !replace) return outcome(LevelFileStatus::Exists, result.name);
    if (!Files::writeText(path, *text)) return outcome(LevelFileStatus::WriteFailed, result.name);
    return result;
}

LevelFileResult PlayerLevels::importText(std::string_view text, std::string_view source,
                                         std::string_view levelName, bool replace,
                                         const level::Palette* palette) {
    const std::string name = levelNameOf(levelName);
    const auto path = pathOf(name);
    if (!path) return outcome(LevelFileStatus::BadName, name);
    // This text may come straight from a caller, without the limit that readFile applies in
    // importFile.
    if (text.size() > level::MAX_LEVEL_FILE_BYTES)
        return outcome(LevelFileStatus::Invalid, name,
                       std::string(source) + ": larger than any level file");
    std::string problem;
    auto data = readLevel(text, source, palette, problem);
    if (!data) return outcome(LevelFileStatus::Invalid, name, problem);
    // Asked only after the text has proved valid, so Exists means that the same call with
    // `replace` gets past every check.
    if (Files::exists(*path) && !replace) return outcome(LevelFileStatus::Exists, name);
    Files::makeDirectories(LevelEditorPaths::GetLevelFilePath(""));
    if (!Files::writeText(*path, storedText(std::move(*data), name)))
        return outcome(LevelFileStatus::WriteFailed, name);
    return outcome(LevelFileStatus::Ok, name);
}

LevelFileResult PlayerLevels::importFile(const std::string& path, std::string_view levelName,
                                         bool replace, const level::Palette* palette) {
    // Both branches become a string_view. The temporary file name lives until the end of the full
    // expression, by which time levelNameOf has copied it.
    const std::string name =
        levelNameOf(levelName.empty() ? fs::path(path).filename().string() : levelName);
    std::string error;
    const auto text = Files::readFile(path, level::MAX_LEVEL_FILE_BYTES, error);
    // readFile gives no text in either case, so a second look at the path tells a missing file
    // from one that cannot be read.
    if (!text)
        return outcome(Files::exists(path) ? LevelFileStatus::Unreadable : LevelFileStatus::Missing,
                       name, error);
    return importText(*text, fs::path(path).filename().string(), name, replace, palette);
}

}  // namespace zelvane::content
