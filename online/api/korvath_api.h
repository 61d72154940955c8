// KorvathAPI: the client of the maker's web service. It authorises this device for an e-mail
// account, checks and rotates the access token, uploads and downloads the progress record,
// sets the account's language, checks reward codes and reads the add-on version and index.
//
// Every operation returns at once; its promise (or callback) settles on the main thread when
// Http::pump() delivers the answer. Requests go through platform::Http (certificates always
// checked, the timeout of the online settings). Requests for an account carry the cookie
// "token=<token>;deviceid=<device>;service=Zelvane"; an answer's Set-Cookie item
// "nextToken=<value>;" replaces the stored token. The token and the activation secret live in
// the protected credential storage and are never written to the log.
//
// Without a usable web service address (OnlineSettings::apiUrl) nothing is sent: every
// operation fails as if the service could not be reached.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "content/stream_data.h"
#include "platform/http.h"
#include "platform/promise.h"
#include "progress/record/persistent_data.h"

namespace zelvane::online::api {

// A failure of the web service, with the player's message (translated when it was built).
class ApiException : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The service refuses the access token (expired or never issued): authorise again.
class InvalidTokenException : public ApiException {
public:
    using ApiException::ApiException;
};

// The body of a failed answer.
struct ErrorResponse {
    std::string errorKey;
    std::string errorMessage;
};

class KorvathAPI {
public:
    static constexpr const char* SERVICE = "Zelvane";
    // Preference keys (the first two in the protected credential storage).
    static constexpr const char* TOKEN_KEY = "token";
    static constexpr const char* ACTIVATION_KEY = "activation";
    static constexpr const char* EMAIL_KEY = "email";
    // The browser build's copies of the Cookie and Set-Cookie headers, which a page cannot
    // send or read (the service exposes the second through CORS).
    static constexpr const char* BROWSER_COOKIE = "X-Zelvane-Cookie";
    static constexpr const char* BROWSER_SET_COOKIE = "X-Zelvane-Set-Cookie";

    // The web service's base address (from the online settings); empty when none is set.
    static std::string API_URL();
    // API_URL + "/zvl/addons": the add-on files lie below it.
    static std::string ADDONS_URL();

    // --- exchanges ------------------------------------------------------------------------
    // Asks the service to e-mail the player a confirmation link for this device: draws and
    // stores a new activation secret first. Rejects (nothing sent) for an e-mail that is not
    // one address.
    static platform::Promise<void> AuthorizeDevice(const std::string& email);
    // AuthCheck with the first token of `email`, this device and the stored activation secret.
    static platform::Promise<void> CheckInitialToken(const std::string& email);
    // GET /data: resolves when the service accepts the token.
    static platform::Promise<void> AuthCheck(const std::string& token);
    // GET /data: the service's copy of the record.
    static platform::Promise<progress::PersistentDataHolder> GetData(const std::string& token);
    // POST /data with the record's JSON: the service's copy after the upload.
    static platform::Promise<progress::PersistentDataHolder> SaveData(
        const std::string& token, const std::string& serializedData);
    // PUT /lang?value=<lang>; a failure is only logged.
    static void SetLang(const std::string& lang, const std::string& token);
    // GET /keyCheck?key=<key>: the number of keys the code is worth (> 0); a code the service
    // answers with 0 or less rejects with the translation of "keys.error." + its reason.
    static platform::Promise<std::int32_t> KeyCheck(const std::string& key);
    // GET /: calls back with the current add-on version, or nothing when the service cannot
    // be reached or its answer cannot be read.
    static void GetZVLAddonsVersion(std::function<void(std::optional<std::string>)> callback);
    // GET /zvl/addons/addonsIndex.json: the add-on index (every path a content path).
    static platform::Promise<content::StreamDataIndex> GetAddonsIndex();

    // --- helpers ------------------------------------------------------------------------------
    // Stores the Set-Cookie (or X-Zelvane-Set-Cookie) item "nextToken" of an answer as the
    // token (flushed), when there.
    static void UpdateAPIToken(const platform::HttpResponse& answer);
    // The shortest text between "<name>=" and the next ";" at the first place "<name>=" occurs
    // in `header`; empty when there is none (an item at the end without ";" is not found).
    static std::string ReadCookieValue(std::string_view header, std::string_view name);
    // 128 lower-case hexadecimal digits: HMAC-SHA512, keyed with the activation secret, of
    // prefix + e-mail + separator + device + product tag + secret + suffix (online settings).
    static std::string generateInitialToken(const std::string& email, const std::string& deviceid,
                                            const std::string& activationSecret);
    // Two lower-case hexadecimal digits per byte.
    static std::string ByteToString(const std::vector<std::uint8_t>& bytes);
    // 16 strong random bytes as "0A-1B-...": 16 upper-case pairs joined by "-" (47 characters).
    static std::string NewActivationSecret();
    // The error of a failed answer: InvalidTokenException for the error key "InvalidToken",
    // otherwise an ApiException with the translated message (see docs/online.md).
    static platform::Error GetApiErrorException(const platform::HttpResponse& answer);
    // Why a text cannot be sent as the account's e-mail (empty when it can): one address,
    // at most 254 bytes, no white space, control bytes, ';' or ','.
    static std::string emailProblem(std::string_view email);

    // The cookie headers.
    static platform::HttpHeaders tokenCookie(const std::string& token);
    static platform::HttpHeaders emailCookie(const std::string& email);

private:
    static platform::Promise<platform::HttpResponse> send(platform::HttpRequest request);
};

}  // namespace zelvane::online::api
