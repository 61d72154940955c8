// Analytics: Matomo tracking requests, built on the main thread and sent in the background.
#include "online/api/analytics.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "online/api/online_settings.h"
#include "platform/crypto.h"
#include "platform/device.h"
#include "platform/http.h"
#include "platform/log.h"
#include "platform/preferences.h"
#include "platform/random.h"
#include "presentation/animation/string_ext.h"

namespace zelvane::online::api {

namespace {

// Shared by the static methods of Analytics. The id stays empty until InitVisitorId has run, and
// both functions are optional: without them the screen counts as 0 by 0 and a local generator
// supplies the numbers.
struct State {
    std::string visitorId;
    std::function<std::pair<int, int>()> screen;
    std::function<int(int, int)> range;
};

State& state() {
    // A local static is built on first use, so the setters work however early they are called.
    static State s;
    return s;
}

int randomInt(int min, int max) {
    State& s = state();
    if (s.range) return s.range(min, max);
    static platform::Random fallback;
    return fallback.range(min, max);
}

// The cell a coordinate lies in once moved by half a cell; a value that is no number or lies
// beyond any level counts as 0 or the nearest end.
long long cellOf(float v) {
    // Half a cell is added before rounding down, so 2.4 gives 2, 2.5 gives 3 and -0.6 gives -1.
    // Truncating instead would pull negative values towards zero.
    const double c = std::floor(static_cast<double>(v) + 0.5);
    // Infinities end up as 0 here as well, not at the nearest end. This has to come before the
    // cast, since converting NaN to an integer is undefined.
    if (!std::isfinite(c)) return 0;
    // The bounds fit easily into a long long, which keeps the conversion defined for huge
    // coordinates.
    return static_cast<long long>(std::clamp(c, -1e15, 1e15));
}

}  // namespace

std::string Analytics::MatomoBaseUrl() { return Online::settings().matomoBaseUrl; }
std::string Analytics::UA() { return platform::Device::platformName(); }
const std::string& Analytics::visitorId() { return state().visitorId; }

void Analytics::setScreenSize(std::function<std::pair<int, int>()> source) {
    state().screen = std::move(source);
}

void Analytics::setRandom(std::function<int(int, int)> range) { state().range = std::move(range); }

// Runs for every request built, so a stored id must win: otherwise each request would look like a
// new visitor. An empty stored id is treated like a missing one.
void Analytics::InitVisitorId() {
    if (auto stored = platform::Preferences::getString(VISITOR_ID_KEY);
        stored && !stored->empty()) {
        state().visitorId = *stored;
        return;
    }
    std::vector<std::uint8_t> guid = platform::crypto::randomBytes(16);
    // The mask keeps the low four bits and sets the high four to 4, so 0xAB becomes 0x4B. The next
    // line fixes the top two bits in the same way, so 0xFF becomes 0xBF.
    guid[6] = static_cast<std::uint8_t>((guid[6] & 0x0F) | 0x40);  // a version 4 GUID
    guid[8] = static_cast<std::uint8_t>((guid[8] & 0x3F) | 0x80);
    const std::string digest = platform::crypto::toHex(platform::crypto::sha1(
        std::string_view(reinterpret_cast<const char*>(guid.data()), guid.size())));
    // SHA-1 yields 20 bytes, or 40 hex digits; the first 16 are kept because Matomo expects a
    // visitor id of 16 hex digits.
    state().visitorId = digest.substr(0, 16);
    platform::Preferences::setString(VISITOR_ID_KEY, state().visitorId);
    platform::Preferences::flush();
}

void Analytics::GameOver() { TrackAction("GameOver"); }
void Analytics::BackToMenu() { TrackAction("BackToMenu"); }
void Analytics::TrackAction(const std::string& action) { SendRequest(GetRequest(action, "")); }

void Analytics::CapsuleLeft(const level::LevelData& l) {
    TrackEvent("CapsuleLeft", "Level", "CapsuleLeft", levelLabel(l), std::nullopt, "");
}
void Analytics::LevelStart(const level::LevelData& l) {
    TrackEvent("LevelStart", "Level", "Start", levelLabel(l), std::nullopt, "");
}
void Analytics::LevelCompleted(const level::LevelData& l, const std::string& data) {
    TrackEvent("LevelStart", "Level", "Completed", levelLabel(l), std::nullopt, data);
}
// The failure count travels as the event's numeric value, next to the custom data.
void Analytics::LevelFailed(const level::LevelData& l, int failureCount, const std::string& data) {
    TrackEvent("LevelStart", "Level", "Failed", levelLabel(l), failureCount, data);
}
void Analytics::LevelNote(const level::LevelData& l, int note) {
    TrackEvent("LevelStart", "Level", "Note", levelLabel(l), note, "");
}

void Analytics::TrackEvent(const std::string& requestaction, const std::string& category,
                           const std::string& action, const std::string& name,
                           std::optional<int> value, const std::string& data) {
    SendRequest(GetTrackEventRequest(requestaction, category, action, name, value, data));
}

std::string Analytics::levelLabel(const level::LevelData& l) {
    // Chapter "2", level "5" and path "a/b" give "C2L5@a/b". The label is URL-encoded later, when
    // GetTrackEventRequest appends it.
    return "C" + l.chapter + "L" + l.level + "@" + l.path;
}

std::string Analytics::customData(int turnCount, double duration, int restartCount,
                                  const std::string& path) {
    // Builds Matomo's custom variables as JSON, each index holding a name and a value; the doubled
    // braces are fmt's escape for single ones. The path is put between double quotes without
    // escaping, so it must not contain any itself. Shortening it can cut the list in the middle of
    // a cell.
    return fmt::format(
        R"({{"1":["turnCount", {}],"2":["duration", {}],"3":["restartCount", {}],"4":["path", "{}"]}})",
        turnCount, duration, restartCount, animation::StringExt::Truncate(path, 200));
}

// Builds the part common to page actions and events. The action name is inserted as it stands,
// unlike the data, so it should hold only characters that may appear in a URL query.
std::string Analytics::GetRequest(const std::string& actionName, const std::string& data) {
    InitVisitorId();
    // Calling an empty std::function would throw, hence the test before the screen source is used.
    const auto [width, height] = state().screen ? state().screen() : std::pair<int, int>{0, 0};
    std::string url =
        fmt::format("{}?idsite={}&rec=1&action_name={}&apiv=1&rand={:06d}&_id={}&ua={}&res={}x{}",
                    MatomoBaseUrl(), SiteId, actionName, randomInt(0, 999999), state().visitorId,
                    UA(), width, height);
    // The data is JSON full of quotes and brackets, which would break the query string if left
    // unencoded.
    if (!data.empty()) url += "&cvar=" + platform::Http::urlEncode(data);
    return url;
}

std::string Analytics::GetTrackEventRequest(const std::string& requestAction,
                                            const std::string& category, const std::string& action,
                                            const std::string& name, std::optional<int> value,
                                            const std::string& data) {
    std::string url = GetRequest(requestAction, data);
    url += "&e_c=" + platform::Http::urlEncode(category);
    url += "&e_a=" + platform::Http::urlEncode(action);
    if (!name.empty()) url += "&e_n=" + platform::Http::urlEncode(name);
    // Presence is tested, not the number, so a value of 0 is still sent.
    if (value) url += "&e_v=" + std::to_string(*value);
    return url;
}

void Analytics::SendRequest(const std::string& reqURL) {
    const std::string base = MatomoBaseUrl();
    // An empty or unacceptable base URL means that nothing is sent, and the caller gets no error.
    if (base.empty() || !Online::urlProblem(base, false).empty()) return;
    // The base is read again here, so a URL built before the setting changed no longer matches and
    // is dropped.
    if (reqURL.compare(0, base.size(), base) != 0) return;  // only ever to the endpoint
    platform::HttpRequest req{"POST", reqURL};
    req.timeoutSeconds = Online::settings().timeoutSeconds;
    platform::Http::send(std::move(req));  // the answer is not waited for
}

// Points (0.2, 0) and (1.6, -0.4) become ['0,0','2,0']; z is ignored and an empty path gives [].
// The single quotes let the text sit inside the double-quoted JSON string of customData.
std::string Analytics::serializePath(const std::vector<platform::Vec3>& path) {
    std::string out = "[";
    for (size_t i = 0; i < path.size(); ++i) {
        if (i > 0) out += ',';
        const long long x = cellOf(path[i].x), y = cellOf(path[i].y);
        out += fmt::format("'{},{}'", x, y);
    }
    return out + "]";
}

// Keeps a failure while building or starting a request away from the game. It catches only
// exceptions derived from std::exception that are thrown during the call itself, not a request
// that fails later.
void Analytics::Report(const std::function<void()>& call) {
    try {
        call();
    } catch (const std::exception& e) {
        platform::log::error("Analytics: {}", e.what());
    }
}

std::string Analytics::attemptData(int turnCount, double secondsPlayed, int restartCount,
                                   const std::vector<platform::Vec3>* heroPath) {
    // A missing hero path is reported just like an empty one.
    return customData(turnCount, secondsPlayed, restartCount,
                      heroPath != nullptr ? serializePath(*heroPath) : "[]");
}

std::string Analytics::Hash(const std::string& input) {
    return platform::crypto::toHex(platform::crypto::sha1(input));
}

}  // namespace zelvane::online::api
