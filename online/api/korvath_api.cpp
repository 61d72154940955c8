// The web service client: requests, cookies, token rotation and the mapping of failures.
#include "online/api/korvath_api.h"

#include <fmt/format.h>

#include <cctype>
#include <nlohmann/json.hpp>

#include "content/localisation.h"
#include "online/api/online_settings.h"
#include "platform/credentials.h"
#include "platform/crypto.h"
#include "platform/device.h"
#include "platform/log.h"
#include "platform/preferences.h"

namespace zelvane::online::api {

using content::StreamData;
using platform::HttpHeaders;
using platform::HttpRequest;
using platform::HttpResponse;
using platform::Promise;

namespace {

// The answer's text as JSON; throws std::runtime_error with a short, printable reason (the
// parser's own message quotes raw bytes of the answer).
nlohmann::json readJson(const std::string& text) {
    try {
        return nlohmann::json::parse(text);
    } catch (const nlohmann::json::parse_error& e) {
        // ApiException derives from std::runtime_error, so GetApiErrorException and
        // GetZVLAddonsVersion catch this as std::exception and still get its text.
        throw ApiException(
            fmt::format("The server's answer is not valid JSON (at byte {})", e.byte));
    }
}

// A text member of an object; `fallback` when absent or null; throws when of another type.
std::string textMember(const nlohmann::json& j, const char* name, std::string fallback = "") {
    // find gives end() for an array or a number as well, so without this check such an answer
    // would pass for an object that merely lacks the member.
    if (!j.is_object()) throw ApiException("The server's answer is not a JSON object");
    const auto it = j.find(name);
    if (it == j.end() || it->is_null()) return fallback;
    if (!it->is_string())
        throw ApiException(fmt::format("The server's answer has a {} that is not a text", name));
    return it->get<std::string>();
}

// Turns the record reader's own error type into ApiException, so a bad record fails GetData and
// SaveData with the same type as their other failures.
progress::PersistentDataHolder readHolder(const std::string& text) {
    try {
        return progress::holderFromJson(text);
    } catch (const progress::RecordFormatError& e) {
        throw ApiException(fmt::format("The server's record cannot be read: {}", e.what()));
    }
}

// Joins the items without escaping: cookieOf("token", "ab") on device D gives
// "token=ab;deviceid=D;service=Zelvane". The value must therefore hold no ';', which would end its
// item early.
std::string cookieOf(std::string_view first, std::string_view value) {
    return fmt::format("{}={};deviceid={};service={}", first, value,
                       platform::Device::uniqueIdentifier(), KorvathAPI::SERVICE);
}

// Header names are compared without regard to case. Just the first argument is folded, so the
// second must already be in lower case.
bool sameName(std::string_view name, std::string_view lowerCase) {
    if (name.size() != lowerCase.size()) return false;
    // The cast matters because std::tolower is undefined for a negative char.
    for (size_t i = 0; i < name.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(name[i])) != lowerCase[i]) return false;
    return true;
}

// The second name is KorvathAPI::BROWSER_SET_COOKIE in lower case; the two must be changed
// together.
bool isSetCookie(std::string_view name) {
    return sameName(name, "set-cookie") || sameName(name, "x-zelvane-set-cookie");
}

// Rejects a promise of T with the error of a failed answer.
template <class T>
Promise<T> failed(const HttpResponse& r) {
    return Promise<T>::rejected(KorvathAPI::GetApiErrorException(r));
}

}  // namespace

std::string KorvathAPI::API_URL() { return Online::settings().apiUrl; }
std::string KorvathAPI::ADDONS_URL() { return API_URL() + "/zvl/addons"; }

// The shared way out for every exchange: callers give a path in request.url and this puts the base
// address in front. An unusable address resolves with an error text rather than rejecting, so the
// callers' status checks handle it like any other failed answer.
Promise<HttpResponse> KorvathAPI::send(HttpRequest request) {
    const std::string base = API_URL();
    // The address is checked again here because Online::set stores its settings without checking
    // them.
    if (base.empty() || !Online::urlProblem(base, true).empty()) {
        HttpResponse none;
        none.error = base.empty() ? "No web service is configured" : Online::urlProblem(base, true);
        return Promise<HttpResponse>::resolved(std::move(none));
    }
    request.url = base + request.url;
    request.timeoutSeconds = Online::settings().timeoutSeconds;
    return platform::Http::send(std::move(request));
}

namespace {

// The browser keeps the Cookie header (and the answer's Set-Cookie) to itself: there the same
// texts also travel as X-Zelvane-Cookie and X-Zelvane-Set-Cookie, which a service may accept.
HttpHeaders cookieHeaders(std::string value) {
#ifdef __EMSCRIPTEN__
    return {{"Cookie", value}, {KorvathAPI::BROWSER_COOKIE, value}};
#else
    return {{"Cookie", std::move(value)}};
#endif
}

}  // namespace

HttpHeaders KorvathAPI::tokenCookie(const std::string& token) {
    return cookieHeaders(cookieOf("token", token));
}

HttpHeaders KorvathAPI::emailCookie(const std::string& email) {
    return cookieHeaders(cookieOf("email", email));
}

// The order of the checks does not show in the result, since each failure returns the same
// translated text.
std::string KorvathAPI::emailProblem(std::string_view email) {
    const std::string invalid =
        StreamData::T("synchronize.invalidEmail", "This is not an e-mail address.");
    if (email.empty() || email.size() > 254) return invalid;
    // Values up to 0x20 cover the space and the control bytes. Without the cast, bytes from 0x80
    // up would be negative where char is signed, and an address with UTF-8 letters would be
    // refused. A ';' would end the e-mail's item in the cookie.
    for (const char c : email)
        if (static_cast<unsigned char>(c) <= 0x20 || c == 0x7f || c == ';' || c == ',' ||
            c == '"' || c == '\\')
            return invalid;
    // Requires one '@' with text on both sides: "a@b" passes, while "@b", "ab", "a@" and "a@b@c"
    // fail. The npos test stands before at + 1 because npos + 1 wraps to 0.
    const auto at = email.find('@');
    if (at == 0 || at == std::string_view::npos || at + 1 >= email.size() ||
        email.find('@', at + 1) != std::string_view::npos)
        return invalid;
    return "";
}

// --- exchanges ------------------------------------------------------------------------------

Promise<void> KorvathAPI::AuthorizeDevice(const std::string& email) {
    // Checked before a secret is drawn, so a mistyped address leaves the stored activation secret
    // as it was.
    if (const std::string p = emailProblem(email); !p.empty())
        return Promise<void>::rejected(std::make_exception_ptr(ApiException(p)));
    std::string secret;
    // A failure to draw random bytes becomes a rejection, so it reaches the caller through the
    // promise like the others.
    try {
        secret = NewActivationSecret();
    } catch (const std::exception& e) {
        return Promise<void>::rejected(std::make_exception_ptr(ApiException(e.what())));
    }
    // CheckInitialToken reads this secret back later to compute the first token. Each new call
    // replaces it, after which the first token of an earlier request can no longer be computed
    // here.
    platform::Credentials::set(ACTIVATION_KEY, secret);
    const nlohmann::json body = {
        {"lang", std::string(content::languageName(content::storedLanguage()))},
        {"deviceDescription", platform::Device::name() + " (" + platform::Device::model() + ")"},
        {"activationSecret", secret}};
    HttpRequest req{"POST", "/auth", emailCookie(email), body.dump(), "application/json"};
    return send(std::move(req)).then([](const HttpResponse& r) {
        if (r.status != 200) return failed<void>(r);
        return Promise<void>::resolved();
    });
}

// The e-mail is part of the hashed message, so it must be spelled exactly as it was for
// AuthorizeDevice. With no stored secret an empty one is used, and the service's answer decides
// the outcome.
Promise<void> KorvathAPI::CheckInitialToken(const std::string& email) {
    const std::string secret = platform::Credentials::get(ACTIVATION_KEY).value_or("");
    return AuthCheck(generateInitialToken(email, platform::Device::uniqueIdentifier(), secret));
}

// Sends the same request as GetData but leaves the body unread, so a record that cannot be parsed
// does not make the token check fail.
Promise<void> KorvathAPI::AuthCheck(const std::string& token) {
    return send(HttpRequest{"GET", "/data", tokenCookie(token), "", "application/json"})
        .then([](const HttpResponse& r) {
            // Runs before the status check, so a new token is stored even when the answer is a
            // failure. The token passed in may be out of date from here on; later calls need the
            // stored one.
            UpdateAPIToken(r);
            if (r.status != 200) return failed<void>(r);
            return Promise<void>::resolved();
        });
}

Promise<progress::PersistentDataHolder> KorvathAPI::GetData(const std::string& token) {
    using Holder = progress::PersistentDataHolder;
    return send(HttpRequest{"GET", "/data", tokenCookie(token), "", "application/json"})
        .then([](const HttpResponse& r) {
            UpdateAPIToken(r);
            if (r.status != 200) return failed<Holder>(r);
            return Promise<Holder>::resolved(readHolder(r.text));
        });
}

// The text is sent as it stands. The answer's body is read as a record too, so a 200 with an
// unreadable record still counts as a failure.
Promise<progress::PersistentDataHolder> KorvathAPI::SaveData(const std::string& token,
                                                             const std::string& serializedData) {
    using Holder = progress::PersistentDataHolder;
    return send(
               HttpRequest{"POST", "/data", tokenCookie(token), serializedData, "application/json"})
        .then([](const HttpResponse& r) {
            UpdateAPIToken(r);
            if (r.status != 200) return failed<Holder>(r);
            return Promise<Holder>::resolved(readHolder(r.text));
        });
}

// The promise is dropped, so the caller gets no result; a token that comes with the answer is
// stored all the same.
void KorvathAPI::SetLang(const std::string& lang, const std::string& token) {
    send(HttpRequest{"PUT", "/lang?value=" + platform::Http::urlEncode(lang), tokenCookie(token)})
        .then([](const HttpResponse& r) {
            UpdateAPIToken(r);
            // The body is preferred for the log; when it is empty, as it is when nothing was sent,
            // the transport's error text stands in.
            if (r.status != 200)
                platform::log::error("Couldn't set the lang: {}",
                                     r.text.empty() ? r.error : r.text);
        });
}

// Carries no cookie and leaves the stored token alone, so it works without an account.
Promise<std::int32_t> KorvathAPI::KeyCheck(const std::string& key) {
    return send(HttpRequest{"GET", "/keyCheck?key=" + platform::Http::urlEncode(key)})
        .then([](const HttpResponse& r) {
            if (r.status != 200) return failed<std::int32_t>(r);
            const nlohmann::json j = readJson(r.text);
            if (!j.is_object()) throw ApiException("The server's answer is not a JSON object");
            // A missing or null amount stays 0 and takes the refusal path: {"reason":"used"}
            // rejects with the translation of "keys.error.used".
            std::int64_t amount = 0;
            if (const auto it = j.find("amount"); it != j.end() && !it->is_null()) {
                // Tested before get, which would otherwise cut 2.5 down to 2.
                if (!it->is_number_integer())
                    throw ApiException(
                        "The server's answer has an amount that is not a whole number");
                amount = it->get<std::int64_t>();
            }
            // The amount is read in 64 bits so that 3000000000 is seen as too large here instead
            // of wrapping in the cast; it is then refused like 0.
            if (amount > 0 && amount <= INT32_MAX)
                return Promise<std::int32_t>::resolved(static_cast<std::int32_t>(amount));
            return Promise<std::int32_t>::rejected(std::make_exception_ptr(
                ApiException(StreamData::T("keys.error." + textMember(j, "reason")))));
        });
}

void KorvathAPI::GetZVLAddonsVersion(std::function<void(std::optional<std::string>)> callback) {
    send(HttpRequest{"GET", "/"}).then([callback](const HttpResponse& r) {
        if (r.status != 200) {
            callback(std::nullopt);
            return;
        }
        std::optional<std::string> version;
        try {
            const nlohmann::json j = readJson(r.text);
            // The contains test must come first, because operator[] on a const object is undefined
            // for a missing key.
            if (!j.is_object() || !j.contains("zvl_addons") || !j["zvl_addons"].is_string())
                throw std::runtime_error("The server's answer has no text zvl_addons");
            version = j["zvl_addons"].get<std::string>();
        } catch (const std::exception& e) {
            platform::log::error(
                "Got a response from server but zvl_addons version couldn't be read.'{}", e.what());
        }
        // Called outside the try block, so an exception from the callback is not logged as an
        // unreadable answer. After a failed read, version is still empty.
        callback(version);
    });
}

Promise<content::StreamDataIndex> KorvathAPI::GetAddonsIndex() {
    using Index = content::StreamDataIndex;
    return send(HttpRequest{"GET", "/zvl/addons/addonsIndex.json"}).then([](const HttpResponse& r) {
        if (r.status != 200) return failed<Index>(r);
        // Tested before parsing, so an oversized answer costs no parsing work.
        if (r.text.size() > content::MAX_INDEX_FILE_BYTES)
            throw ApiException("The add-on index is larger than 1 MiB");
        try {
            return Promise<Index>::resolved(content::parseIndex(r.text, "addonsIndex.json"));
        } catch (const std::runtime_error& e) {
            throw ApiException(e.what());
        }
    });
}

// --- helpers ------------------------------------------------------------------------------------

void KorvathAPI::UpdateAPIToken(const HttpResponse& answer) {
    // The first cookie header with a non-empty nextToken wins and the rest are ignored. Headers
    // without one are skipped, so the token may come in the second of two Set-Cookie headers. With
    // none at all, the stored token stays.
    for (const auto& [name, value] : answer.headers) {
        if (!isSetCookie(name) || value.empty()) continue;
        const std::string next = ReadCookieValue(value, "nextToken");
        if (next.empty()) continue;
        platform::Credentials::set(TOKEN_KEY, next);
        platform::Preferences::flush();
        return;
    }
}

std::string KorvathAPI::ReadCookieValue(std::string_view header, std::string_view name) {
    // The first "<name>=" followed, on its line, by a ';': what the pattern "<name>=(.*?);"
    // finds, without a regular expression, whose matching recurses once per character and
    // would overflow the stack on a long header from a server.
    const std::string key = std::string(name) + "=";
    // For "nextToken=ab;path=/" the key is 10 characters long, the ';' is found at 12, and the
    // result is "ab".
    for (size_t at = header.find(key); at != std::string_view::npos;
         at = header.find(key, at + 1)) {
        const size_t from = at + key.size();
        // Stopping at a line break keeps a value from running into the next line. If the line or
        // the header ends before a ';', the search goes on with the next occurrence of the key.
        const size_t end = header.find_first_of(";\r\n", from);
        if (end != std::string_view::npos && header[end] == ';')
            return std::string(header.substr(from, end - from));
    }
    // An absent item and an empty one ("nextToken=;") look the same to the caller; UpdateAPIToken
    // skips both.
    return "";
}

// The secret serves twice, as the HMAC key and inside the message. The service must build the same
// bytes in the same order, so a change to a text or its place makes the first token differ.
std::string KorvathAPI::generateInitialToken(const std::string& email, const std::string& deviceid,
                                             const std::string& activationSecret) {
    const FirstTokenTexts& f = Online::settings().firstToken;
    const std::string message =
        f.prefix + email + f.separator + deviceid + f.productTag + activationSecret + f.suffix;
    return ByteToString(platform::crypto::hmacSha512(activationSecret, message));
}

std::string KorvathAPI::ByteToString(const std::vector<std::uint8_t>& bytes) {
    return platform::crypto::toHex(bytes);
}

// The finished text, dashes and upper case included, is what generateInitialToken uses as its key,
// not the raw bytes. Changing the format therefore changes the tokens.
std::string KorvathAPI::NewActivationSecret() {
    const auto bytes = platform::crypto::randomBytes(16);
    std::string out;
    for (size_t i = 0; i < bytes.size(); ++i) {
        if (i > 0) out += '-';
        // The width of 2 keeps the leading zero: byte 10 gives "0A", not "A".
        out += fmt::format("{:02X}", bytes[i]);
    }
    return out;
}

// Reads the body first, then picks the error in this order: no answer at all, a refused token,
// status 401, and last the message from the body.
platform::Error KorvathAPI::GetApiErrorException(const HttpResponse& answer) {
    ErrorResponse e;
    try {
        const nlohmann::json j = readJson(answer.text);
        e.errorKey = textMember(j, "errorKey");
        e.errorMessage = textMember(j, "errorMessage");
        // An error body without a message of its own: the answer's status line says what.
        if (e.errorKey.empty() && e.errorMessage.empty()) e.errorMessage = answer.error;
    } catch (const std::exception& reading) {
        // The reason replaces anything read so far. If errorKey is "InvalidToken" but errorMessage
        // is a number, the key is overwritten and the answer is not treated as a refused token.
        e.errorKey = e.errorMessage = reading.what();
    }
    // With no answer the body is usually empty and has just failed to parse; returning here keeps
    // that parse message from the player.
    if (answer.status == 0)
        return std::make_exception_ptr(ApiException(StreamData::T("ui.error.cantReachServer")));
    const std::string message =
        e.errorKey.empty() ? e.errorMessage : StreamData::T(e.errorKey, e.errorMessage);
    // Stands before the 401 test so that a 401 with this key still gives InvalidTokenException,
    // which callers can tell apart from a missing account.
    if (e.errorKey == "InvalidToken")
        return std::make_exception_ptr(InvalidTokenException(message));
    if (answer.status == 401)
        return std::make_exception_ptr(ApiException(StreamData::T("ui.error.noAccount")));
    return std::make_exception_ptr(ApiException(message));
}

}  // namespace zelvane::online::api
