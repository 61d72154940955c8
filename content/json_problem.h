// How the content readers word a JSON problem for logs: nlohmann's message without its
// "[json.exception.parse_error.101] " tag, and with the bytes of its excerpt of the text that
// are not printable ASCII shown as '?' (a damaged file may hold anything).
#pragma once

#include <exception>
#include <string>
#include <string_view>

namespace zelvane::content {

// The message of a reader's exception, fit for a log line.
inline std::string jsonProblem(const std::exception& e) {
    std::string_view what = e.what();
    if (what.substr(0, 16) == "[json.exception.") {
        const size_t close = what.find("] ");
        if (close != std::string_view::npos) what.remove_prefix(close + 2);
    }
    std::string out(what);
    for (char& c : out)
        if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) >= 0x7F) c = '?';
    return out;
}

}  // namespace zelvane::content
