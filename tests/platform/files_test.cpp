// Files: atomic writes, listing by pattern, data folder resolution.
#include "platform/files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>

namespace zelvane::platform {
namespace {

class FilesTest : public ::testing::Test {
protected:
    std::string dir;
    void SetUp() override {
        dir =
            (std::filesystem::temp_directory_path() /
             ("zelvane-files-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
              "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name()))
                .string();
        std::filesystem::remove_all(dir);
    }
    void TearDown() override { std::filesystem::remove_all(dir); }
};

TEST_F(FilesTest, WriteCreatesFoldersAndReplacesWholeFiles) {
    const std::string path = Files::join(dir, "mylevels/level_001.json");
    ASSERT_TRUE(Files::writeText(path, "first version, long"));
    ASSERT_TRUE(Files::writeText(path, "second"));
    EXPECT_EQ(Files::readText(path).value_or(""), "second");
    EXPECT_FALSE(Files::exists(path + ".tmp"));
    EXPECT_FALSE(Files::readText(Files::join(dir, "missing.json")).has_value());
}

// Outside files are read only when they are regular files within their limit: a FIFO opens
// without waiting for a writer, /dev/zero is never read, a large file is refused unread.
TEST_F(FilesTest, OnlyRegularFilesWithinTheLimitAreRead) {
    namespace fs = std::filesystem;
    fs::create_directories(dir);
    const std::string small = Files::join(dir, "small.json");
    ASSERT_TRUE(Files::writeText(small, "0123456789"));
    const std::string fifo = Files::join(dir, "fifo.json");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string large = Files::join(dir, "large.json");
    std::ofstream(large).close();
    fs::resize_file(large, 17u << 20);  // sparse: no disk taken
    struct Case {
        std::string path;
        std::size_t limit;
        std::optional<std::string> text;
        std::string error;
    } cases[] = {
        {small, 10, "0123456789", ""},
        {small, 9, std::nullopt, small + " is larger than 9 bytes"},
        {fifo, 100, std::nullopt, fifo + " is not a regular file"},
        {"/dev/zero", 100, std::nullopt, "/dev/zero is not a regular file"},
        {dir, 100, std::nullopt, dir + " is not a regular file"},
        {large, 16u << 20, std::nullopt, large + " is larger than 16777216 bytes"},
        {Files::join(dir, "missing.json"), 100, std::nullopt,
         "Could not find file " + Files::join(dir, "missing.json")},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_EQ(Files::readFile(c.path, c.limit, error), c.text) << c.path;
        EXPECT_EQ(error, c.error);
    }
    EXPECT_FALSE(Files::readText(fifo).has_value());
}

// A write that cannot be completed fails and leaves nothing half-written in its place; a
// device is never replaced by the temporary file.
TEST_F(FilesTest, AFailedWriteIsAFailure) {
    namespace fs = std::filesystem;
    EXPECT_FALSE(Files::writeText("/dev/full", "a picture"));
    EXPECT_TRUE(fs::is_character_file("/dev/full"));
    EXPECT_FALSE(fs::exists("/dev/full.tmp"));
    fs::create_directories(Files::join(dir, "folder"));
    EXPECT_FALSE(Files::writeText(Files::join(dir, "folder"), "text"));
    EXPECT_TRUE(fs::is_directory(Files::join(dir, "folder")));
    // A parent that is a file: no folder can be made.
    ASSERT_TRUE(Files::writeText(Files::join(dir, "plain"), "x"));
    EXPECT_FALSE(Files::writeText(Files::join(dir, "plain/level.json"), "text"));
}

TEST_F(FilesTest, LinksAreJudgedByWhereTheyLead) {
    namespace fs = std::filesystem;
    const std::string inside = Files::join(dir, "addons");
    fs::create_directories(inside + "/Levels");
    Files::writeText(Files::join(dir, "secret.json"), "{}");
    fs::create_symlink(Files::join(dir, "secret.json"), inside + "/Levels/link.json");
    fs::create_symlink("/dev/zero", inside + "/Levels/zero.json");
    EXPECT_TRUE(Files::resolvesInside(inside, inside + "/Levels/a.json"));  // missing is fine
    EXPECT_FALSE(Files::resolvesInside(inside, inside + "/Levels/link.json"));
    EXPECT_FALSE(Files::resolvesInside(inside, inside + "/Levels/zero.json"));
    EXPECT_FALSE(Files::resolvesInside(inside, inside + "/../secret.json"));
    EXPECT_FALSE(Files::resolvesInside(inside, inside));
    // The cheap walk along a relative path agrees, and lets links that stay inside pass.
    fs::create_symlink(inside + "/Levels", inside + "/Alias");
    struct Case {
        const char* relative;
        bool inside;
    } cases[] = {{"Levels/a.json", true}, {"Levels/link.json", false}, {"Levels/zero.json", false},
                 {"Alias/a.json", true},  {"Alias/zero.json", false},  {"Missing/x.json", true}};
    for (const Case& c : cases)
        EXPECT_EQ(Files::staysInside(inside, c.relative), c.inside) << c.relative;
}

TEST_F(FilesTest, ListMatchesTheGlobAndSortsByName) {
    for (const char* n : {"b.json", "a.json", "notes.txt", "c.json.bak"})
        Files::writeText(Files::join(dir, n), "{}");
    Files::makeDirectories(Files::join(dir, "sub.json"));
    const auto found = Files::list(dir, "*.json");
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(std::filesystem::path(found[0]).filename(), "a.json");
    EXPECT_EQ(std::filesystem::path(found[1]).filename(), "b.json");
    EXPECT_TRUE(Files::list(Files::join(dir, "nowhere"), "*").empty());
}

TEST(Files, GlobPatterns) {
    struct Case {
        const char* pattern;
        const char* name;
        bool match;
    } cases[] = {
        {"*.json", "level.json", true},
        {"*.json", "level.json.tmp", false},
        {"level_???.json", "level_001.json", true},
        {"level_???.json", "level_01.json", false},
        {"*", "", true},
        {"a*b*c", "aXXbYYc", true},
        {"a*b*c", "aXXbYY", false},
        {"", "x", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Files::globMatch(c.pattern, c.name), c.match) << c.pattern << " " << c.name;
}

TEST(Files, DataFolderPrefersTheCommandLineThenTheEnvironment) {
    ::setenv("ZELVANE_DATA_DIR", "/tmp/from-env", 1);
    EXPECT_EQ(Files::resolveDataRoot(std::string("/tmp/from-cli")), "/tmp/from-cli");
    EXPECT_EQ(Files::resolveDataRoot(std::nullopt), "/tmp/from-env");
    ::unsetenv("ZELVANE_DATA_DIR");
}

// A relative data folder is kept as the absolute one it names, so that the player's level
// files (named by absolute paths) are the same files for every reader.
TEST_F(FilesTest, ARelativeDataFolderIsMadeAbsolute) {
    namespace fs = std::filesystem;
    const std::string assets = Files::assetRoot(), data = Files::dataRoot();
    const fs::path relative = fs::relative(fs::path(dir) / "data", fs::current_path());
    Files::configure(assets, relative.string() + "/");
    EXPECT_EQ(Files::dataRoot(), (fs::path(dir) / "data").lexically_normal().string());
    EXPECT_TRUE(fs::is_directory(Files::dataRoot()));
    Files::configure(assets, data);
}

}  // namespace
}  // namespace zelvane::platform
