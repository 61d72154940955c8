// The deployment settings of the online services: the web service's base address (API_URL),
// the analytics endpoint (MatomoBaseUrl), an extra certificate authority, the request timeout
// and the four fixed texts of the first token, which the web service must share.
//
// They come from, in rising priority: the defaults below, the settings files (JSON, "online.json"
// in the asset folder, then in the data folder; or only the file named by --online-settings /
// $ZELVANE_ONLINE_SETTINGS), the
// environment ($ZELVANE_API_URL, $ZELVANE_MATOMO_URL, $ZELVANE_CA_FILE) and the command line
// (--api-url, --matomo-url, --ca-file). With no web service address the game plays offline:
// nothing is sent anywhere. Main thread only.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace zelvane::online::api {

// The fixed texts the first token's message is framed with (see KorvathAPI::generateInitialToken).
struct FirstTokenTexts {
    std::string prefix = "$";                       // 1 character, before the e-mail
    std::string separator = ":";                    // 1 character, between e-mail and device
    std::string productTag = "|Zelvane/Korvath1|";  // 18 characters, after the device
    std::string suffix = "|zvl-first-v1";           // 13 characters, after the secret
};

struct OnlineSettings {
    std::string apiUrl;         // "https://host[:port]", no trailing slash; empty: offline
    std::string matomoBaseUrl;  // "https://host/piwik.php"; empty: no analytics are sent
    std::string caFile;         // PEM authorities trusted besides the system's; empty: none
    long timeoutSeconds = 20;   // a request with no complete answer by then fails (status 0)
    FirstTokenTexts firstToken;
};

// What the command line gave (each overrides the environment and the file).
struct OnlineOverrides {
    std::optional<std::string> settingsFile;
    std::optional<std::string> apiUrl;
    std::optional<std::string> matomoUrl;
    std::optional<std::string> caFile;
};

class Online {
public:
    static constexpr const char* SETTINGS_FILE = "online.json";

    // The settings in force (defaults until load or set).
    static const OnlineSettings& settings();
    // Replaces the settings (tests, tools) and applies the CA file to the HTTP client.
    static void set(OnlineSettings settings);
    // Reads the file, the environment and the overrides into the settings and applies them.
    // Returns the problems found (empty when none), one per line; a bad value is ignored and
    // its default kept, so a bad setting never stops the game.
    static std::string load(const OnlineOverrides& overrides);

    // Why an address cannot be the web service's base or the analytics endpoint: it must be
    // an absolute https URL (http only for a loopback host: 127.0.0.1, ::1, localhost), with a
    // host, without user information, query, fragment, white space or control bytes; the base
    // address also without a trailing slash. Empty when usable.
    static std::string urlProblem(std::string_view url, bool isBase);
};

}  // namespace zelvane::online::api
