// The game's reward codes checked by the web service: fills the keys' check with the client.
#pragma once

namespace zelvane::online {

// Lets GameData::earnKeys ask the web service what a code that is no level's key is worth
// (KorvathAPI::KeyCheck); a refusal gives the translation of "keys.error." + the service's
// reason. Called once where the game starts; tests call it too.
void useServiceKeyCheck();

}  // namespace zelvane::online
