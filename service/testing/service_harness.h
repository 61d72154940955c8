// Starting the web service for a test: in-process on a free loopback port with its own SQLite
// store in a temporary folder (or a given store), a clock the test moves, the log kept in
// memory, and helpers that play the player's part (opening the confirmation link).
#pragma once

#include <httplib.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "service/service.h"

namespace zelvane::service::testing {

class ServiceHarness {
public:
    // Starts the service with `settings`, whose port, address, plain HTTP and (when empty or
    // the default) store are replaced by test values. Throws when it cannot start.
    explicit ServiceHarness(Settings settings = {}) {
        char pattern[] = "/tmp/zelvane-service-XXXXXX";
        if (!mkdtemp(pattern)) throw std::runtime_error("no temporary folder");
        dir_ = pattern;
        if (settings.database.empty() || settings.database == Settings{}.database)
            settings.database = "sqlite:" + (dir_ / "store.db").string();
        settings.listen = "127.0.0.1";
        settings.port = 0;
        if (settings.tlsCert.empty()) settings.plainHttp = true;
        log_ = std::make_unique<Log>([this](std::string_view line) {
            std::lock_guard lock(linesMutex_);
            lines_.emplace_back(line);
        });
        try {
            service_ = std::make_unique<Service>(settings, *log_, [this] { return now_.load(); });
            service_->start();
        } catch (...) {
            service_.reset();
            std::error_code ec;
            std::filesystem::remove_all(dir_, ec);
            throw;
        }
    }
    ~ServiceHarness() {
        service_.reset();
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }

    Service& service() { return *service_; }
    int port() const { return service_->port(); }
    // "http://127.0.0.1:PORT" (https with a certificate).
    std::string url() const {
        return std::string(service_->settings().tlsCert.empty() ? "http" : "https") +
               "://127.0.0.1:" + std::to_string(port());
    }
    // A plain HTTP client of the service.
    httplib::Client client() const { return httplib::Client("127.0.0.1", port()); }
    // A folder removed with the harness.
    const std::filesystem::path& folder() const { return dir_; }

    // The service's clock, Unix seconds; starts at the real time.
    int64_t now() const { return now_.load(); }
    void advance(int64_t seconds) { now_ += seconds; }

    // Every log line so far.
    std::vector<std::string> logLines() const {
        std::lock_guard lock(linesMutex_);
        return lines_;
    }
    std::string logText() const {
        std::string all;
        for (const auto& l : logLines()) all += l;
        return all;
    }
    // The code of the last confirmation link written to the log (no SMTP relay in tests).
    std::optional<std::string> lastConfirmationCode() const {
        static const std::regex link(R"(/auth/confirm\?code=([0-9a-f]{64}))");
        std::optional<std::string> code;
        for (const auto& l : logLines()) {
            std::smatch m;
            if (std::regex_search(l, m, link)) code = m[1].str();
        }
        return code;
    }
    // The player accepts the last requested device, as the e-mail's link and button do.
    bool acceptLastDevice() {
        auto code = lastConfirmationCode();
        if (!code) return false;
        auto c = client();
        auto r = c.Post("/auth/confirm", httplib::Params{{"code", *code}});
        return r && r->status == 200;
    }

private:
    std::filesystem::path dir_;
    std::atomic<int64_t> now_{std::chrono::duration_cast<std::chrono::seconds>(
                                  std::chrono::system_clock::now().time_since_epoch())
                                  .count()};
    mutable std::mutex linesMutex_;
    std::vector<std::string> lines_;
    std::unique_ptr<Log> log_;
    std::unique_ptr<Service> service_;
};

// The program zelvane-service as a child process on a free loopback port, plain HTTP; stopped
// with SIGTERM when the object ends.
class ServiceProcess {
public:
    // Starts `program` with `args` (settings and a command) after the loopback settings, and
    // waits for its "listening on port N" line. Throws when it does not start.
    ServiceProcess(const std::string& program, std::vector<std::string> args) {
        int out[2];
        if (pipe(out) != 0) throw std::runtime_error("no pipe");
        std::vector<std::string> argv = {program, "--listen",     "127.0.0.1", "--port",
                                         "0",     "--plain-http", "on"};
        argv.insert(argv.end(), args.begin(), args.end());
        pid_ = fork();
        if (pid_ == 0) {
            dup2(out[1], 1);
            close(out[0]);
            close(out[1]);
            std::vector<char*> raw;
            for (auto& a : argv) raw.push_back(a.data());
            raw.push_back(nullptr);
            execv(program.c_str(), raw.data());
            _exit(127);
        }
        close(out[1]);
        std::string line;
        char c = 0;
        while (read(out[0], &c, 1) == 1 && c != '\n') line += c;
        close(out[0]);
        std::smatch m;
        if (!std::regex_search(line, m, std::regex("listening on port ([0-9]+)"))) {
            stop();
            throw std::runtime_error("zelvane-service did not start: " + line);
        }
        port_ = std::stoi(m[1].str());
    }
    ~ServiceProcess() { stop(); }
    ServiceProcess(const ServiceProcess&) = delete;
    ServiceProcess& operator=(const ServiceProcess&) = delete;

    int port() const { return port_; }
    httplib::Client client() const { return httplib::Client("127.0.0.1", port_); }
    // Sends SIGTERM and returns the exit status (-1 when it did not exit normally).
    int stop() {
        if (pid_ <= 0) return status_;
        kill(pid_, SIGTERM);
        int st = 0;
        waitpid(pid_, &st, 0);
        pid_ = 0;
        status_ = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
        return status_;
    }

private:
    pid_t pid_ = 0;
    int port_ = 0;
    int status_ = -1;
};

}  // namespace zelvane::service::testing
