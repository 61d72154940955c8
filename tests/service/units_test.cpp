// The service's pure parts: the record merge, the settings, the first token, cookies, weeks.
#include <gtest/gtest.h>

#include "service/crypto.h"
#include "service/record_merge.h"
#include "service/service.h"
#include "service/settings.h"

namespace zelvane::service {
namespace {

// Wraps a JSON text as the "data" member and parses it with readHolder, so the fixtures below pass
// the same checks as an upload body. A slip in a fixture throws there, before any merging is
// tested.
Json holder(const char* data) { return readHolder(std::string("{\"data\":") + data + "}"); }

// Both records hold different values for most members, so each result shows which side won, and
// the rule differs by member: some keep the better value, some unite both sides, some take the
// upload's.
TEST(ServiceRecordMerge, UploadWinsButNothingEarnedAnywhereIsLost) {
    Json stored = holder(R"({"score":{"a":12,"s":3},"bestStoryLevelIdx":7,"globalTurnCount":900,
        "acquiredKeys":{"k":{"date":"2024-01-01T10:00:00.0000000+01:00","device":"d2","amount":1}},
        "consumedKeys":{"02":{"date":"2024-01-02T10:00:00+01:00","device":"d2","amount":5}},
        "stat":{"x":1},"lastChallengeLevelIdx":9,"lastMultiLevelIdx":4})");
    Json upload = holder(R"({"score":{"a":14,"l":8},"bestStoryLevelIdx":3,"globalTurnCount":400,
        "acquiredKeys":{"k":{"date":"2025-05-05T00:00:00+00:00","device":"d1","amount":2},
                        "own":{"date":"2025-05-05T00:00:00+00:00","device":"d1","amount":1}},
        "consumedKeys":{},"stat":{"y":2},"lastChallengeLevelIdx":3,"lastMultiLevelIdx":1,
        "future":true})");
    Json d = mergeUpload(upload, stored)["data"];
    // Per level the lower score stays: "a" is 14 in the upload and 12 in the store, so 12. "l" and
    // "s" each exist on one side only and both survive.
    EXPECT_EQ(d["score"], Json::parse(R"({"a":12,"l":8,"s":3})"));
    // Progress keeps the larger number, 7 over the upload's 3, and likewise 900 turns over 400.
    EXPECT_EQ(d["bestStoryLevelIdx"], 7);
    EXPECT_EQ(d["globalTurnCount"], 900);
    EXPECT_EQ(d["acquiredKeys"]["k"]["device"], "d1") << "a key on both sides keeps the upload's";
    EXPECT_EQ(d["acquiredKeys"]["own"]["amount"], 1);
    // The upload's empty consumedKeys does not clear the stored ones, and the date keeps its text,
    // offset included.
    EXPECT_EQ(d["consumedKeys"]["02"]["date"], "2024-01-02T10:00:00+01:00");
    // Replaced whole rather than united: the stored "x" is gone.
    EXPECT_EQ(d["stat"], Json::parse(R"({"y":2})"));
    // Unlike bestStoryLevelIdx, the "last" indices follow the upload even when it is lower, here 3
    // over 9.
    EXPECT_EQ(d["lastChallengeLevelIdx"], 3);
    EXPECT_EQ(d["lastMultiLevelIdx"], 1);
    EXPECT_EQ(d["future"], true);

    // With no stored record the upload comes back unchanged.
    EXPECT_EQ(mergeUpload(upload, std::nullopt), upload);
    EXPECT_EQ(mergeUpload(holder("null"), stored), stored) << "an empty upload changes nothing";
}

TEST(ServiceRecordMerge, MalformedUploadsAreRefusedWithTheMember) {
    struct Case {
        const char* body;
        const char* member;
    } cases[] = {
        {"not json", "JSON"},
        {"[1,2]", "object"},
        {R"({"data":5})", "data"},
        {R"({"data":{"score":{"a":"x"}}})", "data.score.a"},
        {R"({"data":{"score":{"a":4294967296}}})", "data.score.a"},
        {R"({"data":{"globalTurnCount":1.5}})", "data.globalTurnCount"},
        {R"({"data":{"acquiredKeys":{"k":{"amount":"1"}}}})", "data.acquiredKeys.k.amount"},
        {R"({"data":{"consumedKeys":[]}})", "data.consumedKeys"},
    };
    // Among the refused numbers, 4294967296 is 2^32, one more than 32 unsigned bits hold, and 1.5
    // is not whole. Only std::invalid_argument is caught, so another exception type fails the test
    // too.
    for (const auto& c : cases) {
        try {
            readHolder(c.body);
            ADD_FAILURE() << c.body << " was accepted";
        } catch (const std::invalid_argument& e) {
            EXPECT_NE(std::string(e.what()).find(c.member), std::string::npos) << e.what();
        }
    }
    // A missing "data" is no error: it reads as null, the empty upload of the merge test.
    EXPECT_TRUE(readHolder("{}")["data"].is_null());
}

// The port is given in all three places (1000, 2000, 3000), threads in the file and the
// environment, the weekly amount in the file alone, so each step of the precedence shows.
TEST(ServiceSettings, CommandLineBeatsEnvironmentBeatsFile) {
    // A writable array, because mkstemp replaces the X's in place and the result is then passed to
    // --config.
    char path[] = "/tmp/zelvane-settings-XXXXXX";
    int fd = mkstemp(path);
    std::string text =
        "# comment\nport = 1000\nthreads = 3\nallowed-origins = https://a.example, "
        "https://b.example\nweekly-amount=2\n";
    ASSERT_EQ(write(fd, text.data(), text.size()), static_cast<ssize_t>(text.size()));
    close(fd);
    // Covers both spellings, "--port 3000" and "--tracking=off". The words left after the options
    // become the command, and a variable without the service's prefix is ignored.
    Invocation inv =
        parseInvocation({"--config", path, "--port", "3000", "--tracking=off", "key-code", "list"},
                        {"ZELVANE_SERVICE_PORT=2000", "ZELVANE_SERVICE_THREADS=4", "OTHER=1"});
    unlink(path);
    EXPECT_EQ(inv.settings.port, 3000);
    EXPECT_EQ(inv.settings.threads, 4);
    EXPECT_EQ(inv.settings.weeklyAmount, 2);
    EXPECT_FALSE(inv.settings.tracking);
    EXPECT_EQ(inv.settings.allowedOrigins,
              (std::vector<std::string>{"https://a.example", "https://b.example"}));
    EXPECT_EQ(inv.command, (std::vector<std::string>{"key-code", "list"}));
}

TEST(ServiceSettings, BadValuesAreRefusedNamingTheSetting) {
    struct Case {
        std::vector<std::string> argv;
        const char* message;
    } cases[] = {
        {{"--port", "70000"}, "--port"},
        {{"--port", "12x"}, "--port"},
        {{"--no-such", "1"}, "no-such"},
        {{"--tracking", "maybe"}, "--tracking"},
        {{"--threads"}, "--threads needs a value"},
        {{"--config", "/nonexistent/file"}, "/nonexistent/file"},
    };
    // The environment is empty, so a refusal can only come from the arguments. 70000 is above the
    // highest port, 65535, and "12x" starts as a number but does not end as one.
    for (const auto& c : cases) {
        try {
            parseInvocation(c.argv, {});
            ADD_FAILURE() << c.argv[0] << " was accepted";
        } catch (const std::invalid_argument& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
    }
    struct Check {
        void (*change)(Settings&);
        const char* message;
    } checks[] = {
        {[](Settings& s) { s.plainHttp = false; }, "--tls-cert"},
        {[](Settings& s) { s.tlsCert = "c.pem"; }, "go together"},
        {[](Settings& s) { s.allowedOrigins = {"*"}; }, "no origin"},
        {[](Settings& s) { s.firstToken.productTag = "short"; }, "18"},
        {[](Settings& s) { s.firstToken.prefix = "ab"; }, "prefix"},
    };
    for (const auto& c : checks) {
        // Fresh settings each round keep one change from leaking into the next. plainHttp is set
        // before the change runs, or the first case could not turn it off.
        Settings s;
        s.plainHttp = true;
        c.change(s);
        // The inner handler checks the message and rethrows; without the rethrow EXPECT_THROW
        // would see no exception and fail.
        EXPECT_THROW(
            {
                try {
                    validateSettings(s);
                } catch (const std::invalid_argument& e) {
                    EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
                    throw;
                }
            },
            std::invalid_argument);
    }
}

TEST(ServiceSettings, HelpNamesEverySettingAndItsEnvironmentVariable) {
    std::string help = helpText();
    for (const char* name : {"--database", "--tls-cert", "--smtp-url", "--allowed-origins",
                             "--first-token-tag", "--content-dir", "$ZELVANE_SERVICE_DATABASE"})
        EXPECT_NE(help.find(name), std::string::npos) << name;
}

// The expected token is computed from the default firstToken settings, so changing those defaults
// changes the digest here as well.
TEST(ServiceCrypto, DigestsMatchPublishedValuesAndTheFirstTokenItsFraming) {
    // RFC 4231, test case 2.
    EXPECT_EQ(hmacSha512Hex("Jefe", "what do ya want for nothing?"),
              "164b7a7bfcf819e2e395fbe73b56e0a387bd64222e831fd610270cd7ea2505549758bf75c05a994a6d03"
              "4f65f8f0e6fdcaeab1a34d4a6b4b636e070a38bce737");
    EXPECT_EQ(sha256Hex("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    // 0a shows that a leading zero is kept, ff that a byte above 7f is not sign-extended where
    // char is signed.
    EXPECT_EQ(toHex("\x0a\xff"), "0aff");
    // Computed apart (Python's hmac) from "$" e-mail ":" device tag secret suffix.
    EXPECT_EQ(firstToken(Settings{}.firstToken, "ada@example.com", "device-1",
                         "0A-FF-00-11-22-33-44-55-66-77-88-99-AA-BB-CC-DD"),
              "ea32b72690f3a0d2207f74ec85a79dc52af3ff2b3d17757a7693a7efb60b3841455d631429b2566e"
              "0d2ffa30528990900d7ec728b28bb99caa5b3ac4d2fd848f");
    EXPECT_TRUE(constantTimeEqual("abc", "abc"));
    EXPECT_FALSE(constantTimeEqual("abc", "abd"));
    // A shared prefix is not enough: the lengths must match too.
    EXPECT_FALSE(constantTimeEqual("abc", "abcd"));
    // Sixteen bytes make 32 hex digits; the value is random, so only its length can be checked.
    EXPECT_EQ(randomHex(16).size(), 32u);
}

TEST(ServiceCookies, ItemsAreFoundByTheirWholeName) {
    std::string h = "token=abc;deviceid=d-1;service=Zelvane";
    EXPECT_EQ(cookieValue(h, "token"), "abc");
    EXPECT_EQ(cookieValue(h, "deviceid"), "d-1");
    EXPECT_EQ(cookieValue(h, "service"), "Zelvane");
    // "xtoken=1" contains "token=", so a plain substring search would return 1. The space after
    // the semicolon is not part of the name.
    EXPECT_EQ(cookieValue("xtoken=1; token=2", "token"), "2");
    EXPECT_EQ(cookieValue("email=a@b.c", "token"), "");
}

// The cases sit on both sides of each boundary: day 6 is still week 1, day 7 begins week 2, day 13
// ends it and day 14 begins week 3.
TEST(ServiceWeeks, CountFromOneAtTheOrigin) {
    const int64_t origin = 1573430400, day = 86400;
    struct Case {
        int64_t t;
        int64_t week;
    } cases[] = {{origin, 1},
                 {origin + 6 * day, 1},
                 {origin + 7 * day, 2},
                 {origin + 13 * day, 2},
                 {origin + 14 * day, 3}};
    for (const auto& c : cases) EXPECT_EQ(weeklyIndex(c.t), c.week) << c.t - origin;
}

}  // namespace
}  // namespace zelvane::service
