// A crash never costs a flushed value nor leaves a half-written one: a writer process is
// killed at random moments while it writes and flushes, and the store is then opened again.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <random>

#include "platform/files.h"
#include "platform/preferences.h"

namespace zelvane::platform {
namespace {

namespace fs = std::filesystem;

// Writes rounds n = stored + 1, stored + 2, ...: three keys that must agree, then a flush, then
// reports n on the pipe. Writes of a round that was not flushed may or may not be there; never a
// mix.
[[noreturn]] void writer(const std::string& file, int report) {
    Preferences::open(file);
    const std::string padding(4000, 'x');  // several pages per round
    for (int n = Preferences::getInt("n", 0) + 1;; ++n) {
        Preferences::setInt("n", n);
        Preferences::setString("text", std::to_string(n) + padding);
        Preferences::setFloat("half", static_cast<float>(n) / 2);
        if (n % 3 == 0)
            Preferences::setInt("unflushed", n);  // sometimes a write without a flush
        else if (!Preferences::flush())
            _exit(3);
        else if (write(report, &n, sizeof n) != sizeof n)
            _exit(4);
    }
}

TEST(Durability, AKilledWriterLeavesTheLastFlushedRoundOrALaterWholeOne) {
    const fs::path dir =
        fs::temp_directory_path() / ("zelvane-durability-" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    const std::string file = (dir / "preferences.sqlite").string();
    Preferences::close();
    std::mt19937 rng(1234);
    int before = 0;  // what the store held when the writer started
    for (int round = 0; round < 25; ++round) {
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(fds[0]);
            writer(file, fds[1]);
        }
        close(fds[1]);
        usleep(std::uniform_int_distribution<int>(2000, 40000)(rng));
        kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the writer stopped by itself: " << status;
        int flushed = 0, n = 0;
        while (read(fds[0], &n, sizeof n) == sizeof n) flushed = n;
        close(fds[0]);

        Preferences::open(file);
        const int stored = Preferences::getInt("n", 0);
        // What the last flush reported (or held before), or a whole later round: the one that
        // was committed but not yet reported, after a round without a flush.
        const int floor = std::max(before, flushed);
        EXPECT_GE(stored, floor) << "round " << round;
        EXPECT_LE(stored, floor + 2) << "round " << round;
        if (stored > 0) {
            EXPECT_EQ(Preferences::getString("text").value_or("").substr(
                          0, std::to_string(stored).size() + 1),
                      std::to_string(stored) + "x");
            EXPECT_EQ(Preferences::getFloat("half", 0), static_cast<float>(stored) / 2);
        }
        before = stored;
        Preferences::close();
    }
    EXPECT_GT(before, 25);  // the writers got far enough to be killed in every phase
    fs::remove_all(dir);
}

// Flushes wait for the disk unless a tool with a throw-away data folder asks otherwise, and
// the choice holds for the stores opened after it until it is taken back.
TEST(Durability, TheStoreIsDurableUnlessAToolTurnsItOff) {
    const fs::path dir =
        fs::temp_directory_path() / ("zelvane-durable-mode-" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    Preferences::close();
    Preferences::open((dir / "a.sqlite").string());
    EXPECT_TRUE(Preferences::durable());
    Preferences::setDurable(false);
    EXPECT_FALSE(Preferences::durable());
    Preferences::open((dir / "b.sqlite").string());
    EXPECT_FALSE(Preferences::durable());
    Preferences::setInt("n", 1);
    EXPECT_TRUE(Preferences::flush());
    Preferences::setDurable(true);
    EXPECT_TRUE(Preferences::durable());
    Preferences::open((dir / "a.sqlite").string());
    EXPECT_TRUE(Preferences::durable());
    Preferences::open((dir / "b.sqlite").string());
    EXPECT_EQ(Preferences::getInt("n", 0), 1);
    Preferences::close();
    fs::remove_all(dir);
}

}  // namespace
}  // namespace zelvane::platform
