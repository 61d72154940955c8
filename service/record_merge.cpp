// Checking and merging progress records member by member; the JSON texts of dates and devices
// are kept exactly as the game wrote them.
#include "service/record_merge.h"

#include <cstdint>
#include <limits>
#include <stdexcept>

namespace zelvane::service {
namespace {

// Validates an uploaded progress record and combines it with the stored one. readHolder parses the
// text, guarantees a "data" member and checks the types of the known members, so that mergeUpload
// can read them as 32-bit integers without checking again. Errors are std::invalid_argument naming
// the path of the member, such as "data.score.7". The functions keep no state, and mergeUpload
// works on a copy of the upload.
bool isInt32(const Json& v) {
    if (!v.is_number_integer()) return false;
    // Unsigned values are compared as such: 18446744073709551615 read as a signed number would
    // become -1 and pass. A number written as 3.0 is a float and was refused above.
    if (v.is_number_unsigned()) return v.get<uint64_t>() <= std::numeric_limits<int32_t>::max();
    int64_t i = v.get<int64_t>();
    return i >= std::numeric_limits<int32_t>::min() && i <= std::numeric_limits<int32_t>::max();
}

void need(bool ok, const std::string& where, const char* what) {
    if (!ok) throw std::invalid_argument(where + " must be " + what);
}

void checkTransactions(const Json& map, const std::string& name) {
    need(map.is_object(), name, "an object");
    for (const auto& [key, t] : map.items()) {
        std::string where = name + "." + key;
        need(t.is_object(), where, "an object");
        // Absent members are accepted; only those present must have the right type.
        if (t.contains("date")) need(t["date"].is_string(), where + ".date", "a text");
        if (t.contains("device")) need(t["device"].is_string(), where + ".device", "a text");
        if (t.contains("amount")) need(isInt32(t["amount"]), where + ".amount", "a 32-bit integer");
    }
}

void checkRecord(const Json& d) {
    need(d.is_object(), "data", "an object or null");
    for (const char* name : {"score", "stat"})
        if (d.contains(name)) {
            need(d[name].is_object(), std::string("data.") + name, "an object");
            for (const auto& [key, v] : d[name].items())
                need(isInt32(v), std::string("data.") + name + "." + key, "a 32-bit integer");
        }
    for (const char* name :
         {"bestStoryLevelIdx", "globalTurnCount", "lastChallengeLevelIdx", "lastMultiLevelIdx"})
        if (d.contains(name))
            need(isInt32(d[name]), std::string("data.") + name, "a 32-bit integer");
    for (const char* name : {"acquiredKeys", "consumedKeys"})
        if (d.contains(name)) checkTransactions(d[name], std::string("data.") + name);
}

}  // namespace

Json readHolder(const std::string& text) {
    Json holder;
    try {
        holder = Json::parse(text);
    } catch (const Json::exception& e) {
        throw std::invalid_argument(std::string("the body is no JSON: ") + e.what());
    }
    need(holder.is_object(), "the body", "a JSON object");
    if (!holder.contains("data") || holder["data"].is_null()) {
        // A missing member is written as null, because mergeUpload reads "data" from a const
        // object, where the key must exist.
        holder["data"] = nullptr;
        return holder;
    }
    checkRecord(holder["data"]);
    return holder;
}

Json mergeUpload(const Json& upload, const std::optional<Json>& stored) {
    // Nothing to merge: the stored holder is the answer, or the empty upload itself for a new
    // account.
    if (upload["data"].is_null()) return stored ? *stored : upload;
    if (!stored || !stored->contains("data") || (*stored)["data"].is_null()) return upload;
    Json out = upload;
    Json& d = out["data"];
    const Json& s = (*stored)["data"];
    if (s.contains("score")) {
        Json& score = d["score"];
        // The lookup above inserts null when the upload has no scores, so it is made an object
        // before being filled.
        if (!score.is_object()) score = Json::object();
        // With 12 uploaded and 9 stored the result is 9; a score known to only one side is kept as
        // it is.
        for (const auto& [id, v] : s["score"].items())
            score[id] =
                score.contains(id) ? Json(std::min(score[id].get<int32_t>(), v.get<int32_t>())) : v;
    }
    for (const char* name : {"acquiredKeys", "consumedKeys"}) {
        if (!s.contains(name)) continue;
        Json& mine = d[name];
        if (!mine.is_object()) mine = Json::object();
        // On a shared key the uploaded entry stays whole; its fields are not mixed with the stored
        // ones.
        for (const auto& [key, t] : s[name].items())
            if (!mine.contains(key)) mine[key] = t;
    }
    // These only grow: 40 uploaded against 55 stored gives 55. Members not handled in this
    // function, such as "stat", come from the upload alone.
    for (const char* name : {"globalTurnCount", "bestStoryLevelIdx"})
        if (s.contains(name))
            d[name] = d.contains(name) ? std::max(d[name].get<int32_t>(), s[name].get<int32_t>())
                                       : s[name].get<int32_t>();
    return out;
}

}  // namespace zelvane::service
