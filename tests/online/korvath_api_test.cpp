// The web service client against a fake service on loopback: what each exchange sends, the
// token's rotation, the first token, the mapping of failures, and network faults of every kind.
#include "online/api/korvath_api.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <regex>

#include "content/localisation.h"
#include "platform/log.h"
#include "tests/online/fake_service.h"

namespace zelvane::testing {
namespace {

using online::api::ApiException;
using online::api::InvalidTokenException;
using online::api::KorvathAPI;

// Adds nothing to the online fixture but a name for the group. The tests mostly follow one path:
// service.answer() sets the reply, a KorvathAPI call starts the exchange, awaiting its promise
// drives the client, and then the recorded requests and the stored credentials are examined.
class KorvathApiTest : public OnlineTest {};

// What the client reports through a promise that failed: its kind and message.
struct Failure {
    std::string kind;  // "api", "invalidToken", "other", "" (resolved)
    std::string message;
};

// Waits for the promise and turns its exception into plain values that a table row can be compared
// with. A promise that resolves gives two empty strings and its value is dropped.
template <class T>
Failure failureOf(platform::Promise<T> p) {
    // Handlers are tried from top to bottom, so one for a base class has to stay below those of
    // its derived classes. std::exception comes last and takes what the first two leave.
    try {
        await(std::move(p));
    } catch (const InvalidTokenException& e) {
        return {"invalidToken", e.what()};
    } catch (const ApiException& e) {
        return {"api", e.what()};
    } catch (const std::exception& e) {
        return {"other", e.what()};
    }
    return {"", ""};
}

// The cookie expected from the account's exchanges when they are called with the token "tk".
const std::string TOKEN_COOKIE = std::string("token=tk;deviceid=") + DEVICE_ID + ";service=Zelvane";

TEST_F(KorvathApiTest, EachExchangeSendsItsMethodPathCookieAndBody) {
    // An empty field means that the request must not have it: the key check, the version and the
    // index go out without a cookie, so they never carry the token. The key "A B&C" has to arrive
    // as A%20B%26C, because a bare & would start another parameter. The empty catchError on that
    // call absorbs a refusal of the server's default answer.
    struct Case {
        const char* name;
        std::function<void()> call;
        std::string method, path, query, cookie, contentType, body;
    } cases[] = {
        {"AuthCheck", [] { KorvathAPI::AuthCheck("tk"); }, "GET", "/data", "", TOKEN_COOKIE,
         "application/json", ""},
        {"GetData", [] { KorvathAPI::GetData("tk"); }, "GET", "/data", "", TOKEN_COOKIE,
         "application/json", ""},
        {"SaveData", [] { KorvathAPI::SaveData("tk", R"({"data":null})"); }, "POST", "/data", "",
         TOKEN_COOKIE, "application/json", R"({"data":null})"},
        {"SetLang", [] { KorvathAPI::SetLang("fr", "tk"); }, "PUT", "/lang", "value=fr",
         TOKEN_COOKIE, "", ""},
        {"KeyCheck", [] { KorvathAPI::KeyCheck("A B&C").catchError([](auto&) {}); }, "GET",
         "/keyCheck", "key=A%20B%26C", "", "", ""},
        {"version", [] { KorvathAPI::GetZVLAddonsVersion([](auto) {}); }, "GET", "/", "", "", "",
         ""},
        {"index", [] { KorvathAPI::GetAddonsIndex(); }, "GET", "/zvl/addons/addonsIndex.json", "",
         "", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        service.clear();
        c.call();
        // call() drops the promise, so the number of pending requests is the only sign that the
        // exchange is over.
        for (int i = 0; i < 400 && platform::Http::pending() > 0; ++i) {
            platform::Http::pump();
            platform::Http::wait(5);
        }
        const auto r = service.requests();
        // An ASSERT, since r[0] is read next. It ends the whole test, so the rows after a failing
        // one do not run.
        ASSERT_EQ(r.size(), 1u);
        EXPECT_EQ(r[0].method, c.method);
        EXPECT_EQ(r[0].path, c.path);
        EXPECT_EQ(r[0].query, c.query);
        EXPECT_EQ(r[0].cookie, c.cookie);
        EXPECT_EQ(r[0].contentType, c.contentType);
        EXPECT_EQ(r[0].body, c.body);
    }
}

TEST_F(KorvathApiTest, AuthorizingADeviceDrawsAndSendsANewActivationSecret) {
    // Stored before the call because the body of the request carries the language.
    content::storeLanguage(content::Language::fr);
    // Has to be in place before the first call, so that the lines written while the secret is
    // drawn are captured too.
    platform::LogCapture log;
    await(KorvathAPI::AuthorizeDevice("joueur@exemple.fr"));
    const std::string first = platform::Credentials::get("activation").value_or("");
    // Sixteen pairs of uppercase hexadecimal digits joined by fifteen hyphens: 16 bytes in 47
    // characters.
    EXPECT_TRUE(std::regex_match(first, std::regex("([0-9A-F]{2}-){15}[0-9A-F]{2}")));
    await(KorvathAPI::AuthorizeDevice("joueur@exemple.fr"));
    // Asking again replaces the stored secret, so one sent earlier no longer matches what the
    // device holds.
    EXPECT_NE(platform::Credentials::get("activation").value_or(""), first);

    const auto r = service.requests("/auth");
    ASSERT_EQ(r.size(), 2u);
    EXPECT_EQ(r[0].method, "POST");
    EXPECT_EQ(r[0].cookie,
              std::string("email=joueur@exemple.fr;deviceid=") + DEVICE_ID + ";service=Zelvane");
    EXPECT_EQ(r[0].contentType, "application/json");
    const auto body = nlohmann::json::parse(r[0].body);
    EXPECT_EQ(body["lang"], "fr");
    // The first request goes with the first secret, which is why it was copied before the second
    // call overwrote it.
    EXPECT_EQ(body["activationSecret"], first);
    EXPECT_EQ(body["deviceDescription"],
              platform::Device::name() + " (" + platform::Device::model() + ")");
    // The secret must not appear in what the client logs.
    for (const auto& line : log.lines()) EXPECT_EQ(line.text.find(first), std::string::npos);
}

TEST_F(KorvathApiTest, AnEmailThatIsNotOneAddressIsNeverSent) {
    // The address is placed as it is in the Cookie header. A ';' would therefore add an item such
    // as token=x, and a line break would begin a new header.
    for (const char* bad : {"", "no-at-sign", "a@b@c", "@b.c", "a@", "a b@c.d", "a@b.c;token=x",
                            "a@b.c\r\nX-Evil: 1"}) {
        SCOPED_TRACE(bad);
        EXPECT_EQ(failureOf(KorvathAPI::AuthorizeDevice(bad)).kind, "api");
    }
    // The refusal comes before any effect: no request has left and no secret has been stored.
    EXPECT_TRUE(service.requests().empty());
    EXPECT_FALSE(platform::Credentials::has("activation"));
}

TEST_F(KorvathApiTest, TheFirstTokenProvesTheActivationSecret) {
    const std::string secret = "00-11-22-33-44-55-66-77-88-99-AA-BB-CC-DD-EE-FF";
    // A fixed expected text, so that a change in how the address, the device and the secret are
    // combined shows up here.
    const std::string expected =
        "ad6183d856db9b035b05f46239550f9544c86f146de2eb2cb9efd32f170579244adfb3e8cc3833479be6967b"
        "26880a933686cddf86c1693b79adccc3f38a072f";
    EXPECT_EQ(KorvathAPI::generateInitialToken("joueur@exemple.fr", DEVICE_ID, secret), expected);
    // Stored by hand in place of AuthorizeDevice, whose secret is random, so that the token can be
    // foreseen. CheckInitialToken is given only the address and takes the secret from the
    // credentials.
    platform::Credentials::set("activation", secret);
    await(KorvathAPI::CheckInitialToken("joueur@exemple.fr"));
    const auto r = service.requests("/data");
    ASSERT_EQ(r.size(), 1u);
    // The cookie carries the token computed from the secret and not the secret itself.
    EXPECT_EQ(r[0].cookie, "token=" + expected + ";deviceid=" + DEVICE_ID + ";service=Zelvane");
    // Two lowercase digits for each byte, with the leading zero kept: 0x0A gives 0a.
    EXPECT_EQ(KorvathAPI::ByteToString({0x0A, 0xFF}), "0aff");
}

TEST_F(KorvathApiTest, ReadCookieValueTakesTheShortestValueEndedBySemicolon) {
    // An empty result stands both for an empty value and for none found. In the row with the line
    // break, the first nextToken= meets the break before any ';', so it does not count and the
    // search goes on to the second, which gives c.
    struct Case {
        const char* header;
        const char* value;
    } cases[] = {
        {"nextToken=abc; Path=/; HttpOnly", "abc"},
        {"a=1; nextToken=x.y-z;", "x.y-z"},
        {"nextToken=;", ""},
        {"a=1; nextToken=abc", ""},  // the last item, with no ';' after it
        {"other=1; Path=/", ""},
        {"", ""},
        {"xnextToken=a; nextToken=b;", "a"},    // the first place the name occurs
        {"nextToken=a\nb; nextToken=c;", "c"},  // a value never spans lines
    };
    for (const auto& c : cases)
        EXPECT_EQ(KorvathAPI::ReadCookieValue(c.header, "nextToken"), c.value) << c.header;
    // A server's header of any length is read, without running out of stack.
    const std::string huge = "nextToken=" + std::string(4 << 20, 'x');
    // 4 << 20 is 4,194,304 characters. With the ';' all of them come back; without it, the same
    // text gives nothing.
    EXPECT_EQ(KorvathAPI::ReadCookieValue(huge + ";", "nextToken").size(), size_t{4} << 20);
    EXPECT_EQ(KorvathAPI::ReadCookieValue(huge, "nextToken"), "");
}

TEST_F(KorvathApiTest, AnAuthorisedAnswerRotatesTheTokenWhateverItsStatus) {
    // The rows build on each other: the last two expect t3, which the second row stored.
    // Reordering them changes what they prove.
    struct Case {
        int status;
        const char* setCookie;
        const char* stored;  // the token after the answer
    } cases[] = {
        {200, "nextToken=t2; Path=/; Secure", "t2"},
        {401, "nextToken=t3; Path=/", "t3"},  // the status does not matter
        {200, "session=9; Path=/", "t3"},     // no nextToken: unchanged
        {200, "a=b; nextToken=t4", "t3"},     // at the end without ';': unchanged
    };
    for (const auto& c : cases) {
        service.answer(json(c.status, "{}", c.setCookie));
        // The 401 row rejects the promise, and failureOf absorbs that. Only the token left in the
        // store matters here.
        failureOf(KorvathAPI::AuthCheck("tk"));
        EXPECT_EQ(token(), c.stored) << c.setCookie;
    }
    // Exchanges that are not the account's never change it.
    service.answer(json(200, R"({"amount":1,"zvl_addons":"1"})", "nextToken=never;"));
    // The answer has amount 1 so that the key check succeeds; otherwise await would throw before
    // the token is compared.
    await(KorvathAPI::KeyCheck("k"));
    failureOf(KorvathAPI::AuthorizeDevice("a@b.c"));
    EXPECT_EQ(token(), "t3");
}

TEST_F(KorvathApiTest, FailedAnswersBecomeThePlayersMessages) {
    // Three keys get a text, and db.down is left without one on purpose, so that a row below falls
    // back to the server's own message.
    asset("Lang/en.json", R"({"data":[{"key":"InvalidToken","value":"Session over"},
        {"key":"ui.error.noAccount","value":"No account"},
        {"key":"quota","value":"Too many requests"}]})");
    packagedIndex({});
    // Has to finish before the first exchange, since the messages are looked up in these
    // translations.
    await(content::StreamData::ReloadTranslations());
    // The rows show which source wins. InvalidToken gives its own kind and its translation, even
    // over the errorMessage "expired". Any other 401 means no account, although quota has a text
    // of its own. Otherwise the key's translation comes first, then errorMessage (db.down), then
    // the status line when the body says nothing. A body that is not JSON is reported as such.
    struct Case {
        int status;
        std::string body;
        Failure expected;
    } cases[] = {
        {403,
         R"({"errorKey":"InvalidToken","errorMessage":"expired"})",
         {"invalidToken", "Session over"}},
        {401, R"({"errorKey":"InvalidToken"})", {"invalidToken", "Session over"}},
        {401, R"({"errorKey":"quota"})", {"api", "No account"}},
        {429, R"({"errorKey":"quota","errorMessage":"slow down"})", {"api", "Too many requests"}},
        {500, R"({"errorKey":"db.down","errorMessage":"Database down"})", {"api", "Database down"}},
        {500, "<html>oops</html>", {"api", "The server's answer is not valid JSON (at byte 1)"}},
        {503, "{}", {"api", "HTTP/1.1 503 Service Unavailable"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body);
        service.answer(json(c.status, c.body));
        const Failure f = failureOf(KorvathAPI::GetData("tk"));
        EXPECT_EQ(f.kind, c.expected.kind);
        EXPECT_EQ(f.message, c.expected.message);
    }
}

TEST_F(KorvathApiTest, KeyCheckAcceptsOnlyAPositiveAmount) {
    // The status is 200 in each row, so the body alone decides. A refused amount gives
    // "keys.error." followed by the reason: 0 with "expired" gives keys.error.expired, and -2
    // without a reason gives the bare prefix. The text "3" is not taken for a number. "not json"
    // fails at byte 2 because an n can begin null, but no o can follow it.
    struct Case {
        std::string body;
        Failure expected;
    } cases[] = {
        {R"({"amount":3,"reason":""})", {"", ""}},
        {R"({"amount":0,"reason":"expired"})", {"api", "keys.error.expired"}},
        {R"({"amount":-2})", {"api", "keys.error."}},
        {R"({"amount":"3"})",
         {"api", "The server's answer has an amount that is not a whole number"}},
        {"not json", {"api", "The server's answer is not valid JSON (at byte 2)"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body);
        service.answer(json(200, c.body));
        const Failure f = failureOf(KorvathAPI::KeyCheck("CODE"));
        EXPECT_EQ(f.kind, c.expected.kind);
        EXPECT_EQ(f.message, c.expected.message);
    }
    service.answer(json(200, R"({"amount":3})"));
    // On success the promise resolves with the amount itself.
    EXPECT_EQ(await(KorvathAPI::KeyCheck("CODE")), 3);
}

// Every way the network can fail: each operation fails with a message (or calls back with no
// version) and nothing is stored.
TEST_F(KorvathApiTest, NetworkFaultsFailEveryExchangeCleanly) {
    // The faults add up from one row to the next: "slow" leaves its one-second timeout in the
    // settings, and "absent" stops the server, which cannot be started again. "absent" therefore
    // has to stay last.
    struct Fault {
        const char* name;
        std::function<void()> arrange;
        std::string message;  // of GetData
    } faults[] = {
        {"500", [this] { service.answer(json(500, "")); },
         "The server's answer is not valid JSON (at byte 1)"},
        {"garbage 200", [this] { service.answer(json(200, "\x01garbage[")); },
         "The server's record cannot be read"},
        {"slow",
         [this] {
             auto s = online::api::Online::settings();
             // The client gives up after 1 second while the handler sleeps for 1.5, so the answer
             // always comes too late.
             s.timeoutSeconds = 1;
             online::api::Online::set(s);
             service.answer([](const httplib::Request&, httplib::Response& res) {
                 std::this_thread::sleep_for(std::chrono::milliseconds(1500));
                 res.set_content("{}", "application/json");
             });
         },
         "ui.error.cantReachServer"},
        {"absent", [this] { serviceAbsent(); }, "ui.error.cantReachServer"},
    };
    for (const auto& f : faults) {
        SCOPED_TRACE(f.name);
        f.arrange();
        // Set again for each fault, so that the last check shows that none of the five exchanges
        // touched it.
        platform::Credentials::set("token", "kept");
        // All at once: a slow service costs one timeout, not five.
        std::optional<std::optional<std::string>> version;
        // The outer optional tells whether the callback has run, the inner one whether it brought
        // a version. A failure must still call back, with the inner one empty.
        KorvathAPI::GetZVLAddonsVersion([&](std::optional<std::string> v) { version = v; });
        auto data = KorvathAPI::GetData("kept");
        auto save = KorvathAPI::SaveData("kept", "{}");
        auto keys = KorvathAPI::KeyCheck("k");
        auto index = KorvathAPI::GetAddonsIndex();
        const Failure got = failureOf(data);
        EXPECT_EQ(got.kind, "api");
        // rfind with position 0 can match only at the start, so this asks whether the message
        // begins with the expected text. Details may follow it.
        EXPECT_EQ(got.message.rfind(f.message, 0), 0u) << got.message;
        EXPECT_EQ(failureOf(save).kind, "api");
        EXPECT_EQ(failureOf(keys).kind, "api");
        EXPECT_EQ(failureOf(index).kind, "api");
        // The version has no promise to await, so the client is pumped until the callback has run
        // or 2000 rounds have passed.
        for (int i = 0; i < 2000 && !version; ++i) {
            platform::Http::pump();
            platform::Http::wait(5);
        }
        // An ASSERT, because the next line reads through the outer optional.
        ASSERT_TRUE(version.has_value());
        EXPECT_FALSE(version->has_value());
        EXPECT_EQ(token(), "kept");
    }
}

TEST_F(KorvathApiTest, TheAddonVersionAndIndexAreRead) {
    // One handler serves both exchanges and tells them apart by path, as they are under way at the
    // same time.
    service.answer([](const httplib::Request& req, httplib::Response& res) {
        if (req.path == "/")
            res.set_content(R"({"zvl_addons":"2024.3","other":1})", "application/json");
        else
            res.set_content(R"({"levels":["Levels/story/x.json"],"langs":[]})", "application/json");
    });
    std::optional<std::string> version;
    KorvathAPI::GetZVLAddonsVersion([&](std::optional<std::string> v) { version = v; });
    // Awaiting the index pumps the client for both requests, so the version's callback may already
    // have run when this returns.
    const auto index = await(KorvathAPI::GetAddonsIndex());
    for (int i = 0; i < 400 && !version; ++i) {  // the two answers come in any order
        platform::Http::pump();
        platform::Http::wait(5);
    }
    // With value_or, a version that never came fails the comparison instead of reading an empty
    // optional.
    EXPECT_EQ(version.value_or(""), "2024.3");
    EXPECT_EQ(index.levels, std::vector<std::string>{"Levels/story/x.json"});

    platform::LogCapture log;
    // Here the version is the number 3 and not a text. It must not be converted: the callback gets
    // no version and an error is logged.
    service.answer(json(200, R"({"zvl_addons":3})"));
    // An empty version alone would not tell a callback that ran from one that never did.
    bool called = false;
    KorvathAPI::GetZVLAddonsVersion([&](std::optional<std::string> v) {
        called = true;
        EXPECT_FALSE(v);
    });
    for (int i = 0; i < 400 && !called; ++i) {
        platform::Http::pump();
        platform::Http::wait(5);
    }
    EXPECT_TRUE(called);
    EXPECT_TRUE(
        log.contains(platform::LogLevel::Error,
                     "Got a response from server but zvl_addons version couldn't be read.'"));
}

TEST_F(KorvathApiTest, WithoutAServiceAddressNothingIsSent) {
    // Default settings have no service address. The exchange then fails with the message of an
    // unreachable server, so callers need no separate case for it.
    online::api::Online::set({});
    EXPECT_EQ(failureOf(KorvathAPI::GetData("tk")).message, "ui.error.cantReachServer");
    EXPECT_TRUE(service.requests().empty());
}

}  // namespace
}  // namespace zelvane::testing
