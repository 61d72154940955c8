// GameData: the progress store, the settings, progression and scores, keys and the weekly
// reward calendar.
#include "progress/game_data.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include "content/stream_data.h"
#include "online/api/analytics.h"
#include "online/api/korvath_api.h"
#include "platform/credentials.h"
#include "platform/device.h"
#include "platform/engine.h"
#include "platform/input.h"
#include "platform/log.h"
#include "platform/preferences.h"
#include "platform/render/camera.h"

namespace zelvane::progress {

using content::StreamData;
using online::api::KorvathAPI;
using platform::Credentials;
using platform::Engine;
using platform::Preferences;
using platform::Promise;

namespace {

// The record rebuilt from the keys of older versions (or empty), stored.
Promise<HolderPtr> rebuild() {
    return StreamData::getModeLevels(GameMode::story)
        .then([](const std::vector<std::string>& paths) {
            // The older keys are read before Persist is entered, so a PreferencesReadError from
            // those reads rejects the promise with nothing written. Get turns that rejection into
            // ProgressNotRead.
            return GameData::Persist(
                GameData::createDataHolderFromLegacy(paths, StreamData::getLevelDatas(paths)),
                false);
        });
}

// The record of a holder, which the store never hands out empty.
PersistentData& dataOf(const HolderPtr& holder) {
    // A null holder is a caller's mistake and throws. A holder without data gets an empty record
    // in place, so changes made through the returned reference are seen by whoever shares the
    // holder and are part of the next Persist.
    if (!holder) throw std::invalid_argument("dataH should not be null.");
    if (!holder->data) holder->data.emplace();
    return *holder->data;
}

// Counters stop at the ends of their range: a stored or downloaded record may hold any
// 32-bit value, and a wrapped count would read as progress lost.
std::int32_t addClamped(std::int32_t a, std::int32_t b) {
    // The sum is taken in 64 bits, where two 32-bit values cannot overflow, and only then cut:
    // 2147483647 + 5 stays 2147483647.
    const std::int64_t sum = std::int64_t{a} + b;
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(
        sum, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
}

// Only the value is dropped; a rejection still passes through to the caller.
Promise<void> discard(Promise<HolderPtr> p) {
    return p.then([](const HolderPtr&) {});
}

// A stored copy of the record: its text, and what reading it gave.
struct StoredCopy {
    // Unset when the key is absent. Get tells an absent text from an empty one: only an absent
    // main copy lets it ask the service.
    std::optional<std::string> text;
    HolderPtr holder;     // the record, when the text is one with data
    std::string problem;  // why a text that is there does not parse
    bool damaged() const { return !problem.empty(); }
};

// Reads one key of the record; throws PreferencesReadError when the store cannot be read.
StoredCopy readCopy(const char* key) {
    StoredCopy c;
    c.text = Preferences::readString(key);
    // An absent or empty text is neither a record nor damaged, so there is nothing to keep from
    // it.
    if (!c.text || c.text->empty()) return c;
    try {
        auto h = std::make_shared<PersistentDataHolder>(holderFromJson(*c.text));
        // A text that parses but carries no data leaves holder null and problem empty: Get treats
        // it as no record and does not keep it as damaged.
        if (h->data) c.holder = std::move(h);
    } catch (const RecordFormatError& e) {
        c.problem = e.what();
    }
    return c;
}

// Keeps a text of the record that did not parse under the first free damaged key, pending:
// it is written by the flush that replaces the record, so that it is never lost.
void keepDamaged(const std::string& text) {
    // Numbers are tried from 1 up. If 1 holds another text and 2 is free, the text goes under 2;
    // meeting the same text on the way ends the search, so reading one damaged record again adds
    // no second copy.
    for (int n = 1;; ++n) {
        const std::string key = fmt::format("{}{}", GameData::SERIALIZED_DATA_DAMAGED, n);
        const auto there = Preferences::readString(key);
        if (there && *there == text) return;  // already kept
        if (!there) {
            Preferences::setString(key, text);
            platform::log::error("{}: the unreadable text is kept under {}",
                                 GameData::SERIALIZED_DATA, key);
            return;
        }
    }
}

// Whether an error is a failure of the store (the result was not stored), and not a refusal.
bool isStoreFailure(const platform::Error& e) {
    // The error is an exception pointer, so its type can only be learned by throwing it again.
    // NotSentToServer and upload errors fall to the last branch, because by then the record is on
    // the device.
    try {
        std::rethrow_exception(e);
    } catch (const ProgressNotRead&) {
        return true;
    } catch (const ProgressNotSaved&) {
        return true;
    } catch (...) {
        return false;
    }
}

}  // namespace

DateTime GameData::startDate() {
    static const DateTime origin =
        DateTime::parse("2019-11-11 00:00:00 +00:00").value_or(DateTime{});
    // The instant is parsed once, but its offset is asked for on each call, so a timeZone hook set
    // later still takes effect.
    return DateTime{origin.unixMicros, localOffset(origin.unixMicros)};
}

std::string GameData::storeProblemText(StoreProblem problem) {
    switch (problem) {
        case StoreProblem::notRead:
            return StreamData::T(NOT_READ_KEY, "The progress could not be read");
        case StoreProblem::notSaved:
            return StreamData::T(NOT_SAVED_KEY, "The progress could not be saved on this device");
        case StoreProblem::none:
            break;
    }
    return "";
}

// The flush result comes back unchanged, so setters can return this call directly. A flush that
// succeeds also clears an earlier notRead, not only notSaved.
bool GameData::noteFlush(bool ok) {
    if (ok)
        storeProblem_ = StoreProblem::none;
    else
        storeProblem_ = StoreProblem::notSaved;
    return ok;
}

void GameData::noteReadFailed() { storeProblem_ = StoreProblem::notRead; }

// Remembers in resultStored_ whether the last result reached the store. A refusal, such as a mode
// without a best level, leaves the flag as it was. The error is thrown again, so the caller still
// gets the rejection.
Promise<void> GameData::noteResult(Promise<void> result) {
    return result.then([] { resultStored_ = true; }).catchError([](const platform::Error& e) {
        if (isStoreFailure(e)) resultStored_ = false;
        std::rethrow_exception(e);
    });
}

// --- the progress record ------------------------------------------------------------------------

Promise<HolderPtr> GameData::Get(bool fromServer) {
    // The sources are tried in a fixed order: the main copy, the backup, the service's copy when
    // allowed, then the rebuild from older keys. The first one with data wins.
    std::optional<StoredCopy> record, backup;
    std::string failure;
    // A later attempt goes on where the last one failed: a main copy already read is kept and only
    // the backup is read again. The loop ends with backup set only when both reads went through.
    for (int attempt = 0; attempt < READ_ATTEMPTS && !backup; ++attempt) {
        try {
            if (!record) record = readCopy(SERIALIZED_DATA);
            // The usual way out: with a readable main copy the backup is not even looked at.
            if (record->holder) return Promise<HolderPtr>::resolved(record->holder);
            backup = readCopy(SERIALIZED_DATA_BACKUP);
        } catch (const platform::PreferencesReadError& e) {
            failure = e.what();
        }
    }
    if (!backup) {
        // Unknown is not absent: a record rebuilt now would be written over the real one.
        platform::log::error("{}: {}; nothing is written", SERIALIZED_DATA, failure);
        noteReadFailed();
        return Promise<HolderPtr>::rejected(
            std::make_exception_ptr(ProgressNotRead(storeProblemText(StoreProblem::notRead))));
    }
    try {
        // The damaged text must be set aside before any Persist below, which writes over both
        // copies. It is only pending here and goes out with that same flush.
        if (record->damaged()) {
            platform::log::error("{}: {}", SERIALIZED_DATA, record->problem);
            keepDamaged(*record->text);
        }
        if (backup->holder) {
            if (record->damaged())
                platform::log::error("{}: the progress is taken from {}", SERIALIZED_DATA,
                                     SERIALIZED_DATA_BACKUP);
            // Whole again, and both copies alike.
            if (record->text) return Persist(backup->holder, false);
            // The main key is absent but the backup has data: the backup is handed out without a
            // write, and the next Persist makes both copies again.
            return Promise<HolderPtr>::resolved(backup->holder);
        }
        if (backup->damaged()) {
            platform::log::error("{}: {}", SERIALIZED_DATA_BACKUP, backup->problem);
            // Persist writes the same text to both keys, so both may be damaged alike; one kept
            // copy is then enough.
            if (backup->text != record->text) keepDamaged(*backup->text);
        }
        if (record->damaged() || backup->damaged())
            platform::log::error("{}: no copy of the progress reads; the progress is rebuilt",
                                 SERIALIZED_DATA);
    } catch (const platform::PreferencesReadError& e) {
        // keepDamaged reads the store as well. If that fails, it is unknown whether the damaged
        // text is kept, so Get stops before anything replaces the record.
        platform::log::error("{}: {}; nothing is written", SERIALIZED_DATA, e.what());
        noteReadFailed();
        return Promise<HolderPtr>::rejected(
            std::make_exception_ptr(ProgressNotRead(storeProblemText(StoreProblem::notRead))));
    }
    // Kept as a function because the rebuild writes to the store: it must run only on the paths
    // that need it, not while the service may still answer with a record.
    auto rebuilt = [] {
        return rebuild().catchError([](const platform::Error& e) {
            try {
                // Only a failed read is translated into ProgressNotRead. Another error, such as a
                // failed flush inside Persist, leaves this handler as it came and rejects the
                // promise.
                std::rethrow_exception(e);
            } catch (const platform::PreferencesReadError& r) {
                platform::log::error("{}: {}; nothing is written", SERIALIZED_DATA, r.what());
                noteReadFailed();
                throw ProgressNotRead(storeProblemText(StoreProblem::notRead));
            }
        });
    };
    // What counts is that the main text is absent. One that is present but damaged, or empty, goes
    // straight to the rebuild without asking the service.
    if (!record->text && fromServer && hasKRVAccountAndToken()) {
        // A device with an account and no record yet takes the service's copy; any failure of
        // the service gives the rebuild, as a service without a record does.
        Promise<HolderPtr> result;
        // The callbacks hold copies of the promise that share one state, so whichever finishes
        // settles the promise returned below.
        KorvathAPI::GetData(getToken().value_or(""))
            .then([result, rebuilt](const PersistentDataHolder& server) mutable {
                if (server.data) {
                    // The service's record is not stored at this point; it reaches this device's
                    // store when a caller changes it and calls Persist.
                    result.resolve(std::make_shared<PersistentDataHolder>(server));
                    return;
                }
                rebuilt()
                    .then([result](const HolderPtr& h) mutable { result.resolve(h); })
                    .catchError([result](const platform::Error& e) mutable { result.reject(e); });
            })
            .catchError([result, rebuilt](const platform::Error&) mutable {
                rebuilt()
                    .then([result](const HolderPtr& h) mutable { result.resolve(h); })
                    .catchError([result](const platform::Error& e) mutable { result.reject(e); });
            });
        return result;
    }
    return rebuilt();
}

HolderPtr GameData::GetFromPreferences() {
    // Null means that the key is absent. A store that cannot be read, or a text that does not
    // parse, throws instead, so callers must be ready for both; latestStored catches them.
    const auto text = Preferences::readString(SERIALIZED_DATA);
    if (!text) return nullptr;
    return std::make_shared<PersistentDataHolder>(holderFromJson(*text));
}

// Never fails because of the store: when the stored record is absent, empty or unreadable, the
// caller goes on with the record it already has.
HolderPtr GameData::latestStored(const HolderPtr& fallback) {
    try {
        if (HolderPtr stored = GetFromPreferences(); stored && stored->data) return stored;
    } catch (const std::exception& e) {
        platform::log::warning("{}: {}", SERIALIZED_DATA, e.what());
    }
    return fallback;
}

// Writes the record to both keys with a single flush, then uploads it if asked. The order matters
// to callers: any rejection after the flush, from a missing account or a failed upload, means that
// the record is already on this device.
Promise<HolderPtr> GameData::Persist(HolderPtr dataH, bool sendToServer) {
    if (!dataH) return Promise<HolderPtr>::rejected("dataH should not be null.");
    // The text is fixed here, so the upload sends exactly what was stored, even if the holder
    // changes while the request runs.
    const std::string json = toJson(*dataH);
    Preferences::setString(SERIALIZED_DATA, json);
    Preferences::setString(SERIALIZED_DATA_BACKUP, json);
    // Set before the flush so that it is written together with the record. It is renewed by each
    // Persist, also by one that sends nothing.
    saveLastSyncTime(DateTime::now());
    // Without a good flush there is no upload either: the service must not get progress that this
    // device may have lost.
    if (!noteFlush(Preferences::flush())) {
        platform::log::error("{}: the progress could not be saved on this device", SERIALIZED_DATA);
        return Promise<HolderPtr>::rejected(
            std::make_exception_ptr(ProgressNotSaved(storeProblemText(StoreProblem::notSaved))));
    }
    if (!sendToServer) return Promise<HolderPtr>::resolved(dataH);
    if (hasKRVAccountAndToken()) {
        // The service answers with its copy after the upload: what it had that this device
        // lacked (keys from another device, a better score) is merged in and stored.
        return KorvathAPI::SaveData(getToken().value_or(""), json)
            .then([dataH](const PersistentDataHolder& server) {
                // A level won while the upload was on its way is in the stored record, not in
                // the one sent: the answer is merged into what is stored now.
                const HolderPtr current = latestStored(dataH);
                // The contents are copied into the caller's holder rather than the pointer
                // replaced, so everyone who shares dataH sees the merged record.
                if (current != dataH) *dataH = *current;
                std::vector<ChangeNotif> changes;
                Synchronize(*dataH, server, changes);
                const std::string merged = toJson(*dataH);
                Preferences::setString(SERIALIZED_DATA, merged);
                Preferences::setString(SERIALIZED_DATA_BACKUP, merged);
                if (!noteFlush(Preferences::flush()))
                    throw ProgressNotSaved(storeProblemText(StoreProblem::notSaved));
                // Listeners hear of the merged changes only after they are stored; a failed flush
                // above throws first and publishes nothing.
                publishChanges(changes);
                return dataH;
            });
    }
    // This rejection comes after a successful flush. endLevel and storeKeys count it as success,
    // and other callers that pass sendToServer must tell it from ProgressNotSaved.
    return Promise<HolderPtr>::rejected(std::make_exception_ptr(NotSentToServer()));
}

HolderPtr GameData::createDataHolderFromLegacy(const std::vector<std::string>& levelPaths,
                                               const std::vector<level::LevelData>& levelsData) {
    auto holder = std::make_shared<PersistentDataHolder>();
    PersistentData& d = holder->data.emplace();
    // Strict reads: a store that cannot be read gives no record, never an empty one.
    d.bestStoryLevelIdx = Preferences::readInt(LEGACY_BEST_LEVEL).value_or(0);
    d.globalTurnCount = Preferences::readInt(LEGACY_TURN_COUNT).value_or(0);
    // Older versions kept a score under the level's position, the record keeps it under the
    // level's id. A level at position 3 is read from the score prefix followed by 3; without such
    // a key it gets NO_SCORE.
    for (const auto& level : levelsData) {
        const int position = StreamData::getLevelIdx(levelPaths, level.path);
        d.score[level.id] = Preferences::readInt(fmt::format("{}{}", LEGACY_SCORE_PREFIX, position))
                                .value_or(NO_SCORE);
    }
    return holder;
}

Promise<void> GameData::increaseStat(const std::string& statName, int count) {
    return Get(true)
        .then([statName, count](const HolderPtr& holder) {
            // A statistic not counted before starts at 0, the value the map gives a new entry.
            std::int32_t& counter = dataOf(holder).stat[statName];
            counter = addClamped(counter, count);
            return discard(Persist(holder, false));
        })
        .catchError([](const platform::Error& e) {
            // The error ends here: the returned promise resolves even when the count was not
            // stored, so callers cannot learn of a failure from it.
            platform::log::error("{}", platform::errorMessage(e));
        });
}

Promise<int> GameData::getStat(const std::string& statName) {
    return Get(true).then([statName](const HolderPtr& holder) {
        const auto& stat = dataOf(holder).stat;
        const auto it = stat.find(statName);
        // A statistic that was never counted reads as 0, and the lookup does not add an entry to
        // the record.
        return it == stat.end() ? 0 : it->second;
    });
}

// Leaves the value pending; Persist calls this just before its own flush.
void GameData::saveLastSyncTime(const DateTime& dt) {
    Preferences::setString(LAST_SYNC_TIME, dateToJson(dt));
}

std::optional<DateTime> GameData::getLastSyncTime() {
    const auto text = Preferences::getString(LAST_SYNC_TIME);
    // An absent, empty or unparsable time gives no value; one that parses is returned with the
    // local offset.
    if (!text || text->empty()) return std::nullopt;
    auto date = dateFromJson(*text);
    if (date) return date->toLocal();
    return std::nullopt;
}

// --- settings ------------------------------------------------------------------------------------

Language GameData::Lang() { return content::storedLanguage(); }

bool GameData::setLang(Language value) {
    // The same language again is a success with no write and no call to the service.
    if (value == Lang()) return true;
    content::storeLanguage(value);
    // The content store flushes without telling; a flush that failed left the value pending,
    // and this one tries again and answers.
    const bool stored = noteFlush(Preferences::flush());
    // The call is not waited for and its outcome does not touch the return value, which speaks
    // only of this device's store.
    if (hasKRVAccountAndToken())
        KorvathAPI::SetLang(std::string(content::languageName(value)), getToken().value_or(""));
    return stored;
}

// Only a stored 1 means on; an absent key or another number reads as off.
bool GameData::AutoSave() { return Preferences::getInt(AUTOSAVE, 0) == 1; }

bool GameData::setAutoSave(bool on) {
    Preferences::setInt(AUTOSAVE, on ? 1 : 0);
    return noteFlush(Preferences::flush());
}

std::string GameData::LastEditedLevel() { return Preferences::getString(LAST_EDITED_LEVEL, ""); }

bool GameData::setLastEditedLevel(const std::string& fileName) {
    Preferences::setString(LAST_EDITED_LEVEL, fileName);
    return noteFlush(Preferences::flush());
}

std::string GameData::CachedAddonsVersion() {
    return Preferences::getString(CACHED_ADDONS_VERSION, "");
}

bool GameData::setCachedAddonsVersion(const std::string& version) {
    Preferences::setString(CACHED_ADDONS_VERSION, version);
    return noteFlush(Preferences::flush());
}

namespace {

bool portrait(Engine& engine) {
    // The main camera's aspect decides when there is one, the screen's size otherwise. An exact
    // square counts as landscape in both cases.
    if (const auto* cam = platform::Camera::main(engine)) return cam->aspect() < 1;
    return engine.screenWidth() < engine.screenHeight();
}

platform::Vec2 readPair(const char* x, const char* y, platform::Vec2 fallback) {
    // Each coordinate falls back by itself, so a pair with one key missing mixes a stored value
    // with a default one.
    return {Preferences::getFloat(x, fallback.x), Preferences::getFloat(y, fallback.y)};
}

void writePair(const char* x, const char* y, platform::Vec2 v) {
    // Both values stay pending until the caller flushes, so one flush covers the pair.
    Preferences::setFloat(x, v.x);
    Preferences::setFloat(y, v.y);
}

}  // namespace

platform::Vec2 GameData::inputStaticAnchoredPosition(Engine& engine) {
    // The orientation is asked anew on each call, here and in the setter, so the two layouts keep
    // separate positions and turning the screen brings back the other one.
    return portrait(engine) ? inputStaticVerticalAnchoredPosition()
                            : inputStaticHorizontalAnchoredPosition();
}

bool GameData::setInputStaticAnchoredPosition(Engine& engine, platform::Vec2 position) {
    return portrait(engine) ? setInputStaticVerticalAnchoredPosition(position)
                            : setInputStaticHorizontalAnchoredPosition(position);
}

platform::Vec2 GameData::inputStaticHorizontalAnchoredPosition() {
    return readPair(INPUT_HORIZONTAL_X, INPUT_HORIZONTAL_Y, {265, 150});
}
bool GameData::setInputStaticHorizontalAnchoredPosition(platform::Vec2 position) {
    writePair(INPUT_HORIZONTAL_X, INPUT_HORIZONTAL_Y, position);
    return noteFlush(Preferences::flush());
}
platform::Vec2 GameData::inputStaticVerticalAnchoredPosition() {
    return readPair(INPUT_VERTICAL_X, INPUT_VERTICAL_Y, {0, 150});
}
bool GameData::setInputStaticVerticalAnchoredPosition(platform::Vec2 position) {
    writePair(INPUT_VERTICAL_X, INPUT_VERTICAL_Y, position);
    return noteFlush(Preferences::flush());
}

// --- account
// ---------------------------------------------------------------------------------------

bool GameData::hasKRVAccount() { return Preferences::hasKey(EMAIL); }
bool GameData::hasToken() { return Credentials::has(TOKEN); }
// The email is in the preferences and the token in the credentials, so one can exist without the
// other. Calls to the service in this class are made only when both do.
bool GameData::hasKRVAccountAndToken() { return hasKRVAccount() && hasToken(); }
std::optional<std::string> GameData::getToken() { return Credentials::get(TOKEN); }
std::string GameData::GetKRVAccount() { return Preferences::getString(EMAIL, ""); }

// With both gone hasKRVAccountAndToken is false: Get no longer asks the service and Persist
// answers an upload with NotSentToServer. The progress record itself stays.
void GameData::resetAccount() {
    Credentials::remove(TOKEN);
    Preferences::deleteKey(EMAIL);
}

bool GameData::saveEmail(const std::string& email) {
    Preferences::setString(EMAIL, email);
    return noteFlush(Preferences::flush());
}

bool GameData::saveToken(const std::string& token) {
    Credentials::set(TOKEN, token);
    return noteFlush(Preferences::flush());
}

void GameData::saveActivation(const std::string& secret) { Credentials::set(ACTIVATION, secret); }
std::string GameData::getActivation() { return Credentials::get(ACTIVATION).value_or(""); }

// --- modes and navigation ------------------------------------------------------------------------

GameMode GameData::getCurrentMode() {
    // Reading the mode also refreshes editorMode. An absent key means story, while a stored name
    // that is not known gives none, not story.
    const GameMode mode = content::parseGameMode(Preferences::getString(CURRENT_MODE, "story"))
                              .value_or(GameMode::none);
    editorMode = mode == GameMode::editor;
    return mode;
}

bool GameData::saveCurrentMode(GameMode value) {
    Preferences::setString(CURRENT_MODE, content::modeName(value));
    editorMode = value == GameMode::editor;
    return noteFlush(Preferences::flush());
}

void GameData::gotoLevel(Engine& engine, int levelIdx) {
    gotoLevel(engine, levelIdx, getCurrentMode());
}

void GameData::gotoLevel(Engine& engine, int levelIdx, GameMode mode) {
    // The callbacks run after this call has returned and hold the engine by pointer, so the engine
    // must outlive the loading of the level.
    Engine* e = &engine;
    // The level is loaded before any state changes, so a failed load leaves the mode, the current
    // level and the scene as they were.
    StreamData::GetLevel(levelIdx, mode)
        .then([e, levelIdx, mode](const std::optional<level::LevelData>& level) {
            // A level that does not exist cannot be reported; it is logged.
            if (!level)
                platform::log::error("No level {} in mode {}", levelIdx, content::modeName(mode));
            else
                online::api::Analytics::Report([&] { online::api::Analytics::LevelStart(*level); });
            // The mode and the level are set before the scene is loaded, so that Game starts with
            // the new values. Restarts are counted afresh from here.
            restartCount = 0;
            saveCurrentMode(mode);
            currentLevel = levelIdx;
            e->loadScene("Game");
        })
        .catchError([](const platform::Error&) {
            // Logged by the content store; the player stays where they are.
        });
}

void GameData::gotoNextLevel(Engine& engine) {
    Engine* e = &engine;
    using Index = std::optional<content::StreamDataIndex>;
    // A failed load becomes an empty index instead of a rejection, because the editor's branch
    // below needs no index and must work without one.
    Promise<Index> index;
    StreamData::GetIndex()
        .then([index](content::StreamDataIndex i) mutable { index.resolve(std::move(i)); })
        .catchError(
            [index](const platform::Error&) mutable { index.resolve(std::nullopt); });  // logged
    index.then([e](const Index& index) {
        const GameMode mode = getCurrentMode();
        // The editor has no list to step through: the Game scene is loaded again and currentLevel
        // stays.
        if (mode == GameMode::editor) {
            e->loadScene("Game");
            return;
        }
        const auto levels =
            index ? StreamData::getModeLevels(index->levels, mode) : std::vector<std::string>();
        // Reached with an empty list when the index did not load or the mode has no levels;
        // currentLevel is not moved and the scene stays.
        if (levels.empty()) {
            platform::log::error("Couldn't load level list");
            return;
        }
        if (mode == GameMode::challenges) {
            // Both levels are loaded before currentLevel moves, since their chapters decide
            // whether there is a next one. When the chapter ends, or a load fails, the player
            // returns to the selector with currentLevel unchanged.
            platform::all(std::vector{StreamData::GetLevel(currentLevel, mode),
                                      StreamData::GetLevel(currentLevel + 1, mode)})
                .then([e](const std::vector<std::optional<level::LevelData>>& both) {
                    // A challenge ends with the last level of its chapter.
                    if (both[0] && both[1] && both[0]->chapter == both[1]->chapter) {
                        ++currentLevel;
                        gotoLevel(*e, currentLevel, GameMode::challenges);
                    } else {
                        e->loadScene("LevelSelector");
                    }
                })
                .catchError([e](const platform::Error& error) {
                    platform::log::error("{}", platform::errorMessage(error));
                    e->loadScene("LevelSelector");
                });
            return;
        }
        const int count = static_cast<int>(levels.size());
        // With 10 levels, 3 goes on to 4; 9 becomes 10, equal to the count, which ends the mode;
        // 10 becomes 11 and is set back to 0.
        ++currentLevel;
        // Past the end by more than one (a level played from outside the list): start over.
        if (currentLevel > count) currentLevel = 0;
        if (currentLevel < count) {
            gotoLevel(*e, currentLevel, mode);
            return;
        }
        // The mode is over.
        if (mode == GameMode::story || mode == GameMode::multi)
            online::api::Analytics::Report([] { online::api::Analytics::GameOver(); });
        else if (mode != GameMode::demo)
            online::api::Analytics::Report([] { online::api::Analytics::BackToMenu(); });
        // The end scene follows the mode: story and multi share one, the demo has its own, and the
        // rest go back to the selector.
        if (mode == GameMode::story || mode == GameMode::multi)
            e->loadScene("TheEnd");
        else if (mode == GameMode::demo)
            e->loadScene("TheEndDemo");
        else
            e->loadScene("LevelSelector");
    });
}

void GameData::restartLevel(Engine& engine) {
    // The event is raised before the scene is loaded again and before the count goes up, so a
    // listener that reads restartCount at once sees the restarts before this one.
    engine.events().trigger(RestartLevel{});
    ++restartCount;
    // The running scene is loaded again under its own name; gotoLevel is not used because it would
    // set restartCount back to 0.
    engine.loadScene(engine.scene().name());
}

bool GameData::AnyKeyToContinue(Engine& engine) {
    const platform::Input& in = engine.input();
    // Only releases count, for the mouse, touches and buttons alike, so a key that is still held
    // down does not continue.
    if (in.getMouseButtonUp(0)) return true;
    for (const auto& t : in.touches())
        if (t.phase == platform::TouchPhase::Ended) return true;
    // Both players' inputs: with two heroes, hero two's keys and controller count as well.
    for (const char* name : {"Submit1", "Cancel1", "Horizontal1", "Vertical1", "Submit2", "Cancel2",
                             "Horizontal2", "Vertical2"})
        if (in.getButtonUp(name)) return true;
    return false;
}

bool GameData::tapInMenu(Engine& engine, platform::Vec2 screenPoint) {
    const platform::Camera* cam = platform::Camera::main(engine);
    // Without a main camera the point cannot be placed in the world, so no tap counts as one in
    // the menu.
    if (cam == nullptr) return false;
    const float worldY = cam->screenToWorldPoint(screenPoint).y;
    // The strip starts under a notch's inset, where the menu's buttons are.
    const float notch = engine.safeArea().top / std::max(cam->pixelsPerUnit(), 1e-3f);
    // The strip is the top 2.5 world units below the notch. With the camera at y 0, an
    // orthographicSize of 5 and a notch of 0.5, a tap above y 2.0 is in it.
    return worldY > cam->transform().position().y + cam->orthographicSize - notch - 2.5f;
}

// --- results ------------------------------------------------------------------------------------

namespace {

// The best level of a win, on the record in memory; false for a mode without one.
bool applyBestLevel(PersistentData& d, GameMode mode, int levelIdx, bool& changed) {
    // The two answers differ: the return value says whether the mode has a best level at all, and
    // changed says whether the record now needs a write.
    changed = false;
    switch (mode) {
        case GameMode::challenges:
            // Challenges and multi remember the level last won, even when it is lower than the one
            // before; only story keeps the highest.
            d.lastChallengeLevelIdx = levelIdx;
            break;
        case GameMode::multi:
            d.lastMultiLevelIdx = levelIdx;
            break;
        case GameMode::story:
            // Winning an old story level again is no error: true is returned with changed still
            // false, and the record is not touched.
            if (levelIdx <= d.bestStoryLevelIdx) return true;
            d.bestStoryLevelIdx = levelIdx;
            break;
        default:
            return false;
    }
    changed = true;
    return true;
}

std::string noBestLevel(GameMode mode) {
    return fmt::format("Mode {} best level is not implemented", content::modeName(mode));
}

}  // namespace

Promise<LevelResult> GameData::endLevel(GameMode mode, int levelIdx, const std::string& levelId,
                                        int turnCount,
                                        std::function<void(PersistentData&)> alsoStore) {
    // Shared because the numbers are filled in by one callback and returned by a later one, after
    // this method has ended.
    auto result = std::make_shared<LevelResult>();
    // Every change of the win on one read of the record, then one write: a failure stores
    // none of them, never the best level without the score.
    Promise<void> stored =
        Get(true)
            .then([mode, levelIdx, levelId, turnCount, alsoStore, result](const HolderPtr& record) {
                PersistentData& d = dataOf(record);
                bool changed = false;
                // The mode is checked before any other change, so a refused mode leaves the turn
                // count and score of the record untouched.
                if (!applyBestLevel(d, mode, levelIdx, changed))
                    return Promise<HolderPtr>::rejected(noBestLevel(mode));
                d.globalTurnCount = addClamped(d.globalTurnCount, turnCount);
                turnCount_ = d.globalTurnCount;
                // Read before the score is replaced below, or the previous best would be lost. A
                // level without a score gives NO_SCORE, which must be greater than any turn count
                // for a first win to count as better.
                result->previousBest = getScore(*record, levelId);
                // Fewer turns are better. With a best of 12, a win in 9 gives best 9 and is
                // stored; a win in 14 or in 12 keeps 12.
                result->best = std::min(result->previousBest, turnCount);
                const bool better = turnCount < result->previousBest;
                if (better) d.score[levelId] = turnCount;
                // Runs on the same record just before the write, so the caller's changes are
                // stored with the win or fail with it.
                if (alsoStore) alsoStore(d);
                // Only a better score asks for an upload, and the result then waits for the
                // service's answer. Otherwise the local flush is enough.
                return Persist(record, better);
            })
            .then([](const HolderPtr&) {});
    // noteResult is put around the handler, not inside it, so a missing account or a failed
    // upload, which end in success here, count as stored. Other errors, such as ProgressNotSaved,
    // match no branch and go on as rejections.
    return noteResult(stored.catchError([](const platform::Error& e) {
               try {
                   std::rethrow_exception(e);
               } catch (const NotSentToServer&) {
                   // No account: the result is stored on this device, which is all that is asked.
               } catch (const online::api::ApiException& upload) {
                   // Stored on this device; the next synchronisation sends it.
                   platform::log::warning("The result was not uploaded: {}", upload.what());
               }
           }))
        .then([result] { return *result; });
}

Promise<void> GameData::saveBestLevel(HolderPtr dataHolder, GameMode mode, int levelIdx) {
    if (!dataHolder) return Promise<void>::rejected("dataH should not be null.");
    bool changed = false;
    if (!applyBestLevel(dataOf(dataHolder), mode, levelIdx, changed))
        return Promise<void>::rejected(noBestLevel(mode));
    // Nothing to write for a story level that is not above the best one; the promise resolves
    // without touching the store.
    if (!changed) return Promise<void>::resolved();
    return discard(Persist(dataHolder, false));
}

// For challenges and multi this is the level last won, not the highest one. A holder without data
// reads as 0.
int GameData::getBestLevelIdx(const PersistentDataHolder& dataHolder, GameMode mode) {
    if (!dataHolder.data) return 0;
    const PersistentData& d = *dataHolder.data;
    switch (mode) {
        case GameMode::story:
            return d.bestStoryLevelIdx;
        case GameMode::multi:
            return d.lastMultiLevelIdx;
        case GameMode::challenges:
            return d.lastChallengeLevelIdx;
        case GameMode::demo:
            return 999;
        default:
            return 0;
    }
}

Promise<int> GameData::getScore(const std::string& levelDataId) {
    return Get(true).then(
        [levelDataId](const HolderPtr& holder) { return getScore(*holder, levelDataId); });
}

// NO_SCORE stands both for a holder without data and for a level without an entry, so callers can
// compare turn counts without testing for either.
int GameData::getScore(const PersistentDataHolder& dataHolder, const std::string& levelDataId) {
    if (!dataHolder.data) return NO_SCORE;
    const auto it = dataHolder.data->score.find(levelDataId);
    return it == dataHolder.data->score.end() ? NO_SCORE : it->second;
}

Promise<void> GameData::saveScore(const std::string& levelDataId, int score) {
    return Get(true).then([levelDataId, score](const HolderPtr& holder) {
        return saveScore(holder, levelDataId, score);
    });
}

Promise<void> GameData::saveScore(HolderPtr dataHolder, const std::string& levelDataId, int score) {
    if (!dataHolder) return Promise<void>::rejected("dataH should not be null.");
    // Lower is better, so an equal or higher score resolves at once, with no write and no upload.
    if (score >= getScore(*dataHolder, levelDataId)) return Promise<void>::resolved();
    dataOf(dataHolder).score[levelDataId] = score;
    // Without an account this rejects with NotSentToServer although the score is already stored on
    // the device.
    return discard(Persist(dataHolder, true));
}

Promise<void> GameData::incTurnCount(int count) {
    // Goes through noteResult so that resultStored_ also follows a count saved outside endLevel.
    return noteResult(Get(true).then(
        [count](const HolderPtr& holder) { return incGlobalTurnCount(holder, count); }));
}

Promise<void> GameData::incGlobalTurnCount(HolderPtr dataHolder, int count) {
    if (!dataHolder) return Promise<void>::rejected("dataH should not be null.");
    PersistentData& d = dataOf(dataHolder);
    d.globalTurnCount = addClamped(d.globalTurnCount, count);
    // turnCount_ mirrors the total of the record that was last changed, here as in endLevel, so it
    // can be read without waiting for Get.
    turnCount_ = d.globalTurnCount;
    return discard(Persist(dataHolder, false));
}

Promise<int> GameData::getGlobalTurnCount() {
    return Get(true).then([](const HolderPtr& holder) { return dataOf(holder).globalTurnCount; });
}

}  // namespace zelvane::progress

// --- keys and weekly rewards ---------------------------------------------------------------------

namespace zelvane::progress {

namespace {

constexpr std::int64_t MICROS_PER_DAY = 86'400LL * 1'000'000;

// The translation of `key` with "{0}" replaced by `value`.
std::string translated(const char* key, std::string_view fallback, const std::string& value = {}) {
    std::string text = StreamData::T(key, fallback);
    // The search goes on after the inserted value, so a value that itself contains {0} is not
    // replaced again, which would never end. The default empty value just removes the marks.
    for (size_t at = text.find("{0}"); at != std::string::npos;
         at = text.find("{0}", at + value.size()))
        text.replace(at, 3, value);
    return text;
}

std::int32_t sumOf(const std::map<std::string, KeyTransaction>& transactions) {
    // Added up in 64 bits and cut once at the end, so amounts of both signs that pass the 32-bit
    // range on the way still give the right total.
    std::int64_t sum = 0;
    for (const auto& [source, t] : transactions) sum += t.amount;
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(
        sum, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
}

// The record written, with or without an account: the upload is not what keys wait for.
Promise<void> storeKeys(const HolderPtr& record) {
    Promise<void> done;
    GameData::Persist(record, true)
        .then([done](const HolderPtr&) mutable { done.resolve(); })
        .catchError([done](const platform::Error& e) mutable {
            try {
                // Persist stores the record before it looks for an account, so NotSentToServer is
                // turned into success here.
                std::rethrow_exception(e);
            } catch (const NotSentToServer&) {
                done.resolve();  // stored on this device
            } catch (...) {
                done.reject(e);
            }
        });
    return done;
}

}  // namespace

std::int32_t GameData::localOffset(std::int64_t unixMicros) {
    // The offset, in minutes, is the one in force at the given instant, so dates in summer and
    // winter may get different ones. The timeZone hook, when set, replaces the system's zone.
    return timeZone ? timeZone(unixMicros) : DateTime::localOffsetMinutes(unixMicros);
}

DateTime GameData::localTime(const DateTime& date) {
    // The instant is unchanged; only the offset it is shown with is replaced.
    return DateTime{date.unixMicros, localOffset(date.unixMicros)};
}

DateTime GameData::now() {
    const DateTime t = wallClock ? wallClock() : DateTime::now();
    // Only the instant is taken from the clock; its own offset is replaced, so a set wallClock
    // still follows localOffset.
    return DateTime{t.unixMicros, localOffset(t.unixMicros)};
}

KeyTransaction GameData::newTransaction(std::int32_t keyCount) {
    // The same identifier the web service knows this device by.
    std::string device =
        deviceIdentifier ? deviceIdentifier() : platform::Device::uniqueIdentifier();
    KeyTransaction t = KeyTransaction::create(keyCount, std::move(device));
    // The creation date is overwritten so that transactions use the same clock, wallClock
    // included, as the weekly calendar.
    t.date = now();
    return t;
}

Promise<KeyTransaction> GameData::earnKeys(const std::string& source) {
    return Get(true).then([source](const HolderPtr& record) {
        // Known sources are refused before the index is loaded, so a repeated code costs no
        // request. The refusals here carry a translated text.
        if (dataOf(record).acquiredKeys.count(source) != 0)
            return Promise<KeyTransaction>::rejected(
                translated(ALREADY_OWN_KEY, "You already have these keys."));
        if (source.empty())
            return Promise<KeyTransaction>::rejected(
                translated(EMPTY_CODE_KEY, "Type a code first."));
        return StreamData::GetIndex().then([record, source](const content::StreamDataIndex& index) {
            return earnKeys(record, index, source);
        });
    });
}

Promise<KeyTransaction> GameData::earnKeys(HolderPtr record, const content::StreamDataIndex& index,
                                           const std::string& keyId) {
    // The index has loaded every level it lists; one that could not be read holds no key.
    for (const std::string& path : index.levels) {
        const auto it = StreamData::Levels.find(path);
        // A source that is the id of a level with keys is worth one key, however many the level
        // lists. A level with that id but no keys does not match, and the source is then checked
        // as a code.
        if (it != StreamData::Levels.end() && it->second.id == keyId && !it->second.keys.empty())
            return DoEarnKeys(record, keyId, 1);
    }
    // The hook is the only judge of codes that are not level ids; with none set they are refused,
    // never accepted.
    if (!keyCheckHook)
        return Promise<KeyTransaction>::rejected(translated(
            NO_KEY_SERVICE_KEY, "Reward codes cannot be checked in this version of the game."));
    return keyCheckHook(keyId).then([record, keyId](int amount) {
        // The hook answers with the number of keys the code is worth; zero or less means a
        // refusal.
        if (amount <= 0)
            return Promise<KeyTransaction>::rejected(
                translated("keys.error.", "This code cannot be used."));
        return DoEarnKeys(record, keyId, amount);
    });
}

Promise<KeyTransaction> GameData::DoEarnKeys(HolderPtr record, const std::string& keyId,
                                             int amount) {
    const KeyTransaction t = newTransaction(amount);
    PersistentData& d = dataOf(record);
    // Checked again because the overload that takes a record comes here without a check of its
    // own, and because one source must be credited only once.
    if (d.acquiredKeys.count(keyId) != 0)
        return Promise<KeyTransaction>::rejected(
            fmt::format("Already earned {}. Can't earn it again!", keyId));
    d.acquiredKeys.emplace(keyId, t);
    // The transaction is handed back only after storeKeys has succeeded, so a caller does not
    // announce keys that could not be stored.
    return storeKeys(record).then([t] { return t; });
}

Promise<bool> GameData::hasKey(const std::string& source) {
    return Get(true).then([source](const HolderPtr& record) {
        return dataOf(record).acquiredKeys.count(source) != 0;
    });
}

Promise<void> GameData::consumeKeys(const std::string& destination, int keyCount) {
    return Get(true).then([destination, keyCount](const HolderPtr& record) {
        PersistentData& d = dataOf(record);
        // One purchase for each destination: a second request is refused before anything is
        // recorded, so nothing is charged twice.
        if (d.consumedKeys.count(destination) != 0)
            return Promise<void>::rejected(
                fmt::format("Already unlocked {}. No need to buy it again!", destination));
        // The count is stored as a positive amount; getRemainingKeys subtracts it, so the earned
        // keys are not changed by spending.
        d.consumedKeys.emplace(destination, newTransaction(keyCount));
        return storeKeys(record);
    });
}

int GameData::getTotalKeys(const PersistentDataHolder& dataHolder) {
    // Adds up everything earned, including keys already spent; getRemainingKeys gives the balance.
    return dataHolder.data ? sumOf(dataHolder.data->acquiredKeys) : 0;
}

int GameData::getConsumedKeys(const PersistentDataHolder& dataHolder) {
    return dataHolder.data ? sumOf(dataHolder.data->consumedKeys) : 0;
}

Promise<int> GameData::getRemainingKeys() {
    return Get(true).then([](const HolderPtr& record) {
        // Both totals are already within 32 bits, but their difference may not be, so it is taken
        // in 64 bits and cut. With 10 earned and 4 spent, 6 are left; more spent than earned gives
        // a negative number.
        const std::int64_t left = std::int64_t{getTotalKeys(*record)} - getConsumedKeys(*record);
        return static_cast<int>(std::clamp<std::int64_t>(left,
                                                         std::numeric_limits<std::int32_t>::min(),
                                                         std::numeric_limits<std::int32_t>::max()));
    });
}

namespace {
// A date as its local wall clock, microseconds (the calendar counts days as the clock shows
// them, so a change of summer time does not move the start of a week).
std::int64_t wallOf(const DateTime& d) {
    // 60'000'000 is the microseconds in a minute: an offset of 120 minutes moves the clock two
    // hours ahead of UTC. Such values may only be compared with each other, not with unixMicros.
    return d.unixMicros + static_cast<std::int64_t>(d.offsetMinutes) * 60'000'000;
}
}  // namespace

int GameData::getWeeklyIndex(const DateTime& atDate) {
    // The offset that came with the date is dropped for the game's own, so one instant gives the
    // same week whatever zone it was written in.
    const DateTime local{atDate.unixMicros, localOffset(atDate.unixMicros)};
    // Each side uses the offset of its own date. The week therefore turns at the clock time the
    // origin had locally: with an offset of 60 minutes then, at 01:00.
    const std::int64_t days = (wallOf(local) - wallOf(startDate())) / MICROS_PER_DAY;  // towards 0
    // Weeks are counted from 1: days 0 to 6 give 1, day 7 gives 2, day 13 gives 2. floor keeps
    // whole weeks before the start apart as well, so day -7 gives 0.
    return static_cast<int>(std::floor(static_cast<double>(days) / 7.0)) + 1;
}

std::string GameData::getWeeklyCode(const DateTime& atDate) {
    // The code changes only with the week, so it can serve as a key source that is credited once a
    // week: day 3 gives weekly1 and day 7 weekly2.
    return fmt::format("weekly{}", getWeeklyIndex(atDate));
}

std::chrono::microseconds GameData::getNextWeeklyTime(const DateTime& atDate) {
    const DateTime local{atDate.unixMicros, localOffset(atDate.unixMicros)};
    // The index counts from 1, so start plus index weeks is the end of the current week. Exactly 3
    // days in, the index is 1 and 4 days are left; exactly 7 days in, it is 2 and a full week is
    // left.
    const std::int64_t next =
        wallOf(startDate()) +
        7 * MICROS_PER_DAY * static_cast<std::int64_t>(getWeeklyIndex(atDate));
    // Both ends are local clock readings, as in getWeeklyIndex, so the time runs out at the moment
    // the index goes up.
    return std::chrono::microseconds(next - wallOf(local));
}

}  // namespace zelvane::progress
