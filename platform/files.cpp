// File access through std::filesystem.
#include "platform/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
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
// Built on the first call, so the default folders are already in place for code that runs before
// configure.
Roots& roots() {
    static Roots r;
    return r;
}
}  // namespace

void Files::configure(std::string assetRoot, std::string dataRoot) {
    roots().assets = std::move(assetRoot);
    // The player's level files are named by absolute paths under this folder.
    std::error_code ec;
    const fs::path absolute = fs::absolute(dataRoot, ec);
    // If no absolute path can be formed, the folder is kept as given. Otherwise "." and ".." are
    // folded by text alone: "./a/../saves/" with /home as the current folder gives "/home/saves/",
    // and the loop below drops the last slash, though a lone "/" stays.
    roots().data = ec ? std::move(dataRoot) : absolute.lexically_normal().string();
    while (roots().data.size() > 1 && roots().data.back() == '/') roots().data.pop_back();
    makeDirectories(roots().data);
}

const std::string& Files::assetRoot() { return roots().assets; }
const std::string& Files::dataRoot() { return roots().data; }

std::string Files::resolveAssetRoot(const std::optional<std::string>& commandLine,
                                    const std::vector<std::string>& candidates) {
    if (commandLine && !commandLine->empty()) return *commandLine;
    if (const char* env = std::getenv("ZELVANE_ASSETS"); env != nullptr && *env != '\0') return env;
    std::error_code ec;
    for (const auto& c : candidates)
        if (fs::exists(fs::path(c) / "index.json", ec) ||
            fs::is_directory(fs::path(c) / "sprites", ec))
            return c;
    return candidates.empty() ? "assets" : candidates.front();
}

std::string Files::join(std::string_view a, std::string_view b) {
    if (a.empty()) return std::string(b);
    std::string out(a);
    // A slash is added only where a lacks one, and the leading ones of b are dropped: "a/" and
    // "//b" give "a/b".
    if (out.back() != '/') out += '/';
    while (!b.empty() && b.front() == '/') b.remove_prefix(1);
    out += b;
    return out;
}

std::optional<std::string> Files::readFile(const std::string& path, std::size_t maxBytes,
                                           std::string& error) {
    // Without O_NONBLOCK, opening a FIFO waits for a writer for ever.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        error = (errno == ENOENT || errno == ENOTDIR ? "Could not find file "
                                                     : "Could not read file ") +
                path;
        return std::nullopt;
    }
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        error = "Could not read file " + path;
        return std::nullopt;
    }
    // The open descriptor is asked, not the path, so the check holds for the very file that is
    // read, even if the path is renamed meanwhile.
    if (!S_ISREG(st.st_mode)) {
        error = path + " is not a regular file";
        return std::nullopt;
    }
    auto tooLarge = [&] {
        error = path + " is larger than " + std::to_string(maxBytes) + " bytes";
        return std::nullopt;
    };
    if (static_cast<std::uintmax_t>(st.st_size) > maxBytes) return tooLarge();
    std::string text;
    text.resize(static_cast<size_t>(st.st_size));
    size_t used = 0;
    // The file may grow while it is read: read on to its end, but never past the limit.
    for (;;) {
        // A full buffer does not mean the end of the file; only a read of 0 bytes does. With a
        // limit of 10, a 10-byte file grows the buffer to 11 and the next read returns 0, while an
        // 11th byte fills it and is refused here. That spare byte is why the cap is maxBytes + 1.
        // A reported size of 0 also grows first, since a zero-length read would look like the end.
        if (used == text.size()) {
            if (text.size() > maxBytes) return tooLarge();
            text.resize(std::min(maxBytes + 1, std::max<size_t>(text.size() * 2, 4096)));
        }
        const ssize_t n = ::read(fd, text.data() + used, text.size() - used);
        if (n < 0) {
            // A signal arrived before any byte was read; used is unchanged, so the same read is
            // repeated.
            if (errno == EINTR) continue;
            error = "Could not read file " + path + ": " + std::strerror(errno);
            return std::nullopt;
        }
        if (n == 0) break;
        used += static_cast<size_t>(n);
    }
    if (used > maxBytes) return tooLarge();
    text.resize(used);
    return text;
}

std::optional<std::string> Files::readText(const std::string& path) {
    std::string error;
    return readFile(path, DEFAULT_READ_LIMIT, error);
}

std::optional<std::string> Files::readAsset(std::string_view relativePath) {
    return readText(join(assetRoot(), relativePath));
}

bool Files::writeText(const std::string& path, std::string_view text) {
    std::error_code ec;
    const fs::path target(path);
    // Renaming over a device or a folder would replace it, or fail after the data is gone.
    const fs::file_status status = fs::status(target, ec);
    if (fs::exists(status) && !fs::is_regular_file(status)) {
        log::error("Could not write {}: not a regular file", path);
        return false;
    }
    if (target.has_parent_path()) fs::create_directories(target.parent_path(), ec);
    // Kept beside the target because a rename works only within one file system.
    const fs::path temp = target.string() + ".tmp";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out.write(text.data(), static_cast<std::streamsize>(text.size()));
        out.flush();
        out.close();  // a full disk may only show here
        // Stream errors stick, so this one test covers the open, write, flush and close.
        if (!out) {
            log::error("Could not write {}", path);
            fs::remove(temp, ec);
            return false;
        }
    }
    // The written size, checked: a write that came up short is no file.
    if (fs::file_size(temp, ec) != text.size() || ec) {
        log::error("Could not write {}: the file came out short", path);
        fs::remove(temp, ec);
        return false;
    }
    // Up to here the target is untouched, so each failure above costs only the temporary file.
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
            FS.syncfs(
                false, function(err) {
                    if (err) console.warn('zelvane: the data could not be saved: ' + err);
                    Module.zelvaneSyncing = false;
                    // The flag is cleared before the new sync starts, so a flush during that one
                    // can ask for another. Three flushes during one sync lead to a single further
                    // run.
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

bool Files::resolvesInside(const std::string& folder, const std::string& path) {
    std::error_code ec;
    const fs::path root = fs::weakly_canonical(fs::absolute(folder, ec), ec);
    if (ec) return false;
    const fs::path full = fs::weakly_canonical(fs::absolute(path, ec), ec);
    if (ec) return false;
    // Compared part by part, not as text: for folder /data, /data/a/b gives "a/b" and passes,
    // while /database/x gives "../database/x" and fails. The folder itself gives "." and does not
    // count as inside.
    const fs::path rel = full.lexically_relative(root);
    if (rel.empty()) return false;
    const auto first = *rel.begin();
    return first != ".." && first != ".";
}

bool Files::staysInside(const std::string& folder, std::string_view relativePath) {
    std::string path = folder;
    while (!relativePath.empty()) {
        const size_t slash = relativePath.find('/');
        const std::string_view part = relativePath.substr(0, slash);
        relativePath =
            slash == std::string_view::npos ? std::string_view{} : relativePath.substr(slash + 1);
        if (part.empty() || part == ".") continue;
        path = join(path, part);
        struct stat st {};
        if (::lstat(path.c_str(), &st) != 0) return true;  // nothing there to lead anywhere
        // The first link hands the rest over to resolvesInside, which follows later links too, so
        // the walk can stop.
        if (S_ISLNK(st.st_mode))
            return resolvesInside(folder, relativePath.empty() ? path : join(path, relativePath));
    }
    return true;
}

bool Files::makeDirectories(const std::string& path) {
    std::error_code ec;
    fs::create_directories(path, ec);
    // create_directories returns false for a folder that already exists, so success is read from
    // ec and the folder check.
    return !ec && fs::is_directory(path, ec);
}

bool Files::remove(const std::string& path) {
    std::error_code ec;
    // Also false when nothing was there to delete; the stored data is then unchanged and needs no
    // flush.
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
            // A mismatch after a star lets it take one more character and retries from there. With
            // "*.json" against "a.b.json", mark goes 0, 1, 2, 3, and from 3 on ".json" matches,
            // the star having taken "a.b".
            p = star + 1;
            n = ++mark;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*') ++p;
    // Any pattern left over besides stars fails: "ab?" does not match "ab".
    return p == pattern.size();
}

std::vector<std::string> Files::list(const std::string& folder, std::string_view pattern) {
    std::vector<std::string> out;
    std::error_code ec;
    fs::directory_iterator it(folder, ec), end;
    // A folder that cannot be opened sets ec at once, so the result is an empty list, not an
    // error.
    for (; !ec && it != end; it.increment(ec)) {
        if (!it->is_regular_file(ec)) continue;
        const std::string name = it->path().filename().string();
        if (globMatch(pattern, name)) out.push_back(it->path().string());
    }
    std::sort(out.begin(), out.end());
    return out;
}

}  // namespace zelvane::platform
