// The preference store on SQLite and the protected credential storage.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <vector>

#include "platform/credentials.h"
#include "platform/files.h"
#include "platform/log.h"
#include "platform/preferences.h"
#include "tests/progress/second_connection.h"

namespace zelvane::platform {
namespace {

namespace fs = std::filesystem;

class StoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("zelvane-store-" + std::to_string(getpid()));
        fs::remove_all(dir);
        Files::configure(ZELVANE_ASSET_DIR, dir.string());
        file = (dir / Preferences::FILE_NAME).string();
        Preferences::open(file);
    }
    void TearDown() override {
        Preferences::close();
        fs::remove_all(dir);
    }
    void reopen() {
        Preferences::close();
        Preferences::open(file);
    }
    // Many keys over many pages: "k000" to "k299", 200 bytes each.
    static void fill() {
        for (int i = 0; i < 300; ++i) {
            char key[8];
            std::snprintf(key, sizeof key, "k%03d", i);
            Preferences::setString(key, std::string(200, static_cast<char>('a' + i % 26)));
        }
        ASSERT_TRUE(Preferences::flush());
    }
    // The file's page size, from its header (big-endian at offset 16; 1 stands for 65536).
    long pageSize() const {
        std::ifstream f(file, std::ios::binary);
        f.seekg(16);
        const int hi = f.get(), lo = f.get();
        const long size = (static_cast<long>(hi) << 8) | lo;
        return size == 1 ? 65536 : size;
    }
    // Overwrites pages of the file with garbage; `pages` are 1-based page numbers.
    void damage(const std::vector<long>& pages, bool bumpChangeCounter = false) {
        const long size = pageSize();
        std::fstream f(file, std::ios::binary | std::ios::in | std::ios::out);
        const std::string garbage(static_cast<size_t>(size), '\xA5');
        for (long page : pages) {
            f.seekp((page - 1) * size);
            f.write(garbage.data(), static_cast<std::streamsize>(garbage.size()));
        }
        if (bumpChangeCounter) {
            // Other connections learn that the file changed from its header's change counter.
            f.seekg(24);
            unsigned char c[4];
            f.read(reinterpret_cast<char*>(c), 4);
            c[3] = static_cast<unsigned char>(c[3] + 1);
            f.seekp(24);
            f.write(reinterpret_cast<const char*>(c), 4);
        }
    }
    // The leaf pages of the file's key tree (page type 0x0A), in file order.
    std::vector<long> leafPages() const {
        const long size = pageSize();
        std::ifstream f(file, std::ios::binary);
        std::vector<long> leaves;
        const long count = static_cast<long>(fs::file_size(file)) / size;
        for (long page = 2; page <= count; ++page) {
            f.seekg((page - 1) * size);
            if (f.get() == 0x0A) leaves.push_back(page);
        }
        return leaves;
    }
    fs::path dir;
    std::string file;
};

TEST_F(StoreTest, ValuesKeepTheirTypeAndAreReadBackAfterAFlush) {
    Preferences::setString("s", "text é ✓");
    Preferences::setInt("i", -42);
    Preferences::setFloat("f", 0.7f);
    Preferences::setInt("gone", 1);
    Preferences::deleteKey("gone");
    EXPECT_TRUE(Preferences::flush());
    reopen();
    EXPECT_EQ(Preferences::getString("s").value_or(""), "text é ✓");
    EXPECT_EQ(Preferences::getInt("i", 0), -42);
    EXPECT_EQ(Preferences::getFloat("f", 0), 0.7f);
    EXPECT_FALSE(Preferences::hasKey("gone"));
    // Asked for as another type, a value is absent.
    EXPECT_FALSE(Preferences::getInt("s"));
    EXPECT_EQ(Preferences::getFloat("i", 3), 3.0f);
    EXPECT_EQ(Preferences::getString("missing", "default"), "default");
    // A new type replaces the old value.
    Preferences::setString("i", "now text");
    EXPECT_EQ(Preferences::getString("i").value_or(""), "now text");
    Preferences::deleteAll();
    EXPECT_FALSE(Preferences::hasKey("s"));
    EXPECT_TRUE(Preferences::flush());
    reopen();
    EXPECT_FALSE(Preferences::hasKey("f"));
}

TEST_F(StoreTest, CloseCommitsWhatWasWrittenAndADamagedFileIsSetAside) {
    Preferences::setInt("a", 1);
    EXPECT_TRUE(Preferences::flush());
    Preferences::setInt("a", 2);  // no flush of its own
    reopen();
    EXPECT_EQ(Preferences::getInt("a", 0), 2);
    Preferences::close();
    std::ofstream(file, std::ios::binary | std::ios::trunc)
        << "this is not a database, not at all, no";
    LogCapture log;
    Preferences::open(file);
    EXPECT_FALSE(Preferences::hasKey("a"));
    Preferences::setInt("b", 3);
    EXPECT_TRUE(Preferences::flush());
    EXPECT_TRUE(fs::exists(file + ".corrupt.1"));
    EXPECT_TRUE(log.contains(LogLevel::Error, "damaged"));
    reopen();
    EXPECT_EQ(Preferences::getInt("b", 0), 3);
}

TEST_F(StoreTest, ADamagedPageIsFoundAtOpenSetAsideAndWhatStillReadsIsKept) {
    fill();
    Preferences::close();
    const auto leaves = leafPages();
    ASSERT_GE(leaves.size(), 4u);
    damage({leaves[leaves.size() / 2]});  // the header and the other pages are fine
    LogCapture log;
    Preferences::open(file);
    EXPECT_TRUE(log.contains(LogLevel::Error, "fails its check"));
    EXPECT_TRUE(fs::exists(file + ".corrupt.1"));
    // The keys of the pages before and after the damaged one are there; and a new write lasts.
    EXPECT_TRUE(Preferences::hasKey("k000"));
    EXPECT_TRUE(Preferences::hasKey("k299"));
    Preferences::setInt("win", 1);
    EXPECT_TRUE(Preferences::flush());
    reopen();
    EXPECT_EQ(Preferences::getInt("win", 0), 1);

    // A second damaged file keeps the first copy and gets its own number.
    Preferences::close();
    damage({2});
    Preferences::open(file);
    EXPECT_TRUE(fs::exists(file + ".corrupt.1"));
    EXPECT_TRUE(fs::exists(file + ".corrupt.2"));
    Preferences::setInt("win", 2);
    EXPECT_TRUE(Preferences::flush());
    reopen();
    EXPECT_EQ(Preferences::getInt("win", 0), 2);
}

TEST_F(StoreTest, DamageFoundWhileTheStoreIsOpenIsMendedAndTheWritesGoOn) {
    fill();
    EXPECT_EQ(Preferences::getInt("k000"), std::nullopt);  // a text: open and checked
    std::vector<long> all;
    for (long page = 2; page <= static_cast<long>(fs::file_size(file)) / pageSize(); ++page)
        all.push_back(page);
    damage(all, true);
    LogCapture log;
    Preferences::setInt("win", 3);  // pending: it must survive the mending
    EXPECT_NO_THROW(Preferences::readString("k150"));
    EXPECT_TRUE(log.contains(LogLevel::Error, "damaged"));
    EXPECT_TRUE(fs::exists(file + ".corrupt.1"));
    EXPECT_TRUE(Preferences::flush());
    reopen();
    EXPECT_EQ(Preferences::getInt("win", 0), 3);
}

TEST_F(StoreTest, TheStoreAndItsJournalAreReadableByTheirOwnerOnly) {
    Preferences::setString("email", "player@example.org");
    EXPECT_TRUE(Preferences::flush());
    const auto mode = [](const std::string& f) {
        return fs::status(f).permissions() & fs::perms::all;
    };
    const fs::perms ownerOnly = fs::perms::owner_read | fs::perms::owner_write;
    EXPECT_EQ(mode(file), ownerOnly);
    {
        // A write in progress: its journal is there.
        zelvane::testing::SecondConnection other(file);
        other.lockWrites();
        other.setText("x", "y");
        ASSERT_TRUE(fs::exists(file + "-journal"));
        EXPECT_EQ(mode(file + "-journal"), ownerOnly);
        other.release();
    }
    // A store left readable by others by an older version is restricted when it opens.
    Preferences::close();
    fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                              fs::perms::others_read);
    Preferences::open(file);
    EXPECT_EQ(mode(file), ownerOnly);
    EXPECT_EQ(Preferences::getString("email").value_or(""), "player@example.org");
}

TEST_F(StoreTest, AStoreThatCannotBeOpenedFailsItsReadsAndFlushesAndTriesAgain) {
    Preferences::close();
    fs::remove(file);
    fs::create_directories(file);  // a folder where the file should be
    LogCapture log;
    Preferences::open(file);
    Preferences::setInt("a", 1);
    EXPECT_EQ(Preferences::getInt("a", 0), 1);  // pending values still read
    EXPECT_THROW(Preferences::readString("b"), PreferencesReadError);
    EXPECT_FALSE(Preferences::flush());
    fs::remove(file);
    EXPECT_TRUE(Preferences::flush());  // opened at last
    reopen();
    EXPECT_EQ(Preferences::getInt("a", 0), 1);
}

TEST_F(StoreTest, WithoutAFileTheStoreLivesInMemory) {
    Preferences::open("");
    Preferences::setInt("x", 5);
    EXPECT_TRUE(Preferences::flush());
    EXPECT_EQ(Preferences::getInt("x", 0), 5);
    EXPECT_EQ(Preferences::path(), "");
}

TEST_F(StoreTest, SecretsAreEncryptedBoundToTheirKeyAndUnderAnOwnerOnlyDeviceKey) {
    Credentials::set("token", "my-secret-token");
    EXPECT_TRUE(Preferences::flush());
    reopen();
    EXPECT_EQ(Credentials::get("token").value_or(""), "my-secret-token");
    const std::string stored =
        Preferences::getString(Credentials::storageKey("token")).value_or("");
    EXPECT_EQ(stored.rfind("v1:", 0), 0u);
    EXPECT_EQ(stored.find("secret"), std::string::npos);
    // Two writes of one value differ (a fresh nonce each time).
    Credentials::set("token", "my-secret-token");
    EXPECT_NE(Preferences::getString(Credentials::storageKey("token")).value_or(""), stored);
    const fs::perms p = fs::status(dir / Credentials::KEY_FILE).permissions();
    EXPECT_EQ(p & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(fs::file_size(dir / Credentials::KEY_FILE), 32u);
    // Written through a temporary file renamed over it: none is left behind.
    EXPECT_FALSE(fs::exists(dir / (std::string(Credentials::KEY_FILE) + ".tmp")));

    LogCapture log;
    // Moved under another key, or altered, a value does not read.
    Preferences::setString(Credentials::storageKey("activation"), stored);
    EXPECT_FALSE(Credentials::has("activation"));
    std::string altered = stored;
    altered[10] = altered[10] == 'A' ? 'B' : 'A';
    Preferences::setString(Credentials::storageKey("token"), altered);
    EXPECT_FALSE(Credentials::get("token"));
    for (const auto& line : log.lines()) EXPECT_EQ(line.text.find("my-secret"), std::string::npos);
    Credentials::remove("token");
    EXPECT_FALSE(Preferences::hasKey(Credentials::storageKey("token")));
}

TEST_F(StoreTest, WithoutAReachableSecretServiceTheDeviceKeyIsAFile) {
    // A session bus that answers nobody: the lookup fails and the file is used.
    const char* saved = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    const std::string before = saved != nullptr ? saved : "";
    setenv("DBUS_SESSION_BUS_ADDRESS", ("unix:path=" + (dir / "no-bus").string()).c_str(), 1);
    Files::configure(ZELVANE_ASSET_DIR, (dir / "bus").string());
    LogCapture log;
    Credentials::set("token", "abc");
    EXPECT_EQ(Credentials::get("token").value_or(""), "abc");
    EXPECT_TRUE(fs::exists(dir / "bus" / Credentials::KEY_FILE));
    setenv("DBUS_SESSION_BUS_ADDRESS", before.c_str(), 1);
    Files::configure(ZELVANE_ASSET_DIR, dir.string());
}

TEST_F(StoreTest, AnotherDevicesKeyCannotReadTheSecrets) {
    Credentials::set("token", "abc");
    EXPECT_TRUE(Preferences::flush());
    const std::string stored =
        Preferences::getString(Credentials::storageKey("token")).value_or("");
    // The same store under another data folder: another device key.
    const fs::path other = dir / "other";
    Files::configure(ZELVANE_ASSET_DIR, other.string());
    Preferences::setString(Credentials::storageKey("token"), stored);
    LogCapture log;
    EXPECT_FALSE(Credentials::get("token"));
    Files::configure(ZELVANE_ASSET_DIR, dir.string());
    EXPECT_EQ(Credentials::get("token").value_or(""), "abc");
}

}  // namespace
}  // namespace zelvane::platform
