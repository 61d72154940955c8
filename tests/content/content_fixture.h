// A private content store for a test: temporary asset and data folders, a preference store
// in the data folder, empty caches, English as the device language; and a helper that
// waits for a promise (pumping the HTTP client).
#pragma once

#include <fmt/format.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "content/localisation.h"
#include "content/stream_data.h"
#include "engine/level/ascii_level.h"
#include "engine/level/level_file.h"
#include "platform/files.h"
#include "platform/http.h"
#include "platform/preferences.h"
#include "platform/promise.h"
#include "progress/game_data.h"

namespace zelvane::testing {

namespace fs = std::filesystem;

// The value of a promise, or its error thrown; fails the test if it never settles.
template <class T>
T await(platform::Promise<T> p) {
    for (int i = 0; p.isPending() && i < 2000; ++i) {
        platform::Http::pump();
        platform::Http::wait(5);
    }
    if (p.isPending()) throw std::runtime_error("the promise never settled");
    std::optional<T> value;
    platform::Error error;
    p.then([&](T v) { value = std::move(v); }).catchError([&](const platform::Error& e) {
        error = e;
    });
    if (error) std::rethrow_exception(error);
    return std::move(*value);
}

inline void await(platform::Promise<void> p) {
    for (int i = 0; p.isPending() && i < 2000; ++i) {
        platform::Http::pump();
        platform::Http::wait(5);
    }
    if (p.isPending()) throw std::runtime_error("the promise never settled");
    platform::Error error;
    p.catchError([&](const platform::Error& e) { error = e; });
    if (error) std::rethrow_exception(error);
}

// The message a promise rejects with ("" when it resolves).
template <class T>
std::string rejection(platform::Promise<T> p) {
    try {
        await(std::move(p));
    } catch (const std::exception& e) {
        return e.what();
    }
    return "";
}

// Waits until a loopback server started on another thread accepts connections.
template <class Server>
void waitUntilRunning(Server& server) {
    for (int i = 0; !server.is_running() && i < 5000; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

// A small level file of a chapter and number.
inline std::string levelText(const std::string& chapter, const std::string& number,
                             int bestScore = 10) {
    level::AsciiLevelOptions o;
    o.chapter = chapter;
    o.level = number;
    o.bestScore = bestScore;
    return level::writeLevel(level::levelFromAscii({"#####", "#S.E#", "#####"}, o), true);
}

class ContentTest : public ::testing::Test {
protected:
    void SetUp() override {
        static std::atomic<int> counter{0};
        root = fs::temp_directory_path() /
               ("zelvane-content-" + std::to_string(getpid()) + "-" + std::to_string(counter++));
        fs::remove_all(root);
        fs::create_directories(assets());
        platform::Files::configure(assets().string(), data().string());
        platform::Preferences::open((data() / platform::Preferences::FILE_NAME).string());
        content::StreamData::ClearAllCaches();
        content::DeviceLocale::setOverride("en");
        progress::GameData::currentLevel = -1;
        progress::GameData::restartCount = 0;
    }
    void TearDown() override {
        platform::Preferences::close();
        content::StreamData::ClearAllCaches();
        content::DeviceLocale::setOverride("");
        std::error_code ec;
        fs::remove_all(root, ec);
    }

    fs::path assets() const { return root / "assets"; }
    fs::path data() const { return root / "data"; }
    fs::path addons() const { return data() / "addons"; }

    static void put(const fs::path& file, const std::string& text) {
        fs::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << text;
    }
    void asset(const std::string& rel, const std::string& text) const { put(assets() / rel, text); }
    void addon(const std::string& rel, const std::string& text) const { put(addons() / rel, text); }

    // index.json over the levels (each written as a small level unless it exists), and the
    // two translation files (minimal unless written before).
    void packagedIndex(const std::vector<std::string>& levels,
                       std::vector<std::string> langs = {"Lang/en.json", "Lang/fr.json"}) const {
        asset("index.json", content::writeIndex({levels, langs}, true));
        int n = 1;
        for (const auto& l : levels) {
            const std::string number = (n < 10 ? "0" : "") + std::to_string(n);
            ++n;
            if (!fs::exists(assets() / l)) asset(l, levelText("01", number));
        }
        for (const auto& l : langs)
            if (!fs::exists(assets() / l)) asset(l, R"({"data":[]})");
    }

    fs::path root;
};

}  // namespace zelvane::testing
