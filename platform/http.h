// The HTTP client: GET, POST and PUT with request headers and raw bodies, answered through
// promises on the main thread. Requests run in the background, never blocking the frame
// (natively libcurl's multi interface, in the browser its XMLHttpRequest through emscripten's
// fetch); their completions are delivered by pump(), which the app calls once per frame.
// Certificates and host names are always checked for HTTPS.
//
// A request's promise always resolves, with the answer or with status 0 and the transport
// error when no answer came; callers decide what a status means. In the browser the page's
// rules apply as well: a cross-origin server must allow the request (CORS), the browser keeps
// the cookies and leaves out the request headers it reserves (Cookie, Host, User-Agent, ...).
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/promise.h"

namespace zelvane::platform {

using HttpHeaders = std::vector<std::pair<std::string, std::string>>;

struct HttpRequest {
    std::string method = "GET";  // "GET", "POST" or "PUT"
    std::string url;
    HttpHeaders headers;
    std::string body;         // raw bytes, sent with POST and PUT
    std::string contentType;  // the Content-Type of the body, when not empty
    long timeoutSeconds = 30;
};

struct HttpResponse {
    long status = 0;      // the HTTP status; 0 when no answer came
    std::string text;     // the body
    HttpHeaders headers;  // of the final answer, in the order received
    // Empty on status 200; otherwise the status line ("HTTP/1.1 404 Not Found"; in the browser,
    // which hides the protocol version, "HTTP 404 Not Found") or the transport error.
    std::string error;

    // The first header of that name (case-insensitive), or nothing.
    std::optional<std::string> header(std::string_view name) const;
};

class Http {
public:
    static Promise<HttpResponse> send(HttpRequest request);
    static Promise<HttpResponse> get(std::string url, HttpHeaders headers = {});
    static Promise<HttpResponse> post(std::string url, std::string body, std::string contentType,
                                      HttpHeaders headers = {});
    static Promise<HttpResponse> put(std::string url, std::string body, std::string contentType,
                                     HttpHeaders headers = {});

    // Advances every request and settles the finished ones (their continuations run here).
    // Returns the number settled. Main thread, once per frame.
    static int pump();
    // Waits up to `milliseconds` for network activity of a running request (tools and tests
    // that have no frame loop); returns at once when none runs, and always in the browser,
    // which reports only between frames.
    static void wait(int milliseconds);
    // Requests sent and not yet settled.
    static size_t pending();

    // Percent-encoding of a URL query value (RFC 3986 unreserved characters kept).
    static std::string urlEncode(std::string_view text);

    // A PEM file of certificate authorities trusted for HTTPS besides the system's (a
    // deployment's own authority); empty for none. A file that cannot be read is logged and
    // adds nothing. Applies to requests sent afterwards; ignored in the browser, which trusts
    // its own store.
    static void setExtraCaFile(std::string path);
    static const std::string& extraCaFile();
};

}  // namespace zelvane::platform
