// The program: start-up from the options, one frame function, shut-down. The host calls
// runFrame() once per frame (a native loop on the desktop, the browser's animation frame on
// the web) and never blocks in it.
#pragma once

#include <memory>
#include <string>

#include "app/options.h"

namespace zelvane::app {

class App {
public:
    App();
    ~App();
    App(const App&) = delete;
    App& operator=(const App&) = delete;

    // Prepares everything for the first frame. Returns 0, or the exit status to end with
    // (the reason is already on stderr).
    int start(const Options& options);
    // Runs one frame; false when the program should end.
    bool runFrame();
    // The exit status once runFrame() has answered false.
    int exitStatus() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace zelvane::app
