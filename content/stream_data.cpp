// The content store: index, text sources, caches and level loading.
#include "content/stream_data.h"

#include <fmt/format.h>

#include <algorithm>
#include <memory>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <unordered_set>

#include "content/level_editor_paths.h"
#include "engine/level/level_file.h"
#include "platform/files.h"
#include "platform/http.h"
#include "platform/json_form.h"
#include "platform/log.h"

namespace zelvane::content {

using platform::Promise;
namespace jf = platform::json_form;

namespace {

// Finds, reads and caches content from the packaged assets, the downloaded add-ons and the
// player's level folder. GetIndex drives the start: it merges the two indexes, reloads the
// translations and loads the listed levels, and later calls answer from static caches. Texts go
// through LoadText, which tries the add-on or player file first and the packaged copy second; both
// routes end in loadUncachedAsset. Index paths are checked by contentPathProblem when the index is
// parsed. When add-ons change, InvalidateAddonsCaches has to run, or the old index, texts and
// levels stay in use.
bool isUrl(std::string_view path) { return path.find("://") != std::string_view::npos; }

// A URL counts as absolute, so joinPath leaves it alone and isPlayerLevelFile has to rule it out
// separately. A drive letter needs a slash after it: "C:/a" is absolute here, while "C:a" is not
// and is caught by the ':' test in contentPathProblem.
bool isAbsolute(std::string_view path) {
    if (isUrl(path) || (!path.empty() && (path.front() == '/' || path.front() == '\\')))
        return true;
    // A drive letter ("C:\...", "C:/...").
    return path.size() >= 3 && path[1] == ':' && (path[2] == '/' || path[2] == '\\');
}

// A list of content paths; an entry that could reach beyond its folder refuses the index.
std::vector<std::string> readPathList(const jf::Json& object, std::string_view member) {
    std::vector<std::string> out;
    const jf::Json* list = jf::findMember(object, member, "");
    // A member that is absent or null gives an empty list, so an index may carry only levels or
    // only langs.
    if (list == nullptr || list->is_null()) return out;
    jf::expectArray(*list, member);
    // The count is tested before any entry is read, so an oversized list is refused without
    // copying its texts.
    if (list->size() > MAX_INDEX_ENTRIES)
        throw std::runtime_error(fmt::format("{}: {} entries, more than an index may list ({})",
                                             member, list->size(), MAX_INDEX_ENTRIES));
    for (size_t i = 0; i < list->size(); ++i) {
        const std::string where = jf::index(member, i);
        std::string path = jf::readString((*list)[i], where);
        if (const std::string problem = contentPathProblem(path); !problem.empty())
            throw std::runtime_error(where + ": " + problem);
        out.push_back(std::move(path));
    }
    return out;
}

// The player's own level file: an absolute path inside the level folder of the data folder.
bool isPlayerLevelFile(std::string_view path) {
    // Relative paths are left to the add-on and packaged folders. An absolute path is accepted
    // only when it resolves inside the level folder, which makes this the one way an absolute path
    // gets past loadAddonAssetLocal.
    return isAbsolute(path) && !isUrl(path) &&
           platform::Files::resolvesInside(LevelEditorPaths::GetLevelFilePath(""),
                                           std::string(path));
}

// The texts of both lists, each once (its first occurrence), in order.
std::vector<std::string> concatUnique(const std::vector<std::string>& a,
                                      const std::vector<std::string>& b) {
    std::vector<std::string> out;
    // The views point into `a` and `b`, which outlive this call's work, and not into `out`, whose
    // strings are still being added.
    std::unordered_set<std::string_view> seen;
    out.reserve(a.size() + b.size());
    for (const auto* list : {&a, &b})
        for (const auto& s : *list)
            if (seen.insert(s).second) out.push_back(s);
    return out;
}

}  // namespace

// An empty return means the path is accepted; otherwise the text is a message ready to show. The
// URL test comes before the absolute one because isAbsolute also accepts URLs and would give the
// less exact reason.
std::string contentPathProblem(std::string_view path) {
    auto refused = [path](std::string_view why) {
        return fmt::format("\"{}\" is not a path inside the content folder ({})",
                           jf::printable(path), why);
    };
    if (path.empty()) return refused("empty");
    if (isUrl(path)) return refused("a URL");
    if (isAbsolute(path) || path.find(':') != std::string_view::npos) return refused("absolute");
    if (path.find('\\') != std::string_view::npos) return refused("a backslash");
    for (unsigned char c : path)
        if (c < 0x20 || c == 0x7F) return refused("a control character");
    // Looks at each part between slashes. For "a/.." the first part is "a", then `from` is 2 and
    // the part ".." is refused. A name such as "a..b" passes, since only a whole part counts.
    // After a trailing slash `from` equals the size, and the empty last part is harmless.
    for (size_t from = 0; from <= path.size();) {
        const size_t end = std::min(path.find('/', from), path.size());
        if (path.substr(from, end - from) == "..") return refused("a \"..\" part");
        from = end + 1;
    }
    return {};
}

// Whatever goes wrong, in the JSON or in a single path, comes out as one runtime_error that starts
// with the file name. Callers never get a partly read index.
StreamDataIndex parseIndex(std::string_view json, std::string_view fileName) {
    try {
        const jf::Json j = jf::Json::parse(json.begin(), json.end());
        jf::expectObject(j, "");
        return StreamDataIndex{readPathList(j, "levels"), readPathList(j, "langs")};
    } catch (const std::exception& e) {
        throw std::runtime_error(fmt::format("{}: {}", fileName, jf::problemText(e)));
    }
}

std::string writeIndex(const StreamDataIndex& index, bool indented) {
    jf::Json j = jf::Json::object();
    j["levels"] = index.levels;
    j["langs"] = index.langs;
    return jf::write(j, indented);
}

std::string StreamData::AddonsPath() {
    return platform::Files::join(platform::Files::dataRoot(), ADDONS_FOLDER);
}

std::string StreamData::joinPath(std::string_view folder, std::string_view path) {
    // An absolute path or URL wins over `folder`, so joining does not confine a path. The loaders
    // below check the path themselves.
    if (isAbsolute(path)) return std::string(path);
    return platform::Files::join(folder, path);
}

// --- index ----------------------------------------------------------------------------------

Promise<StreamDataIndex> StreamData::GetIndex() {
    // Both must be present: index_ is set partway through the chain below, so on its own it does
    // not show that the translations have been loaded.
    if (index_ && translations_) return Promise<StreamDataIndex>::resolved(*index_);
    Promise<StreamDataIndex> result;
    // The chain keeps its own copy, because index_ may be reset by InvalidateAddonsCaches while
    // later steps are still running.
    auto loaded = std::make_shared<StreamDataIndex>();
    loadIndex()
        .then([loaded](StreamDataIndex index) {
            *loaded = index;
            // Must be set before the next steps, since PreloadLevels takes its list from index_
            // and would load nothing without it.
            index_ = std::move(index);
            return ReloadTranslations();
        })
        .then([] { return PreloadLevels(); })
        .then([result, loaded]() mutable { result.resolve(*loaded); })
        .catchError([result](const platform::Error& e) mutable {
            platform::log::error("{}", platform::errorMessage(e));
            result.reject(e);
        });
    return result;
}

// The packaged index is required and the add-on index is optional. A missing or damaged add-on
// index leads to packagedAlone, while a failure to load or parse the packaged one rejects the
// result.
Promise<StreamDataIndex> StreamData::loadIndex() {
    Promise<StreamDataIndex> result;
    auto packagedAlone = [result]() mutable {
        loadStreamingAsset(INDEX_FILE, MAX_INDEX_FILE_BYTES)
            .then([result](const std::string& text) mutable {
                result.resolve(parseIndex(text, INDEX_FILE));
            })
            .catchError([result](const platform::Error& e) mutable { result.reject(e); });
    };
    LoadText(ADDONS_INDEX_FILE, MAX_INDEX_FILE_BYTES)
        .then([result, packagedAlone](const std::string& addonText) mutable {
            StreamDataIndex addons;
            try {
                addons = parseIndex(addonText, ADDONS_INDEX_FILE);
            } catch (const std::exception& e) {
                // A damaged download must not keep the game from starting: the packaged
                // content is used until the next download replaces it.
                platform::log::error("{} (the add-ons are left out)", e.what());
                packagedAlone();
                return;
            }
            // This chain has its own catchError. A packaged failure therefore rejects at once and
            // does not reach the outer handler, which would load the same index a second time.
            loadStreamingAsset(INDEX_FILE, MAX_INDEX_FILE_BYTES)
                .then([result, addons](const std::string& text) mutable {
                    StreamDataIndex packaged = parseIndex(text, INDEX_FILE);
                    result.resolve(mergeIndexes(packaged, addons));
                })
                .catchError([result](const platform::Error& e) mutable { result.reject(e); });
        })
        .catchError([packagedAlone](const platform::Error& e) mutable {
            // None is the normal case before any download; one that is there but refused (too
            // large, no regular file) is reported like a damaged one.
            if (platform::Files::exists(joinPath(AddonsPath(), ADDONS_INDEX_FILE)))
                platform::log::error("{} (the add-ons are left out)", platform::errorMessage(e));
            packagedAlone();
        });
    return result;
}

// Changes index1 in place and returns it. Its entries keep their positions and new ones follow:
// [a, b] with [b, c] gives [a, b, c]. GetLevel counts by position, so the packaged index goes
// first to keep add-ons from shifting its levels.
StreamDataIndex& StreamData::mergeIndexes(StreamDataIndex& index1, const StreamDataIndex& index2) {
    index1.levels = concatUnique(index1.levels, index2.levels);
    index1.langs = concatUnique(index1.langs, index2.langs);
    return index1;
}

Promise<void> StreamData::PreloadLevels() {
    std::vector<Promise<level::LevelData>> loads;
    if (index_) {
        loads.reserve(index_->levels.size());
        for (const auto& path : index_->levels) loads.push_back(loadLevel(path));
    }
    // The loaded values are dropped here because loadLevel has already put each one into Levels,
    // where getLevelDatas looks for them.
    return platform::all(std::move(loads)).then([](const std::vector<level::LevelData>&) {});
}

std::vector<std::string> StreamData::getModeLevels(const std::vector<std::string>& allLevels,
                                                   GameMode mode) {
    const std::string_view name = modeName(mode);
    std::vector<std::string> out;
    // The mode name may appear anywhere in the path, folders included. Index order is kept, and
    // that order defines the level numbers used by GetLevel.
    for (const auto& p : allLevels)
        if (p.find(name) != std::string::npos) out.push_back(p);
    return out;
}

Promise<std::vector<std::string>> StreamData::getModeLevels(GameMode mode) {
    return GetIndex().then(
        [mode](const StreamDataIndex& index) { return getModeLevels(index.levels, mode); });
}

// `i` counts from 0 within the levels of the mode, not within the whole index. Mode none or a
// number out of range resolves to nothing, while a failure to load is logged and rejects, so
// callers can tell the two apart.
Promise<std::optional<level::LevelData>> StreamData::GetLevel(int i, GameMode mode) {
    using Result = std::optional<level::LevelData>;
    if (mode == GameMode::none) return Promise<Result>::resolved(std::nullopt);
    Promise<Result> result;
    GetIndex()
        .then([i, mode](const StreamDataIndex& index) -> Promise<Result> {
            const auto paths = getModeLevels(index.levels, mode);
            if (i < 0 || static_cast<size_t>(i) >= paths.size())
                return Promise<Result>::resolved(std::nullopt);
            return loadLevel(paths[static_cast<size_t>(i)]).then([](level::LevelData l) {
                return Result(std::move(l));
            });
        })
        .then([result](Result level) mutable { result.resolve(std::move(level)); })
        .catchError([result](const platform::Error& e) mutable {
            platform::log::error("{}", platform::errorMessage(e));
            result.reject(e);
        });
    return result;
}

// Levels is keyed by the path exactly as given. The caller receives a copy, so changing it does
// not alter the cached level.
Promise<level::LevelData> StreamData::loadLevel(const std::string& levelPath) {
    if (auto it = Levels.find(levelPath); it != Levels.end())
        return Promise<level::LevelData>::resolved(it->second);
    return LoadText(levelPath).then([levelPath](const std::string& text) {
        level::LevelData data = level::parseLevel(text, levelPath);
        // Path and id are set from the requested path after parsing, so they replace anything the
        // parser put there.
        data.path = levelPath;
        data.id = level::LevelData::AssetPathToId(levelPath);
        Levels[levelPath] = data;
        return data;
    });
}

std::vector<level::LevelData> StreamData::getLevelDatas(
    const std::vector<std::string>& levelPaths) {
    std::vector<level::LevelData> out;
    out.reserve(levelPaths.size());
    for (const auto& p : levelPaths) {
        auto it = Levels.find(p);
        // Nothing is loaded here. The paths must have been through loadLevel since the caches were
        // last cleared, and one that is absent throws instead of being skipped, so the result
        // always matches the input in length and order.
        if (it == Levels.end()) throw std::out_of_range("Level not loaded: " + p);
        out.push_back(it->second);
    }
    return out;
}

// Compares whole paths and returns the first match, or -1. The number is a position in the list
// passed in, so a list filtered by mode gives a different one than the full index.
std::int32_t StreamData::getLevelIdx(const std::vector<std::string>& levels,
                                     std::string_view levelDataPath) {
    for (size_t i = 0; i < levels.size(); ++i)
        if (levels[i] == levelDataPath) return static_cast<std::int32_t>(i);
    return -1;
}

// --- text sources -----------------------------------------------------------------------------

Promise<std::string> StreamData::LoadText(const std::string& relativePath, std::size_t maxBytes) {
    Promise<std::string> result;
    // The add-on copy comes first so that a download can replace a packaged file of the same
    // relative path.
    loadAddonAssetLocal(relativePath, maxBytes)
        .then([result](std::string text) mutable { result.resolve(std::move(text)); })
        .catchError([result, relativePath, maxBytes](const platform::Error& addonError) mutable {
            // The player's own files are not packaged: their own error is the one to report.
            if (isPlayerLevelFile(relativePath)) {
                result.reject(addonError);
                return;
            }
            // An add-on copy that is there but refused (no regular file, too large, leading
            // out of the folder) is reported, not taken for a missing one.
            const std::string problem = platform::errorMessage(addonError);
            // rfind from position 0 is a prefix test. The prefix must stay the same as the message
            // in loadAddonAssetLocal, or each ordinary missing add-on would be logged as a refused
            // one.
            const bool refused = problem.rfind("Empty local addon ", 0) != 0;
            loadStreamingAsset(relativePath, maxBytes)
                .then([result, refused, problem](std::string text) mutable {
                    if (refused) platform::log::warning("{}; the packaged copy is used", problem);
                    result.resolve(std::move(text));
                })
                .catchError([result, refused, addonError](const platform::Error& e) mutable {
                    // When both sources fail, the error of a refused add-on copy is passed on. If
                    // that copy was merely missing, the packaged error says more.
                    result.reject(refused ? addonError : e);
                });
        });
    return result;
}

Promise<std::string> StreamData::loadStreamingAsset(const std::string& relativePath,
                                                    std::size_t maxBytes) {
    if (auto it = cachedAssets_.find(relativePath); it != cachedAssets_.end())
        return Promise<std::string>::resolved(it->second);
    if (std::string problem = contentPathProblem(relativePath); !problem.empty())
        return Promise<std::string>::rejected(std::move(problem));
    const std::string& root = platform::Files::assetRoot();
    const std::string full = joinPath(root, relativePath);
    // A link inside the packaged folder must not lead out of it (a packaged folder reached by
    // URL has no links).
    if (!isUrl(root) && !platform::Files::staysInside(root, relativePath))
        return Promise<std::string>::rejected(jf::printable(full) +
                                              " leads outside the packaged assets");
    return loadUncachedAsset(full, maxBytes).then([relativePath](std::string text) {
        // An empty packaged file counts as a failure and is thrown before the cache is filled, so
        // a later call tries to read it again.
        if (text.empty()) throw std::runtime_error("Empty asset " + relativePath);
        cachedAssets_[relativePath] = text;
        return text;
    });
}

Promise<std::string> StreamData::loadAddonAssetLocal(const std::string& relativePath,
                                                     std::size_t maxBytes) {
    if (auto it = cachedAddons_.find(relativePath); it != cachedAddons_.end())
        return Promise<std::string>::resolved(it->second);
    std::string full;
    // Tested before contentPathProblem, which refuses absolute paths and would otherwise reject
    // the player's own levels.
    if (isPlayerLevelFile(relativePath)) {
        full = relativePath;
    } else {
        if (std::string problem = contentPathProblem(relativePath); !problem.empty())
            return Promise<std::string>::rejected(std::move(problem));
        full = joinPath(AddonsPath(), relativePath);
        if (!platform::Files::staysInside(AddonsPath(), relativePath))
            return Promise<std::string>::rejected(jf::printable(full) +
                                                  " leads outside the add-on folder");
    }
    Promise<std::string> result;
    loadUncachedAsset(full, maxBytes)
        .then([result, relativePath](std::string text) mutable {
            // The key is the requested path, not the full one, to match the lookup at the top.
            // Failed reads are not cached, so a file that appears later is found.
            cachedAddons_[relativePath] = text;
            result.resolve(std::move(text));
        })
        .catchError([result, full](const platform::Error& e) mutable {
            // A file that is there but refused (a FIFO, too large) is reported as such; only
            // a missing one is the ordinary case of no add-on copy.
            if (platform::Files::exists(full))
                result.reject(platform::errorMessage(e));
            else
                result.reject("Empty local addon " + full);
        });
    return result;
}

// Serves both loaders and neither checks nor caches the path; that is their part. The asset root
// may be a URL, which is why there are two ways to read.
Promise<std::string> StreamData::loadUncachedAsset(const std::string& absolutePath,
                                                   std::size_t maxBytes) {
    if (isUrl(absolutePath)) {
        return platform::Http::get(absolutePath)
            .then([absolutePath, maxBytes](platform::HttpResponse r) {
                if (r.status != 200)
                    throw std::runtime_error("Asset " + absolutePath + " could not be loaded.\n" +
                                             r.error);
                // For a URL the limit is applied once the whole body has arrived, while readFile
                // below is given the limit itself.
                if (r.text.size() > maxBytes)
                    throw std::runtime_error(
                        fmt::format("Asset {} is larger than {} bytes", absolutePath, maxBytes));
                return std::move(r.text);
            });
    }
    std::string error;
    auto text = platform::Files::readFile(absolutePath, maxBytes, error);
    if (text) return Promise<std::string>::resolved(std::move(*text));
    return Promise<std::string>::rejected(jf::printable(error));
}

// Dropping the index and translations makes the next GetIndex go through the full load again.
// Levels must go too, since a cached level may have come from an add-on. Packaged texts in
// cachedAssets_ are kept.
void StreamData::InvalidateAddonsCaches() {
    index_.reset();
    translations_.reset();
    cachedAddons_.clear();
    Levels.clear();
}

void StreamData::ClearAllCaches() {
    // Goes further than the add-on reset: the packaged texts, the dictionary and the culture are
    // dropped as well, so packaged files are read again on next use.
    InvalidateAddonsCaches();
    cachedAssets_.clear();
    translationDict.clear();
    culture_.clear();
}

}  // namespace zelvane::content
