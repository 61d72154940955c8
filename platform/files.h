// Files and folders: the packaged read-only asset folder and the writable data folder.
// Both roots are process-wide settings chosen by the host at start-up (command line,
// environment, platform default) and never change afterwards.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zelvane::platform {

class Files {
public:
    // The asset folder (read-only) and the data folder (created if missing; kept as an
    // absolute path, so that a relative one means the same folder to every reader).
    static void configure(std::string assetRoot, std::string dataRoot);
    static const std::string& assetRoot();
    static const std::string& dataRoot();

    // The data folder to use: the command-line value if given, else $ZELVANE_DATA_DIR, else
    // the per-user folder ($XDG_DATA_HOME or ~/.local/share, then Zelvane/Zelvane, as
    // SDL_GetPrefPath names it), else "./zelvane-data".
    static std::string resolveDataRoot(const std::optional<std::string>& commandLine);
    // The asset folder to use: the command-line value, else $ZELVANE_ASSETS, else the first
    // of the candidates that holds an "index.json" or a "sprites" folder.
    static std::string resolveAssetRoot(const std::optional<std::string>& commandLine,
                                        const std::vector<std::string>& candidates);

    // Joins path parts with '/'.
    static std::string join(std::string_view a, std::string_view b);

    // Files from outside are read whole, but only when they are regular files (opened without
    // blocking, so a FIFO or a device cannot hang the game or fill its memory) of at most
    // `maxBytes`. nullopt otherwise, with the reason in `error` ("... is not a regular file",
    // "... is larger than N bytes", "Could not find file ...", "Could not read file ...").
    static std::optional<std::string> readFile(const std::string& path, std::size_t maxBytes,
                                               std::string& error);
    // The limit of readText: more than any file the game reads.
    static constexpr std::size_t DEFAULT_READ_LIMIT = std::size_t{64} << 20;
    // Whole-file reads of at most DEFAULT_READ_LIMIT bytes: nullopt when the file is missing,
    // unreadable, not a regular file or larger.
    static std::optional<std::string> readText(const std::string& path);
    static std::optional<std::string> readAsset(std::string_view relativePath);
    // Writes a whole file atomically (a temporary file renamed over it); false on failure,
    // which is logged: a write that fails or comes up short (a full disk), or a target that
    // exists but is no regular file (a device such as /dev/full is never replaced).
    static bool writeText(const std::string& path, std::string_view text);
    // Makes the data folder's changes persistent where that is a separate step (the browser:
    // IndexedDB, asynchronously); nothing natively. writeText and remove call it.
    static void flush();
    static bool exists(const std::string& path);
    // True when `path`, with every link followed, lies inside `folder` (also resolved); false
    // when either cannot be resolved. A missing file is judged by the folders it would be in.
    static bool resolvesInside(const std::string& folder, const std::string& path);
    // The same for `relativePath` (no ".." part) under `folder`, cheaply: only when a part of
    // it is a link is the whole path resolved (one lstat per part otherwise).
    static bool staysInside(const std::string& folder, std::string_view relativePath);
    static bool makeDirectories(const std::string& path);
    // Files (not folders) directly in `folder` whose names match a glob pattern with '*' and
    // '?', sorted by name; full paths.
    static std::vector<std::string> list(const std::string& folder, std::string_view pattern);
    static bool remove(const std::string& path);

    // True when `name` matches the glob `pattern`.
    static bool globMatch(std::string_view pattern, std::string_view name);
};

}  // namespace zelvane::platform
