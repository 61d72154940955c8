// The confirmation e-mail through an SMTP relay: a small relay on loopback that takes (or
// refuses) the message and keeps what it was given.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <thread>

#include "service/record_merge.h"
#include "service/testing/service_harness.h"

namespace zelvane::service {
namespace {

// Answers one SMTP session per connection, without TLS; refuses recipients when asked.
class FakeRelay {
public:
    // Binding to port 0 lets the system pick a free port, which getsockname then reads back into
    // port_. The socket is already listening when the thread starts, so a client that connects as
    // soon as the constructor returns waits in the queue until serve() accepts it.
    explicit FakeRelay(bool refuseRecipient) : refuse_(refuseRecipient) {
        fd_ = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t n = sizeof a;
        bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a);
        listen(fd_, 4);
        getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &n);
        port_ = ntohs(a.sin_port);
        thread_ = std::thread([this] { serve(); });
    }
    // The shutdown wakes a serve() still blocked in accept when no client ever came; without it
    // the join would wait forever. A session already accepted is not cut short: the join then
    // waits for the client to quit or disconnect.
    ~FakeRelay() {
        shutdown(fd_, SHUT_RDWR);
        close(fd_);
        thread_.join();
    }
    int port() const { return port_; }
    // The session as the relay saw it: commands and the message.
    std::string transcript() {
        // serve() appends from its own thread, so the text is copied out under the lock.
        std::lock_guard lock(mutex_);
        return transcript_;
    }

private:
    // Takes a single connection and then ends the thread, so each test needs a relay of its own.
    void serve() {
        int c = accept(fd_, nullptr, nullptr);
        if (c < 0) return;
        auto say = [&](const std::string& s) { (void)!write(c, s.data(), s.size()); };
        say("220 fake relay\r\n");
        std::string buffer;
        bool data = false;
        char chunk[4096];
        for (;;) {
            ssize_t n = read(c, chunk, sizeof chunk);
            if (n <= 0) break;
            buffer.append(chunk, static_cast<size_t>(n));
            {
                // The bytes are kept before they are answered, so a client that has its reply can
                // count on the command being in the transcript.
                std::lock_guard lock(mutex_);
                transcript_.append(chunk, static_cast<size_t>(n));
            }
            size_t end;
            // One read may bring several commands or only part of one. With "RCPT TO:<a>\r\nDA" in
            // the buffer, the line is the first 11 characters, 13 are erased, and "DA" waits for
            // the next read. Within a message the end mark is the lone dot, 5 characters long,
            // instead of the 2 of a line end.
            while ((end = buffer.find(data ? "\r\n.\r\n" : "\r\n")) != std::string::npos) {
                std::string line = buffer.substr(0, end);
                buffer.erase(0, end + (data ? 5 : 2));
                if (data) {
                    data = false;
                    say("250 queued\r\n");
                } else if (line.rfind("EHLO", 0) == 0 || line.rfind("HELO", 0) == 0) {
                    say("250 fake\r\n");
                } else if (line.rfind("RCPT", 0) == 0) {
                    say(refuse_ ? "550 no such user\r\n" : "250 ok\r\n");
                } else if (line == "DATA") {
                    data = true;
                    say("354 go on\r\n");
                } else if (line == "QUIT") {
                    say("221 bye\r\n");
                    // Returning from here skips the close after the loop, so the connection is
                    // closed first.
                    close(c);
                    return;
                } else {
                    say("250 ok\r\n");
                }
            }
        }
        close(c);
    }
    bool refuse_;
    int fd_ = -1;
    int port_ = 0;
    std::thread thread_;
    std::mutex mutex_;
    std::string transcript_;
};

httplib::Result askForDevice(testing::ServiceHarness& h) {
    Json body{{"lang", "fr"},
              {"deviceDescription", "Tablette (Galaxy Tab)"},
              {"activationSecret", "0A-FF-00-11-22-33-44-55-66-77-88-99-AA-BB-CC-DD"}};
    return h.client().Post("/auth",
                           {{"Cookie", "email=ines@example.fr;deviceid=tab;service=Zelvane"}},
                           body.dump(), "application/json");
}

TEST(ServiceMail, TheConfirmationLinkGoesThroughTheRelayAndNotToTheLog) {
    FakeRelay relay(false);
    Settings s;
    s.smtpUrl = "smtp://127.0.0.1:" + std::to_string(relay.port());
    s.smtpPlain = true;
    s.mailFrom = "Zelvane <zelvane@example.com>";
    s.publicUrl = "https://api.example.com";
    testing::ServiceHarness h(s);
    auto r = askForDevice(h);
    ASSERT_EQ(r->status, 200) << r->body;
    // The transcript is read right after the answer, so the mail must have gone out before /auth
    // replied.
    std::string t = relay.transcript();
    EXPECT_NE(t.find("MAIL FROM:<zelvane@example.com>"), std::string::npos) << t;
    EXPECT_NE(t.find("RCPT TO:<ines@example.fr>"), std::string::npos) << t;
    EXPECT_NE(t.find("Subject: =?UTF-8?B?"), std::string::npos) << "the French subject, encoded";
    EXPECT_NE(t.find("Tablette (Galaxy Tab)"), std::string::npos);
    EXPECT_NE(t.find("https://api.example.com/auth/confirm?code="), std::string::npos) << t;
    EXPECT_FALSE(h.lastConfirmationCode()) << "with a relay the link is not logged";
}

TEST(ServiceMail, ARelayThatRefusesFailsTheAuthorisationClearly) {
    // The relay answers RCPT with 550, and that refusal has to reach the caller as a 503 and leave
    // a line in the log.
    FakeRelay relay(true);
    Settings s;
    s.smtpUrl = "smtp://127.0.0.1:" + std::to_string(relay.port());
    s.smtpPlain = true;
    testing::ServiceHarness h(s);
    auto r = askForDevice(h);
    EXPECT_EQ(r->status, 503);
    EXPECT_EQ(Json::parse(r->body)["errorKey"], "ui.error.mailFailed");
    EXPECT_NE(h.logText().find("not sent"), std::string::npos);
}

}  // namespace
}  // namespace zelvane::service
