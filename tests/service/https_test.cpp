// HTTPS from the certificate and key in the settings, checked against a throw-away CA that the
// test makes with the openssl command.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "service/testing/service_harness.h"

namespace zelvane::service {
namespace {

// Makes a CA named `name` in `dir` and, when `server` is set, a certificate for 127.0.0.1
// signed by it; false when openssl failed.
bool makeCertificates(const std::filesystem::path& dir, const std::string& name, bool server) {
    std::string d = dir.string();
    std::string cmd = "openssl req -x509 -newkey rsa:2048 -nodes -keyout " + d + "/" + name +
                      ".key -out " + d + "/" + name + ".pem -days 2 -subj '/CN=" + name + "'";
    if (server) {
        std::ofstream(dir / "ext.cnf") << "subjectAltName=IP:127.0.0.1,DNS:localhost\n";
        cmd += " && openssl req -newkey rsa:2048 -nodes -keyout " + d + "/server.key -out " + d +
               "/server.csr -subj /CN=127.0.0.1 && openssl x509 -req -in " + d +
               "/server.csr -CA " + d + "/" + name + ".pem -CAkey " + d + "/" + name +
               ".key -CAcreateserial -out " + d + "/server.pem -days 2 -extfile " + d + "/ext.cnf";
    }
    return std::system((cmd + " >" + d + "/openssl.log 2>&1").c_str()) == 0;
}

TEST(ServiceHttps, TheServiceProvesItselfWithTheConfiguredCertificate) {
    char pattern[] = "/tmp/zelvane-tls-XXXXXX";
    ASSERT_TRUE(mkdtemp(pattern));
    std::filesystem::path dir = pattern;
    ASSERT_TRUE(makeCertificates(dir, "ca", true)) << "see " << dir / "openssl.log";
    ASSERT_TRUE(makeCertificates(dir, "other", false));
    Settings s;
    s.tlsCert = (dir / "server.pem").string();
    s.tlsKey = (dir / "server.key").string();
    {
        testing::ServiceHarness h(s);
        EXPECT_EQ(h.url().rfind("https://", 0), 0u);

        httplib::SSLClient trusted("127.0.0.1", h.port());
        trusted.set_ca_cert_path((dir / "ca.pem").c_str());
        trusted.enable_server_certificate_verification(true);
        auto r = trusted.Get("/");
        ASSERT_TRUE(r) << httplib::to_string(r.error());
        EXPECT_EQ(r->status, 200);

        httplib::SSLClient stranger("127.0.0.1", h.port());
        stranger.set_ca_cert_path((dir / "other.pem").c_str());
        stranger.enable_server_certificate_verification(true);
        EXPECT_FALSE(stranger.Get("/")) << "a certificate of another CA is not trusted";

        httplib::Client plain("127.0.0.1", h.port());
        auto p = plain.Get("/");
        EXPECT_TRUE(!p || p->status != 200) << "no plain HTTP on the HTTPS port";
    }
    // A key that does not match its certificate stops the start with a clear message.
    s.tlsKey = (dir / "ca.key").string();
    try {
        testing::ServiceHarness h(s);
        ADD_FAILURE() << "started with a mismatched key";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("certificate"), std::string::npos) << e.what();
    }
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace zelvane::service
