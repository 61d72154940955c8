// A throw-away PostgreSQL for tests: initdb into a temporary folder, started with pg_ctl on a
// free loopback port, trusted local logins, stopped and removed at the end. When the test runs
// as root (initdb refuses to), the server runs as the "postgres" user (or "nobody").
#pragma once

#include <netinet/in.h>
#include <pwd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

namespace zelvane::service::testing {

class PostgresServer {
public:
    // The folder of initdb and pg_ctl from Debian's packages, if installed.
    static std::optional<std::filesystem::path> binaries() {
        std::error_code ec;
        std::optional<std::filesystem::path> best;
        for (const auto& e : std::filesystem::directory_iterator("/usr/lib/postgresql", ec)) {
            auto bin = e.path() / "bin";
            if (std::filesystem::exists(bin / "initdb") && std::filesystem::exists(bin / "pg_ctl"))
                if (!best || bin > *best) best = bin;
        }
        return best;
    }

    // Starts a server; `error()` tells why when `ok()` is false.
    PostgresServer() {
        auto bin = binaries();
        if (!bin) {
            error_ = "no PostgreSQL binaries";
            return;
        }
        char pattern[] = "/tmp/zelvane-pg-XXXXXX";
        if (!mkdtemp(pattern)) {
            error_ = "no temporary folder";
            return;
        }
        dir_ = pattern;
        std::string run;
        if (geteuid() == 0) {
            const char* user = getpwnam("postgres") ? "postgres" : "nobody";
            passwd* pw = getpwnam(user);
            if (!pw || chown(dir_.c_str(), pw->pw_uid, pw->pw_gid) != 0) {
                error_ = "cannot give the folder to the server's user";
                return;
            }
            run = std::string("runuser -u ") + user + " -- ";
        }
        std::string data = (dir_ / "data").string();
        std::string init = run + (*bin / "initdb").string() + " -A trust -U zelvane -N -D " + data +
                           " >" + (dir_ / "initdb.log").string() + " 2>&1";
        if (std::system(init.c_str()) != 0) {
            error_ = "initdb failed: see " + (dir_ / "initdb.log").string();
            return;
        }
        stop_ =
            run + (*bin / "pg_ctl").string() + " -D " + data + " -m immediate stop >/dev/null 2>&1";
        // Another test may take the free port first: try a few.
        for (int attempt = 0; attempt < 3 && !ok_; ++attempt) {
            port_ = freePort();
            std::string start =
                run + (*bin / "pg_ctl").string() + " -D " + data + " -w -t 60 -l " +
                (dir_ / "server.log").string() + " -o \"-p " + std::to_string(port_) + " -k " +
                dir_.string() +
                " -c listen_addresses=127.0.0.1 -c fsync=off\" start >/dev/null 2>&1";
            ok_ = std::system(start.c_str()) == 0;
        }
        if (!ok_) {
            error_ = "pg_ctl start failed: see " + (dir_ / "server.log").string();
            stop_.clear();
        }
    }
    ~PostgresServer() {
        if (!stop_.empty()) (void)std::system(stop_.c_str());
        std::error_code ec;
        if (!dir_.empty()) std::filesystem::remove_all(dir_, ec);
    }
    PostgresServer(const PostgresServer&) = delete;
    PostgresServer& operator=(const PostgresServer&) = delete;

    bool ok() const { return ok_; }
    const std::string& error() const { return error_; }
    // The connection URI of the server's default database.
    std::string url() const {
        return "postgresql://zelvane@127.0.0.1:" + std::to_string(port_) + "/postgres";
    }

private:
    static int freePort() {
        int s = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t n = sizeof a;
        int port = 0;
        if (bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
            getsockname(s, reinterpret_cast<sockaddr*>(&a), &n) == 0)
            port = ntohs(a.sin_port);
        close(s);
        return port;
    }
    std::filesystem::path dir_;
    std::string error_;
    std::string stop_;
    int port_ = 0;
    bool ok_ = false;
};

}  // namespace zelvane::service::testing
