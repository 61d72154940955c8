// The add-on download: fetch, check, store, then the local index and the cache reset.
#include "online/api/addon_download.h"

#include <memory>

#include "engine/level/level_file.h"
#include "online/api/korvath_api.h"
#include "online/api/online_settings.h"
#include "platform/files.h"
#include "platform/http.h"
#include "platform/log.h"

namespace zelvane::online::api {

using content::StreamData;
using platform::Files;
using platform::Promise;
using progress::ChangeNotif;

namespace {

// Why a listed path may not be written below the add-on folder; empty when it may.
std::string refusal(const std::string& folder, const std::string& relativePath) {
    // The two checks differ in kind: this one judges the text of the path, the next one where it
    // ends up on disk. The first problem found is returned as text, which the caller passes on as
    // the rejection message.
    if (std::string p = content::contentPathProblem(relativePath); !p.empty()) return p;
    if (!Files::staysInside(folder, relativePath))
        return "The add-on path '" + relativePath + "' would lie outside the add-on folder";
    return "";
}

// Stores one downloaded level; returns its change, or nothing when the stored copy was the
// same. Throws with the reason when it cannot be stored.
std::optional<ChangeNotif> store(const std::string& folder, const std::string& relativePath,
                                 const std::string& text) {
    // A text that is no level is never stored: it would stop the content from loading.
    level::parseLevel(text, relativePath);
    // For a folder "data/addons" and the path "levels/a.json", the file is
    // "data/addons/levels/a.json" and the last slash splits off "data/addons/levels" as the
    // directory to create.
    const std::string file = Files::join(folder, relativePath);
    const auto slash = file.rfind('/');
    if (slash == std::string::npos || slash == 0)
        throw std::runtime_error("Can't create directory " + file);
    const std::string dir = file.substr(0, slash);
    if (!Files::makeDirectories(dir)) throw std::runtime_error("Can't create directory " + dir);
    // Checked again now the folders exist: one of them may be a link planted since.
    if (!Files::staysInside(folder, relativePath))
        throw std::runtime_error("The add-on path '" + relativePath +
                                 "' would lie outside the add-on folder");
    // The change must be settled before the write below, since afterwards the old copy is gone and
    // the comparison would find no difference.
    std::optional<ChangeNotif> change;
    if (Files::exists(file)) {
        std::string error;
        const auto local = Files::readFile(file, level::MAX_LEVEL_FILE_BYTES, error);
        // A stored copy that exists but can't be read counts as changed, so it is replaced and
        // reported as updated.
        if (!local || *local != text)
            change = ChangeNotif::create("updatedLevel", relativePath, {});
    } else {
        change = ChangeNotif::create("newLevel", relativePath, {});
    }
    if (!Files::writeText(file, text))
        throw std::runtime_error("The add-on level " + relativePath + " could not be written");
    return change;
}

}  // namespace

Promise<std::string> AddonDownload::loadAddonAssetFromServer(const std::string& relativePath) {
    const std::string address = KorvathAPI::ADDONS_URL() + "/" + relativePath;
    // The base URL is tested rather than the address, because the address holds at least the slash
    // and the path and so is never empty.
    if (KorvathAPI::API_URL().empty())
        return Promise<std::string>::rejected(
            "Asset " + address + " could not be loaded.\nNo web service is configured");
    platform::HttpRequest req{"GET", address};
    req.timeoutSeconds = Online::settings().timeoutSeconds;
    return platform::Http::send(std::move(req)).then([address](const platform::HttpResponse& r) {
        if (r.status != 200)
            throw std::runtime_error("Asset " + address + " could not be loaded.\n" + r.error);
        if (r.text.empty()) throw std::runtime_error("Empty server addon " + address);
        // The limit is the one store() reads the local copy with, so a level accepted here can be
        // read back for the next comparison. A text of exactly the limit passes.
        if (r.text.size() > level::MAX_LEVEL_FILE_BYTES)
            throw std::runtime_error("Asset " + address + " could not be loaded.\nlarger than " +
                                     std::to_string(level::MAX_LEVEL_FILE_BYTES) + " bytes");
        return r.text;
    });
}

// Starts a fetch for each accepted path and returns at once. Each answer is stored and then
// counted down in finishOne; with three levels, the count goes 3, 2, 1, 0, and the last answer
// writes the index and resolves. A level that fails never counts down, so the index stays
// unwritten.
Promise<std::vector<ChangeNotif>> AddonDownload::DownloadAddons(content::StreamDataIndex addons) {
    using Changes = std::vector<ChangeNotif>;
    const std::string folder = StreamData::AddonsPath();
    if (!Files::makeDirectories(folder)) {
        StreamData::InvalidateAddonsCaches();
        return Promise<Changes>::rejected("Can't create directory " + folder);
    }
    struct Run {
        Changes changes;
        size_t remaining = 0;
        bool failed = false;
        Promise<Changes> done;
    };
    // The callbacks can run after this function has returned, so they share ownership of the run
    // instead of referring to locals.
    auto run = std::make_shared<Run>();
    // The full count is set before the first fetch, so an early answer can't bring it to zero
    // while other levels are still to be requested.
    run->remaining = addons.levels.size();
    // Only the first failure is logged and passed on; later ones return at the flag. The caches
    // are emptied here too, because levels stored before the failure may differ from what was
    // cached.
    auto fail = [run](const std::string& message) {
        if (run->failed) return;
        run->failed = true;
        platform::log::error("{}", message);
        StreamData::InvalidateAddonsCaches();
        run->done.reject(message);
    };
    auto finishOne = [run, folder, addons]() {
        if (--run->remaining > 0 || run->failed) return;
        // Every listed level is stored: now the index may name them.
        if (!Files::writeText(Files::join(folder, StreamData::ADDONS_INDEX_FILE),
                              content::writeIndex(addons, true))) {
            run->failed = true;
            StreamData::InvalidateAddonsCaches();
            run->done.reject("The add-on index could not be written");
            return;
        }
        // The caches go before the promise resolves, so that whoever reacts to the result reads
        // the new levels.
        StreamData::InvalidateAddonsCaches();
        run->done.resolve(run->changes);
    };
    if (addons.levels.empty()) {
        // With a count of 0, the decrement in finishOne would wrap around to a huge unsigned
        // number and the promise would never settle. Starting from 1 makes it reach 0, which
        // writes an index without levels.
        run->remaining = 1;
        finishOne();
        return run->done;
    }
    for (const std::string& path : addons.levels) {
        if (const std::string why = refusal(folder, path); !why.empty()) {
            fail(why);
            // The loop goes on to the remaining paths, but their answers are dropped once the run
            // is marked as failed.
            continue;
        }
        loadAddonAssetFromServer(path)
            .then([run, folder, path, finishOne, fail](const std::string& text) {
                // An answer arriving after a failure is not stored.
                if (run->failed) return;
                try {
                    if (auto change = store(folder, path, text))
                        run->changes.push_back(std::move(*change));
                } catch (const std::exception& e) {
                    fail(e.what());
                    // Leaving before finishOne keeps the count above zero.
                    return;
                }
                finishOne();
            })
            .catchError([fail](const platform::Error& e) { fail(platform::errorMessage(e)); });
    }
    return run->done;
}

}  // namespace zelvane::online::api
