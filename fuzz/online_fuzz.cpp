// What the web service answers: the body of a failed answer read into the player's error, at
// every status the client tells apart, and a Set-Cookie header searched for the rotated token.
#include <cstddef>
#include <cstdint>
#include <exception>
#include <string>
#include <string_view>

#include "online/api/korvath_api.h"

namespace {

using namespace zelvane;
using online::api::ApiException;
using online::api::KorvathAPI;

void check(bool ok) {
    if (!ok) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    for (const long status : {0L, 401L, 403L, 500L}) {
        platform::HttpResponse r;
        r.status = status;
        r.text = text;
        r.error = "HTTP " + std::to_string(status);
        const platform::Error e = KorvathAPI::GetApiErrorException(r);
        // Always an error of the web service, never another kind escaping to the caller.
        try {
            std::rethrow_exception(e);
        } catch (const ApiException&) {
        } catch (...) {
            check(false);
        }
    }
    // The token found is a part of the header, after "nextToken=", up to a ';' of its line.
    const std::string token = KorvathAPI::ReadCookieValue(text, "nextToken");
    if (!token.empty()) {
        const size_t at = text.find("nextToken=" + token + ";");
        check(at != std::string::npos);
        check(token.find_first_of(";\r\n") == std::string::npos);
    }
    return 0;
}
