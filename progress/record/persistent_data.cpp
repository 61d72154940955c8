// JSON form of the progress record.
#include "progress/record/persistent_data.h"

#include <fmt/format.h>

#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>

#include "platform/json_form.h"

namespace zelvane::progress {

using Json = nlohmann::ordered_json;

namespace {

// Map keys and dates of the text appear in messages; control characters do not go to logs.
[[noreturn]] void fail(std::string_view path, std::string_view problem) {
    std::string message = fmt::format("{}: {}", path, problem);
    for (char& c : message)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
    throw RecordFormatError(message);
}

std::string kind(const Json& v) {
    switch (v.type()) {
        case Json::value_t::string:
            return "a string";
        case Json::value_t::boolean:
            return "a boolean";
        case Json::value_t::array:
            return "an array";
        case Json::value_t::object:
            return "an object";
        default:
            return "a number";
    }
}

std::int32_t readInt(const Json& v, std::string_view path) {
    if (v.is_number_integer() || v.is_number_unsigned()) {
        if (v.is_number_unsigned() &&
            v.get<std::uint64_t>() > std::numeric_limits<std::int32_t>::max())
            fail(path, "integer out of range");
        const auto i = v.get<std::int64_t>();
        if (i < std::numeric_limits<std::int32_t>::min() ||
            i > std::numeric_limits<std::int32_t>::max())
            fail(path, "integer out of range");
        return static_cast<std::int32_t>(i);
    }
    if (v.is_number_float()) {
        const double d = v.get<double>();
        if (std::floor(d) != d || d < std::numeric_limits<std::int32_t>::min() ||
            d > std::numeric_limits<std::int32_t>::max())
            fail(path, fmt::format("expected an integer, got {}", d));
        return static_cast<std::int32_t>(d);
    }
    fail(path, "expected an integer, got " + kind(v));
}

void readIntMember(const Json& object, const char* name, std::int32_t& out, std::string_view path) {
    auto it = object.find(name);
    if (it == object.end() || it->is_null()) return;
    out = readInt(*it, fmt::format("{}.{}", path, name));
}

const Json* objectMember(const Json& object, const char* name, std::string_view path) {
    auto it = object.find(name);
    if (it == object.end() || it->is_null()) return nullptr;
    if (!it->is_object())
        fail(fmt::format("{}.{}", path, name), "expected an object, got " + kind(*it));
    return &*it;
}

Json toJson(const std::map<std::string, std::int32_t>& m) {
    Json j = Json::object();
    for (const auto& [k, v] : m) j[k] = v;
    return j;
}

Json transactionJson(const KeyTransaction& t) {
    Json j = Json::object();
    j["date"] = t.date.toIso8601();
    j["device"] = t.device;
    j["amount"] = t.amount;
    return j;
}

Json toJson(const std::map<std::string, KeyTransaction>& m) {
    Json j = Json::object();
    for (const auto& [k, v] : m) j[k] = transactionJson(v);
    return j;
}

KeyTransaction readTransaction(const Json& v, const std::string& path) {
    if (!v.is_object()) fail(path, "expected an object, got " + kind(v));
    KeyTransaction t;
    // Shown in local time like every date read, also when the text has none.
    t.date = t.date.toLocal();
    if (auto it = v.find("date"); it != v.end() && !it->is_null()) {
        if (!it->is_string()) fail(path + ".date", "expected a date text, got " + kind(*it));
        const auto date = DateTime::parse(it->get_ref<const std::string&>());
        if (!date) fail(path + ".date", "not a date: " + it->get<std::string>());
        t.date = date->toLocal();
    }
    if (auto it = v.find("device"); it != v.end() && !it->is_null()) {
        if (!it->is_string()) fail(path + ".device", "expected a string, got " + kind(*it));
        t.device = it->get<std::string>();
    }
    readIntMember(v, "amount", t.amount, path);
    return t;
}

void readIntMap(const Json& data, const char* name, std::map<std::string, std::int32_t>& out) {
    const Json* m = objectMember(data, name, "data");
    if (m == nullptr) return;
    for (auto it = m->begin(); it != m->end(); ++it)
        if (!it->is_null()) out[it.key()] = readInt(*it, fmt::format("data.{}.{}", name, it.key()));
}

void readKeyMap(const Json& data, const char* name, std::map<std::string, KeyTransaction>& out) {
    const Json* m = objectMember(data, name, "data");
    if (m == nullptr) return;
    for (auto it = m->begin(); it != m->end(); ++it)
        if (!it->is_null())
            out[it.key()] = readTransaction(*it, fmt::format("data.{}.{}", name, it.key()));
}

}  // namespace

KeyTransaction KeyTransaction::create(std::int32_t keyCount, std::string device) {
    return KeyTransaction{DateTime::now(), std::move(device), keyCount};
}

ChangeNotif ChangeNotif::create(std::string dataType, std::string key,
                                std::optional<std::string> newValue) {
    return ChangeNotif{std::move(dataType), std::move(key), std::move(newValue)};
}

std::string toJson(const PersistentDataHolder& holder) {
    Json j = Json::object();
    if (!holder.data) {
        j["data"] = nullptr;
        return j.dump();
    }
    const PersistentData& d = *holder.data;
    Json data = Json::object();
    data["score"] = toJson(d.score);
    data["bestStoryLevelIdx"] = d.bestStoryLevelIdx;
    data["globalTurnCount"] = d.globalTurnCount;
    data["acquiredKeys"] = toJson(d.acquiredKeys);
    data["consumedKeys"] = toJson(d.consumedKeys);
    data["stat"] = toJson(d.stat);
    data["lastChallengeLevelIdx"] = d.lastChallengeLevelIdx;
    data["lastMultiLevelIdx"] = d.lastMultiLevelIdx;
    j["data"] = std::move(data);
    return j.dump(-1, ' ', false, Json::error_handler_t::replace);
}

PersistentDataHolder holderFromJson(std::string_view text) {
    Json j;
    try {
        j = Json::parse(text.begin(), text.end());
    } catch (const Json::exception& e) {
        throw RecordFormatError("not valid JSON: " + platform::json_form::problemText(e));
    }
    if (!j.is_object()) fail("record", "expected an object, got " + kind(j));
    PersistentDataHolder holder;
    const Json* data = objectMember(j, "data", "record");
    if (data == nullptr) return holder;
    PersistentData& d = holder.data.emplace();
    readIntMap(*data, "score", d.score);
    readIntMember(*data, "bestStoryLevelIdx", d.bestStoryLevelIdx, "data");
    readIntMember(*data, "globalTurnCount", d.globalTurnCount, "data");
    readKeyMap(*data, "acquiredKeys", d.acquiredKeys);
    readKeyMap(*data, "consumedKeys", d.consumedKeys);
    readIntMap(*data, "stat", d.stat);
    readIntMember(*data, "lastChallengeLevelIdx", d.lastChallengeLevelIdx, "data");
    readIntMember(*data, "lastMultiLevelIdx", d.lastMultiLevelIdx, "data");
    return holder;
}

std::string toJson(const KeyTransaction& transaction) {
    return transactionJson(transaction).dump();
}

std::string dateToJson(const DateTime& date) { return Json(date.toIso8601()).dump(); }

std::optional<DateTime> dateFromJson(std::string_view text) {
    try {
        const Json j = Json::parse(text.begin(), text.end());
        if (!j.is_string()) return std::nullopt;
        return DateTime::parse(j.get_ref<const std::string&>());
    } catch (const Json::exception&) {
        return std::nullopt;
    }
}

}  // namespace zelvane::progress
