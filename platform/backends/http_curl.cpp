// The HTTP client's transfers on libcurl's multi interface: requests advance inside pump(), on
// the main thread, without blocking (curl resolves names on its own thread). The module
// zelvane-curl.so natively (platform/http_transport.h).
#include <curl/curl.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>

#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "platform/http.h"
#include "platform/http_backend.h"
#include "platform/http_transport.h"
#include "platform/log.h"

namespace zelvane::platform {

namespace {

// Runs HTTP requests through one shared curl multi handle, without a thread of its own. start()
// builds a Transfer, hands curl pointers into it and files it under its easy handle. pump() then
// moves the data, during which onBody and onHeader fill the response, and finish() turns curl's
// result into a status or an error. The callback runs from pump(), or directly from start() when
// the request cannot be set up. A Transfer must keep its address while curl holds its handle,
// which is why it lives behind a unique_ptr.
struct Transfer {
    CURL* easy = nullptr;
    curl_slist* headerList = nullptr;
    std::function<void(HttpResponse)> done;
    HttpResponse response;
    std::string statusLine;
    char errorBuffer[CURL_ERROR_SIZE] = {};
    std::string caFile;  // extra authorities of this request

    ~Transfer() {
        // The easy handle goes first because it still refers to the header list, which curl does
        // not copy.
        if (easy != nullptr) curl_easy_cleanup(easy);
        curl_slist_free_all(headerList);
    }
};

struct Client {
    CURLM* multi = nullptr;
    std::map<CURL*, std::unique_ptr<Transfer>> transfers;

    ~Client() {
        // Transfers leave the multi handle before their easy handles are cleaned up. Without a
        // multi handle there are none, since start() files one only after handle() has succeeded.
        for (auto& [easy, t] : transfers) curl_multi_remove_handle(multi, easy);
        transfers.clear();
        if (multi != nullptr) {
            curl_multi_cleanup(multi);
            curl_global_cleanup();
        }
    }
    CURLM* handle() {
        if (multi == nullptr) {
            curl_global_init(CURL_GLOBAL_DEFAULT);
            multi = curl_multi_init();
        }
        return multi;
    }
};

// May run many times for one answer, so it appends. Returning a count other than the one received
// would make curl abort the transfer.
size_t onBody(char* data, size_t size, size_t count, void* user) {
    static_cast<Transfer*>(user)->response.text.append(data, size * count);
    return size * count;
}

size_t onHeader(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    const std::string_view line(data, size * count);
    if (!http_backend::addHeaderLine(line, t->response.headers)) {
        // A new answer begins (after a redirect or a 100 Continue): only the last one counts.
        t->statusLine = std::string(http_backend::trim(line));
        t->response.headers.clear();
    }
    return size * count;
}

// Adds the extra authorities of Http::setExtraCaFile to the connection's store, which curl has
// already filled with the system's: both are trusted. Verification itself stays on.
CURLcode addExtraAuthorities(CURL*, void* sslContext, void* user) {
    const auto* file = static_cast<const std::string*>(user);
    BIO* bio = BIO_new_file(file->c_str(), "r");
    if (bio == nullptr) {
        log::error("The certificate authority file {} cannot be read", *file);
        // Not an error for curl: the transfer goes on with the system's authorities alone.
        return CURLE_OK;
    }
    X509_STORE* store = SSL_CTX_get_cert_store(static_cast<SSL_CTX*>(sslContext));
    int added = 0;
    // Reads one certificate per round until no more can be read, so a file may hold several. The
    // store takes its own reference, hence the free.
    while (X509* cert = PEM_read_bio_X509(bio, nullptr, nullptr, nullptr)) {
        if (X509_STORE_add_cert(store, cert) == 1) ++added;
        X509_free(cert);
    }
    BIO_free(bio);
    if (added == 0) log::error("The certificate authority file {} holds no certificate", *file);
    return CURLE_OK;
}

// Must run while the easy handle is alive, as it asks it for the status. A status other than 200
// sets an error: a 404 gives its status line, such as "HTTP/1.1 404 Not Found", and a 204 counts
// too. When curl itself fails the status is 0, and text already received stays in the response.
void finish(Transfer& t, CURLcode result) {
    HttpResponse& r = t.response;
    if (result == CURLE_OK) {
        curl_easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &r.status);
        if (r.status != 200)
            r.error = t.statusLine.empty() ? "HTTP " + std::to_string(r.status) : t.statusLine;
    } else {
        r.status = 0;
        r.error =
            t.errorBuffer[0] != '\0' ? std::string(t.errorBuffer) : curl_easy_strerror(result);
    }
}

class CurlTransport final : public HttpTransport {
public:
    void start(HttpRequest request, std::function<void(HttpResponse)> done) override {
        Client& c = client_;
        auto t = std::make_unique<Transfer>();
        t->easy = curl_easy_init();
        CURLM* multi = c.handle();
        if (t->easy == nullptr || multi == nullptr) {
            t->response.error = "The HTTP client could not start";
            done(std::move(t->response));
            return;
        }
        CURL* e = t->easy;
        curl_easy_setopt(e, CURLOPT_URL, request.url.c_str());
        // Redirects are held to the same two schemes as the first address, so an answer cannot
        // lead to a file: URL. A ninth redirect fails the transfer.
        curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 1L);
        curl_easy_setopt(e, CURLOPT_MAXREDIRS, 8L);
        curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
        curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
        if (!Http::extraCaFile().empty()) {
            // A copy owned by the transfer: curl keeps the pointer given below and uses it later,
            // when a TLS connection is set up.
            t->caFile = Http::extraCaFile();
            curl_easy_setopt(e, CURLOPT_SSL_CTX_FUNCTION, addExtraAuthorities);
            curl_easy_setopt(e, CURLOPT_SSL_CTX_DATA, &t->caFile);
        }
        curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT, 15L);
        curl_easy_setopt(e, CURLOPT_TIMEOUT, request.timeoutSeconds);
        curl_easy_setopt(e, CURLOPT_ACCEPT_ENCODING, "");
        curl_easy_setopt(e, CURLOPT_USERAGENT, "Zelvane");
        curl_easy_setopt(e, CURLOPT_ERRORBUFFER, t->errorBuffer);
        curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, onBody);
        curl_easy_setopt(e, CURLOPT_WRITEDATA, t.get());
        curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, onHeader);
        curl_easy_setopt(e, CURLOPT_HEADERDATA, t.get());
        if (request.method == "GET") {
            curl_easy_setopt(e, CURLOPT_HTTPGET, 1L);
        } else {
            // The size must be set before the body is copied, otherwise curl measures it with
            // strlen and a body holding a zero byte is cut short. The copy is needed because
            // request is gone once start() returns.
            curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE,
                             static_cast<curl_off_t>(request.body.size()));
            curl_easy_setopt(e, CURLOPT_COPYPOSTFIELDS, request.body.c_str());
            if (request.method != "POST")
                curl_easy_setopt(e, CURLOPT_CUSTOMREQUEST, request.method.c_str());
        }
        // No body type unless given (curl would claim a form), and no waiting for 100 Continue.
        t->headerList = curl_slist_append(t->headerList, "Expect:");
        const std::string type = "Content-Type: " + request.contentType;
        t->headerList = curl_slist_append(
            t->headerList, request.contentType.empty() ? "Content-Type:" : type.c_str());
        for (const auto& [name, value] : request.headers) {
            // curl drops a header written as "name:" with nothing after it; "name;" is its form
            // for sending one with an empty value.
            const std::string line = value.empty() ? name + ";" : name + ": " + value;
            t->headerList = curl_slist_append(t->headerList, line.c_str());
        }
        curl_easy_setopt(e, CURLOPT_HTTPHEADER, t->headerList);
        if (curl_multi_add_handle(multi, e) != CURLM_OK) {
            t->response.error = "The HTTP request could not be started";
            done(std::move(t->response));
            return;
        }
        t->done = std::move(done);
        c.transfers.emplace(e, std::move(t));
    }

    int pump() override {
        Client& c = client_;
        if (c.multi == nullptr || c.transfers.empty()) return 0;
        int running = 0;
        curl_multi_perform(c.multi, &running);
        std::vector<std::unique_ptr<Transfer>> done;
        int left = 0;
        while (CURLMsg* msg = curl_multi_info_read(c.multi, &left)) {
            if (msg->msg != CURLMSG_DONE) continue;
            auto it = c.transfers.find(msg->easy_handle);
            if (it == c.transfers.end()) continue;
            // The message belongs to the multi handle and is invalid after the removal, so its
            // result is read first.
            finish(*it->second, msg->data.result);
            curl_multi_remove_handle(c.multi, msg->easy_handle);
            done.push_back(std::move(it->second));
            c.transfers.erase(it);
        }
        // Settled after the bookkeeping: a continuation may send new requests.
        for (auto& t : done) t->done(std::move(t->response));
        return static_cast<int>(done.size());
    }

    void wait(int milliseconds) override {
        Client& c = client_;
        if (c.multi == nullptr || c.transfers.empty()) return;
        // Sleeps until a socket is ready or the time is up; the caller still needs pump() to
        // settle finished transfers.
        curl_multi_poll(c.multi, nullptr, 0, milliseconds, nullptr);
    }

    size_t pending() const override { return client_.transfers.size(); }

private:
    Client client_;
};

}  // namespace
}  // namespace zelvane::platform

// The module's entry (platform/backend_loader.h).
extern "C" __attribute__((visibility("default"))) void* zelvane_curl_backend() {
    static zelvane::platform::CurlTransport transport;
    // The loader casts the void pointer straight to the interface type, so it has to be made from
    // exactly that base pointer.
    return static_cast<zelvane::platform::HttpTransport*>(&transport);
}
