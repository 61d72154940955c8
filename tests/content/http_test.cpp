// The HTTP client against a loopback server: methods, headers, bodies, statuses, transport
// errors, and completions that arrive only when the client is pumped.
#include "platform/http.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <thread>

#include "tests/content/content_fixture.h"

namespace zelvane::testing {
namespace {

using platform::Http;
using platform::HttpResponse;

// The server runs on its own thread while the client is pumped by the test's thread through await.
// Its handlers answer with what they received, so one comparison of the text checks the whole
// request.
class HttpTest : public ::testing::Test {
protected:
    void SetUp() override {
        server.Get("/hello", [](const httplib::Request& req, httplib::Response& res) {
            res.set_header("Set-Cookie", "nextToken=abc; Path=/");
            res.set_content(
                "hello " + req.get_header_value("Cookie") + " " + req.get_param_value("q"),
                "text/plain");
        });
        auto echo = [](const httplib::Request& req, httplib::Response& res) {
            res.set_content(
                req.method + " " + req.get_header_value("Content-Type") + " " + req.body,
                "text/plain");
        };
        server.Post("/echo", echo);
        server.Put("/echo", echo);
        server.set_keep_alive_max_count(1);  // no idle connection holds the server at its stop
        // The system picks a free port. Binding comes before the thread starts, so the port is
        // known to url() and is not written while the server runs.
        port = server.bind_to_any_port("127.0.0.1");
        thread = std::thread([this] { server.listen_after_bind(); });
        waitUntilRunning(server);
    }
    // The stop must come first: it ends the listening loop, without which the join would wait
    // forever.
    void TearDown() override {
        server.stop();
        thread.join();
    }
    std::string url(const std::string& path) const {
        return fmt::format("http://127.0.0.1:{}{}", port, path);
    }

    httplib::Server server;
    std::thread thread;
    int port = 0;
};

TEST_F(HttpTest, AGetCarriesItsHeadersAndItsAnswerArrivesWhenPumped) {
    auto p = Http::get(url("/hello?q=") + Http::urlEncode("a b&c"),
                       {{"Cookie", "token=t;service=Zelvane"}});
    // Nothing has pumped the client yet, so the promise is still pending even if the server has
    // already answered.
    EXPECT_TRUE(p.isPending());
    const HttpResponse r = await(p);
    EXPECT_EQ(r.status, 200);
    // The & in the value travels encoded; left bare, it would end q after "a b".
    EXPECT_EQ(r.text, "hello token=t;service=Zelvane a b&c");
    // The header was sent as Set-Cookie, so the lookup must ignore case.
    EXPECT_EQ(r.header("set-cookie").value_or(""), "nextToken=abc; Path=/");
    EXPECT_EQ(r.error, "");
    EXPECT_EQ(Http::pending(), 0u);
}

TEST_F(HttpTest, PostAndPutSendTheirRawBodyWithItsType) {
    EXPECT_EQ(await(Http::post(url("/echo"), R"({"a":1})", "application/json")).text,
              R"(POST application/json {"a":1})");
    // The two blanks are the handler's separators around an empty type and an empty body.
    EXPECT_EQ(await(Http::put(url("/echo"), "", "")).text, "PUT  ");
}

TEST_F(HttpTest, FailuresKeepTheirStatusAndText) {
    const HttpResponse missing = await(Http::get(url("/nothing")));
    EXPECT_EQ(missing.status, 404);
    // An HTTP failure resolves the promise; it is told by its status and error, not by a
    // rejection.
    EXPECT_EQ(missing.error, "HTTP/1.1 404 Not Found");
    server.stop();
    thread.join();
    // TearDown joins again, and joining an already joined thread throws, so an empty thread takes
    // its place.
    thread = std::thread([] {});
    const HttpResponse refused = await(Http::get(url("/hello")));
    // Status 0 means that no HTTP answer came at all.
    EXPECT_EQ(refused.status, 0);
    EXPECT_NE(refused.error, "");
}

TEST(HttpEncoding, KeepsUnreservedCharactersOnly) {
    EXPECT_EQ(Http::urlEncode("AZaz09-_.~"), "AZaz09-_.~");
    // Encoding goes byte by byte: é is two bytes in UTF-8 and becomes %C3%A9.
    EXPECT_EQ(Http::urlEncode("a b/c?d=é"), "a%20b%2Fc%3Fd%3D%C3%A9");
    EXPECT_EQ(Http::urlEncode(""), "");
}

}  // namespace
}  // namespace zelvane::testing
