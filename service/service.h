// The web service: the HTTP(S) server with every exchange the game's web client makes, over a
// Store. Start it, ask its port, stop it; it may run in-process (tests) or as the program.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "service/log.h"
#include "service/mailer.h"
#include "service/settings.h"
#include "service/store.h"

namespace httplib {
class Server;
struct Request;
struct Response;
}  // namespace httplib

namespace zelvane::service {

class Service {
public:
    // Opens the store and the mailer the settings name; throws std::runtime_error or
    // std::invalid_argument on bad settings. `log` must outlive the service. `clock` gives
    // Unix seconds (tests move it; default: the system clock).
    Service(Settings settings, Log& log, std::function<int64_t()> clock = {});
    ~Service();
    Service(const Service&) = delete;
    Service& operator=(const Service&) = delete;

    // Binds and starts answering on a background thread; returns the port (the chosen one
    // when the settings ask for port 0). Throws std::runtime_error when it cannot listen.
    int start();
    // Stops answering and waits for the thread. Idempotent.
    void stop();
    // Blocks until stop() (from another thread or a signal handler's helper).
    void wait();

    int port() const { return port_; }
    Store& store() { return *store_; }
    const Settings& settings() const { return settings_; }
    // The add-on version announced at "/".
    const std::string& addonsVersion() const { return addonsVersion_; }

private:
    struct Auth;
    void routes();
    bool authenticate(const httplib::Request& req, httplib::Response& res, Auth& auth);
    std::string clientAddress(const httplib::Request& req) const;
    bool limited(const std::string& kind, const std::string& subject, int limit,
                 httplib::Response& res);
    void handleAuth(const httplib::Request& req, httplib::Response& res);
    void handleConfirmPage(const httplib::Request& req, httplib::Response& res);
    void handleConfirm(const httplib::Request& req, httplib::Response& res);
    void handleGetData(const httplib::Request& req, httplib::Response& res);
    void handlePostData(const httplib::Request& req, httplib::Response& res);
    void handleLang(const httplib::Request& req, httplib::Response& res);
    void handleKeyCheck(const httplib::Request& req, httplib::Response& res);
    void handleAddonFile(const httplib::Request& req, httplib::Response& res);
    void handleTracking(const httplib::Request& req, httplib::Response& res);
    int64_t now() const { return clock_(); }

    Settings settings_;
    Log& log_;
    std::function<int64_t()> clock_;
    std::unique_ptr<Store> store_;
    std::unique_ptr<Mailer> mailer_;
    std::unique_ptr<httplib::Server> server_;
    std::string addonsVersion_;
    std::string contentRoot_;
    std::thread thread_;
    int port_ = 0;
};

// The add-on version of a content folder: a digest of its index and of every level it lists
// ("" without an index).
std::string computeAddonsVersion(const std::string& contentDir);

// The value of the cookie `name` in a "Cookie" request header ("a=1;b=2" or "a=1; b=2"),
// empty when absent.
std::string cookieValue(const std::string& header, const std::string& name);

// The week a Unix time falls in, counted from 1 at 2019-11-11 00:00 UTC.
int64_t weeklyIndex(int64_t unixSeconds);

}  // namespace zelvane::service
