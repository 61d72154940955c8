// The content store: the index and the add-on merge, the two text sources, the caches, level
// loading and its failures.
#include "content/stream_data.h"

#include <gtest/gtest.h>
#include <httplib.h>
#include <sys/stat.h>

#include <functional>
#include <thread>

#include "platform/log.h"
#include "tests/content/content_fixture.h"

namespace zelvane::testing {
namespace {

using content::GameMode;
using content::StreamData;
using content::StreamDataIndex;

class StreamDataTest : public ContentTest {};

TEST_F(StreamDataTest, WithoutAddOnsTheIndexIsThePackagedOne) {
    packagedIndex({"Levels/story/a.json", "Levels/multi/b.json"});
    const StreamDataIndex index = await(StreamData::GetIndex());
    EXPECT_EQ(index.levels,
              (std::vector<std::string>{"Levels/story/a.json", "Levels/multi/b.json"}));
    EXPECT_EQ(index.langs, (std::vector<std::string>{"Lang/en.json", "Lang/fr.json"}));
    // Every listed level is parsed up front, with its path and id.
    const auto levels = StreamData::getLevelDatas(index.levels);
    EXPECT_EQ(levels[1].path, "Levels/multi/b.json");
    EXPECT_EQ(levels[1].id, "levels.multi.b");
}

TEST_F(StreamDataTest, AddOnsFollowTheirModeOnceAndOverrideThePackagedCopy) {
    packagedIndex({"Levels/story/a.json", "Levels/story/b.json", "Levels/demo/c.json"});
    addon("addonsIndex.json", content::writeIndex({{"Levels/story/b.json", "Levels/story/new.json"},
                                                   {"Lang/en.json", "Lang/extra.json"}},
                                                  true));
    addon("Levels/story/b.json", levelText("07", "09"));
    addon("Levels/story/new.json", levelText("08", "01"));
    asset("Lang/extra.json", R"({"data":[]})");
    const StreamDataIndex index = await(StreamData::GetIndex());
    EXPECT_EQ(index.levels,
              (std::vector<std::string>{"Levels/story/a.json", "Levels/story/b.json",
                                        "Levels/demo/c.json", "Levels/story/new.json"}));
    EXPECT_EQ(index.langs,
              (std::vector<std::string>{"Lang/en.json", "Lang/fr.json", "Lang/extra.json"}));
    // The add-on copy of b wins, at b's packaged position in the story list.
    const auto b = await(StreamData::GetLevel(1, GameMode::story));
    ASSERT_TRUE(b);
    EXPECT_EQ(b->chapter, "07");
    EXPECT_EQ(await(StreamData::GetLevel(2, GameMode::story))->path, "Levels/story/new.json");
}

TEST_F(StreamDataTest, ADamagedAddOnIndexLeavesTheAddOnsOut) {
    packagedIndex({"Levels/story/a.json"});
    addon("addonsIndex.json", "{ not json");
    platform::LogCapture log;
    EXPECT_EQ(await(StreamData::GetIndex()).levels,
              std::vector<std::string>{"Levels/story/a.json"});
    EXPECT_TRUE(log.contains(platform::LogLevel::Error, "addonsIndex.json"));
}

TEST(ContentReaders, NameTheFileAndTheProblemInPrintableText) {
    using Reader = std::function<void(std::string_view)>;
    const Reader index = [](std::string_view t) { content::parseIndex(t, "index.json"); };
    const Reader lang = [](std::string_view t) { content::parseTranslations(t, "Lang/fr.json"); };
    struct Case {
        const Reader* reader;
        std::string text;
        const char* message;
    } cases[] = {
        {&index, R"({"levels": [1]})", "index.json: levels[0]: expected a string, got an integer"},
        {&index, "[]", "index.json: expected an object, got an array"},
        // The bytes of a damaged file do not reach the log (nlohmann quotes what it read).
        {&index, "\xFF\x01{",
         "index.json: parse error at line 1, column 1: syntax error while parsing value - invalid "
         "literal; last read: '?'"},
        {&lang, R"({"data": {}})", "Lang/fr.json: data: expected an array, got an object"},
        {&lang, R"({"data": [{"key": 3}]})",
         "Lang/fr.json: data[0].key: expected a string, got an integer"},
        {&lang, "{\"data\": [\"\xC3(",
         "Lang/fr.json: parse error at line 1, column 13: syntax error while parsing value - "
         "invalid string: ill-formed UTF-8 byte; last read: '\"?('"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        try {
            (*c.reader)(c.text);
            ADD_FAILURE() << "accepted";
        } catch (const std::runtime_error& e) {
            EXPECT_EQ(std::string(e.what()), c.message);
        }
    }
}

// Index entries name files inside their folder, nothing else: an entry that could reach
// beyond it refuses the whole index, so that no entry is quietly read from elsewhere.
TEST(ContentPaths, OnlyRelativePathsInsideTheFolderAreContentPaths) {
    struct Case {
        std::string path;
        const char* why;  // nullptr: a content path
    } cases[] = {
        {"Levels/story/debut.json", nullptr},
        {"Lang/fr.json", nullptr},
        {"Levels/story/..hidden.json", nullptr},  // a name that starts with dots is a name
        {"", "empty"},
        {"/etc/hostname", "absolute"},
        {"/dev/zero", "absolute"},
        {"C:/levels/a.json", "absolute"},
        {"https://host/a.json", "a URL"},
        {"file:///etc/hostname", "a URL"},
        {"../secret.json", "a \"..\" part"},
        {"Levels/../../secret.json", "a \"..\" part"},
        {"Levels/story/..", "a \"..\" part"},
        {"Levels\\story\\a.json", "a backslash"},
        {"Levels/\x1b[31m.json", "a control character"},
    };
    for (const Case& c : cases) {
        const std::string problem = content::contentPathProblem(c.path);
        if (c.why == nullptr) {
            EXPECT_EQ(problem, "") << c.path;
        } else {
            EXPECT_NE(problem.find(fmt::format("({})", c.why)), std::string::npos)
                << c.path << ": " << problem;
            for (unsigned char ch : problem) EXPECT_TRUE(ch >= 0x20 && ch < 0x7F) << problem;
        }
    }
    EXPECT_EQ(content::contentPathProblem("/etc/hostname"),
              "\"/etc/hostname\" is not a path inside the content folder (absolute)");
}

TEST_F(StreamDataTest, AnIndexEntryBeyondItsFolderRefusesTheIndex) {
    put(root / "outside.json", levelText("66", "66"));
    const std::string outside = (root / "outside.json").string();
    for (const std::string& entry : {outside, std::string("../../outside.json"),
                                     std::string("http://127.0.0.1:9/Levels/story/a.json")}) {
        SCOPED_TRACE(entry);
        content::StreamData::ClearAllCaches();
        // The packaged index: no content at all (it is ours, and broken).
        packagedIndex({"Levels/story/a.json"});
        asset("index.json",
              content::writeIndex({{"Levels/story/a.json", entry}, {"Lang/en.json"}}, true));
        EXPECT_NE(rejection(StreamData::GetIndex()).find("index.json: levels[1]: \""),
                  std::string::npos);
        // The add-on index: the add-ons are left out, the packaged levels play.
        content::StreamData::ClearAllCaches();
        packagedIndex({"Levels/story/a.json"});
        addon("addonsIndex.json", content::writeIndex({{entry}, {}}, true));
        platform::LogCapture log;
        EXPECT_EQ(await(StreamData::GetIndex()).levels,
                  std::vector<std::string>{"Levels/story/a.json"});
        EXPECT_TRUE(log.contains(platform::LogLevel::Error, "addonsIndex.json: levels[0]: \""));
        EXPECT_TRUE(
            log.contains(platform::LogLevel::Error, "is not a path inside the content folder"));
    }
}

// Files in the add-on folder are read only when they are regular files of the folder within
// their size limit: a FIFO, a link to /dev/zero or out of the folder, a huge file each refuse
// the content at once (nothing hangs, nothing fills the memory).
TEST_F(StreamDataTest, AnAddOnFileThatIsNoPlainFileInItsFolderIsRefused) {
    put(root / "outside.json", levelText("66", "66"));
    fs::create_directories(addons() / "Levels" / "story");
    ASSERT_EQ(::mkfifo((addons() / "Levels/story/fifo.json").c_str(), 0600), 0);
    fs::create_symlink("/dev/zero", addons() / "Levels/story/zero.json");
    fs::create_symlink(root / "outside.json", addons() / "Levels/story/out.json");
    std::ofstream(addons() / "Levels/story/huge.json").close();
    fs::resize_file(addons() / "Levels/story/huge.json", level::MAX_LEVEL_FILE_BYTES + 1);
    struct Case {
        const char* entry;
        const char* problem;
    } cases[] = {
        {"Levels/story/fifo.json", "fifo.json is not a regular file"},
        {"Levels/story/zero.json", "zero.json leads outside the add-on folder"},
        {"Levels/story/out.json", "out.json leads outside the add-on folder"},
        {"Levels/story/huge.json", "huge.json is larger than 16777216 bytes"},
    };
    for (const Case& c : cases) {
        content::StreamData::ClearAllCaches();
        packagedIndex({"Levels/story/a.json"});
        addon("addonsIndex.json", content::writeIndex({{c.entry}, {}}, true));
        platform::LogCapture log;
        EXPECT_NE(rejection(StreamData::GetIndex()).find(c.problem), std::string::npos) << c.entry;
    }
    // The same limits hold for the index and the translations.
    content::StreamData::ClearAllCaches();
    packagedIndex({"Levels/story/a.json"});
    std::ofstream(addons() / "addonsIndex.json").close();
    fs::resize_file(addons() / "addonsIndex.json", content::MAX_INDEX_FILE_BYTES + 1);
    std::ofstream(assets() / "Lang/en.json").close();
    fs::resize_file(assets() / "Lang/en.json", content::MAX_TRANSLATION_FILE_BYTES + 1);
    platform::LogCapture log;
    EXPECT_NE(rejection(StreamData::GetIndex()), "");
    EXPECT_TRUE(
        log.contains(platform::LogLevel::Error,
                     "addonsIndex.json is larger than 1048576 bytes (the add-ons are left out)"));
    EXPECT_TRUE(log.contains(platform::LogLevel::Error, "en.json is larger than 4194304 bytes"));
}

TEST_F(StreamDataTest, AnIndexOfTooManyEntriesIsRefused) {
    StreamDataIndex big;
    big.levels.assign(content::MAX_INDEX_ENTRIES + 1, "Levels/story/a.json");
    EXPECT_THROW(
        {
            try {
                content::parseIndex(content::writeIndex(big, false), "addonsIndex.json");
            } catch (const std::exception& e) {
                EXPECT_STREQ(e.what(),
                             "addonsIndex.json: levels: 10001 entries, more than an index may list "
                             "(10000)");
                throw;
            }
        },
        std::runtime_error);
    big.levels.pop_back();
    EXPECT_EQ(content::parseIndex(content::writeIndex(big, false), "i.json").levels.size(),
              content::MAX_INDEX_ENTRIES);
}

TEST_F(StreamDataTest, EachTextIsReadAndEachLevelParsedOncePerCacheLifetime) {
    packagedIndex({"Levels/story/a.json"});
    asset("Levels/story/a.json", levelText("01", "01"));
    await(StreamData::GetIndex());
    // Changed on disk: the cached copies still answer.
    asset("Levels/story/a.json", levelText("05", "05"));
    asset("index.json", content::writeIndex({{}, {"Lang/en.json"}}, false));
    EXPECT_EQ(await(StreamData::loadLevel("Levels/story/a.json")).chapter, "01");
    EXPECT_EQ(await(StreamData::GetIndex()).levels.size(), 1u);
    // A cache reset after a download re-parses the level but keeps the packaged texts.
    StreamData::InvalidateAddonsCaches();
    EXPECT_EQ(await(StreamData::GetIndex()).levels.size(), 1u);
    EXPECT_EQ(await(StreamData::loadLevel("Levels/story/a.json")).chapter, "01");
    // A level downloaded since then is seen.
    addon("addonsIndex.json", content::writeIndex({{"Levels/story/z.json"}, {}}, false));
    addon("Levels/story/z.json", levelText("02", "01"));
    StreamData::InvalidateAddonsCaches();
    EXPECT_EQ(await(StreamData::getModeLevels(GameMode::story)).back(), "Levels/story/z.json");
}

TEST_F(StreamDataTest, GetLevelAnswersNothingOutsideTheModesList) {
    // No index at all: the mode none does not even look.
    EXPECT_FALSE(await(StreamData::GetLevel(0, GameMode::none)));
    packagedIndex({"Levels/story/a.json", "Levels/story/b.json", "Levels/multi/c.json"});
    struct Case {
        int i;
        GameMode mode;
        const char* path;  // nullptr: no level
    } cases[] = {{0, GameMode::story, "Levels/story/a.json"},
                 {1, GameMode::story, "Levels/story/b.json"},
                 {2, GameMode::story, nullptr},
                 {-1, GameMode::story, nullptr},
                 {0, GameMode::multi, "Levels/multi/c.json"},
                 {0, GameMode::demo, nullptr}};
    for (const auto& c : cases) {
        const auto level = await(StreamData::GetLevel(c.i, c.mode));
        EXPECT_EQ(level.has_value(), c.path != nullptr) << c.i;
        if (level && c.path) {
            EXPECT_EQ(level->path, c.path);
        }
    }
}

TEST_F(StreamDataTest, AModeOwnsEveryPathThatNamesIt) {
    const std::vector<std::string> all{"Levels/story/demo_intro.json", "Levels/story/x.json",
                                       "Levels/demo/y.json", "Levels/challenges/z.json"};
    EXPECT_EQ(StreamData::getModeLevels(all, GameMode::demo),
              (std::vector<std::string>{"Levels/story/demo_intro.json", "Levels/demo/y.json"}));
    EXPECT_EQ(StreamData::getModeLevels(all, GameMode::story).size(), 2u);
    EXPECT_TRUE(StreamData::getModeLevels(all, GameMode::none).empty());
    EXPECT_EQ(StreamData::getLevelIdx(all, "Levels/demo/y.json"), 2);
    EXPECT_EQ(StreamData::getLevelIdx(all, "Levels/demo/missing.json"), -1);
}

TEST_F(StreamDataTest, EmptyAndMissingFilesFailWithTheirMessages) {
    asset("Levels/story/empty.json", "");
    addon("Levels/story/blank.json", "");
    EXPECT_EQ(rejection(StreamData::loadLevel("Levels/story/empty.json")),
              "Empty asset Levels/story/empty.json");
    // An empty add-on file is a text: it then fails as a level.
    EXPECT_EQ(rejection(StreamData::LoadText("Levels/story/blank.json")), "");
    EXPECT_NE(
        rejection(StreamData::loadLevel("Levels/story/blank.json")).find("Levels/story/blank.json"),
        std::string::npos);
    EXPECT_NE(
        rejection(StreamData::loadLevel("Levels/story/none.json")).find("Could not find file"),
        std::string::npos);
    // The whole index fails with one bad level, and so does a missing index.
    packagedIndex({"Levels/story/empty.json"});
    platform::LogCapture log;
    EXPECT_EQ(rejection(StreamData::GetIndex()), "Empty asset Levels/story/empty.json");
    EXPECT_TRUE(log.contains(platform::LogLevel::Error, "Empty asset"));
    fs::remove(assets() / "index.json");
    StreamData::ClearAllCaches();
    EXPECT_NE(rejection(StreamData::GetIndex()), "");
}

TEST_F(StreamDataTest, AbsolutePathsAreKeptWhenJoined) {
    EXPECT_EQ(StreamData::joinPath("/data/addons", "Levels/a.json"), "/data/addons/Levels/a.json");
    EXPECT_EQ(StreamData::joinPath("/data/addons", "/home/p/mylevels/l.json"),
              "/home/p/mylevels/l.json");
    EXPECT_EQ(StreamData::joinPath("/data/addons", "https://host/a.json"), "https://host/a.json");
    // So the player's own level file loads through the add-on reader; a file anywhere else
    // is refused (an index or a stored name must not reach beyond its folder).
    put(data() / "mylevels" / "mine.json", levelText("03", "04"));
    const auto level = await(StreamData::loadLevel((data() / "mylevels" / "mine.json").string()));
    EXPECT_EQ(level.level, "04");
    EXPECT_EQ(level.id.substr(level.id.size() - 13), "mylevels.mine");
    put(root / "elsewhere" / "mine.json", levelText("03", "04"));
    EXPECT_NE(rejection(StreamData::loadLevel((root / "elsewhere" / "mine.json").string()))
                  .find("is not a path inside the content folder (absolute)"),
              std::string::npos);
}

// Packaged assets reached by URL (the platforms whose asset folder is one).
class StreamDataOverHttp : public StreamDataTest {
protected:
    void SetUp() override {
        StreamDataTest::SetUp();
        server.Get(R"(/assets/(.*))", [this](const httplib::Request& req, httplib::Response& res) {
            const auto text = platform::Files::readText((assets() / req.matches[1].str()).string());
            if (!text) {
                res.status = 404;
                return;
            }
            res.set_content(*text, "application/json");
        });
        server.set_keep_alive_max_count(1);  // no idle connection holds the server at its stop
        port = server.bind_to_any_port("127.0.0.1");
        thread = std::thread([this] { server.listen_after_bind(); });
        waitUntilRunning(server);
        platform::Files::configure(fmt::format("http://127.0.0.1:{}/assets", port),
                                   data().string());
    }
    void TearDown() override {
        server.stop();
        thread.join();
        StreamDataTest::TearDown();
    }
    httplib::Server server;
    std::thread thread;
    int port = 0;
};

TEST_F(StreamDataOverHttp, TheIndexLoadsAndAMissingFileGivesTheRequestsError) {
    packagedIndex({"Levels/story/a.json"});
    auto pending = StreamData::GetIndex();
    EXPECT_TRUE(pending.isPending());  // answered when the client is pumped
    EXPECT_EQ(await(pending).levels.size(), 1u);
    const std::string message = rejection(StreamData::loadLevel("Levels/story/missing.json"));
    EXPECT_EQ(message.rfind("Asset http://127.0.0.1:", 0), 0u) << message;
    EXPECT_NE(message.find("/assets/Levels/story/missing.json could not be loaded.\n"),
              std::string::npos)
        << message;
    EXPECT_NE(message.find("404"), std::string::npos) << message;
}

}  // namespace
}  // namespace zelvane::testing
