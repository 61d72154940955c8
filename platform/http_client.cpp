// The HTTP client's requests on the desktop: handed to the curl backend, opened with the first
// request (platform/backend_loader.h). Without the backend a request fails with the reason.
#include "platform/backend_loader.h"
#include "platform/http.h"
#include "platform/http_transport.h"

namespace zelvane::platform {

namespace {

// The backend once a request has opened it: pumping and waiting never open it.
HttpTransport*& opened() {
    static HttpTransport* transport = nullptr;
    return transport;
}

}  // namespace

Promise<HttpResponse> Http::send(HttpRequest request) {
    std::string error;
    HttpTransport* transport = backend<HttpTransport>(HTTP_BACKEND, error);
    if (transport == nullptr) {
        HttpResponse failed;
        failed.error = "The HTTP client could not start: " + error;
        return Promise<HttpResponse>::resolved(std::move(failed));
    }
    opened() = transport;
    Promise<HttpResponse> promise;
    transport->start(std::move(request), [promise](HttpResponse response) mutable {
        promise.resolve(std::move(response));
    });
    return promise;
}

int Http::pump() { return opened() != nullptr ? opened()->pump() : 0; }

void Http::wait(int milliseconds) {
    if (opened() != nullptr) opened()->wait(milliseconds);
}

size_t Http::pending() { return opened() != nullptr ? opened()->pending() : 0; }

}  // namespace zelvane::platform
