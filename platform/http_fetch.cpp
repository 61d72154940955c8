// The HTTP client in the browser, on emscripten's fetch (the browser's XMLHttpRequest). The
// browser runs the requests and reports their ends between frames; the report only marks the
// transfer finished, and pump() settles it, so continuations run inside the frame as with curl.
// The browser follows redirects, checks certificates and keeps cookies itself. Headers that a
// page may not set (Cookie, Host, User-Agent, ...) are left out of a request, with a warning;
// a cross-origin server must allow the request (CORS), and shows only the headers it exposes.
#include <emscripten/emscripten.h>
#include <emscripten/fetch.h>
#include <fmt/format.h>

#include <cctype>
#include <cstring>
#include <memory>
#include <vector>

#include "platform/http.h"
#include "platform/http_backend.h"
#include "platform/log.h"

// An absolute http or https URL that the browser can parse: XMLHttpRequest.open throws on any
// other, and a JavaScript exception must not cross the game's frames.
EM_JS(int, zelvaneHttpUrlUsable, (const char* url), {
    try {
        var protocol = new URL(UTF8ToString(url)).protocol;
        return protocol == 'http:' || protocol == 'https:' ? 1 : 0;
    } catch (e) {
        return 0;
    }
});

namespace zelvane::platform {

namespace {

struct Transfer {
    Promise<HttpResponse> promise;
    HttpResponse response;
    std::string url;
    std::string body;
    std::vector<std::string> headerText;  // name, value, name, value, ...
    emscripten_fetch_t* fetch = nullptr;
    double startedAt = 0;  // ms, emscripten_get_now()
    long timeoutSeconds = 0;
    bool finished = false;  // the browser has reported the end (or it never started)
};

struct Client {
    std::vector<std::unique_ptr<Transfer>> transfers;  // in the order sent

    ~Client() {
        // Closing a running fetch reports an abort; nobody is left to hear it.
        for (auto& t : transfers) {
            if (t->fetch == nullptr) continue;
            t->fetch->userData = nullptr;
            emscripten_fetch_close(t->fetch);
        }
    }
};

Client& client() {
    static Client c;
    return c;
}

// Called by the browser, between frames (or at once inside emscripten_fetch when the request
// cannot be sent); the answer is read and the fetch closed in pump().
void onEnd(emscripten_fetch_t* fetch) {
    auto* t = static_cast<Transfer*>(fetch->userData);
    if (t == nullptr) return;
    t->fetch = fetch;
    t->finished = true;
}

// Header names are tokens; values have no line breaks (setRequestHeader would throw).
bool isToken(std::string_view name) {
    static constexpr std::string_view SPECIALS = "!#$%&'*+-.^_`|~";
    if (name.empty()) return false;
    for (const char ch : name) {
        const auto c = static_cast<unsigned char>(ch);
        if (!std::isalnum(c) && SPECIALS.find(ch) == std::string_view::npos) return false;
    }
    return true;
}

bool isFieldValue(std::string_view value) {
    return value.find_first_of(std::string_view("\r\n\0", 3)) == std::string_view::npos;
}

// The request headers the browser reserves for itself (the Fetch standard's list).
bool isForbidden(std::string_view name) {
    // clang-format off
    static constexpr std::string_view FORBIDDEN[] = {
        "Accept-Charset", "Accept-Encoding", "Access-Control-Request-Headers",
        "Access-Control-Request-Method", "Connection", "Content-Length", "Cookie", "Cookie2",
        "Date", "DNT", "Expect", "Host", "Keep-Alive", "Origin", "Referer", "Set-Cookie", "TE",
        "Trailer", "Transfer-Encoding", "Upgrade", "Via"};
    // clang-format on
    for (const std::string_view f : FORBIDDEN)
        if (http_backend::sameName(name, f)) return true;
    for (const std::string_view prefix : {std::string_view("Proxy-"), std::string_view("Sec-")})
        if (name.size() >= prefix.size() &&
            http_backend::sameName(name.substr(0, prefix.size()), prefix))
            return true;
    return false;
}

// Why the request cannot be sent as it is; empty when it can.
std::string problemOf(const HttpRequest& request) {
    if (request.method != "GET" && request.method != "POST" && request.method != "PUT")
        return "Unsupported HTTP method " + request.method;
    if (zelvaneHttpUrlUsable(request.url.c_str()) == 0)
        return "Not an http or https URL: " + request.url;
    for (const auto& [name, value] : request.headers)
        if (!isToken(name) || !isFieldValue(value)) return "Malformed request header " + name;
    return {};
}

// Reads the answer of a finished fetch into the response and closes the fetch.
void collect(Transfer& t) {
    emscripten_fetch_t* f = t.fetch;
    if (f == nullptr) return;
    HttpResponse& r = t.response;
    r.status = f->status;
    if (f->data != nullptr) r.text.assign(f->data, static_cast<size_t>(f->numBytes));
    const size_t size = emscripten_fetch_get_response_headers_length(f);
    if (size > 0) {
        std::string head(size + 1, '\0');
        emscripten_fetch_get_response_headers(f, head.data(), head.size());
        head.resize(std::strlen(head.c_str()));
        std::string_view rest = head;
        while (!rest.empty()) {
            const size_t end = rest.find('\n');
            http_backend::addHeaderLine(rest.substr(0, end), r.headers);
            rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
        }
    }
    if (r.status == 0) {
        const double elapsed = emscripten_get_now() - t.startedAt;
        const bool timedOut = t.timeoutSeconds > 0 &&
                              elapsed >= 1000.0 * static_cast<double>(t.timeoutSeconds) - 50.0;
        r.error = timedOut
                      ? fmt::format("No answer from {} within {} seconds", t.url, t.timeoutSeconds)
                      : fmt::format("No answer from {} (network error, or refused by the browser)",
                                    t.url);
    } else if (r.status != 200) {
        r.error = f->statusText[0] != '\0' ? fmt::format("HTTP {} {}", r.status, f->statusText)
                                           : fmt::format("HTTP {}", r.status);
    }
    f->userData = nullptr;
    emscripten_fetch_close(f);
    t.fetch = nullptr;
}

}  // namespace

Promise<HttpResponse> Http::send(HttpRequest request) {
    Client& c = client();
    c.transfers.push_back(std::make_unique<Transfer>());
    Transfer& t = *c.transfers.back();
    Promise<HttpResponse> promise = t.promise;
    t.response.error = problemOf(request);
    if (!t.response.error.empty()) {
        t.finished = true;  // answered at the next pump, like a failed transfer
        return promise;
    }
    t.url = std::move(request.url);
    t.body = std::move(request.body);
    t.timeoutSeconds = request.timeoutSeconds;
    if (!request.contentType.empty()) {
        t.headerText.emplace_back("Content-Type");
        t.headerText.push_back(std::move(request.contentType));
    }
    for (auto& [name, value] : request.headers) {
        if (isForbidden(name)) {
            log::warning("HTTP: the browser does not let a page set {}; {} {} goes without it",
                         name, request.method, t.url);
            continue;
        }
        t.headerText.push_back(std::move(name));
        t.headerText.push_back(std::move(value));
    }
    std::vector<const char*> headers;
    for (const std::string& text : t.headerText) headers.push_back(text.c_str());
    headers.push_back(nullptr);

    emscripten_fetch_attr_t attr;
    emscripten_fetch_attr_init(&attr);
    std::strcpy(attr.requestMethod, request.method.c_str());  // checked: GET, POST or PUT
    attr.attributes = EMSCRIPTEN_FETCH_LOAD_TO_MEMORY | EMSCRIPTEN_FETCH_REPLACE;
    attr.timeoutMSecs = static_cast<unsigned long>(t.timeoutSeconds) * 1000;
    attr.onsuccess = onEnd;
    attr.onerror = onEnd;
    attr.userData = &t;
    attr.requestHeaders = headers.data();  // copied by emscripten_fetch
    if (request.method != "GET") {
        attr.requestData = t.body.data();  // copied when the request is sent, below
        attr.requestDataSize = t.body.size();
    }
    t.startedAt = emscripten_get_now();
    emscripten_fetch_t* fetch = emscripten_fetch(&attr, t.url.c_str());
    if (fetch == nullptr) {
        t.response.error = "The HTTP request could not be started";
        t.finished = true;
    } else {
        t.fetch = fetch;
    }
    return promise;
}

int Http::pump() {
    Client& c = client();
    std::vector<std::unique_ptr<Transfer>> done;
    for (auto it = c.transfers.begin(); it != c.transfers.end();) {
        if ((*it)->finished) {
            collect(**it);
            done.push_back(std::move(*it));
            it = c.transfers.erase(it);
        } else {
            ++it;
        }
    }
    // Settled after the bookkeeping: a continuation may send new requests.
    for (auto& t : done) t->promise.resolve(std::move(t->response));
    return static_cast<int>(done.size());
}

// The browser reports only between frames; there is nothing to wait for inside one.
void Http::wait(int) {}

size_t Http::pending() { return client().transfers.size(); }

}  // namespace zelvane::platform
