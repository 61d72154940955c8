// The add-on download: new and corrected levels from the web service, stored in the add-on
// folder of the data folder under their relative paths, where the content store reads them
// before the packaged copies.
//
// Safety: a path of the add-on index that is no content path (absolute, with "..", a URL...)
// or that would land outside the add-on folder (through a link) is refused and reported;
// nothing is written for it. A level file that does not parse as a level is refused the same
// way. The local "addonsIndex.json" is written only once every listed level is stored, so an
// interrupted download never leaves an index that names a missing level. Main thread only.
#pragma once

#include <string>
#include <vector>

#include "content/stream_data.h"
#include "platform/promise.h"
#include "progress/record/persistent_data.h"

namespace zelvane::online::api {

class AddonDownload {
public:
    // Fetches every level of `addons` at once from ADDONS_URL/<path> and stores it; then
    // writes the local index and empties the content caches. Resolves with a "newLevel" or
    // "updatedLevel" change per level (in the order the fetches completed; nothing for a level
    // whose stored copy was the same). Rejects with the first failure (the caches are emptied
    // all the same; the files already stored stay, the local index is not written).
    static platform::Promise<std::vector<progress::ChangeNotif>> DownloadAddons(
        content::StreamDataIndex addons);

private:
    static platform::Promise<std::string> loadAddonAssetFromServer(const std::string& relativePath);
};

}  // namespace zelvane::online::api
