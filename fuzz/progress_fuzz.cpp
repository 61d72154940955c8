// The stored progress record: the input is the text under "serializedData" (and, afterwards,
// under the small settings' keys). The record is read the way the game reads it, then changed
// and written back the way a won level does; nothing may throw out, and the store must hold a
// readable record afterwards that reads back as what was written.
//
// One preference database for the whole run, in a fresh folder (in memory where /dev/shm
// exists, so that flushes cost no disk); the shipped content answers the rebuild's questions.
// The local time zone is west of UTC and off the hour, so that dates cross day, year and
// offset boundaries when they are shown in local time.
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "content/localisation.h"
#include "content/stream_data.h"
#include "platform/files.h"
#include "platform/log.h"
#include "platform/preferences.h"
#include "platform/promise.h"
#include "progress/game_data.h"
#include "progress/record/persistent_data.h"

namespace {

using namespace zelvane;
using platform::Preferences;
using progress::GameData;
using progress::HolderPtr;

void check(bool ok) {
    if (!ok) __builtin_trap();
}

// File reads and the record's store settle at once: a promise is settled when it returns.
template <class T>
std::optional<T> settled(platform::Promise<T> p) {
    std::optional<T> value;
    bool rejected = false;
    p.then([&](T v) { value = std::move(v); }).catchError([&](const platform::Error&) {
        rejected = true;
    });
    check(value || rejected);
    return value;
}

bool settledOk(platform::Promise<void> p) {
    bool done = false, rejected = false;
    p.then([&] { done = true; }).catchError([&](const platform::Error&) { rejected = true; });
    check(done || rejected);
    return done;
}

struct Store {
    static constexpr std::string_view PREFIX = "zelvane-fuzz-progress-";
    std::filesystem::path folder;

    // A run that found a crash ends without cleaning up: its folder goes with the next run.
    static void removeLeftovers(const std::filesystem::path& parent) {
        std::error_code ec;
        for (const auto& entry : std::filesystem::directory_iterator(parent, ec)) {
            const std::string name = entry.path().filename().string();
            if (name.compare(0, PREFIX.size(), PREFIX) != 0) continue;
            const long pid = std::strtol(name.c_str() + PREFIX.size(), nullptr, 10);
            if (pid > 0 && kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH)
                std::filesystem::remove_all(entry.path(), ec);
        }
    }

    Store() {
        setenv("TZ", "<-0330>3:30", 1);
        tzset();
        const std::filesystem::path shm = "/dev/shm";
        const std::filesystem::path parent =
            std::filesystem::is_directory(shm) ? shm : std::filesystem::temp_directory_path();
        removeLeftovers(parent);
        folder = parent / (std::string(PREFIX) + std::to_string(getpid()));
        std::filesystem::remove_all(folder);
        platform::Files::configure(ZELVANE_ASSET_DIR, folder.string());
        Preferences::open((folder / Preferences::FILE_NAME).string());
        content::DeviceLocale::setOverride("en");
        platform::LogCapture quiet;
        check(settled(content::StreamData::GetIndex()).has_value());
        // An older version's progress, which every rebuild takes.
        Preferences::setInt(GameData::LEGACY_TURN_COUNT, 41);
        Preferences::setInt(GameData::LEGACY_BEST_LEVEL, 2);
    }
    ~Store() {
        Preferences::close();
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }
};

// The stored record; it must always be readable by now.
progress::PersistentDataHolder stored() {
    const HolderPtr h = GameData::GetFromPreferences();
    check(h && h->data);
    return *h;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Store store;
    platform::LogCapture quiet;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    // Without a second copy, so that a text that does not read is rebuilt; the damaged text
    // kept by the previous input goes.
    Preferences::deleteKey(GameData::SERIALIZED_DATA_BACKUP);
    const std::string damagedKey = std::string(GameData::SERIALIZED_DATA_DAMAGED) + "1";
    Preferences::deleteKey(damagedKey);
    Preferences::setString(GameData::SERIALIZED_DATA, text);

    // The reader alone: a holder or a RecordFormatError, nothing else.
    std::optional<progress::PersistentDataHolder> direct;
    try {
        const HolderPtr h = GameData::GetFromPreferences();
        check(h != nullptr);
        direct = *h;
    } catch (const progress::RecordFormatError&) {
    }

    // The whole path: the stored record as it is, or one rebuilt and stored in its place.
    const auto got = settled(GameData::Get(false));
    check(got && *got && (*got)->data);
    if (direct && direct->data) {
        check(**got == *direct);
    } else {
        check(stored() == **got);
        check((*got)->data->globalTurnCount == 41 && (*got)->data->bestStoryLevelIdx == 2);
        // Malformed text is logged under its key; empty text and an empty holder are not.
        if (direct || text.empty())
            check(quiet.count(platform::LogLevel::Error) == 0);
        else
            check(quiet.contains(platform::LogLevel::Error, GameData::SERIALIZED_DATA));
        // A text that did not read is kept, never only overwritten.
        if (!direct && !text.empty()) check(Preferences::getString(damagedKey) == text);
    }

    for (const auto& line : quiet.lines())
        for (unsigned char c : line.text) check(c >= 0x20 && c != 0x7F);  // no control bytes

    // A won level and a lost one change it as play does; what is written reads back whole.
    const progress::PersistentDataHolder before = **got;
    settledOk(GameData::endLevel(progress::GameMode::story, 3, "levels.story.fuzz", 17)
                  .then([](const progress::LevelResult&) {}));
    settledOk(GameData::incTurnCount(5));
    settledOk(GameData::increaseStat("fuzz", 1));
    const progress::PersistentDataHolder after = stored();
    check(after.data->acquiredKeys == before.data->acquiredKeys);
    check(after.data->consumedKeys == before.data->consumedKeys);
    check(after.data->globalTurnCount >= before.data->globalTurnCount);
    check(after.data->bestStoryLevelIdx >= before.data->bestStoryLevelIdx);
    check(progress::holderFromJson(progress::toJson(after)) == after);

    // The small settings read any stored text without throwing.
    for (const char* key : {"lang", GameData::CURRENT_MODE, GameData::LAST_SYNC_TIME,
                            GameData::AUTOSAVE, GameData::LAST_EDITED_LEVEL})
        Preferences::setString(key, text);
    (void)GameData::Lang();
    (void)GameData::getCurrentMode();
    (void)GameData::getLastSyncTime();
    check(!GameData::AutoSave());
    check(GameData::LastEditedLevel() == text);
    for (const char* key :
         {"lang", GameData::CURRENT_MODE, GameData::AUTOSAVE, GameData::LAST_EDITED_LEVEL})
        Preferences::deleteKey(key);
    return 0;
}
