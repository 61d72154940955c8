// File access through std::filesystem.
#include "platform/files.h"

#include <SDL.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

#include "platform/log.h"

namespace fs = std::filesystem;

namespace zelvane::platform {

namespace {
struct Roots {
    std::string assets = "assets";
    std::string data = "zelvane-data";
};
Roots& roots() {
    static Roots r;
    return r;
}
}  // namespace

void Files::configure(std::string assetRoot, std::string dataRoot) {
    roots().assets = std::move(assetRoot);
    roots().data = std::move(dataRoot);
    makeDirectories(roots().data);
}

const std::string& Files::assetRoot() { return roots().assets; }
const std::string& Files::dataRoot() { return roots().data; }

std::string Files::resolveDataRoot(const std::optional<std::string>& commandLine) {
    if (commandLine && !commandLine->empty()) return *commandLine;
    if (const char* env = std::getenv("ZELVANE_DATA_DIR"); env != nullptr && *env != '\0')
        return env;
    if (char* pref = SDL_GetPrefPath("Zelvane", "Zelvane")) {
        std::string p = pref;
        SDL_free(pref);
        while (p.size() > 1 && p.back() == '/') p.pop_back();
        return p;
    }
    return "zelvane-data";
}

std::string Files::resolveAssetRoot(const std::optional<std::string>& commandLine,
                                    const std::vector<std::string>& candidates) {
    if (commandLine && !commandLine->empty()) return *commandLine;
    if (const char* env = std::getenv("ZELVANE_ASSETS"); env != nullptr && *env != '\0') return env;
    std::error_code ec;
    for (const auto& c : candidates)
        if (fs::exists(fs::path(c) / "index.json", ec) || fs::is_directory(fs::path(c) / "sprites", ec))
            return c;
    return candidates.empty() ? "assets" : candidates.front();
}

std::string Files::join(std::string_view a, std::string_view b) {
    if (a.empty()) return std::string(b);
    std::string out(a);
    if (out.back() != '/') out += '/';
    while (!b.empty() && b.front() == '/') b.remove_prefix(1);
    out += b;
    return out;
}

std::optional<std::string> Files::readText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream ss;
    ss << in.rdbuf();
    if (in.bad()) return std::nullopt;
    return std::move(ss).str();
}

std::optional<std::string> Files::readAsset(std::string_view relativePath) {
    return readText(join(assetRoot(), relativePath));
}

bool Files::writeText(const std::string& path, std::string_view text) {
    std::error_code ec;
    const fs::path target(path);
    if (target.has_parent_path()) fs::create_directories(target.parent_path(), ec);
    const fs::path temp = target.string() + ".tmp";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out.write(text.data(), static_cast<std::streamsize>(text.size()));
        out.flush();
        if (!out) {
            log::error("Could not write {}", path);
            fs::remove(temp, ec);
            return false;
        }
    }
    fs::rename(temp, target, ec);
    if (ec) {
        log::error("Could not write {}: {}", path, ec.message());
        fs::remove(temp, ec);
        return false;
    }
    flush();
    return true;
}

void Files::flush() {
#ifdef __EMSCRIPTEN__
    // One sync at a time: changes made during a sync are carried by one more sync after it.
    EM_ASM({
        if (Module.zelvaneSyncing) {
            Module.zelvaneSyncAgain = true;
            return;
        }
        var sync = function() {
            Module.zelvaneSyncing = true;
            FS.syncfs(false, function(err) {
                if (err) console.warn('zelvane: the data could not be saved: ' + err);
                Module.zelvaneSyncing = false;
                if (Module.zelvaneSyncAgain) {
                    Module.zelvaneSyncAgain = false;
                    sync();
                }
            });
        };
        sync();
    });
#endif
}

bool Files::exists(const std::string& path) {
    std::error_code ec;
    return fs::exists(path, ec);
}

bool Files::makeDirectories(const std::string& path) {
    std::error_code ec;
    fs::create_directories(path, ec);
    return !ec && fs::is_directory(path, ec);
}

bool Files::remove(const std::string& path) {
    std::error_code ec;
    if (!fs::remove(path, ec)) return false;
    flush();
    return true;
}

bool Files::globMatch(std::string_view pattern, std::string_view name) {
    // Iterative matcher with one backtrack point for the last '*'.
    size_t p = 0, n = 0, star = std::string_view::npos, mark = 0;
    while (n < name.size()) {
        if (p < pattern.size() && (pattern[p] == '?' || pattern[p] == name[n])) {
            ++p;
            ++n;
        } else if (p < pattern.size() && pattern[p] == '*') {
            star = p++;
            mark = n;
        } else if (star != std::string_view::npos) {
            p = star + 1;
            n = ++mark;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*') ++p;
    return p == pattern.size();
}

std::vector<std::string> Files::list(const std::string& folder, std::string_view pattern) {
    std::vector<std::string> out;
    std::error_code ec;
    fs::directory_iterator it(folder, ec), end;
    for (; !ec && it != end; it.increment(ec)) {
        if (!it->is_regular_file(ec)) continue;
        const std::string name = it->path().filename().string();
        if (globMatch(pattern, name)) out.push_back(it->path().string());
    }
    std::sort(out.begin(), out.end());
    return out;
}

}  // namespace zelvane::platform
