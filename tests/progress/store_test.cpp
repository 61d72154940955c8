// The preference store on SQLite and the protected credential storage.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "platform/credentials.h"
#include "platform/files.h"
#include "platform/log.h"
#include "platform/preferences.h"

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
