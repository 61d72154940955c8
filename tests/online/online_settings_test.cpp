// The online settings: which addresses are accepted, and the order in which the settings
// file, the environment and the command line override each other.
#include "online/api/online_settings.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "tests/content/content_fixture.h"

namespace zelvane::testing {
namespace {

using online::api::Online;

TEST(OnlineSettings, OnlyHttpsAddressesOrThisMachinesAreUsed) {
    // With base set, the address is one that paths such as /data are appended to, so a trailing
    // slash or a query is refused. Without it, the address is used whole and may have a path, as
    // the statistics one does.
    struct Case {
        const char* url;
        bool base, ok;
    } cases[] = {
        {"https://api.example.org", true, true},
        {"https://api.example.org:8443", true, true},
        {"http://127.0.0.1:8080", true, true},
        {"http://localhost", true, true},
        {"http://api.example.org", true, false},  // no plain http beyond this machine
        {"https://api.example.org/", true, false},
        {"https://stats.example.org/piwik.php", false, true},
        {"ftp://example.org", true, false},
        {"https://", true, false},
        {"https://user:pw@example.org", true, false},
        {"https://example.org?x=1", true, false},
        {"https://exa mple.org", true, false},
        {"https://example.org\r\nHost: evil", true, false},
    };
    // urlProblem returns the description of what is wrong, so an empty text means accepted.
    for (const auto& c : cases) EXPECT_EQ(Online::urlProblem(c.url, c.base).empty(), c.ok) << c.url;
}

// The environment and the online settings belong to the whole process, so what a test sets in them
// must be undone before the next one runs.
class OnlineSettingsLoad : public ContentTest {
protected:
    void TearDown() override {
        unsetenv("ZELVANE_API_URL");
        unsetenv("ZELVANE_MATOMO_URL");
        Online::set({});
        ContentTest::TearDown();
    }
};

TEST_F(OnlineSettingsLoad, TheCommandLineBeatsTheEnvironmentWhichBeatsTheFile) {
    // Each setting is given in a different number of places, to show who wins: the service address
    // in three, the analytics address in two and the timeout only here. "too short" has 9
    // characters where 18 are required.
    put(data() / "online.json", R"({"apiUrl":"https://file.example.org",
        "matomoBaseUrl":"https://file.example.org/piwik.php","timeoutSeconds":7,
        "firstToken":{"prefix":"#","productTag":"too short"}})");
    setenv("ZELVANE_MATOMO_URL", "https://env.example.org/piwik.php", 1);
    setenv("ZELVANE_API_URL", "https://env.example.org", 1);
    // The first argument would name another settings file and the second is the service address.
    // Those left empty override nothing.
    const std::string problems = Online::load({std::nullopt, "https://cli.example.org", {}, {}});
    EXPECT_EQ(Online::settings().apiUrl, "https://cli.example.org");
    EXPECT_EQ(Online::settings().matomoBaseUrl, "https://env.example.org/piwik.php");
    EXPECT_EQ(Online::settings().timeoutSeconds, 7);
    // Values are judged one by one: the prefix is taken although the productTag beside it is
    // refused.
    EXPECT_EQ(Online::settings().firstToken.prefix, "#");
    // A bad value is reported and its default kept.
    EXPECT_NE(problems.find("productTag must be a text of 18 characters"), std::string::npos);
    EXPECT_EQ(Online::settings().firstToken.productTag.size(), 18u);

    // Plain http to another machine is refused. The report names the variable, and the file's
    // address stays in force. The command line's address from the earlier load is gone, as each
    // load starts afresh.
    setenv("ZELVANE_API_URL", "http://not-this-machine.example.org", 1);
    EXPECT_NE(Online::load({}).find("$ZELVANE_API_URL"), std::string::npos);
    EXPECT_EQ(Online::settings().apiUrl, "https://file.example.org");
    // No settings at all: offline.
    unsetenv("ZELVANE_API_URL");
    unsetenv("ZELVANE_MATOMO_URL");
    // The file has to go as well as the variables, or its addresses would still be loaded.
    fs::remove(data() / "online.json");
    EXPECT_EQ(Online::load({}), "");
    EXPECT_EQ(Online::settings().apiUrl, "");
    // A missing file is a problem only when it was asked for by name; the default one may be
    // absent, as just shown.
    EXPECT_NE(Online::load({"/no/such/online.json", {}, {}, {}}), "");
}

}  // namespace
}  // namespace zelvane::testing
