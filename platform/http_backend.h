// What the HTTP client's backends (http_curl.cpp natively, http_fetch.cpp in the browser) share
// with its common part (http.cpp). Internal to the engine layer.
#pragma once

#include <string_view>

#include "platform/http.h"

namespace zelvane::platform::http_backend {

// True when the names are equal ignoring ASCII case (header names).
bool sameName(std::string_view a, std::string_view b);
// The text without leading and trailing white space.
std::string_view trim(std::string_view s);
// Adds a "Name: value" line of an answer's head to `headers` (both parts trimmed); other lines
// are ignored. False when the line is a status line ("HTTP/1.1 200 OK").
bool addHeaderLine(std::string_view line, HttpHeaders& headers);

}  // namespace zelvane::platform::http_backend
