// Files: atomic writes, listing by pattern, data folder resolution.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "platform/files.h"

namespace zelvane::platform {
namespace {

class FilesTest : public ::testing::Test {
protected:
    std::string dir;
    void SetUp() override {
        dir = (std::filesystem::temp_directory_path() /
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
        {"*.json", "level.json", true},   {"*.json", "level.json.tmp", false},
        {"level_???.json", "level_001.json", true}, {"level_???.json", "level_01.json", false},
        {"*", "", true},                  {"a*b*c", "aXXbYYc", true},
        {"a*b*c", "aXXbYY", false},       {"", "x", false},
    };
    for (const auto& c : cases) EXPECT_EQ(Files::globMatch(c.pattern, c.name), c.match) << c.pattern << " " << c.name;
}

TEST(Files, DataFolderPrefersTheCommandLineThenTheEnvironment) {
    ::setenv("ZELVANE_DATA_DIR", "/tmp/from-env", 1);
    EXPECT_EQ(Files::resolveDataRoot(std::string("/tmp/from-cli")), "/tmp/from-cli");
    EXPECT_EQ(Files::resolveDataRoot(std::nullopt), "/tmp/from-env");
    ::unsetenv("ZELVANE_DATA_DIR");
}

}  // namespace
}  // namespace zelvane::platform
