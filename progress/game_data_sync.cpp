// GameData's synchronisation with the web service: the merge of two records and Synchronize.
#include <algorithm>
#include <memory>

#include "content/stream_data.h"
#include "online/api/korvath_api.h"
#include "progress/game_data.h"

namespace zelvane::progress {

using online::api::KorvathAPI;
using platform::Promise;

namespace {

// Keys only the server has are added, each with a change note; those of both sides keep the
// local transaction.
void mergeKeys(std::map<std::string, KeyTransaction>& local,
               const std::map<std::string, KeyTransaction>& server, const char* dataType,
               std::vector<ChangeNotif>& changes) {
    for (const auto& [key, transaction] : server) {
        if (local.count(key) > 0) continue;
        local.emplace(key, transaction);
        changes.push_back(ChangeNotif::create(dataType, key, toJson(transaction)));
    }
}

}  // namespace

void GameData::publishChanges(const std::vector<ChangeNotif>& changes) {
    if (events_ != nullptr) events_->trigger(changes);
}

PersistentDataHolder& GameData::Synchronize(PersistentDataHolder& local,
                                            const PersistentDataHolder& server,
                                            std::vector<ChangeNotif>& changes) {
    changes.clear();
    if (!server.data) return local;
    PersistentData& l = local.data ? *local.data : local.data.emplace();
    const PersistentData& s = *server.data;
    for (const auto& [id, score] : s.score) {
        const auto it = l.score.find(id);
        if (it == l.score.end())
            l.score.emplace(id, score);
        else
            it->second = std::min(it->second, score);
    }
    mergeKeys(l.acquiredKeys, s.acquiredKeys, "acquireKeys", changes);
    mergeKeys(l.consumedKeys, s.consumedKeys, "consumedKeys", changes);
    l.globalTurnCount = std::max(l.globalTurnCount, s.globalTurnCount);
    l.bestStoryLevelIdx = std::max(l.bestStoryLevelIdx, s.bestStoryLevelIdx);
    return local;
}

Promise<HolderPtr> GameData::Synchronize() {
    if (!hasKRVAccountAndToken())
        return Promise<HolderPtr>::rejected(std::make_exception_ptr(
            online::api::ApiException(content::StreamData::T("ui.error.noAccount"))));
    // Both reads start now; the merge waits for both.
    Promise<PersistentDataHolder> server = KorvathAPI::GetData(getToken().value_or(""));
    server.catchError([](const platform::Error&) {});  // reported through the chain below
    return Get(false).then([server](const HolderPtr& local) mutable {
        return server.then([read = local](const PersistentDataHolder& remote) {
            // What this device stored while the service answered is kept too.
            const HolderPtr local = latestStored(read);
            std::vector<ChangeNotif> changes;
            Synchronize(*local, remote, changes);
            // Stored at once; the upload's own outcome does not matter here.
            Persist(local, true).catchError([](const platform::Error&) {});
            publishChanges(changes);
            return local;
        });
    });
}

}  // namespace zelvane::progress
