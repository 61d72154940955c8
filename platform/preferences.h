// The key-value preference store: text, integer and float values by key, kept in an SQLite
// database in the data folder.
//
// Durability: every write goes into one open transaction; flush() commits it. A value written
// and flushed survives a crash of the process at any later moment, and a flush is all or
// nothing (a crash during it leaves the state of the previous flush). Values written but not
// flushed are visible to this process at once and reach the disk at the next flush or at
// close(). When no database can be opened the store keeps its values in memory (logged).
//
// Damage: the database is checked when it opens (SQLite's quick_check) and on every error
// that reports corruption later; a damaged file is moved aside to preferences.sqlite.corrupt.N
// (numbered, none replaced) and a new store begins with every value that could still be read.
// The file and its journal are readable by their owner only (they hold the e-mail address).
//
// The store opens itself on first use at Files::dataRoot()/preferences.sqlite and follows a
// later change of the data folder; open() chooses another file. Main thread only.
#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace zelvane::platform {

// A read of the store that failed (another process holds it locked past the busy timeout,
// an input/output error): the value is unknown, which is not the same as absent.
class PreferencesReadError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class Preferences {
public:
    static constexpr const char* FILE_NAME = "preferences.sqlite";
    static constexpr int DEFAULT_BUSY_TIMEOUT_MS = 2000;

    // Opens (creating when missing) the store in `file`, after committing and closing the one
    // open before. An empty path, or a file that cannot be opened, gives a store in memory.
    static void open(const std::string& file);
    // Commits what was written and closes; the next use opens the data folder's store again.
    static void close();
    // The database file in use; empty for a store in memory or when none is open.
    static std::string path();

    // How long a read or a commit waits for another process's lock before it fails; applies
    // to the store open now and to those opened later.
    static void setBusyTimeout(int milliseconds);

    // Durable (the default, and always so for the player): a flush returns once the disk holds
    // it. Not durable: a flush returns once the system has the data, which a crash of the
    // process does not lose but a power cut may; only for data folders that are thrown away
    // (the level tools, tests). Applies to the store open now and to those opened later.
    static void setDurable(bool durable);
    // Whether flushes of the store open now (or of the next one) wait for the disk.
    static bool durable();

    static bool hasKey(std::string_view key);
    // Reads that tell a failure from an absent value: they throw PreferencesReadError when
    // the store could not be read. A value of another type counts as absent.
    static std::optional<std::string> readString(std::string_view key);
    static std::optional<int> readInt(std::string_view key);
    // The lenient reads below answer "absent" (the fallback) when the read fails, which is
    // logged: for settings, whose default is harmless. A value of another type than asked for
    // counts as absent (the fallback is answered).
    static std::optional<std::string> getString(std::string_view key);
    static std::string getString(std::string_view key, std::string_view fallback);
    static std::optional<int> getInt(std::string_view key);
    static int getInt(std::string_view key, int fallback);
    static std::optional<float> getFloat(std::string_view key);
    static float getFloat(std::string_view key, float fallback);

    // Each replaces any earlier value of the key, whatever its type.
    static void setString(std::string_view key, std::string_view value);
    static void setInt(std::string_view key, int value);
    static void setFloat(std::string_view key, float value);
    static void deleteKey(std::string_view key);
    static void deleteAll();

    // Commits every write since the last flush in one transaction, then asks the data folder
    // to persist (the browser). False when the commit failed (logged); the writes then stay
    // pending and the next flush tries again.
    static bool flush();
};

}  // namespace zelvane::platform
