// Log and SMTP mailers. The SMTP message is built here (headers, UTF-8 text body); libcurl
// speaks the protocol, with certificate checks on.
#include "service/mailer.h"

#include <curl/curl.h>

#include <chrono>
#include <cstring>
#include <ctime>
#include <stdexcept>

#include "service/crypto.h"

namespace zelvane::service {
namespace {

// Delivers one e-mail per send() call, either as a log line or as an SMTP upload. makeMailer
// chooses by whether a relay URL is set, and callers see only the Mailer interface. The SMTP path
// composes the whole message in memory, then lets libcurl pull it through a read callback during a
// blocking transfer. A curl handle is created for each call, so calls share only the settings and
// the log, both held by reference and needed for as long as the mailer lives.
class LogMailer final : public Mailer {
public:
    explicit LogMailer(Log& log) : log_(log) {}
    void send(const Mail& mail) override {
        log_.info("e-mail to {} (no SMTP relay set): {}\n{}", mail.to, mail.subject, mail.body);
    }

private:
    Log& log_;
};

// RFC 2047 encoded word for a non-ASCII subject.
std::string encodeHeader(const std::string& text) {
    bool ascii = true;
    for (unsigned char c : text) ascii = ascii && c < 128;
    if (ascii) return text;
    static const char* b64 = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    size_t i = 0;
    // Three bytes become four letters of six bits each. The loop stops before an incomplete group,
    // which is padded below: the two bytes C3 A9 give "w6k=".
    for (; i + 2 < text.size(); i += 3) {
        unsigned v = (unsigned char)text[i] << 16 | (unsigned char)text[i + 1] << 8 |
                     (unsigned char)text[i + 2];
        for (int s = 18; s >= 0; s -= 6) out += b64[(v >> s) & 63];
    }
    if (i < text.size()) {
        unsigned v = (unsigned char)text[i] << 16;
        if (i + 1 < text.size()) v |= (unsigned char)text[i + 1] << 8;
        out += b64[(v >> 18) & 63];
        out += b64[(v >> 12) & 63];
        out += i + 1 < text.size() ? b64[(v >> 6) & 63] : '=';
        out += '=';
    }
    return "=?UTF-8?B?" + out + "?=";
}

// The bare address of "Name <address>" or of a bare address.
std::string addressOf(const std::string& from) {
    // The last ">" is taken, and a text without a proper pair of brackets is returned whole.
    size_t open = from.find('<'), close = from.rfind('>');
    if (open != std::string::npos && close != std::string::npos && close > open)
        return from.substr(open + 1, close - open - 1);
    return from;
}

class SmtpMailer final : public Mailer {
public:
    SmtpMailer(const Settings& s, Log& log) : s_(s), log_(log) {}

    void send(const Mail& mail) override {
        std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
        std::tm tm{};
        gmtime_r(&now, &tm);
        char date[64];
        std::strftime(date, sizeof date, "%a, %d %b %Y %H:%M:%S +0000", &tm);
        std::string domain = addressOf(s_.mailFrom);
        // Without an "@", find gives npos, and adding 1 wraps to 0, so the whole text serves as
        // the domain.
        domain = domain.substr(domain.find('@') + 1);
        std::string message = "Date: " + std::string(date) + "\r\nFrom: " + s_.mailFrom +
                              "\r\nTo: " + mail.to + "\r\nSubject: " + encodeHeader(mail.subject) +
                              "\r\nMessage-ID: <" + randomHex(16) + "@" + domain +
                              ">\r\nMIME-Version: 1.0\r\nContent-Type: text/plain; "
                              "charset=UTF-8\r\nContent-Transfer-Encoding: 8bit\r\n\r\n";
        // SMTP lines end in CR LF, so each line feed gets a carriage return. Bodies must therefore
        // come with plain "\n" ends.
        for (char c : mail.body) {
            if (c == '\n') message += '\r';
            message += c;
        }
        message += "\r\n";

        CURL* curl = curl_easy_init();
        if (!curl) throw std::runtime_error("curl could not start");
        std::unique_ptr<CURL, void (*)(CURL*)> guard(curl, curl_easy_cleanup);
        curl_slist* rcpt = curl_slist_append(nullptr, ("<" + mail.to + ">").c_str());
        // libcurl does not copy the recipient list, so it has to stay alive until the transfer is
        // over; the guard also frees it when an exception leaves the function.
        std::unique_ptr<curl_slist, void (*)(curl_slist*)> rcptGuard(rcpt, curl_slist_free_all);
        // The read position lives beside the text because libcurl asks for the message in pieces.
        struct Reader {
            const std::string* text;
            size_t at = 0;
        } reader{&message};
        curl_easy_setopt(curl, CURLOPT_URL, s_.smtpUrl.c_str());
        // ALL makes the transfer fail when the relay offers no TLS; TRY goes on in plain text.
        curl_easy_setopt(curl, CURLOPT_USE_SSL, s_.smtpPlain ? CURLUSESSL_TRY : CURLUSESSL_ALL);
        if (!s_.smtpCaFile.empty()) curl_easy_setopt(curl, CURLOPT_CAINFO, s_.smtpCaFile.c_str());
        if (!s_.smtpUser.empty()) curl_easy_setopt(curl, CURLOPT_USERNAME, s_.smtpUser.c_str());
        if (!s_.smtpPassword.empty())
            curl_easy_setopt(curl, CURLOPT_PASSWORD, s_.smtpPassword.c_str());
        std::string from = "<" + addressOf(s_.mailFrom) + ">";
        curl_easy_setopt(curl, CURLOPT_MAIL_FROM, from.c_str());
        curl_easy_setopt(curl, CURLOPT_MAIL_RCPT, rcpt);
        curl_easy_setopt(curl, CURLOPT_UPLOAD, 1L);
        curl_easy_setopt(curl, CURLOPT_TIMEOUT, 30L);
        // Keeps libcurl from using signals for its timeouts, which would be unsuitable in a
        // process with several threads.
        curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(curl, CURLOPT_READDATA, &reader);
        curl_easy_setopt(
            curl, CURLOPT_READFUNCTION,
            +[](char* buf, size_t size, size_t n, void* user) -> size_t {
                auto* r = static_cast<Reader*>(user);
                size_t take = std::min(size * n, r->text->size() - r->at);
                std::memcpy(buf, r->text->data() + r->at, take);
                r->at += take;
                return take;
            });
        CURLcode rc = curl_easy_perform(curl);
        if (rc != CURLE_OK)
            throw std::runtime_error(std::string("the SMTP relay refused the e-mail: ") +
                                     curl_easy_strerror(rc));
        log_.info("confirmation e-mail handed to the SMTP relay");
    }

private:
    const Settings& s_;
    Log& log_;
};

}  // namespace

// The SMTP mailer keeps references to both arguments, so they must outlive it.
std::unique_ptr<Mailer> makeMailer(const Settings& settings, Log& log) {
    if (settings.smtpUrl.empty()) return std::make_unique<LogMailer>(log);
    return std::make_unique<SmtpMailer>(settings, log);
}

}  // namespace zelvane::service
