// Every exchange of the game's web client against the service on loopback, with an HTTP
// client, once on SQLite and once on a PostgreSQL started by the test.
#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <pqxx/pqxx>
#include <regex>
#include <thread>

#include "service/crypto.h"
#include "service/record_merge.h"
#include "service/testing/service_harness.h"
#include "tests/service/postgres_server.h"

namespace zelvane::service {
namespace {

using testing::PostgresServer;
using testing::ServiceHarness;

// Sixteen bytes as upper-case hex pairs joined by dashes. It is also one of the texts searched for
// in the log, which must not hold it.
const char* SECRET = "0A-FF-00-11-22-33-44-55-66-77-88-99-AA-BB-CC-DD";

// What a game client remembers between requests. The token has to be replaced from each authorised
// answer; the other fields stay the same and, together with a setting of the service, give the
// first token.
struct Device {
    std::string email;
    std::string id;
    std::string secret = SECRET;
    std::string token;
};

httplib::Headers tokenCookie(const Device& d) {
    return {{"Cookie", "token=" + d.token + ";deviceid=" + d.id + ";service=Zelvane"}};
}

// The token the answer rotates to, read as the game reads it: the shortest text between
// "nextToken=" and the next ";".
std::string nextToken(const httplib::Result& r) {
    // The match refers into the header text, so that text is held in a variable that outlives the
    // search. For "nextToken=ab;x=1;" the lazy group stops at the first semicolon and gives "ab",
    // where a greedy one would give "ab;x=1". A failed request or an answer without the cookie
    // gives an empty string.
    std::smatch m;
    std::string h = r ? r->get_header_value("Set-Cookie") : "";
    return std::regex_search(h, m, std::regex("nextToken=(.*?);")) ? m[1].str() : "";
}

// Gives an empty string when the body is not JSON, is not an object or has no such key, so a
// comparison with an expected key fails plainly instead of throwing out of the test.
std::string errorKey(const httplib::Result& r) {
    try {
        return Json::parse(r->body).value("errorKey", "");
    } catch (...) {
        return "";
    }
}

// Runs each exchange once per kind of store, named by the parameter. The PostgreSQL server is
// shared by the whole suite because starting one is slow, while start() creates a new database in
// it for each call, so tests do not see each other's accounts.
class ServiceExchanges : public ::testing::TestWithParam<std::string> {
protected:
    // Stops the shared server and removes its folder once the last test of the suite is done.
    static void TearDownTestSuite() { postgres_.reset(); }

    // A machine without PostgreSQL skips these runs, but a server that is installed and does not
    // start is a failure. The server is created by the first test that needs it, so a run of the
    // SQLite tests alone starts none.
    void SetUp() override {
        if (GetParam() != "postgresql") return;
        if (!PostgresServer::binaries())
            GTEST_SKIP() << "PostgreSQL's server is not installed (scripts/install-deps installs "
                            "the package postgresql)";
        if (!postgres_) postgres_ = std::make_unique<PostgresServer>();
        ASSERT_TRUE(postgres_->ok()) << postgres_->error();
    }

    // A service on a fresh store of the suite's kind.
    std::unique_ptr<ServiceHarness> start(Settings s = {}) {
        if (GetParam() == "postgresql") {
            // The process id keeps names apart between test programs and the counter keeps them
            // apart within one, as in "t4711_2" for the second store of process 4711.
            static int n = 0;
            std::string name = "t" + std::to_string(getpid()) + "_" + std::to_string(++n);
            pqxx::connection c(postgres_->url());
            // PostgreSQL refuses CREATE DATABASE inside a transaction block, so the statement is
            // sent without one.
            pqxx::nontransaction w(c);
            w.exec("CREATE DATABASE " + name);
            // Only the database at the end of the address changes: ".../postgres" becomes
            // ".../t4711_2", with the same server and login.
            s.database = std::regex_replace(postgres_->url(), std::regex("/postgres$"), "/" + name);
        }
        return std::make_unique<ServiceHarness>(s);
    }

    // Asks for the device, has the player accept it, and takes the first access token.
    static void authorise(ServiceHarness& h, Device& d) {
        // Leaves d.token holding a rotated token, ready for the next request. The assertions here
        // return only from this function, so callers wrap it in ASSERT_NO_FATAL_FAILURE to stop as
        // well.
        auto c = h.client();
        Json body{{"lang", "fr"},
                  {"deviceDescription", "Pixel (Pixel 7)"},
                  {"activationSecret", d.secret}};
        auto r = c.Post("/auth",
                        {{"Cookie", "email=" + d.email + ";deviceid=" + d.id + ";service=Zelvane"}},
                        body.dump(), "application/json");
        ASSERT_TRUE(r);
        ASSERT_EQ(r->status, 200) << r->body;
        ASSERT_TRUE(h.acceptLastDevice());
        // The first token is never sent by the service: it is computed here from the same values
        // the service has. It works only after the acceptance, so this order of steps matters, and
        // the first download trades it for a token of 64 characters.
        d.token = firstToken(h.service().settings().firstToken, d.email, d.id, d.secret);
        r = c.Get("/data", tokenCookie(d));
        ASSERT_EQ(r->status, 200) << r->body;
        d.token = nextToken(r);
        ASSERT_EQ(d.token.size(), 64u);
    }

    // Empty until a PostgreSQL test runs; SetUp fills it and TearDownTestSuite empties it.
    static std::unique_ptr<PostgresServer> postgres_;
};

std::unique_ptr<PostgresServer> ServiceExchanges::postgres_;

TEST_P(ServiceExchanges, DeviceIsAuthorisedByTheEmailLinkAndItsTokenRotates) {
    auto h = start();
    auto c = h->client();
    Device d{"Ada@Example.com", "device-1"};
    // The description holds markup so that the confirmation page can be checked for escaping
    // further down.
    auto r =
        c.Post("/auth", {{"Cookie", "email=" + d.email + ";deviceid=" + d.id + ";service=Zelvane"}},
               Json{{"lang", "en"}, {"deviceDescription", "Desk <b>"}, {"activationSecret", SECRET}}
                   .dump(),
               "application/json");
    ASSERT_EQ(r->status, 200) << r->body;

    // Before the player accepts, the first token is refused as the poll expects.
    d.token = firstToken(h->service().settings().firstToken, d.email, d.id, SECRET);
    r = c.Get("/data", tokenCookie(d));
    EXPECT_EQ(r->status, 401);
    EXPECT_EQ(errorKey(r), "InvalidToken");
    // A refusal hands out no new token, so a polling game keeps trying with the one it has.
    EXPECT_TRUE(r->get_header_value("Set-Cookie").empty());

    // The link's page asks first (a GET accepts nothing), its button accepts.
    auto code = h->lastConfirmationCode();
    ASSERT_TRUE(code);
    r = c.Get(("/auth/confirm?code=" + *code).c_str());
    EXPECT_EQ(r->status, 200);
    EXPECT_NE(r->body.find("Desk &lt;b&gt;"), std::string::npos);
    // The device is still refused after its page was opened; only the button's request, sent by
    // acceptLastDevice, changes that.
    EXPECT_EQ(c.Get("/data", tokenCookie(d))->status, 401);
    EXPECT_EQ(c.Get(("/auth/confirm?code=" + std::string(64, '0')).c_str())->status, 404);
    ASSERT_TRUE(h->acceptLastDevice());

    r = c.Get("/data", tokenCookie(d));
    ASSERT_EQ(r->status, 200) << r->body;
    EXPECT_EQ(Json::parse(r->body), Json::parse(R"({"data":null})"));
    // Three tokens are kept apart from here on: the first is traded for the second, and the second
    // for the third. The second is then used once more inside the grace period and once after it.
    std::string first = d.token, second = nextToken(r);
    ASSERT_EQ(second.size(), 64u);
    EXPECT_NE(second, first);

    // Every authorised answer rotates; a token replaced a moment ago still works (answers cross
    // in flight), and once the grace period has passed it is refused.
    d.token = second;
    r = c.Get("/data", tokenCookie(d));
    ASSERT_EQ(r->status, 200);
    std::string third = nextToken(r);
    EXPECT_NE(third, second);
    EXPECT_EQ(c.Get("/data", tokenCookie(d))->status, 200);
    // The harness has a clock that tests move by hand, so one second past the grace period takes
    // no waiting.
    h->advance(h->service().settings().tokenGrace + 1);
    d.token = second;
    r = c.Get("/data", tokenCookie(d));
    EXPECT_EQ(r->status, 401);
    EXPECT_EQ(errorKey(r), "InvalidToken");

    // The log tells what happened without any secret.
    std::string log = h->logText();
    EXPECT_NE(log.find("device accepted"), std::string::npos);
    // The hash of a token counts as a secret here too, not only the token itself.
    for (const std::string& secret : {first, second, third, std::string(SECRET), sha256Hex(first)})
        EXPECT_EQ(log.find(secret), std::string::npos) << "the log holds a secret";
}

TEST_P(ServiceExchanges, TokensThatWereNeverIssuedOrHaveLapsedAreRefused) {
    Settings s;
    // A lifetime of one hour, set here so that the 3601 seconds further down are just beyond it.
    s.tokenLifetime = 3600;
    auto h = start(s);
    auto c = h->client();
    Device d{"bo@example.org", "device-2"};
    ASSERT_NO_FATAL_FAILURE(authorise(*h, d));
    // Each case spoils one part of a good request: the whole cookie, the token, the device it
    // belongs to, or the device's name. The third and fourth carry a token that is valid for
    // device-2, so they show that a token is worth nothing without its own device.
    struct Case {
        const char* name;
        httplib::Headers headers;
    } cases[] = {
        {"no cookie", {}},
        {"never issued",
         {{"Cookie", "token=" + std::string(64, 'a') + ";deviceid=device-2;service=Zelvane"}}},
        {"another device's",
         {{"Cookie", "token=" + d.token + ";deviceid=device-3;service=Zelvane"}}},
        {"no device", {{"Cookie", "token=" + d.token + ";service=Zelvane"}}},
    };
    for (const auto& k : cases) {
        auto r = c.Get("/data", k.headers);
        EXPECT_EQ(r->status, 401) << k.name;
        EXPECT_EQ(errorKey(r), "InvalidToken") << k.name;
        // A request that writes must be refused in the same way as one that reads.
        r = c.Put("/lang?value=en", k.headers, "", "text/plain");
        EXPECT_EQ(errorKey(r), "InvalidToken") << k.name;
    }
    // The first token works once the player accepted, not a second time after the grace.
    std::string first = firstToken(h->service().settings().firstToken, d.email, d.id, d.secret);
    // authorise() already replaced the first token, so moving past the grace period ends it. The
    // current token was not replaced and has only aged by that short time, so the next request
    // still accepts it.
    h->advance(s.tokenGrace + 1);
    EXPECT_EQ(c.Get("/data", {{"Cookie", "token=" + first + ";deviceid=device-2"}})->status, 401);
    // A session unused for longer than its lifetime ends.
    auto r = c.Get("/data", tokenCookie(d));
    ASSERT_EQ(r->status, 200);
    // This request renewed the session, so the lifetime is counted from here and not from the
    // authorisation.
    d.token = nextToken(r);
    h->advance(3601);
    EXPECT_EQ(errorKey(c.Get("/data", tokenCookie(d))), "InvalidToken");
    // A confirmation link outlives nothing either.
    Device late{"cy@example.org", "device-4"};
    // The answer is 200 although nobody has accepted yet; it says only that the link went out.
    // Once the link's own time has passed, accepting it must fail.
    ASSERT_EQ(c.Post("/auth", {{"Cookie", "email=cy@example.org;deviceid=device-4"}},
                     Json{{"activationSecret", SECRET}}.dump(), "application/json")
                  ->status,
              200);
    h->advance(s.confirmExpiry + 1);
    EXPECT_FALSE(h->acceptLastDevice());
}

TEST_P(ServiceExchanges, ProgressIsStoredAndMergedAcrossDevices) {
    auto h = start();
    auto c = h->client();
    // The two addresses differ only in case and must lead to one account, while each device has
    // its own id and secret. If they were taken as two accounts, the tablet's answer below would
    // lack the phone's data.
    Device phone{"di@example.net", "phone"},
        tablet{"DI@example.net", "tablet", "00-01-02-03-04-05-06-07-08-09-0A-0B-0C-0D-0E-0F"};
    ASSERT_NO_FATAL_FAILURE(authorise(*h, phone));
    ASSERT_NO_FATAL_FAILURE(authorise(*h, tablet));

    // The phone uploads first, so this is the stored copy that the tablet's upload is merged into.
    auto r = c.Post(
        "/data", tokenCookie(phone),
        R"({"data":{"score":{"a":14,"b":9999},"bestStoryLevelIdx":5,"globalTurnCount":900,)"
        R"("acquiredKeys":{"lvl":{"date":"2025-01-02T03:04:05.0000000+01:00","device":"phone","amount":1}},)"
        R"("consumedKeys":{},"stat":{},"lastChallengeLevelIdx":9,"lastMultiLevelIdx":0}})",
        "application/json");
    ASSERT_EQ(r->status, 200) << r->body;
    phone.token = nextToken(r);

    r = c.Post(
        "/data", tokenCookie(tablet),
        R"({"data":{"score":{"a":12},"bestStoryLevelIdx":2,"globalTurnCount":400,)"
        R"("acquiredKeys":{"weekly300":{"date":"2025-02-02T00:00:00+00:00","device":"tablet","amount":2}},)"
        R"("consumedKeys":{},"stat":{"s":1},"lastChallengeLevelIdx":3,"lastMultiLevelIdx":0}})",
        "application/json");
    ASSERT_EQ(r->status, 200) << r->body;
    tablet.token = nextToken(r);
    // The upload's answer is already the merged record. For score "a" the smaller of 14 and 12
    // wins, and "b" survives although the tablet never sent it. The turn count and the best story
    // level take the larger value, 900 and 5. The last challenge level is 3, from the later
    // upload, not the larger 9. Keys are joined from both sides.
    Json answer = Json::parse(r->body)["data"];
    EXPECT_EQ(answer["score"], Json::parse(R"({"a":12,"b":9999})"));
    EXPECT_EQ(answer["globalTurnCount"], 900);
    EXPECT_EQ(answer["bestStoryLevelIdx"], 5);
    EXPECT_EQ(answer["lastChallengeLevelIdx"], 3);
    // The date must come back character for character, with its seven decimals and its offset, not
    // rewritten in another form.
    EXPECT_EQ(answer["acquiredKeys"]["lvl"]["date"], "2025-01-02T03:04:05.0000000+01:00");
    EXPECT_TRUE(answer["acquiredKeys"].contains("weekly300"));

    // The phone downloads what the tablet made of it.
    r = c.Get("/data", tokenCookie(phone));
    ASSERT_EQ(r->status, 200);
    EXPECT_EQ(Json::parse(r->body)["data"], answer);
    phone.token = nextToken(r);

    // A malformed upload is refused and the stored copy stays.
    r = c.Post("/data", tokenCookie(phone), R"({"data":{"score":{"a":"twelve"}}})",
               "application/json");
    // The device was authorised and only its data was bad, so this refusal still rotates the
    // token; the next request depends on it.
    EXPECT_EQ(r->status, 400);
    EXPECT_EQ(errorKey(r), "ui.error.badData");
    phone.token = nextToken(r);
    EXPECT_EQ(Json::parse(c.Get("/data", tokenCookie(phone))->body)["data"], answer);
}

TEST_P(ServiceExchanges, LanguageIsKeptForTheAccount) {
    auto h = start();
    auto c = h->client();
    Device d{"ed@example.com", "dev"};
    ASSERT_NO_FATAL_FAILURE(authorise(*h, d));
    // The value travels in the address and the body stays empty.
    auto r = c.Put("/lang?value=en", tokenCookie(d), "", "text/plain");
    ASSERT_EQ(r->status, 200) << r->body;
    EXPECT_FALSE(nextToken(r).empty());
    std::string id;
    // The language is stored under the account's id, which no answer reveals, so it is looked up
    // in the database by e-mail.
    h->service().store().database().transaction([&](SqlTransaction& t) {
        id = t.query("SELECT id FROM accounts WHERE email = ?", {"ed@example.com"})[0][0];
    });
    EXPECT_EQ(h->service().store().lang(id), "en");
    d.token = nextToken(r);
    // "%3B" decodes to a semicolon, so the service sees "e;n", which is not accepted as a
    // language.
    r = c.Put("/lang?value=e%3Bn", tokenCookie(d), "", "text/plain");
    EXPECT_EQ(r->status, 400);
}

TEST_P(ServiceExchanges, RewardCodesAndWeeklyCodesAreWorthWhatTheStoreSays) {
    Settings s;
    // The amount for a week that has no entry of its own in the table.
    s.weeklyAmount = 3;
    auto h = start(s);
    auto c = h->client();
    h->service().store().setKeyCode("SPRING", 4);
    h->service().store().setKeyCode("OFF", 0);
    // The week is taken from the harness's clock, not the system's, so it agrees with what the
    // service believes and moves with advance().
    int64_t week = weeklyIndex(h->now());
    // An entry for next week, put in early to show that it has no effect on the current one.
    h->service().store().setKeyCode("weekly" + std::to_string(week + 1), 7);
    // An amount of 0 switches a code off, and it then looks like one that never existed. Codes are
    // matched with their case, so "spring" is not "SPRING". The current week has no entry and
    // falls back to 3, and a week five ahead gets a reason of its own.
    struct Case {
        std::string key;
        int amount;
        const char* reason;
    } cases[] = {
        {"SPRING", 4, ""},
        {"spring", 0, "unknown"},
        {"OFF", 0, "unknown"},
        {"weekly" + std::to_string(week), 3, ""},
        {"weekly" + std::to_string(week + 5), 0, "notThisWeek"},
        {"weekly0", 0, "unknown"},
        {"", 0, "unknown"},
    };
    for (const auto& k : cases) {
        auto r = c.Get(("/keyCheck?key=" + httplib::detail::encode_query_param(k.key)).c_str());
        // A worthless code is still a successful answer; the amount and the reason carry the
        // result.
        ASSERT_EQ(r->status, 200) << k.key;
        Json j = Json::parse(r->body);
        EXPECT_EQ(j["amount"], k.amount) << k.key;
        EXPECT_EQ(j["reason"], k.reason) << k.key;
    }
    // Next week's table amount counts once that week has come.
    h->advance(7 * 86400);
    // Seven days of 86400 seconds raise the week's index by exactly one, so the entry of 7 now
    // applies instead of the general 3.
    auto r = c.Get(("/keyCheck?key=weekly" + std::to_string(week + 1)).c_str());
    EXPECT_EQ(Json::parse(r->body)["amount"], 7);
}

TEST_P(ServiceExchanges, AddonsAreServedFromTheContentFolderOnly) {
    char pattern[] = "/tmp/zelvane-content-XXXXXX";
    ASSERT_TRUE(mkdtemp(pattern));
    std::filesystem::path content = pattern;
    std::filesystem::create_directories(content / "Levels/story");
    std::ofstream(content / "addonsIndex.json")
        << R"({"levels":["Levels/story/x.json"],"langs":[]})";
    std::ofstream(content / "Levels/story/x.json") << R"({"name":"x"})";
    // This file really exists one level above the content folder. A 404 for it therefore shows
    // that the path was refused, not that nothing was there.
    std::ofstream(content.parent_path() / (content.filename().string() + "-secret.json")) << "{}";
    Settings s;
    s.contentDir = content.string();
    auto h = start(s);
    auto c = h->client();

    auto r = c.Get("/");
    ASSERT_EQ(r->status, 200);
    std::string version = Json::parse(r->body)["zvl_addons"];
    EXPECT_EQ(version.size(), 16u);
    EXPECT_EQ(c.Get("/zvl/addons/addonsIndex.json")->body,
              R"({"levels":["Levels/story/x.json"],"langs":[]})");
    r = c.Get("/zvl/addons/Levels/story/x.json");
    EXPECT_EQ(r->status, 200);
    EXPECT_EQ(r->body, R"({"name":"x"})");
    std::string outside = "/zvl/addons/../" + content.filename().string() + "-secret.json";
    // The ways out tried here are a plain "..", one written as "%2e%2e", and a double slash that
    // could pass for an absolute path. A folder and a missing file get the same 404, so the answer
    // does not tell the cases apart.
    for (std::string path :
         {outside, std::string("/zvl/addons/Levels/%2e%2e/%2e%2e/../etc/passwd"),
          std::string("/zvl/addons/Levels"), std::string("/zvl/addons/missing.json"),
          std::string("/zvl/addons//etc/passwd")}) {
        r = c.Get(path.c_str());
        EXPECT_EQ(r->status, 404) << path;
    }
    // A changed level changes the version the next start announces.
    std::ofstream(content / "Levels/story/x.json") << R"({"name":"y"})";
    // The version is computed afresh here because the running service announced its own at the
    // start. The new text is as long as the old one, so a version made from file sizes alone would
    // not change.
    EXPECT_NE(computeAddonsVersion(content.string()), version);
    std::filesystem::remove_all(content);
    // The file beside the folder is not covered by removing the folder and needs its own removal.
    std::filesystem::remove(content.parent_path() / (content.filename().string() + "-secret.json"));

    // Without a content folder the version is empty, which the game reads as nothing new.
    auto bare = start();
    EXPECT_EQ(Json::parse(bare->client().Get("/")->body)["zvl_addons"], "");
}

TEST_P(ServiceExchanges, AnalyticsRequestsAreRecorded) {
    auto h = start();
    auto c = h->client();
    std::string query =
        "idsite=5&rec=1&action_name=LevelStart&apiv=1&rand=000042&e_n=C1L2%40Levels%2Fa%20b.json";
    // The parameters are in the address although the method is POST, and the body is empty.
    auto r = c.Post(("/piwik.php?" + query).c_str(), "", "text/plain");
    EXPECT_EQ(r->status, 204);
    auto tracked = h->service().store().trackedRequests();
    ASSERT_EQ(tracked.size(), 1u);
    EXPECT_EQ(tracked[0].method, "POST");
    // The query is kept as it was sent, with "%40" and "%2F" still encoded.
    EXPECT_EQ(tracked[0].query, query);
}

TEST_P(ServiceExchanges, AuthorisationRequestsAreLimitedPerAddressAndPerEmail) {
    Settings s;
    s.authPerAddress = 3;
    s.authPerEmail = 2;
    s.keyChecksPerAddress = 5;
    // All requests of the test come from loopback. Naming it as a proxy makes the service take the
    // client's address from X-Forwarded-For, so one test can play several clients.
    s.trustedProxies = {"127.0.0.1"};
    auto h = start(s);
    auto c = h->client();
    // The list starts with an address that any client could have written itself. Only the last
    // entry, the one nearest to the proxy, may count; otherwise all these requests would share one
    // counter.
    auto ask = [&](const std::string& email, const std::string& from) {
        return c
            .Post("/auth",
                  {{"Cookie", "email=" + email + ";deviceid=d;service=Zelvane"},
                   {"X-Forwarded-For", "203.0.113.9, " + from}},
                  Json{{"activationSecret", SECRET}}.dump(), "application/json")
            ->status;
    };
    EXPECT_EQ(ask("a@example.com", "198.51.100.1"), 200);
    EXPECT_EQ(ask("a@example.com", "198.51.100.2"), 200);
    EXPECT_EQ(ask("a@example.com", "198.51.100.3"), 429) << "per e-mail";
    EXPECT_EQ(ask("b@example.com", "198.51.100.1"), 200);
    EXPECT_EQ(ask("c@example.com", "198.51.100.1"), 200);
    auto r =
        c.Post("/auth",
               {{"Cookie", "email=d@example.com;deviceid=d"}, {"X-Forwarded-For", "198.51.100.1"}},
               Json{{"activationSecret", SECRET}}.dump(), "application/json");
    EXPECT_EQ(r->status, 429) << "per address";
    EXPECT_EQ(errorKey(r), "ui.error.tooManyRequests");
    h->advance(s.rateWindow + 1);
    EXPECT_EQ(ask("d@example.com", "198.51.100.1"), 200) << "the window moves on";
    // Reward codes cannot be guessed at speed either.
    for (int i = 0; i < s.keyChecksPerAddress; ++i)
        ASSERT_EQ(c.Get("/keyCheck?key=GUESS", {{"X-Forwarded-For", "198.51.100.50"}})->status,
                  200);
    // The five allowed checks are used up, so the sixth is refused, while a neighbouring address
    // is not affected.
    EXPECT_EQ(c.Get("/keyCheck?key=GUESS", {{"X-Forwarded-For", "198.51.100.50"}})->status, 429);
    EXPECT_EQ(c.Get("/keyCheck?key=GUESS", {{"X-Forwarded-For", "198.51.100.51"}})->status, 200);
    // Malformed requests are refused before anything is stored.
    struct Case {
        std::string cookie, body;
    } bad[] = {{"email=not-an-address;deviceid=d", Json{{"activationSecret", SECRET}}.dump()},
               {"email=e@example.com", Json{{"activationSecret", SECRET}}.dump()},
               {"email=e@example.com;deviceid=d", R"({"activationSecret":"0a-ff"})"},
               {"email=e@example.com;deviceid=d", "not json"}};
    int n = 0;
    for (const auto& b : bad)
        EXPECT_EQ(
            c.Post("/auth",
                   {{"Cookie", b.cookie}, {"X-Forwarded-For", "192.0.2." + std::to_string(++n)}},
                   b.body, "application/json")
                ->status,
            400)
            << b.cookie << " " << b.body;
}

TEST_P(ServiceExchanges, BrowsersGetCredentialsOnlyFromAllowedOrigins) {
    Settings s;
    s.allowedOrigins = {"https://play.example.com"};
    auto h = start(s);
    auto c = h->client();
    // An origin has to match as a whole: the last case only begins with the allowed one and gets
    // nothing. The public "/" is open to any page, but with "*" and without credentials.
    struct Case {
        const char* origin;
        const char* path;
        const char* allowOrigin;
        const char* credentials;
    } cases[] = {
        {"https://play.example.com", "/data", "https://play.example.com", "true"},
        {"https://evil.example", "/data", "", ""},
        {"https://evil.example", "/", "*", ""},
        {"https://play.example.com.evil.example", "/data", "", ""},
    };
    // No cookie is sent, so /data itself refuses these requests. The headers must be right all the
    // same, or a browser would hide the refusal from the page.
    for (const auto& k : cases) {
        auto r = c.Get(k.path, {{"Origin", k.origin}});
        EXPECT_EQ(r->get_header_value("Access-Control-Allow-Origin"), k.allowOrigin)
            << k.origin << k.path;
        EXPECT_EQ(r->get_header_value("Access-Control-Allow-Credentials"), k.credentials)
            << k.origin;
    }
    // A browser asks this way before it sends the real request. The methods must include PUT
    // because the language is set with it.
    auto r = c.Options("/data", {{"Origin", "https://play.example.com"},
                                 {"Access-Control-Request-Method", "POST"}});
    EXPECT_EQ(r->status, 204);
    EXPECT_EQ(r->get_header_value("Access-Control-Allow-Origin"), "https://play.example.com");
    EXPECT_NE(r->get_header_value("Access-Control-Allow-Methods").find("PUT"), std::string::npos);
}

// A page cannot send Cookie or read Set-Cookie: the browser build's copies of both work alone,
// win over a stale cookie of the browser, and pass CORS for an allowed origin.
TEST_P(ServiceExchanges, BrowsersSignInThroughTheGamesOwnCookieHeaders) {
    Settings s;
    s.allowedOrigins = {"https://play.example.com"};
    auto h = start(s);
    auto c = h->client();
    auto pre = c.Options("/data", {{"Origin", "https://play.example.com"},
                                   {"Access-Control-Request-Method", "GET"},
                                   {"Access-Control-Request-Headers", "x-zelvane-cookie"}});
    // A browser sends a header of the page's own to another origin only when the answer to its
    // preliminary request names it.
    EXPECT_NE(pre->get_header_value("Access-Control-Allow-Headers").find("X-Zelvane-Cookie"),
              std::string::npos);

    Device d{"web@example.com", "browser-1"};
    // The stale cookie goes along with every request below, as a browser would add it by itself,
    // and must never be preferred to the game's own header.
    const httplib::Headers page = {{"Origin", "https://play.example.com"},
                                   {"Cookie", "nextToken=stale"}};
    auto with = [&](std::string cookie) {
        httplib::Headers hs = page;
        hs.emplace("X-Zelvane-Cookie", std::move(cookie));
        return hs;
    };
    auto r = c.Post(
        "/auth", with("email=" + d.email + ";deviceid=" + d.id + ";service=Zelvane"),
        Json{{"lang", "en"}, {"deviceDescription", "Browser"}, {"activationSecret", SECRET}}.dump(),
        "application/json");
    ASSERT_EQ(r->status, 200) << r->body;
    ASSERT_TRUE(h->acceptLastDevice());
    d.token = firstToken(h->service().settings().firstToken, d.email, d.id, SECRET);
    // The first round uses the computed first token and the second uses the one read from the
    // copied header, which proves that the copy alone is enough to go on.
    for (int round = 0; round < 2; ++round) {
        r = c.Get("/data", with("token=" + d.token + ";deviceid=" + d.id + ";service=Zelvane"));
        ASSERT_EQ(r->status, 200) << r->body;
        // Without this header a browser keeps the copied cookie from the page's script even though
        // the request succeeded.
        EXPECT_NE(r->get_header_value("Access-Control-Expose-Headers").find("X-Zelvane-Set-Cookie"),
                  std::string::npos);
        std::smatch m;
        const std::string copy = r->get_header_value("X-Zelvane-Set-Cookie");
        ASSERT_TRUE(std::regex_search(copy, m, std::regex("^nextToken=([0-9a-f]{64});"))) << copy;
        EXPECT_EQ(m[1].str(), nextToken(r));
        d.token = m[1].str();
    }
    r = c.Get("/data", with("token=wrong;deviceid=" + d.id + ";service=Zelvane"));
    EXPECT_EQ(r->status, 401);
    // A refusal must not hand out a token through the copy either.
    EXPECT_TRUE(r->get_header_value("X-Zelvane-Set-Cookie").empty());
}

TEST_P(ServiceExchanges, ProcessesSharingOneStoreServeAnyRequestAndLoseNoUpload) {
    auto a = start();
    Settings shared;
    // The second service opens the store that the first one created, whichever kind it is. The
    // device is then authorised on one and used on the other, so nothing about it may live only in
    // a process's memory.
    shared.database = a->service().settings().database;
    auto b = std::make_unique<ServiceHarness>(shared);
    Device d{"fay@example.com", "shared-device"};
    ASSERT_NO_FATAL_FAILURE(authorise(*a, d));
    // The token from one process works on the other, and each answer rotates it.
    auto r = b->client().Get("/data", tokenCookie(d));
    ASSERT_EQ(r->status, 200) << r->body;
    d.token = nextToken(r);

    // Uploads that cross, each with a key of its own, half on each process: all keys stay.
    const int uploads = 8;
    std::vector<std::thread> threads;
    std::atomic<int> ok{0};
    // All threads send the same token. The first answer replaces it, and the others succeed
    // because of the grace period. Odd numbers go to one service and even ones to the other, four
    // uploads each.
    for (int i = 0; i < uploads; ++i)
        threads.emplace_back([&, i] {
            auto c = (i % 2 ? a : b)->client();
            Json body{
                {"data",
                 {{"score", {{"l" + std::to_string(i), 20 - i}}},
                  {"acquiredKeys",
                   {{"k" + std::to_string(i),
                     {{"date", "2025-01-01T00:00:00+00:00"}, {"device", d.id}, {"amount", 1}}}}},
                  {"globalTurnCount", i * 10}}}};
            // Each upload is read, merged and written back by the service. If two of them could
            // start from the same stored copy, the later write would drop the key and the score of
            // the earlier one.
            auto res = c.Post("/data", tokenCookie(d), body.dump(), "application/json");
            if (res && res->status == 200) ++ok;
        });
    // The threads are joined before the first assertion that could leave the test, since
    // destroying a running thread object ends the program.
    for (auto& t : threads) t.join();
    ASSERT_EQ(ok, uploads);
    r = a->client().Get("/data", tokenCookie(d));
    ASSERT_EQ(r->status, 200);
    Json data = Json::parse(r->body)["data"];
    for (int i = 0; i < uploads; ++i) {
        EXPECT_TRUE(data["acquiredKeys"].contains("k" + std::to_string(i))) << i;
        EXPECT_EQ(data["score"]["l" + std::to_string(i)], 20 - i);
    }
    // The largest turn count wins whatever the order of arrival: with 8 uploads that is 7 * 10 =
    // 70.
    EXPECT_EQ(data["globalTurnCount"], (uploads - 1) * 10);
}

TEST_P(ServiceExchanges, UnknownPathsAndOversizedBodiesGetErrorRecords) {
    Settings s;
    s.maxBody = 4096;
    auto h = start(s);
    auto c = h->client();
    auto r = c.Get("/nothing");
    EXPECT_EQ(r->status, 404);
    EXPECT_EQ(errorKey(r), "ui.error.notFound");
    Device d{"gus@example.com", "dev"};
    ASSERT_NO_FATAL_FAILURE(authorise(*h, d));
    // The body is twice the limit of 4096 and comes from an authorised device, so the answer is
    // about its size and not about a missing token.
    r = c.Post("/data", tokenCookie(d), std::string(8192, ' '), "application/json");
    EXPECT_EQ(r->status, 413);
    EXPECT_EQ(errorKey(r), "ui.error.tooLarge");
}

// Runs the built program itself, unlike the other tests here, so it also covers the command line,
// the exit codes and the log file.
TEST(ServiceProgram, ServesUntilTerminatedWithTheCodesItsCommandsSet) {
    char pattern[] = "/tmp/zelvane-program-XXXXXX";
    ASSERT_TRUE(mkdtemp(pattern));
    std::string db = std::string("sqlite:") + pattern + "/store.db";
    // One process stores the code and a second one lists it, so it must have reached the file. The
    // exit status is that of grep, which accepts only a whole line equal to "AUTUMN 6".
    std::string cmd = std::string(ZELVANE_SERVICE_BIN) + " --database " + db +
                      " key-code set AUTUMN 6 && " + ZELVANE_SERVICE_BIN + " --database " + db +
                      " key-code list | grep -qx 'AUTUMN 6'";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    // A port that is not a number must end the program with an error status instead of starting
    // it.
    EXPECT_NE(std::system((std::string(ZELVANE_SERVICE_BIN) + " --port nine 2>/dev/null").c_str()),
              0);
    {
        testing::ServiceProcess p(ZELVANE_SERVICE_BIN,
                                  {"--database", db, "--log-file", std::string(pattern) + "/log"});
        auto r = p.client().Get("/keyCheck?key=AUTUMN");
        ASSERT_TRUE(r);
        EXPECT_EQ(Json::parse(r->body)["amount"], 6);
        // Being told to stop counts as a normal end, with status 0. The log is read only after the
        // program has ended.
        EXPECT_EQ(p.stop(), 0);
    }
    std::ifstream log(std::string(pattern) + "/log");
    std::string text((std::istreambuf_iterator<char>(log)), {});
    // The line holds the path and the status but not the query, which is where the code was.
    EXPECT_NE(text.find("GET /keyCheck 200"), std::string::npos) << text;
    EXPECT_EQ(text.find("AUTUMN"), std::string::npos) << "codes stay out of the log";
    std::filesystem::remove_all(pattern);
}

// The lambda names each run after its store, so a report shows "sqlite" or "postgresql" in place
// of an index.
INSTANTIATE_TEST_SUITE_P(Stores, ServiceExchanges, ::testing::Values("sqlite", "postgresql"),
                         [](const auto& info) { return info.param; });

}  // namespace
}  // namespace zelvane::service
