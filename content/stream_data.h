// StreamData: the content store. It knows which levels and translation files exist (the
// content index), reads texts from the downloaded add-on folder first and the packaged assets
// second, parses levels, holds the translations, and keeps everything it read for the life of
// the process. Every operation is asynchronous (file reads settle at once; a packaged folder
// reached by URL settles when Http::pump() delivers the answer). Main thread only.
//
// Caches: the index and the last translation list (emptied by InvalidateAddonsCaches),
// translationDict (replaced by each translation reload), Levels (path -> parsed level; emptied
// by InvalidateAddonsCaches), the packaged texts (never emptied) and the add-on texts
// (emptied by InvalidateAddonsCaches).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "content/game_mode.h"
#include "content/localisation.h"
#include "engine/level/level_data.h"
#include "engine/level/level_file.h"
#include "platform/promise.h"

namespace zelvane::content {

// The content index: level paths in play order ("Levels/<mode>/<file>.json") and translation
// files (the first is the base language).
struct StreamDataIndex {
    std::vector<std::string> levels;
    std::vector<std::string> langs;
    friend bool operator==(const StreamDataIndex&, const StreamDataIndex&) = default;
};

// The limits of what the store reads from outside. A file beyond its limit is refused before
// it is read (levels: level::MAX_LEVEL_FILE_BYTES, 16 MiB).
inline constexpr std::size_t MAX_INDEX_FILE_BYTES = std::size_t{1} << 20;        // 1 MiB
inline constexpr std::size_t MAX_TRANSLATION_FILE_BYTES = std::size_t{4} << 20;  // 4 MiB
inline constexpr std::size_t MAX_INDEX_ENTRIES = 10'000;  // levels, and langs, of one index

// Why `path` cannot name a content file, or empty when it can: a content path is relative and
// stays in its folder: not empty, not absolute ("/...", "\\...", "C:..."), no URL ("://"), no
// ".." part, no backslash and no control byte. The message quotes the path in printable ASCII.
std::string contentPathProblem(std::string_view path);

// An index file: {"levels": [...], "langs": [...]}; a missing member is an empty list.
// Throws std::runtime_error naming the file and the problem, also for an entry that is no
// content path (contentPathProblem) and for a list of more than MAX_INDEX_ENTRIES entries.
StreamDataIndex parseIndex(std::string_view json, std::string_view fileName);
std::string writeIndex(const StreamDataIndex& index, bool indented);

class StreamData {
public:
    static constexpr const char* INDEX_FILE = "index.json";
    static constexpr const char* ADDONS_INDEX_FILE = "addonsIndex.json";
    static constexpr const char* ADDONS_FOLDER = "addons";
    static constexpr const char* FRENCH_FILE = "fr.json";

    // The add-on folder: the data folder joined with "addons".
    static std::string AddonsPath();
    // `path` under `folder`, or `path` itself when it is already absolute (a file path or a
    // URL). The readers join only content paths; the level editor's files are read through
    // the add-on reader with absolute paths inside the player's level folder.
    static std::string joinPath(std::string_view folder, std::string_view path);

    // --- index and levels -------------------------------------------------------------------
    // The merged index; the first call (and the first after InvalidateAddonsCaches) loads it,
    // the translations and every listed level. A failure is logged and rejects.
    static platform::Promise<StreamDataIndex> GetIndex();
    // Level number i (0-based) of the mode's list; nothing for the mode none or an i outside
    // the list. A failure is logged and rejects.
    static platform::Promise<std::optional<level::LevelData>> GetLevel(int i, GameMode mode);
    // The level at a path, parsed once (path and id set from the path).
    static platform::Promise<level::LevelData> loadLevel(const std::string& levelPath);
    // The paths of `allLevels` that contain the mode's name, in their order.
    static std::vector<std::string> getModeLevels(const std::vector<std::string>& allLevels,
                                                  GameMode mode);
    static platform::Promise<std::vector<std::string>> getModeLevels(GameMode mode);
    // The cached levels of the paths, in order. Valid once GetIndex has resolved; throws
    // std::out_of_range for a path that is not cached.
    static std::vector<level::LevelData> getLevelDatas(const std::vector<std::string>& levelPaths);
    // Appends the add-on index to the packaged one in place: each path once, at its first
    // position (a packaged level keeps its place). Returns index1.
    static StreamDataIndex& mergeIndexes(StreamDataIndex& index1, const StreamDataIndex& index2);
    // The position of a path in a list; -1 when absent.
    static std::int32_t getLevelIdx(const std::vector<std::string>& levels,
                                    std::string_view levelDataPath);

    // The text of a relative path: the add-on folder's copy, else the packaged one. Only
    // content paths (contentPathProblem) whose files, links followed, lie inside their folder,
    // and the player's own level files (absolute paths inside "mylevels"), are read; only
    // regular files of at most `maxBytes`. Anything else rejects with the reason.
    static platform::Promise<std::string> LoadText(
        const std::string& relativePath, std::size_t maxBytes = level::MAX_LEVEL_FILE_BYTES);

    // Drops the index, the translation list, the add-on texts and Levels (the dictionary and
    // the packaged texts stay): the next GetIndex sees newly downloaded add-ons.
    static void InvalidateAddonsCaches();
    // Drops every cache and the dictionary: the store as at program start (tests, benchmarks).
    static void ClearAllCaches();

    // Parsed levels by path. The level editor stores a saved level here.
    static inline std::unordered_map<std::string, level::LevelData> Levels;

    // --- translations -------------------------------------------------------------------------
    // key -> text of the current language (base language texts where it lacks one).
    static inline std::unordered_map<std::string, std::string> translationDict;

    // Loads the base file and the file of the chosen language into the dictionary. A file
    // that cannot be read or parsed is logged and rejects (the dictionary then keeps the
    // entries put in before it).
    static platform::Promise<void> ReloadTranslations();
    // The text of `key`; when absent, `alt` if given, else the key itself.
    static std::string T(std::string_view key);
    static std::string T(std::string_view key, std::string_view alt);
    // The level's dialogue: values of the keys made of the level id and two more characters,
    // in ascending key order.
    static std::vector<std::string> GetLevelTexts(std::string_view levelId);
    // [title, introduction] of a chapter ("levels.<mode>.chapter<NN>-title" / "-text"); a
    // missing one is logged ("Missing translations for chapter NN") and left empty.
    static std::array<std::optional<std::string>, 2> GetChapterTexts(
        GameMode mode, std::string_view chapterNumber);
    // The interface culture chosen by the last translation reload ("en-US", "fr-FR", or the
    // device's own when its language is the chosen one).
    static std::string culture();

    // The merged index (packaged and add-ons) read afresh, and nothing else: no translations,
    // no levels, nothing kept (GetIndex does all that). A failure rejects.
    static platform::Promise<StreamDataIndex> loadIndex();

private:
    static platform::Promise<void> PreloadLevels();
    static platform::Promise<std::string> loadStreamingAsset(const std::string& relativePath,
                                                             std::size_t maxBytes);
    static platform::Promise<std::string> loadAddonAssetLocal(const std::string& relativePath,
                                                              std::size_t maxBytes);
    static platform::Promise<std::string> loadUncachedAsset(const std::string& absolutePath,
                                                            std::size_t maxBytes);
    static platform::Promise<std::optional<std::vector<LocalizationItem>>> loadTranslations(
        const std::string& languagePath);

    static inline std::optional<StreamDataIndex> index_;
    static inline std::optional<std::vector<LocalizationItem>> translations_;
    static inline std::unordered_map<std::string, std::string> cachedAssets_;
    static inline std::unordered_map<std::string, std::string> cachedAddons_;
    static inline std::string culture_;
};

}  // namespace zelvane::content
