// Log lines with a UTC time stamp, one write per line so processes sharing a file interleave
// whole lines.
#include "service/log.h"

#include <chrono>
#include <ctime>
#include <stdexcept>

namespace zelvane::service {

Log::~Log() {
    if (file_) std::fclose(file_);
}

void Log::openFile(const std::string& path) {
    std::FILE* f = std::fopen(path.c_str(), "a");
    if (!f) throw std::runtime_error("cannot open the log file " + path);
    std::lock_guard lock(mutex_);
    if (file_) std::fclose(file_);
    file_ = f;
}

void Log::write(std::string_view level, std::string_view text) {
    std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm tm{};
    gmtime_r(&now, &tm);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y-%m-%dT%H:%M:%SZ", &tm);
    std::string line = fmt::format("{} {} {}\n", stamp, level, text);
    std::lock_guard lock(mutex_);
    if (sink_) {
        sink_(line);
    } else {
        std::FILE* out = file_ ? file_ : stderr;
        std::fwrite(line.data(), 1, line.size(), out);
        std::fflush(out);
    }
}

}  // namespace zelvane::service
