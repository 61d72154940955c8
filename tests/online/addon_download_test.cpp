// The add-on download against a fake service: what it stores and reports, the paths it
// refuses, and the failures that leave no index naming a missing level.
#include "online/api/addon_download.h"

#include <gtest/gtest.h>

#include "tests/online/fake_service.h"

namespace zelvane::testing {
namespace {

using content::StreamData;
using content::StreamDataIndex;
using online::api::AddonDownload;
using progress::ChangeNotif;

// Runs downloads against a local HTTP handler that answers from the `files` map. A test publishes
// level texts with serve(), calls DownloadAddons, then compares the reported changes, the files
// under addons() and what StreamData reads back.
class AddonDownloadTest : public OnlineTest {
protected:
    void SetUp() override {
        OnlineTest::SetUp();
        // These two levels are the packaged content; the failed-download test counts on the index
        // still listing exactly two.
        packagedIndex({"Levels/story/a.json", "Levels/story/b.json"});
        service.answer([this](const httplib::Request& req, httplib::Response& res) {
            std::lock_guard<std::mutex> lock(filesMutex);
            // The map is keyed by the part after this prefix, so serve("Levels/story/a.json")
            // answers a request for /zvl/addons/Levels/story/a.json. A path with no entry gets a
            // 404, which is how a test makes a level missing.
            const std::string prefix = "/zvl/addons/";
            const auto it = files.find(req.path.substr(prefix.size()));
            if (req.path.rfind(prefix, 0) != 0 || it == files.end()) {
                res.status = 404;
                return;
            }
            res.set_content(it->second, "application/json");
        });
    }
    // Serving a path again replaces its text, which is how a test publishes an updated level.
    void serve(const std::string& path, const std::string& text) {
        std::lock_guard<std::mutex> lock(filesMutex);
        files[path] = text;
    }
    // The changes as "type:key", sorted (the fetches complete in any order).
    static std::vector<std::string> names(std::vector<ChangeNotif> changes) {
        std::vector<std::string> out;
        for (const auto& c : changes) out.push_back(c.dataType + ":" + c.key);
        std::sort(out.begin(), out.end());
        return out;
    }
    bool indexWritten() const { return fs::exists(addons() / "addonsIndex.json"); }

    // Guards `files`, which the test changes while the handler reads it from the server's threads.
    std::mutex filesMutex;
    std::map<std::string, std::string> files;
};

TEST_F(AddonDownloadTest, NewThenUpdatedLevelsAreStoredAndReadFirst) {
    const StreamDataIndex index{
        {"Levels/story/a.json", "Levels/story/n1.json", "Levels/story/n2.json"}, {}};
    // The last argument comes back as bestScore, so the 4 read at the end identifies this text as
    // the one loaded.
    serve("Levels/story/a.json", levelText("01", "01", 4));
    serve("Levels/story/n1.json", levelText("01", "03"));
    serve("Levels/story/n2.json", levelText("01", "04"));
    // a.json is packaged as well, yet it is reported as new: having a packaged level of that name
    // does not make the first add-on copy an update.
    EXPECT_EQ(
        names(await(AddonDownload::DownloadAddons(index))),
        (std::vector<std::string>{"newLevel:Levels/story/a.json", "newLevel:Levels/story/n1.json",
                                  "newLevel:Levels/story/n2.json"}));
    EXPECT_EQ(
        content::parseIndex(*platform::Files::readText((addons() / "addonsIndex.json").string()),
                            "addonsIndex.json"),
        index);
    // Of the three levels only this one changes, so the second download of the same index must
    // report it alone; unchanged texts give no notification.
    serve("Levels/story/n1.json", levelText("01", "03", 99));
    EXPECT_EQ(names(await(AddonDownload::DownloadAddons(index))),
              std::vector<std::string>{"updatedLevel:Levels/story/n1.json"});
    // The add-on copy wins over the packaged one and keeps its place in the list.
    const auto modes = await(StreamData::getModeLevels(content::GameMode::story));
    EXPECT_EQ(modes.front(), "Levels/story/a.json");
    EXPECT_EQ(await(StreamData::loadLevel("Levels/story/a.json")).bestScore, 4);
    EXPECT_EQ(await(StreamData::loadLevel("Levels/story/n1.json")).bestScore, 99);
}

TEST_F(AddonDownloadTest, UnsafePathsAreRefusedAndNothingIsWrittenForThem) {
    fs::create_directories(addons());
    fs::create_directories(root / "outside");
    // With this link in place, a write to Levels/story/ok.json below addons() would land in
    // outside/story. The emptiness check after the loop would catch it.
    fs::create_directory_symlink(root / "outside", addons() / "Levels");
    serve("Levels/story/ok.json", levelText("01", "05"));
    for (const char* bad : {"../escape.json", "/tmp/abs.json", "Levels/../../x.json",
                            "Levels/story/through-link.json", "https://evil.example/x.json"}) {
        SCOPED_TRACE(bad);
        // The bad path gets a text too, so a rejection cannot be put down to the map having no
        // entry for it.
        serve(bad, levelText("01", "06"));
        // Made anew for each path, so an error logged for an earlier one is not counted again.
        platform::LogCapture log;
        EXPECT_NE(rejection(AddonDownload::DownloadAddons({{"Levels/story/ok.json", bad}, {}})),
                  "");
        EXPECT_TRUE(log.count(platform::LogLevel::Error) > 0);
        EXPECT_FALSE(indexWritten());
    }
    // is_empty holds for a directory without any entries, so even a stray subfolder created
    // through the link would fail this.
    EXPECT_TRUE(fs::is_empty(root / "outside"));
    EXPECT_FALSE(fs::exists(root / "escape.json"));
}

TEST_F(AddonDownloadTest, AFailedDownloadWritesNoIndex) {
    struct Case {
        const char* name;
        std::string text;  // of the second level; none: the server lacks it
        std::string error;
    } cases[] = {
        {"missing", "",
         "Asset " + service.url() + "/zvl/addons/Levels/story/x2.json could not be loaded.\n"},
        {"not a level", "{\"tiles\": 3", "Levels/story/x2.json"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The first level is good in both cases, so the failure has to come from the second.
        serve("Levels/story/x1.json", levelText("01", "05"));
        {
            // The inner block releases the lock before serve() below takes the same mutex, which
            // is not recursive; holding it across that call would deadlock.
            std::lock_guard<std::mutex> lock(filesMutex);
            files.erase("Levels/story/x2.json");
        }
        // An empty text leaves the path out of the map, so the handler answers 404 instead of
        // sending an empty body.
        if (!c.text.empty()) serve("Levels/story/x2.json", c.text);
        const std::string error = rejection(
            AddonDownload::DownloadAddons({{"Levels/story/x1.json", "Levels/story/x2.json"}, {}}));
        // The expected text needs to be just a part of the message: the missing level gives the
        // full sentence with its address, while the broken JSON is required only to name the path.
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
        EXPECT_FALSE(indexWritten());
        EXPECT_FALSE(fs::exists(addons() / "Levels/story/x2.json"));
        // The packaged content still loads.
        EXPECT_EQ(await(StreamData::GetIndex()).levels.size(), 2u);
    }
}

}  // namespace
}  // namespace zelvane::testing
