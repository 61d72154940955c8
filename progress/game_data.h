// GameData: the player's progress and the navigation between levels.
//
// The progress record (PersistentDataHolder) lives as JSON under "serializedData" in the
// preference store, with a second copy under "serializedDataBackup" written in the same
// transaction; there is no copy in memory: every operation reads it, changes it and writes it
// back (the last write wins). A read that fails is a failure, never "no record": nothing is
// written over a record that could not be read, and a text that does not parse is kept under
// "serializedDataDamaged<N>" before anything replaces it. The small settings (language, editor
// options, the on-screen input's position, the current mode) live under their own keys; the
// account's token and activation secret in the protected credential storage. Run-time values shared
// by the subsystems (current level, restarts, turn timing) are plain static fields.
//
// With an account, Persist uploads the record to the web service (KorvathAPI) and merges the
// service's answer; Synchronize merges the service's copy into the local one. A failed upload
// leaves the record stored on the device; the next synchronisation sends it.
//
// All operations run on the main thread; asynchronous ones return promises.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "content/game_mode.h"
#include "content/localisation.h"
#include "engine/level/level_data.h"
#include "platform/event_bus.h"
#include "platform/math.h"
#include "platform/promise.h"
#include "progress/level_result.h"
#include "progress/record/persistent_data.h"

namespace zelvane::platform {
class Engine;
}
namespace zelvane::content {
struct StreamDataIndex;
}

namespace zelvane::progress {

using content::GameMode;
using content::Language;
using HolderPtr = std::shared_ptr<PersistentDataHolder>;

// The record could not be read from the device (the store busy or failing): nothing was
// written. The message is the player's text ("The progress could not be read").
class ProgressNotRead : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The record could not be written on the device ("The progress could not be saved on this
// device"); the write stays pending and the next flush tries again.
class ProgressNotSaved : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// What the player is told about the progress on this device.
enum class StoreProblem { none, notRead, notSaved };

// The rejection of Persist asked to upload without an account: the record is stored on the
// device all the same; callers that do not need the upload ignore it.
class NotSentToServer : public std::runtime_error {
public:
    NotSentToServer() : std::runtime_error("Could not send data to server.") {}
};

class GameData {
public:
    // Preference keys.
    static constexpr const char* SERIALIZED_DATA = "serializedData";
    // The record's second copy, written with it; read when the first does not parse.
    static constexpr const char* SERIALIZED_DATA_BACKUP = "serializedDataBackup";
    // Followed by 1, 2, ...: each text of the record that did not parse, kept before it was
    // replaced.
    static constexpr const char* SERIALIZED_DATA_DAMAGED = "serializedDataDamaged";
    static constexpr const char* LAST_SYNC_TIME = "lastSyncTime";
    static constexpr const char* CURRENT_MODE = "currentMode";
    static constexpr const char* EMAIL = "email";
    static constexpr const char* TOKEN = "token";            // protected credential storage
    static constexpr const char* ACTIVATION = "activation";  // protected credential storage
    static constexpr const char* AUTOSAVE = "autosave";
    static constexpr const char* LAST_EDITED_LEVEL = "lastEditedLevel";
    static constexpr const char* CACHED_ADDONS_VERSION = "cachedAddonsVersion";
    static constexpr const char* INPUT_HORIZONTAL_X = "inputStaticHorizontalAnchoredPositionX";
    static constexpr const char* INPUT_HORIZONTAL_Y = "inputStaticHorizontalAnchoredPositionY";
    static constexpr const char* INPUT_VERTICAL_X = "inputStaticVerticalAnchoredPositionX";
    static constexpr const char* INPUT_VERTICAL_Y = "inputStaticVerticalAnchoredPositionY";
    // Written by older versions of the game; read once, by the rebuild of a missing record.
    static constexpr const char* LEGACY_BEST_LEVEL = "bestLevelstory";
    static constexpr const char* LEGACY_TURN_COUNT = "globalTurnCount";
    static constexpr const char* LEGACY_SCORE_PREFIX = "scorestory";

    static constexpr int NO_SCORE = 9999;  // the score of a level never completed
    // Reads of the record tried before Get rejects (each waits the store's busy timeout).
    static constexpr int READ_ATTEMPTS = 3;
    // Translation keys of what the player is told.
    static constexpr const char* NOT_READ_KEY = "ui.progressNotRead";
    static constexpr const char* NOT_SAVED_KEY = "ui.progressNotSaved";

    // Published on the engine's event bus just before a level restarts.
    struct RestartLevel {};

    // --- run-time values ---------------------------------------------------------------------
    // Index of the level being played in the current mode's list; -1 before any.
    static inline int currentLevel = -1;
    // Restarts of the current level since it was entered.
    static inline int restartCount = 0;
    // Turns start only when the heroes ask (never changed by the game).
    static inline bool stepByStepMode = true;
    // Seconds one turn lasts: 0.5 until level set-up chooses 0.45 (one hero) or 0.55 (two).
    static inline float turnDuration = 0.5f;
    // Keys needed to open a challenge chapter.
    static inline int unlockChallengeCost = 5;
    // True when the current mode is the editor: kept equal to getCurrentMode() == editor by
    // every read and write of the mode.
    static inline bool editorMode = false;
    // Origin of the weekly reward calendar, 2019-11-11 00:00:00 UTC, in local time.
    static DateTime startDate();
    // The global turn count as last stored by incGlobalTurnCount.
    static int turnCount() { return turnCount_; }
    // The last failure to read or store progress on this device (none once a later write of
    // the record or a setting succeeded): shown to the player by StoreProblemNotice.
    static StoreProblem storeProblem() { return storeProblem_; }
    // The player's text of a problem (translated); empty for none.
    static std::string storeProblemText(StoreProblem problem);
    // False when the last level result (a win, or a lost attempt's turns) could not be
    // stored, true when it was or before any.
    static bool resultStored() { return resultStored_; }

    // --- the progress record -----------------------------------------------------------------
    // The record: the stored one, else its second copy (stored again as the record), else
    // (asked for and with an account) the web service's, else one rebuilt from the older keys
    // and stored. Never resolves with an empty holder. Rejects with ProgressNotRead when the
    // store cannot be read (tried READ_ATTEMPTS times); nothing is written then.
    static platform::Promise<HolderPtr> Get(bool fromServer);
    // The holder stored under "serializedData"; null when the key is absent. Throws
    // RecordFormatError on malformed text, platform::PreferencesReadError when the store
    // cannot be read.
    static HolderPtr GetFromPreferences();
    // Stores the record (both copies) and the time of the write in one flush. Rejects with
    // ProgressNotSaved when the flush fails. With sendToServer: rejects with NotSentToServer
    // without an account and token (after the local write).
    static platform::Promise<HolderPtr> Persist(HolderPtr dataH, bool sendToServer);
    // A new record from the keys of older versions: best story level, turn count and each
    // story level's score (9999 when absent) by its position in `levelPaths`.
    static HolderPtr createDataHolderFromLegacy(const std::vector<std::string>& levelPaths,
                                                const std::vector<level::LevelData>& levelsData);
    // A failure is logged (and shown to the player through storeProblem).
    static platform::Promise<void> increaseStat(const std::string& statName, int count);
    static platform::Promise<int> getStat(const std::string& statName);
    // Stored without a flush of its own.
    static void saveLastSyncTime(const DateTime& dt);
    static std::optional<DateTime> getLastSyncTime();

    // --- settings ------------------------------------------------------------------------------
    // Every writer that flushes answers whether the value reached the disk (false: the flush
    // failed, logged and shown to the player; the value stays pending for the next flush).
    static Language Lang();
    // Stores and flushes a new choice (and, with an account, tells the web service); setting
    // the current value does nothing (and answers true).
    static bool setLang(Language value);
    static bool AutoSave();
    static bool setAutoSave(bool on);
    static std::string LastEditedLevel();
    static bool setLastEditedLevel(const std::string& fileName);
    static std::string CachedAddonsVersion();
    static bool setCachedAddonsVersion(const std::string& version);
    // Canvas position of the fixed on-screen input: the pair of the screen's shape (the main
    // camera's aspect below 1: portrait, the vertical pair; otherwise the horizontal pair).
    static platform::Vec2 inputStaticAnchoredPosition(platform::Engine& engine);
    static bool setInputStaticAnchoredPosition(platform::Engine& engine, platform::Vec2 position);
    static platform::Vec2 inputStaticHorizontalAnchoredPosition();
    static bool setInputStaticHorizontalAnchoredPosition(platform::Vec2 position);
    static platform::Vec2 inputStaticVerticalAnchoredPosition();
    static bool setInputStaticVerticalAnchoredPosition(platform::Vec2 position);

    // --- account -------------------------------------------------------------------------------
    static bool hasKRVAccount();
    static bool hasToken();
    static bool hasKRVAccountAndToken();
    static std::optional<std::string> getToken();
    // The account's e-mail; empty without an account.
    static std::string GetKRVAccount();
    // Deletes "token" and "email" (no flush of its own).
    static void resetAccount();
    // Downloads the service's record, merges it into the local one (mergeRecords), stores the
    // result and starts its upload (not waited for), publishes the changes and resolves with
    // the local record. Rejects with an ApiException without an account and token, or with
    // the error of either read (InvalidTokenException: the service refused the token).
    static platform::Promise<HolderPtr> Synchronize();
    // The merge: scores keep the lower, keys only the server has are added (one change each,
    // "acquireKeys" / "consumedKeys"), the turn count and the story's best level keep the
    // larger, the rest stays local. Nothing is ever removed. Returns `local`, changed.
    static PersistentDataHolder& Synchronize(PersistentDataHolder& local,
                                             const PersistentDataHolder& server,
                                             std::vector<ChangeNotif>& changes);
    // The bus the change lists (std::vector<ChangeNotif>) of merges are published on: the
    // engine's, set by the app; none: they are not published.
    static void setEventBus(platform::EventBus* bus) { events_ = bus; }
    static void publishChanges(const std::vector<ChangeNotif>& changes);
    // Stored and flushed.
    static bool saveEmail(const std::string& email);
    static bool saveToken(const std::string& token);
    // Stored without a flush of its own; empty when absent.
    static void saveActivation(const std::string& secret);
    static std::string getActivation();

    // --- modes and navigation --------------------------------------------------------------
    // The stored mode (default story, case-insensitive; unreadable text: none).
    static GameMode getCurrentMode();
    // Stored and flushed.
    static bool saveCurrentMode(GameMode value);
    // Starts level levelIdx of a mode (default: the current mode): when the content store
    // answers, the mode is stored, currentLevel set, restartCount reset and "Game" loaded.
    static void gotoLevel(platform::Engine& engine, int levelIdx);
    static void gotoLevel(platform::Engine& engine, int levelIdx, GameMode mode);
    // Continues after a win: the next level, or the mode's closing scene or the menu.
    static void gotoNextLevel(platform::Engine& engine);
    // Publishes RestartLevel, counts the restart and reloads the active scene.
    static void restartLevel(platform::Engine& engine);
    // True in the frame in which the primary pointer or a touch is released, or one of the
    // players' "Submit1", "Cancel1", "Horizontal1", "Vertical1" inputs (or their "…2" forms:
    // hero two's keys and controller) is released.
    static bool AnyKeyToContinue(platform::Engine& engine);
    // True when a screen point (pixels, origin bottom-left) lies in the menu strip at the top
    // of the screen: its world y is above camera y + orthographic size - 2.5.
    static bool tapInMenu(platform::Engine& engine, platform::Vec2 screenPoint);

    // --- results -------------------------------------------------------------------------------
    // A won level: best level, turn count, score and `alsoStore` (further changes of the same
    // win: keys, counters) applied to one read of the record and written in one transaction,
    // all or nothing; a better score is also uploaded. Resolves with the level's stored best
    // before and after the win. Rejects (storing nothing) for a mode without a best level,
    // with ProgressNotRead or ProgressNotSaved when the store fails.
    static platform::Promise<LevelResult> endLevel(
        GameMode mode, int levelIdx, const std::string& levelId, int turnCount,
        std::function<void(PersistentData&)> alsoStore = {});
    // story: raised only; multi, challenges: set; other modes reject with
    // "Mode {0} best level is not implemented". Stores a change (on the device).
    static platform::Promise<void> saveBestLevel(HolderPtr dataHolder, GameMode mode, int levelIdx);
    // story, multi, challenges: the stored value; demo: 999; other modes: 0.
    static int getBestLevelIdx(const PersistentDataHolder& dataHolder, GameMode mode);
    static platform::Promise<int> getScore(const std::string& levelDataId);
    static int getScore(const PersistentDataHolder& dataHolder, const std::string& levelDataId);
    // Stores the score when strictly lower than the recorded one (and uploads it).
    static platform::Promise<void> saveScore(const std::string& levelDataId, int score);
    static platform::Promise<void> saveScore(HolderPtr dataHolder, const std::string& levelDataId,
                                             int score);
    // Adds the turns of a lost attempt to the global count (a level result: resultStored).
    static platform::Promise<void> incTurnCount(int count);
    static platform::Promise<void> incGlobalTurnCount(HolderPtr dataHolder, int count);
    static platform::Promise<int> getGlobalTurnCount();

    // --- keys and weekly rewards ------------------------------------------------------------
    // Translation keys of the refusals of a code that is no level's key.
    static constexpr const char* ALREADY_OWN_KEY = "keys.error.alreadyOwn";
    static constexpr const char* NO_KEY_SERVICE_KEY = "keys.error.noService";
    static constexpr const char* EMPTY_CODE_KEY = "keys.error.emptyCode";
    // Asks the web service what a reward code is worth: resolves with the number of keys
    // (more than 0) or rejects with the player's message. Filled by the web client; while it
    // is empty every code that is no level's key is refused with "keys.error.noService".
    using KeyCheck = std::function<platform::Promise<int>(const std::string& code)>;
    static inline KeyCheck keyCheckHook;
    // The local time zone: the UTC offset in minutes at a moment (microseconds since 1970).
    // Empty: the device's. Tests set a fixed or changing zone.
    using TimeZone = std::function<std::int32_t(std::int64_t unixMicros)>;
    static inline TimeZone timeZone;
    // The wall clock of dates in the record and of the weekly calendar. Empty: the device's.
    static inline std::function<DateTime()> wallClock;
    // This device's identifier, written into every key transaction. Empty: the one the web
    // service knows this device by (platform::Device::uniqueIdentifier).
    static inline std::function<std::string()> deviceIdentifier;

    // Now, in local time (wallClock, timeZone).
    static DateTime now();
    // The same moment on the local clock (timeZone).
    static DateTime localTime(const DateTime& date);
    // A transaction of `keyCount` keys dated now by this device.
    static KeyTransaction newTransaction(std::int32_t keyCount);
    // Earns the keys of a source once: a level id whose level holds keys is worth 1; any other
    // code is worth what the key check answers. Rejects with "keys.error.alreadyOwn"
    // (translated) when the source is already earned, "keys.error.emptyCode" for an empty code,
    // the key check's refusal otherwise; the store's errors as Get and Persist give them.
    static platform::Promise<KeyTransaction> earnKeys(const std::string& source);
    static platform::Promise<bool> hasKey(const std::string& source);
    // Records `keyCount` keys spent on `destination` (the balance is the caller's test).
    // Rejects with "Already unlocked {0}. No need to buy it again!" when already opened.
    static platform::Promise<void> consumeKeys(const std::string& destination, int keyCount);
    // Sums of the earned and the spent amounts (kept within the 32-bit range).
    static int getTotalKeys(const PersistentDataHolder& dataHolder);
    static int getConsumedKeys(const PersistentDataHolder& dataHolder);
    // Earned minus spent, from the stored record.
    static platform::Promise<int> getRemainingKeys();
    // The week of a date (week 1 starts at startDate), counted in local time.
    static int getWeeklyIndex(const DateTime& atDate);
    // "weekly" followed by the week's index.
    static std::string getWeeklyCode(const DateTime& atDate);
    // The time left from a date to the start of the next week.
    static std::chrono::microseconds getNextWeeklyTime(const DateTime& atDate);

private:
    // Records the outcome of a write of the record or a setting (the player's notice).
    static bool noteFlush(bool ok);
    static void noteReadFailed();
    // The record stored now (it may have changed while an answer was on its way), else
    // `fallback` when there is none or it cannot be read.
    static HolderPtr latestStored(const HolderPtr& fallback);
    static platform::Promise<void> noteResult(platform::Promise<void> result);

    static platform::Promise<KeyTransaction> earnKeys(HolderPtr dataHolder,
                                                      const content::StreamDataIndex& index,
                                                      const std::string& keyId);
    static platform::Promise<KeyTransaction> DoEarnKeys(HolderPtr dataHolder,
                                                        const std::string& keyId, int amount);
    static std::int32_t localOffset(std::int64_t unixMicros);

    static inline int turnCount_ = 0;
    static inline StoreProblem storeProblem_ = StoreProblem::none;
    static inline bool resultStored_ = true;
    static inline platform::EventBus* events_ = nullptr;
};

}  // namespace zelvane::progress
