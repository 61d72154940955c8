// The progress record as the service keeps it: checked on upload, and merged with the stored
// copy so that nothing earned on any device is lost.
#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>

namespace zelvane::service {

using Json = nlohmann::ordered_json;

// Reads an uploaded holder ({"data": {...}} or {"data": null}); throws std::invalid_argument
// naming the first member of a wrong type. Members the service does not know are kept.
Json readHolder(const std::string& text);

// The stored copy after an upload: the uploaded record wins, except that scores keep the lower
// of the two, key earnings and spendings present only in the stored copy are added, and the
// global turn count and the story progress keep the larger. `stored` absent or without data:
// the upload as it is. An upload without data leaves the stored copy unchanged.
Json mergeUpload(const Json& upload, const std::optional<Json>& stored);

}  // namespace zelvane::service
