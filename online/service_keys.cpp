// The reward-code check of the keys, answered by the web service.
#include "online/service_keys.h"

#include "online/api/korvath_api.h"
#include "progress/game_data.h"

namespace zelvane::online {

void useServiceKeyCheck() {
    progress::GameData::keyCheckHook = [](const std::string& code) {
        return api::KorvathAPI::KeyCheck(code);
    };
}

}  // namespace zelvane::online
