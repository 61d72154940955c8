// zelvane-service: the settings, the store commands, and serving until SIGINT or SIGTERM.
#include <signal.h>

#include <cstdio>
#include <cstring>
#include <iostream>

#include "service/service.h"

// Turns the arguments and environment into settings, then either runs one store command and exits
// or serves until a signal arrives. Store commands open the database directly, without starting
// the server. The exit status is 0 for success, 2 for wrong usage or settings and 1 for other
// failures. In serving mode the main thread only waits: a helper thread receives the signal and
// stops the service.
extern char** environ;

using namespace zelvane::service;

namespace {

int keyCodeCommand(Store& store, const std::vector<std::string>& cmd) {
    if (cmd.size() == 2 && cmd[1] == "list") {
        for (const auto& k : store.keyCodes()) std::cout << k.code << " " << k.amount << "\n";
        return 0;
    }
    if (cmd.size() == 4 && cmd[1] == "set") {
        int amount = 0;
        try {
            size_t used = 0;
            amount = std::stoi(cmd[3], &used);
            // stoi stops at the first character that is no digit, so "12x" gives 12 with 2 of 3
            // characters used and is refused here.
            if (used != cmd[3].size()) throw std::invalid_argument("");
        } catch (const std::exception&) {
            std::cerr << "zelvane-service: AMOUNT must be a whole number\n";
            return 2;
        }
        if (cmd[2].empty() || cmd[2].size() > 128) {
            std::cerr << "zelvane-service: CODE must have 1 to 128 characters\n";
            return 2;
        }
        store.setKeyCode(cmd[2], amount);
        return 0;
    }
    if (cmd.size() == 3 && cmd[1] == "remove") {
        // A code that was not there is a failure with status 1, distinct from the 2 of a malformed
        // command.
        if (store.removeKeyCode(cmd[2])) return 0;
        std::cerr << "zelvane-service: no reward code " << cmd[2] << "\n";
        return 1;
    }
    std::cerr << "usage: zelvane-service key-code set CODE AMOUNT | remove CODE | list\n";
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc), env;
    for (char** e = environ; *e; ++e) env.emplace_back(*e);
    Invocation inv;
    try {
        inv = parseInvocation(args, env);
    } catch (const std::invalid_argument& e) {
        std::cerr << "zelvane-service: " << e.what() << "\n";
        return 2;
    }
    if (inv.help) {
        std::cout << helpText();
        return 0;
    }
    Log log;
    try {
        if (!inv.settings.logFile.empty()) log.openFile(inv.settings.logFile);
        const auto& cmd = inv.command;
        if (!cmd.empty() && cmd[0] != "serve") {
            // One connection is enough, as the command runs on this thread alone.
            Store store(openDatabase(inv.settings.database, 1));
            if (cmd[0] == "key-code") return keyCodeCommand(store, cmd);
            if (cmd[0] == "tracked" && cmd.size() == 1) {
                for (const auto& t : store.trackedRequests())
                    std::cout << t.receivedAtMicros << " " << t.method << " " << t.query << "\n";
                return 0;
            }
            std::cerr << "zelvane-service: unknown command '" << cmd[0] << "' (see --help)\n";
            return 2;
        }
        // A client gone in the middle of a TLS write must not end the process.
        signal(SIGPIPE, SIG_IGN);
        // The signals are taken by a thread of ours, which stops the server cleanly.
        sigset_t signals;
        sigemptyset(&signals);
        sigaddset(&signals, SIGINT);
        sigaddset(&signals, SIGTERM);
        // Must come before the service starts its threads: they inherit the mask, so the signals
        // stay pending for sigwait instead of ending the process.
        pthread_sigmask(SIG_BLOCK, &signals, nullptr);
        Service service(inv.settings, log);
        int port = service.start();
        std::printf("zelvane-service listening on port %d\n", port);
        // Output to a pipe is buffered, so a program waiting for the port would not see the line
        // without this.
        std::fflush(stdout);
        std::thread waiter([&] {
            int sig = 0;
            sigwait(&signals, &sig);
            log.info("stopping on signal {}", sig);
            service.stop();
        });
        // The waiter ends only after stop() has joined the server thread, so wait() then finds
        // nothing left to join.
        waiter.join();
        service.wait();
        return 0;
    } catch (const std::invalid_argument& e) {
        std::cerr << "zelvane-service: " << e.what() << "\n";
        return 2;
    } catch (const std::exception& e) {
        std::cerr << "zelvane-service: " << e.what() << "\n";
        return 1;
    }
}
