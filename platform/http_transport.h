// What the HTTP client (platform/http.h) asks of the backend that moves its requests; natively
// curl's multi interface in the module zelvane-curl.so (platform/backend_loader.h), opened
// with the first request, so that a run that sends nothing never loads curl.
#pragma once

#include <cstddef>
#include <functional>

#include "platform/http.h"

namespace zelvane::platform {

class HttpTransport {
public:
    virtual ~HttpTransport() = default;
    // Starts a request; `done` gets its answer from a later pump(), or at once when it cannot
    // start (an answer with status 0 and the error).
    virtual void start(HttpRequest request, std::function<void(HttpResponse)> done) = 0;
    // Moves the transfers on and delivers the finished ones; how many finished.
    virtual int pump() = 0;
    // Waits up to `milliseconds` for network activity (not longer than needed).
    virtual void wait(int milliseconds) = 0;
    virtual size_t pending() const = 0;
};

// The name the curl backend is registered or opened under.
inline constexpr const char* HTTP_BACKEND = "curl";

}  // namespace zelvane::platform
