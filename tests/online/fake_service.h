// A stand-in for the web service and the analytics server on loopback: it records every
// request and answers through a handler the test sets (200 with an empty JSON object by
// default). Also the fixture of the online tests: a private content store with the online
// settings pointed at the fake service and a fixed device identifier.
#pragma once

#include <httplib.h>

#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "online/api/online_settings.h"
#include "platform/credentials.h"
#include "platform/device.h"
#include "platform/log.h"
#include "platform/preferences.h"
#include "tests/content/content_fixture.h"

namespace zelvane::testing {

struct Recorded {
    std::string method, path, query, cookie, contentType, body;
    std::multimap<std::string, std::string> params;
};

class FakeService {
public:
    using Handler = std::function<void(const httplib::Request&, httplib::Response&)>;

    FakeService() {
        auto route = [this](const httplib::Request& req, httplib::Response& res) {
            Handler h;
            {
                std::lock_guard<std::mutex> lock(mutex_);
                Recorded r{req.method,
                           req.path,
                           "",
                           req.get_header_value("Cookie"),
                           req.get_header_value("Content-Type"),
                           req.body,
                           {}};
                for (const auto& [k, v] : req.params) r.params.emplace(k, v);
                const auto q = req.target.find('?');
                if (q != std::string::npos) r.query = req.target.substr(q + 1);
                requests_.push_back(std::move(r));
                h = handler_;
            }
            if (h)
                h(req, res);
            else
                res.set_content("{}", "application/json");
        };
        server_.Get(".*", route);
        server_.Post(".*", route);
        server_.Put(".*", route);
        server_.set_keep_alive_max_count(1);
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        waitUntilRunning(server_);
    }
    ~FakeService() { stop(); }
    FakeService(const FakeService&) = delete;
    FakeService& operator=(const FakeService&) = delete;

    // Stops answering: later requests find no server.
    void stop() {
        if (!thread_.joinable()) return;
        server_.stop();
        thread_.join();
    }
    std::string url() const { return "http://127.0.0.1:" + std::to_string(port_); }
    void answer(Handler h) {
        std::lock_guard<std::mutex> lock(mutex_);
        handler_ = std::move(h);
    }
    std::vector<Recorded> requests() {
        std::lock_guard<std::mutex> lock(mutex_);
        return requests_;
    }
    // The requests of one path.
    std::vector<Recorded> requests(const std::string& path) {
        std::vector<Recorded> out;
        for (auto& r : requests())
            if (r.path == path) out.push_back(r);
        return out;
    }
    void clear() {
        std::lock_guard<std::mutex> lock(mutex_);
        requests_.clear();
    }

private:
    httplib::Server server_;
    std::thread thread_;
    int port_ = 0;
    std::mutex mutex_;
    Handler handler_;
    std::vector<Recorded> requests_;
};

inline constexpr const char* DEVICE_ID = "0123456789abcdef0123456789abcdef";

class OnlineTest : public ContentTest {
protected:
    void SetUp() override {
        ContentTest::SetUp();
        platform::Preferences::setString(platform::Device::ID_KEY, DEVICE_ID);
        online::api::OnlineSettings s;
        s.apiUrl = service.url();
        s.matomoBaseUrl = service.url() + "/piwik.php";
        s.timeoutSeconds = 5;
        online::api::Online::set(s);
    }
    void TearDown() override {
        // Answers still on their way belong to this test, not to the next one's store.
        for (int i = 0; i < 1000 && platform::Http::pending() > 0; ++i) {
            platform::Http::pump();
            platform::Http::wait(5);
        }
        online::api::Online::set({});
        ContentTest::TearDown();
    }
    // Points the client at a port where nothing answers.
    void serviceAbsent() {
        service.stop();
        online::api::OnlineSettings s = online::api::Online::settings();
        s.apiUrl = service.url();
        online::api::Online::set(s);
    }
    // A JSON answer with a status.
    static FakeService::Handler json(int status, std::string body, std::string setCookie = "") {
        return [=](const httplib::Request&, httplib::Response& res) {
            res.status = status;
            if (!setCookie.empty()) res.set_header("Set-Cookie", setCookie);
            res.set_content(body, "application/json");
        };
    }
    static std::string token() { return platform::Credentials::get("token").value_or(""); }

    FakeService service;
};

}  // namespace zelvane::testing
