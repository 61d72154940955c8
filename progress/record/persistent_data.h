// The progress record: PersistentData (best levels, scores, the lifetime turn count, keys
// earned and spent, free counters) in its holder, the key transactions and the change notes
// of a merge, and their JSON form. The same JSON is stored on the device and exchanged with
// the web service, so member names and order are fixed:
//   {"data":{"score":{..},"bestStoryLevelIdx":0,"globalTurnCount":0,"acquiredKeys":{..},
//            "consumedKeys":{..},"stat":{..},"lastChallengeLevelIdx":-1,"lastMultiLevelIdx":0}}
// with each key transaction {"date":"<ISO 8601>","device":"..","amount":1}.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "progress/record/date_time.h"

namespace zelvane::progress {

// One earning or spending of keys.
struct KeyTransaction {
    DateTime date;       // when, in local time
    std::string device;  // the device's identifier
    std::int32_t amount = 0;

    // A transaction dated now (local time) by the device `device`.
    static KeyTransaction create(std::int32_t keyCount, std::string device);
    friend bool operator==(const KeyTransaction&, const KeyTransaction&) = default;
};

// One change found by a merge or an add-on download.
struct ChangeNotif {
    std::string dataType;  // "acquireKeys", "consumedKeys", "newLevel", "updatedLevel"
    std::string key;
    std::optional<std::string> newValue;

    static ChangeNotif create(std::string dataType, std::string key,
                              std::optional<std::string> newValue);
    friend bool operator==(const ChangeNotif&, const ChangeNotif&) = default;
};

class PersistentData {
public:
    // Best (lowest) turn count per level id; 9999: never completed.
    std::map<std::string, std::int32_t> score;
    // Story: one past the last story level won in order; never decreases.
    std::int32_t bestStoryLevelIdx = 0;
    // Turns played in all levels, won or lost.
    std::int32_t globalTurnCount = 0;
    // Keys earned, by source (a level id, a weekly code or a reward code).
    std::map<std::string, KeyTransaction> acquiredKeys;
    // Keys spent, by what they opened (a challenge chapter).
    std::map<std::string, KeyTransaction> consumedKeys;
    // Free named counters.
    std::map<std::string, std::int32_t> stat;
    // Challenges: one past the last challenge level won.
    std::int32_t lastChallengeLevelIdx = -1;
    // Multi: one past the last multi level won.
    std::int32_t lastMultiLevelIdx = 0;

    friend bool operator==(const PersistentData&, const PersistentData&) = default;
};

// The stored form of the record; `data` is absent in a holder read from text without it.
class PersistentDataHolder {
public:
    std::optional<PersistentData> data;
    friend bool operator==(const PersistentDataHolder&, const PersistentDataHolder&) = default;
};

// Text that is not a record: invalid JSON or a member of the wrong type.
class RecordFormatError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The record's JSON text, compact, members in the order above.
std::string toJson(const PersistentDataHolder& holder);
// Reads a record. Unknown members are ignored, missing ones keep their constructed values, a
// null map or number counts as missing; "data": null (or no "data") gives an empty holder.
// Integers may also be written as whole numbers with a fraction part (12.0). Throws
// RecordFormatError.
PersistentDataHolder holderFromJson(std::string_view text);

// The JSON text of one transaction (the new value of a merge's change note).
std::string toJson(const KeyTransaction& transaction);

// The JSON form of one date: a quoted ISO 8601 text.
std::string dateToJson(const DateTime& date);
// Reads that form; nothing when the text is not one.
std::optional<DateTime> dateFromJson(std::string_view text);

}  // namespace zelvane::progress
