// The widgets of the account and synchronisation screen and of the overlay's status line and
// version button, built under a canvas root and wired to a new SyncScreen component. The
// menu scene mounts it; a test scene can too.
#pragma once

#include <functional>

namespace zelvane::platform {
class Engine;
class GameObject;
}  // namespace zelvane::platform

namespace zelvane::online {
class SyncScreen;
}

namespace zelvane::scenes {

// Builds the screen (inactive until opened), the status line at the bottom and the version
// button at the bottom right of `canvasRoot`, and the SyncScreen on `canvasRoot` with every
// reference set. Texts are the current language's.
online::SyncScreen& buildSyncScreen(platform::Engine& engine, platform::GameObject& canvasRoot);

// The online overlay of the mode chooser: buildSyncScreen under `canvasRoot`, whose start makes
// the contact with the service (UpdateFromServer: add-ons, then `tryActivateWeeklies` once the
// service answered, then the synchronisation with an account). Call once per menu load.
online::SyncScreen& attachMenuOverlay(platform::Engine& engine, platform::GameObject& canvasRoot,
                                      std::function<void()> tryActivateWeeklies);

}  // namespace zelvane::scenes
