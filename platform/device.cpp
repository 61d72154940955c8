// Device information: the identifier in the preference store, the rest from the system.
#include "platform/device.h"

#ifndef __EMSCRIPTEN__
#include <sys/utsname.h>
#include <unistd.h>
#endif

#include "platform/crypto.h"
#include "platform/preferences.h"

#ifndef ZELVANE_VERSION
#define ZELVANE_VERSION "0.0.0"
#endif

namespace zelvane::platform {

std::string Device::uniqueIdentifier() {
    // An empty stored value counts as absent and is replaced by a new identifier.
    if (auto id = Preferences::getString(ID_KEY); id && !id->empty()) return *id;
    // 16 random bytes become 32 digits, two per byte.
    const std::string id = crypto::toHex(crypto::randomBytes(16));
    Preferences::setString(ID_KEY, id);
    // Flushed before the identifier is handed out; otherwise a run that ended early could lose it
    // and the next would draw another.
    Preferences::flush();
    return id;
}

std::string Device::name() {
#ifdef __EMSCRIPTEN__
    return "web browser";
#else
    char host[256] = {};
    // The buffer starts zeroed and its last byte is withheld from the call, so even a name cut
    // short ends in a zero.
    if (::gethostname(host, sizeof host - 1) == 0 && host[0] != '\0') return host;
    return "desktop";
#endif
}

std::string Device::model() {
#ifdef __EMSCRIPTEN__
    return "WebAssembly";
#else
    utsname u{};
    if (::uname(&u) == 0) return std::string(u.sysname) + " " + u.machine;
    return platformName();
#endif
}

// Named as SDL names them, fixed when the program is built.
std::string Device::platformName() {
#if defined(__EMSCRIPTEN__)
    return "Emscripten";
#elif defined(__ANDROID__)
    return "Android";
#elif defined(__linux__)
    return "Linux";
#elif defined(_WIN32)
    return "Windows";
#elif defined(__APPLE__)
    return "Mac OS X";
#else
    return "Unknown";
#endif
}

std::string Device::appVersion() { return ZELVANE_VERSION; }

}  // namespace zelvane::platform
