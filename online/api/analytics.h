// Analytics: anonymous play events sent to a Matomo server through its HTTP tracking
// interface, one fire-and-forget POST per event with everything in the query string. Nothing
// is sent when no endpoint is set (OnlineSettings::matomoBaseUrl). The visitor is a random id
// kept under "analytics_visitorId". Main thread only.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/level/level_data.h"
#include "platform/math.h"

namespace zelvane::online::api {

class Analytics {
public:
    static constexpr const char* VISITOR_ID_KEY = "analytics_visitorId";
    static constexpr int SiteId = 5;

    // The tracking endpoint (online settings); empty when none is set.
    static std::string MatomoBaseUrl();
    // The platform's name as the engine names it.
    static std::string UA();
    // The visitor id in use ("" before the first request).
    static const std::string& visitorId();

    // Set by the app: where the current screen size in pixels comes from (0 x 0 without),
    // and the random integers of the request's "rand" (0 to 999999; without: a platform RNG
    // of its own).
    static void setScreenSize(std::function<std::pair<int, int>()> source);
    static void setRandom(std::function<int(int, int)> range);

    // Reads the stored visitor id, or makes one (SHA-1 of a random GUID, 16 hex digits) and
    // stores it (flushed).
    static void InitVisitorId();

    static void GameOver();
    static void BackToMenu();
    static void TrackAction(const std::string& action);
    static void CapsuleLeft(const level::LevelData& l);
    static void LevelStart(const level::LevelData& l);
    static void LevelCompleted(const level::LevelData& l, const std::string& data);
    static void LevelFailed(const level::LevelData& l, int failureCount, const std::string& data);
    static void LevelNote(const level::LevelData& l, int note);
    static void TrackEvent(const std::string& requestaction, const std::string& category,
                           const std::string& action, const std::string& name,
                           std::optional<int> value, const std::string& data);

    // "C<chapter>L<level>@<path>".
    static std::string levelLabel(const level::LevelData& l);
    // The custom-variable text of an attempt (turns, seconds since the scene loaded, restarts,
    // the first hero's path cut to 200 characters).
    static std::string customData(int turnCount, double duration, int restartCount,
                                  const std::string& path);
    // The request addresses (InitVisitorId runs first).
    static std::string GetRequest(const std::string& actionName, const std::string& data);
    static std::string GetTrackEventRequest(const std::string& requestAction,
                                            const std::string& category, const std::string& action,
                                            const std::string& name, std::optional<int> value,
                                            const std::string& data);
    // POSTs with no body; the answer is ignored. Nothing without an endpoint.
    static void SendRequest(const std::string& reqURL);
    // "['x,y',...]" of the cells the positions lie in (each rounded half up).
    static std::string serializePath(const std::vector<platform::Vec3>& path);
    // Runs an analytics call for a caller: whatever it throws is logged, and play goes on.
    static void Report(const std::function<void()>& call);
    // The custom data of the attempt a level's controller is in.
    static std::string attemptData(int turnCount, double secondsPlayed, int restartCount,
                                   const std::vector<platform::Vec3>* heroPath);
    // SHA-1 of the UTF-8 bytes, 40 lower-case hex digits.
    static std::string Hash(const std::string& input);
};

}  // namespace zelvane::online::api
