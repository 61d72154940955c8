// Auto-rotation: the screen turns with the device exactly when the device's own auto-rotate
// setting is on, and stays in portrait otherwise. A device without such a setting (a desktop)
// uses the player's choice instead, remembered under "autoRotation" (on until switched off).
#pragma once

namespace zelvane::platform {
class ScreenBackend;
}

namespace zelvane::presentation {

class ScreenRotation {
public:
    // The preference key of the player's choice: integer 1 on, 0 off; absent: on.
    static constexpr const char* PREFERENCE_KEY = "autoRotation";

    // Whether the screen may turn: the device's setting, else the player's choice.
    static bool AutoRotationOn(platform::ScreenBackend& screen);
    // Applies it: every orientation allowed and automatic rotation when on, no rotation and
    // fixed portrait when off. Nothing without a backend.
    static void ToggleAutoRotation(platform::ScreenBackend* screen);
    // The player's remembered choice, and storing one (flushed; a failure is logged and the
    // choice holds for this run).
    static bool remembered();
    static void remember(bool on);
};

}  // namespace zelvane::presentation
