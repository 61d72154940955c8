// Device and application information the online services send: the device's unique
// identifier (random, drawn once and kept in the preference store), its name and model, the
// platform's name and the application's version. Main thread only.
#pragma once

#include <string>

namespace zelvane::platform {

class Device {
public:
    // Preference key of the identifier.
    static constexpr const char* ID_KEY = "deviceUniqueIdentifier";

    // 32 lower-case hexadecimal digits from a strong random source, drawn on first use and
    // stored (flushed); the same for the life of the data folder. Never empty.
    static std::string uniqueIdentifier();
    // The machine's name ("web browser" in the browser): shown to the player in the account's
    // list of devices.
    static std::string name();
    // The kind of machine: the system and processor ("Linux x86_64"), or the browser's.
    static std::string model();
    // The platform as SDL names it ("Linux", "Windows", "Android", "Emscripten").
    static std::string platformName();
    // The application's version text ("0.1.0").
    static std::string appVersion();
};

}  // namespace zelvane::platform
