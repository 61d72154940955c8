// Log sinks and the console sink.
#include "platform/log.h"

#include <cstdio>

namespace zelvane::platform {

namespace {

// Keeps one shared set of sinks and console settings behind state(), and hands a written line
// first to stderr, then to the sinks. LogCapture works through the same state: it installs a sink
// that stores lines and removes it when destroyed. Nothing here locks, so the calls must stay on
// one thread.
struct SinkEntry {
    int id;
    log::Sink sink;
};

struct LogState {
    std::vector<SinkEntry> sinks;
    int nextId = 1;
    LogLevel consoleLevel = LogLevel::Info;
    // A count, not a flag, so that captures can overlap: with two silencing ones alive it is 2,
    // and the console speaks again at 0.
    int consoleMuted = 0;
};

LogState& state() {
    static LogState s;
    return s;
}

const char* prefix(LogLevel level) {
    switch (level) {
        case LogLevel::Info:
            return "";
        case LogLevel::Warning:
            return "warning: ";
        case LogLevel::Error:
            return "error: ";
    }
    return "";
}

}  // namespace

namespace log {

void write(LogLevel level, std::string_view text) {
    auto& s = state();
    if (s.consoleMuted == 0 && level >= s.consoleLevel) {
        // A string_view need not end in NUL, so its length is passed as the precision.
        std::fprintf(stderr, "%s%.*s\n", prefix(level), static_cast<int>(text.size()), text.data());
    }
    const LogLine line{level, std::string(text)};
    // Copy: a sink may install or remove sinks.
    const auto sinks = s.sinks;
    for (const auto& e : sinks) e.sink(line);
}

void setConsoleLevel(LogLevel minimum) { state().consoleLevel = minimum; }

int addSink(Sink sink) {
    auto& s = state();
    // Ids are not reused after removal, so an old id cannot remove a newer sink.
    const int id = s.nextId++;
    s.sinks.push_back({id, std::move(sink)});
    return id;
}

void removeSink(int id) {
    auto& sinks = state().sinks;
    for (auto it = sinks.begin(); it != sinks.end(); ++it)
        if (it->id == id) {
            sinks.erase(it);
            return;
        }
}

}  // namespace log

LogCapture::LogCapture(bool silenceConsole) : silenced_(silenceConsole) {
    // The sink holds this object's address, which is why the destructor must remove it.
    sinkId_ = log::addSink([this](const LogLine& l) { lines_.push_back(l); });
    if (silenced_) ++state().consoleMuted;
}

LogCapture::~LogCapture() {
    log::removeSink(sinkId_);
    if (silenced_) --state().consoleMuted;
}

bool LogCapture::contains(LogLevel level, std::string_view text) const {
    for (const auto& l : lines_)
        if (l.level == level && l.text.find(text) != std::string::npos) return true;
    return false;
}

int LogCapture::count(LogLevel level) const {
    int n = 0;
    for (const auto& l : lines_) n += l.level == level;
    return n;
}

}  // namespace zelvane::platform
