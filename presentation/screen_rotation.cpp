// Auto-rotation.
#include "presentation/screen_rotation.h"

#include "platform/preferences.h"
#include "platform/screen.h"

namespace zelvane::presentation {

using platform::Preferences;

// Reads and stores the player's choice, and turns it, or the device's own setting when one is
// reported, into the screen backend's rotation flags and orientation.
bool ScreenRotation::remembered() { return Preferences::getInt(PREFERENCE_KEY, 1) != 0; }

void ScreenRotation::remember(bool on) {
    Preferences::setInt(PREFERENCE_KEY, on ? 1 : 0);
    Preferences::flush();
}

bool ScreenRotation::AutoRotationOn(platform::ScreenBackend& screen) {
    // remembered() is evaluated either way, but its result counts only when the backend returns no
    // value.
    return screen.deviceAutoRotation().value_or(remembered());
}

void ScreenRotation::ToggleAutoRotation(platform::ScreenBackend* screen) {
    if (screen == nullptr) return;
    const bool a = AutoRotationOn(*screen);
    screen->setAutorotate({a, a, a, a});
    screen->setOrientation(a ? platform::ScreenOrientation::AutoRotation
                             : platform::ScreenOrientation::Portrait);
}

}  // namespace zelvane::presentation
