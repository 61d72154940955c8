// HTTPS against a loopback server whose certificate comes from a throw-away authority made by
// the test (the openssl tool): refused while only the system's authorities are trusted,
// accepted once the online settings name the authority's file.
#include <gtest/gtest.h>

#include <cstdlib>

#include "online/api/korvath_api.h"
#include "tests/online/fake_service.h"

namespace zelvane::testing {
namespace {

using platform::Http;

class HttpsTest : public OnlineTest {
protected:
    void SetUp() override {
        OnlineTest::SetUp();
        // Under the sanitizers, reading the system's authorities costs seconds of CPU on a busy
        // machine; this test is about whom the game trusts, not about time.
        online::api::OnlineSettings slow = online::api::Online::settings();
        slow.timeoutSeconds = 120;
        online::api::Online::set(slow);
        if (std::system("command -v openssl >/dev/null 2>&1") != 0)
            GTEST_SKIP() << "the openssl tool is not installed";
        const std::string d = root.string();
        put(root / "san.ext", "subjectAltName=IP:127.0.0.1\n");
        const std::string ec = "-newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes";
        const std::string script =
            "cd '" + d + "' && openssl req -x509 " + ec +
            " -keyout ca.key -out ca.pem -days 2 -subj /CN=ZelvaneTestCA && openssl req " + ec +
            " -keyout srv.key -out srv.csr -subj /CN=127.0.0.1 && openssl x509 -req -in srv.csr "
            "-CA ca.pem -CAkey ca.key -CAcreateserial -out srv.pem -days 2 -extfile san.ext";
        ASSERT_EQ(std::system(("(" + script + ") >/dev/null 2>&1").c_str()), 0);
        server = std::make_unique<httplib::SSLServer>((d + "/srv.pem").c_str(),
                                                      (d + "/srv.key").c_str());
        server->Get("/data", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(R"({"data":{"globalTurnCount":5}})", "application/json");
        });
        server->set_keep_alive_max_count(1);
        // The client reads the system's authorities between connecting and its first TLS
        // message: the server waits for it as long as the client waits for the answer.
        server->set_read_timeout(120, 0);
        server->set_write_timeout(120, 0);
        port = server->bind_to_any_port("127.0.0.1");
        thread = std::thread([this] { server->listen_after_bind(); });
        waitUntilRunning(*server);
    }
    void TearDown() override {
        if (server) {
            server->stop();
            thread.join();
        }
        Http::setExtraCaFile("");
        OnlineTest::TearDown();
    }
    std::string base() const { return "https://127.0.0.1:" + std::to_string(port); }

    std::unique_ptr<httplib::SSLServer> server;
    std::thread thread;
    int port = 0;
};

TEST_F(HttpsTest, OnlyATrustedAuthorityLetsTheAnswerThrough) {
    const auto refused = await(Http::get(base() + "/data"));
    EXPECT_EQ(refused.status, 0);
    EXPECT_NE(refused.error, "");

    online::api::OnlineSettings s = online::api::Online::settings();
    s.apiUrl = base();
    s.caFile = (root / "ca.pem").string();
    online::api::Online::set(s);
    EXPECT_EQ(await(online::api::KorvathAPI::GetData("tk")).data->globalTurnCount, 5);

    // A file that cannot be read adds no authority: refused again, and said so.
    platform::LogCapture log;
    s.caFile = (root / "missing.pem").string();
    online::api::Online::set(s);
    EXPECT_EQ(await(Http::get(base() + "/data")).status, 0);
    EXPECT_TRUE(log.contains(platform::LogLevel::Error, "missing.pem cannot be read"));
}

}  // namespace
}  // namespace zelvane::testing
