// The service's log: timestamped lines to a file, standard error or a capture for tests.
// Thread-safe. Nothing secret (tokens, activation secrets, cookies, passwords) is ever written.
#pragma once

#include <fmt/format.h>

#include <cstdio>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>

namespace zelvane::service {

class Log {
public:
    // Lines go to standard error.
    Log() = default;
    // Lines go to `sink` (tests); it is called under the log's lock.
    explicit Log(std::function<void(std::string_view)> sink) : sink_(std::move(sink)) {}
    Log(const Log&) = delete;
    Log& operator=(const Log&) = delete;
    ~Log();

    // Appends lines to the file at `path`; throws std::runtime_error when it cannot be opened.
    void openFile(const std::string& path);

    // Writes one line: "<UTC time> <level> <text>".
    void write(std::string_view level, std::string_view text);
    void info(std::string_view text) { write("info", text); }
    void warning(std::string_view text) { write("warning", text); }
    void error(std::string_view text) { write("error", text); }
    template <class... A>
    void info(fmt::format_string<A...> f, A&&... a) {
        write("info", fmt::format(f, std::forward<A>(a)...));
    }
    template <class... A>
    void warning(fmt::format_string<A...> f, A&&... a) {
        write("warning", fmt::format(f, std::forward<A>(a)...));
    }
    template <class... A>
    void error(fmt::format_string<A...> f, A&&... a) {
        write("error", fmt::format(f, std::forward<A>(a)...));
    }

private:
    std::mutex mutex_;
    std::function<void(std::string_view)> sink_;
    std::FILE* file_ = nullptr;
};

}  // namespace zelvane::service
