// Files and folders: the packaged read-only asset folder and the writable data folder.
// Both roots are process-wide settings chosen by the host at start-up (command line,
// environment, platform default) and never change afterwards.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zelvane::platform {

class Files {
public:
    // The asset folder (read-only) and the data folder (created if missing).
    static void configure(std::string assetRoot, std::string dataRoot);
    static const std::string& assetRoot();
    static const std::string& dataRoot();

    // The data folder to use: the command-line value if given, else $ZELVANE_DATA_DIR, else
    // the platform's per-user folder (SDL_GetPrefPath), else "./zelvane-data".
    static std::string resolveDataRoot(const std::optional<std::string>& commandLine);
    // The asset folder to use: the command-line value, else $ZELVANE_ASSETS, else the first
    // of the candidates that holds an "index.json" or a "sprites" folder.
    static std::string resolveAssetRoot(const std::optional<std::string>& commandLine,
                                        const std::vector<std::string>& candidates);

    // Joins path parts with '/'.
    static std::string join(std::string_view a, std::string_view b);

    // Whole-file reads: nullopt when the file is missing or unreadable.
    static std::optional<std::string> readText(const std::string& path);
    static std::optional<std::string> readAsset(std::string_view relativePath);
    // Writes a whole file atomically (a temporary file renamed over it); false on failure,
    // which is logged.
    static bool writeText(const std::string& path, std::string_view text);
    // Makes the data folder's changes persistent where that is a separate step (the browser:
    // IndexedDB, asynchronously); nothing natively. writeText and remove call it.
    static void flush();
    static bool exists(const std::string& path);
    static bool makeDirectories(const std::string& path);
    // Files (not folders) directly in `folder` whose names match a glob pattern with '*' and
    // '?', sorted by name; full paths.
    static std::vector<std::string> list(const std::string& folder, std::string_view pattern);
    static bool remove(const std::string& path);

    // True when `name` matches the glob `pattern`.
    static bool globMatch(std::string_view pattern, std::string_view name);
};

}  // namespace zelvane::platform
