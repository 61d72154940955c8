// The web service's reader and merge of uploaded progress records. The input is an upload, a
// NUL byte and the stored copy. Nothing may escape but the reader's refusal; a merged record
// must read back, keep every key the stored copy had, keep the lower scores, and merging the
// stored copy into it once more must change nothing.
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>

#include "service/record_merge.h"

namespace {

using zelvane::service::Json;

void check(bool ok) {
    if (!ok) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string input(reinterpret_cast<const char*>(data), size);
    size_t nul = input.find('\0');
    std::string uploadText = input.substr(0, nul);
    std::string storedText = nul == std::string::npos ? "" : input.substr(nul + 1);
    Json upload, stored;
    try {
        upload = zelvane::service::readHolder(uploadText);
        stored = zelvane::service::readHolder(storedText);
    } catch (const std::invalid_argument&) {
        return 0;
    }
    Json merged = zelvane::service::mergeUpload(upload, stored);
    Json again = zelvane::service::readHolder(merged.dump());
    check(again == merged);
    check(zelvane::service::mergeUpload(merged, stored) == merged);
    if (upload["data"].is_null() || stored["data"].is_null()) return 0;
    const Json& m = merged["data"];
    const Json& s = stored["data"];
    for (const char* name : {"acquiredKeys", "consumedKeys"})
        if (s.contains(name))
            for (const auto& [key, t] : s[name].items()) check(m.at(name).contains(key));
    if (s.contains("score"))
        for (const auto& [id, v] : s["score"].items()) check(m.at("score").at(id) <= v);
    return 0;
}
