// The exchanges of the game's web client, served with cpp-httplib. Every answer to a refused
// or failed request is an error record {"errorKey", "errorMessage"}; tokens are rotated on
// every authorised answer and sent back as the cookie item "nextToken=…;".
#include "service/service.h"

#include <httplib.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

#include "service/crypto.h"
#include "service/record_merge.h"

namespace zelvane::service {
namespace fs = std::filesystem;

// Serves the game's HTTP endpoints and links devices to accounts by e-mail. The constructor
// prepares the store, the mailer, the server and the routes; start() binds the port and listens on
// a thread of its own, and stop() ends it. Linking takes three requests: handleAuth stores a
// pending device and mails a code, handleConfirm accepts it, and the device's next authorised
// request makes authenticate turn it into a session. The data and language handlers call
// authenticate first and go on only when it returns true. Handlers run on pool threads and share
// the store, which receives tokens and codes as digests.
struct Service::Auth {
    // Stays empty until a token matches; authenticate takes an empty value as a refusal.
    std::string accountId;
    // The token itself, meant for the answer's headers; the store gets only its digest.
    std::string nextToken;
};

namespace {

const int64_t WEEKLY_ORIGIN = 1573430400;  // 2019-11-11 00:00:00 UTC, a Monday
// The game dates weeks in the player's local time: up to 14 hours from UTC.
const int64_t ZONE_SLACK = 14 * 3600;

void sendError(httplib::Response& res, int status, const std::string& key,
               const std::string& message) {
    // The body set here is never empty, so the server's error handler leaves the answer as it is.
    res.status = status;
    res.set_content(Json{{"errorKey", key}, {"errorMessage", message}}.dump(), "application/json");
}

void sendJson(httplib::Response& res, const Json& body) {
    res.status = 200;
    res.set_content(body.dump(), "application/json");
}

std::string readFile(const fs::path& path) {
    // A file that cannot be opened reads as an empty text, so callers test for the file
    // beforehand.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

bool printable(const std::string& s) {
    // Bytes from 0x80 up pass, which lets UTF-8 through. An empty text passes as well, so
    // handleAuth and handleKeyCheck test for that separately.
    return std::all_of(s.begin(), s.end(),
                       [](unsigned char c) { return c >= 0x20 && c != 0x7f && c != ';'; });
}

// A checked e-mail address: one "@", a dot in the domain, no spaces, controls or ";".
bool validEmail(const std::string& e) {
    static const std::regex shape(R"([^@\s;,<>"]+@[^@\s;,<>"]+\.[^@\s;,<>".]+)");
    // The length is tested first, so the regular expression only runs on texts of at most 254
    // bytes.
    return e.size() <= 254 && printable(e) && std::regex_match(e, shape);
}

std::string lowerCase(std::string s) {
    // The cast to unsigned matters: tolower is undefined for the negative values a plain char can
    // hold.
    for (auto& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// The first `limit` bytes of a UTF-8 text, not cutting a character.
std::string truncateUtf8(const std::string& s, size_t limit) {
    if (s.size() <= limit) return s;
    // Steps back while the first byte left out is a continuation byte. With a limit of 200 and a
    // two-byte character at positions 199 and 200, the cut moves to 199 and the character is
    // dropped whole.
    size_t n = limit;
    while (n > 0 && (static_cast<unsigned char>(s[n]) & 0xC0) == 0x80) --n;
    return s.substr(0, n);
}

std::string htmlEscape(const std::string& s) {
    std::string out;
    for (char c : s) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            // Quotes are replaced too, because handleConfirmPage puts escaped text inside an
            // attribute value.
            case '"':
                out += "&quot;";
                break;
            case '\'':
                out += "&#39;";
                break;
            default:
                out += c;
        }
    }
    return out;
}

// Only the title is escaped here; `body` goes in as markup, so callers escape whatever they insert
// into it.
std::string page(const std::string& title, const std::string& body) {
    return "<!doctype html><html><head><meta charset=\"utf-8\"><meta name=\"viewport\" "
           "content=\"width=device-width\"><title>" +
           htmlEscape(title) + "</title></head><body><h1>" + htmlEscape(title) + "</h1>" + body +
           "</body></html>";
}

// The cookie text of a request. A page in a browser cannot set the Cookie header: the game's
// browser build sends the same text as X-Zelvane-Cookie, which wins over whatever cookies the
// browser itself adds.
std::string requestCookie(const httplib::Request& req) {
    std::string copy = req.get_header_value("X-Zelvane-Cookie");
    return copy.empty() ? req.get_header_value("Cookie") : copy;
}

// Decides only which answers pages of other origins may read; it does not control access to the
// routes.
bool isPublicPath(const std::string& path) {
    return path == "/" || path == "/keyCheck" || path == "/piwik.php" ||
           path.rfind("/zvl/addons/", 0) == 0;
}

}  // namespace

std::string cookieValue(const std::string& header, const std::string& name) {
    size_t start = 0;
    while (start < header.size()) {
        size_t end = header.find(';', start);
        if (end == std::string::npos) end = header.size();
        std::string item = header.substr(start, end - start);
        // An item of spaces alone is erased completely, since find_first_not_of then returns npos.
        item.erase(0, item.find_first_not_of(' '));
        size_t eq = item.find('=');
        // The name must match in full, so "token" is not found in "nextToken=x". The first match
        // wins, and further "=" signs belong to the value.
        if (eq != std::string::npos && item.compare(0, eq, name) == 0 && eq == name.size())
            return item.substr(eq + 1);
        start = end + 1;
    }
    return "";
}

int64_t weeklyIndex(int64_t t) {
    // The origin itself is day 0 and gives week 1; seven days later 7 / 7 + 1 gives week 2. One
    // day before the origin, floor(-1 / 7) is -1, so the index is 0, which plain integer division
    // would miss.
    int64_t days = (t - WEEKLY_ORIGIN) / 86400;  // truncated towards zero, as the game does
    return static_cast<int64_t>(std::floor(static_cast<double>(days) / 7.0)) + 1;
}

std::string computeAddonsVersion(const std::string& contentDir) {
    if (contentDir.empty()) return "";
    fs::path index = fs::path(contentDir) / "addonsIndex.json";
    std::error_code ec;
    if (!fs::is_regular_file(index, ec)) return "";
    // The digest starts from the index text and then takes in each listed file, so a change to
    // either gives another version.
    std::string text = readFile(index), all = text;
    try {
        Json j = Json::parse(text);
        if (j.contains("levels") && j["levels"].is_array())
            for (const auto& level : j["levels"])
                if (level.is_string()) {
                    fs::path p = fs::path(contentDir) / level.get<std::string>();
                    // Zero bytes around the name keep names and contents from running into each
                    // other. A listed file that is missing still contributes its name.
                    all += '\0' + level.get<std::string>() + '\0';
                    if (fs::is_regular_file(p, ec)) all += readFile(p);
                }
    } catch (const Json::exception&) {
        // An unreadable index still gets a version: the game then reports it.
    }
    return sha256Hex(all).substr(0, 16);
}

Service::Service(Settings settings, Log& log, std::function<int64_t()> clock)
    : settings_(std::move(settings)), log_(log), clock_(std::move(clock)) {
    // Comes before anything is opened, so bad settings fail without touching the store.
    validateSettings(settings_);
    // A clock passed by the caller replaces the system time; it must count whole seconds since
    // 1970, like this default.
    if (!clock_)
        clock_ = [] {
            return std::chrono::duration_cast<std::chrono::seconds>(
                       std::chrono::system_clock::now().time_since_epoch())
                .count();
        };
    store_ =
        std::make_unique<Store>(openDatabase(settings_.database, settings_.databaseConnections));
    // The mailer refers to the member, not to the constructor's parameter, which has been moved
    // from and ends with the call.
    mailer_ = makeMailer(settings_, log_);
    addonsVersion_ = settings_.addonsVersion.empty() ? computeAddonsVersion(settings_.contentDir)
                                                     : settings_.addonsVersion;
    if (!settings_.contentDir.empty()) {
        std::error_code ec;
        // Resolved once to an absolute path without symbolic links, so that handleAddonFile can
        // compare resolved files against it by prefix.
        fs::path root = fs::canonical(settings_.contentDir, ec);
        if (ec) throw std::invalid_argument("--content-dir: no folder " + settings_.contentDir);
        contentRoot_ = root.string();
    }
    if (settings_.tlsCert.empty()) {
        server_ = std::make_unique<httplib::Server>();
    } else {
        auto tls = std::make_unique<httplib::SSLServer>(settings_.tlsCert.c_str(),
                                                        settings_.tlsKey.c_str());
        // The TLS server reports a bad certificate or key through is_valid and not by throwing, so
        // it is checked here.
        if (!tls->is_valid())
            throw std::runtime_error("cannot load the certificate " + settings_.tlsCert +
                                     " with the key " + settings_.tlsKey);
        server_ = std::move(tls);
    }
    routes();
}

Service::~Service() { stop(); }

int Service::start() {
    if (settings_.port == 0) {
        port_ = server_->bind_to_any_port(settings_.listen);
        // A failed bind gives a negative port; 0 brings both branches to the same test below.
        if (port_ < 0) port_ = 0;
    } else if (server_->bind_to_port(settings_.listen, settings_.port)) {
        port_ = settings_.port;
    }
    if (port_ <= 0)
        throw std::runtime_error("cannot listen on " + settings_.listen + ":" +
                                 std::to_string(settings_.port));
    if (settings_.publicUrl.empty() && settings_.listen != "127.0.0.1" &&
        settings_.listen != "localhost" && settings_.listen != "::1")
        log_.warning(
            "no --public-url: the confirmation links name {}:{}, which players may "
            "not reach",
            settings_.listen, port_);
    // The default needs the port really bound, which is known only now when 0 was configured. It
    // is set before the listening thread starts, because handleAuth reads it from other threads.
    if (settings_.publicUrl.empty())
        settings_.publicUrl = std::string(settings_.tlsCert.empty() ? "http" : "https") + "://" +
                              settings_.listen + ":" + std::to_string(port_);
    // The port is already bound, so a failure to bind reaches the caller of start() as an
    // exception and is not lost in this thread.
    thread_ = std::thread([this] { server_->listen_after_bind(); });
    log_.info("listening on {}:{} ({}), store {}", settings_.listen, port_,
              settings_.tlsCert.empty() ? "plain HTTP" : "HTTPS", store_->database().kind());
    return port_;
}

// May be called repeatedly: the join is skipped once the thread has ended, so the destructor can
// follow an explicit stop.
void Service::stop() {
    if (server_) server_->stop();
    if (thread_.joinable()) thread_.join();
}

void Service::wait() {
    if (thread_.joinable()) thread_.join();
}

void Service::routes() {
    auto& s = *server_;
    s.new_task_queue = [n = settings_.threads] { return new httplib::ThreadPool(n); };
    s.set_payload_max_length(settings_.maxBody);
    s.set_read_timeout(20);
    s.set_write_timeout(20);

    // Runs before route matching, so the origin headers are also present on refusals and a page
    // can read the error record.
    s.set_pre_routing_handler([this](const httplib::Request& req, httplib::Response& res) {
        std::string origin = req.get_header_value("Origin");
        if (!origin.empty()) {
            bool allowed =
                std::find(settings_.allowedOrigins.begin(), settings_.allowedOrigins.end(),
                          origin) != settings_.allowedOrigins.end();
            // The answer differs by origin, so a cache must not hand one origin's copy to another.
            res.set_header("Vary", "Origin");
            if (allowed) {
                res.set_header("Access-Control-Allow-Origin", origin);
                res.set_header("Access-Control-Allow-Credentials", "true");
                // The page reads the rotated token there: it cannot read Set-Cookie.
                res.set_header("Access-Control-Expose-Headers", "X-Zelvane-Set-Cookie");
            } else if (isPublicPath(req.path)) {
                // Public resources may be read from any page, never with credentials.
                res.set_header("Access-Control-Allow-Origin", "*");
            }
        }
        // A browser's preflight request is answered here and never reaches a handler; it carries
        // no token to check.
        if (req.method == "OPTIONS") {
            res.set_header("Access-Control-Allow-Methods", "GET, POST, PUT, OPTIONS");
            res.set_header("Access-Control-Allow-Headers", "Content-Type, X-Zelvane-Cookie");
            res.set_header("Access-Control-Max-Age", "600");
            res.status = 204;
            return httplib::Server::HandlerResponse::Handled;
        }
        return httplib::Server::HandlerResponse::Unhandled;
    });
    s.set_error_handler([](const httplib::Request&, httplib::Response& res) {
        // Refusals written by the handlers already have a body and pass unchanged. A bare status,
        // such as the server's 404 for an unknown path, gets its error record below.
        if (!res.body.empty()) return;
        if (res.status == 413)
            sendError(res, 413, "ui.error.tooLarge", "The request is too large.");
        else if (res.status == 404 || res.status == 405)
            sendError(res, res.status, "ui.error.notFound", "There is nothing here.");
    });
    s.set_exception_handler(
        [this](const httplib::Request& req, httplib::Response& res, std::exception_ptr ep) {
            std::string what = "unknown";
            try {
                std::rethrow_exception(ep);
            } catch (const std::exception& e) {
                what = e.what();
            } catch (...) {
            }
            // The cause goes to the log alone; the client gets a fixed text.
            log_.error("{} {} failed: {}", req.method, req.path, what);
            sendError(res, 500, "ui.error.server", "The service failed; please try again later.");
        });
    // The path only: queries may hold reward codes or confirmation codes, headers hold tokens.
    s.set_logger([this](const httplib::Request& req, const httplib::Response& res) {
        log_.info("{} {} {} {}", clientAddress(req), req.method, req.path, res.status);
    });

    s.Get("/", [this](const httplib::Request&, httplib::Response& res) {
        sendJson(res, Json{{"zvl_addons", addonsVersion_}});
    });
    s.Post("/auth", [this](const auto& q, auto& r) { handleAuth(q, r); });
    s.Get("/auth/confirm", [this](const auto& q, auto& r) { handleConfirmPage(q, r); });
    s.Post("/auth/confirm", [this](const auto& q, auto& r) { handleConfirm(q, r); });
    s.Get("/data", [this](const auto& q, auto& r) { handleGetData(q, r); });
    s.Post("/data", [this](const auto& q, auto& r) { handlePostData(q, r); });
    s.Put("/lang", [this](const auto& q, auto& r) { handleLang(q, r); });
    s.Get("/keyCheck", [this](const auto& q, auto& r) { handleKeyCheck(q, r); });
    s.Get(R"(/zvl/addons/(.+))", [this](const auto& q, auto& r) { handleAddonFile(q, r); });
    s.Get("/piwik.php", [this](const auto& q, auto& r) { handleTracking(q, r); });
    s.Post("/piwik.php", [this](const auto& q, auto& r) { handleTracking(q, r); });
}

std::string Service::clientAddress(const httplib::Request& req) const {
    const auto& proxies = settings_.trustedProxies;
    std::string address = req.remote_addr;
    // The forwarding header is read only when the direct peer is a configured proxy; any other
    // client could write what it likes there.
    if (std::find(proxies.begin(), proxies.end(), address) == proxies.end()) return address;
    // The right-most hop that is no proxy of ours is the client.
    std::string chain = req.get_header_value("X-Forwarded-For");
    // Walks from right to left, as each proxy appends the peer it saw. With p1 and p2 as proxies,
    // a request from p1 with "x, y, p2" gives y; x is whatever y claimed. If all hops are proxies,
    // the peer's own address is returned.
    while (!chain.empty()) {
        size_t comma = chain.rfind(',');
        std::string hop = chain.substr(comma == std::string::npos ? 0 : comma + 1);
        hop.erase(0, hop.find_first_not_of(' '));
        hop.erase(hop.find_last_not_of(' ') + 1);
        if (!hop.empty() && std::find(proxies.begin(), proxies.end(), hop) == proxies.end())
            return hop;
        if (comma == std::string::npos) break;
        chain.erase(comma);
    }
    return address;
}

bool Service::limited(const std::string& kind, const std::string& subject, int limit,
                      httplib::Response& res) {
    int64_t t = now();
    // The limit itself is still allowed: with a limit of 10, a count of 10 passes and 11 is
    // refused. The window is the last rateWindow seconds.
    if (store_->countEvent(kind, subject, t, t - settings_.rateWindow) <= limit) return false;
    res.set_header("Retry-After", std::to_string(settings_.rateWindow));
    sendError(res, 429, "ui.error.tooManyRequests", "Too many requests; please try again later.");
    return true;
}

// Looks for the token among the device's sessions, then among its pending devices. On success it
// fills `auth` and sets the headers with the new token; on failure it has already written the 401,
// so the caller must simply return.
bool Service::authenticate(const httplib::Request& req, httplib::Response& res, Auth& auth) {
    std::string header = requestCookie(req);
    std::string token = cookieValue(header, "token");
    // A browser sends back the cookie it was given instead.
    if (token.empty()) token = cookieValue(header, "nextToken");
    std::string device = cookieValue(header, "deviceid");
    // Overlong or missing values skip the lookups and end in the same 401 as a wrong token.
    if (!token.empty() && token.size() <= 512 && !device.empty() && device.size() <= 128) {
        std::string hash = sha256Hex(token);
        int64_t t = now();
        // The second round serves one case: two requests carry the same first token and the other
        // one promotes the device in between. The session it created is then found by the first
        // loop.
        for (int attempt = 0; attempt < 2; ++attempt) {
            for (const auto& s : store_->sessionTokens(device)) {
                if (!constantTimeEqual(hash, s.tokenHash)) continue;
                // The lifetime counts from the last use, so a device that keeps calling stays
                // linked. An expired session is removed when its token turns up.
                if (t - s.lastUsed > settings_.tokenLifetime) {
                    store_->removeSession(s.sessionId);
                    break;
                }
                // A replaced token works a little longer, for requests already under way or an
                // answer that got lost. With a grace of 60 and a replacement at 1000, it passes at
                // 1060 and not at 1061.
                if (s.supersededAt != 0 && t - s.supersededAt > settings_.tokenGrace) break;
                auth.accountId = s.accountId;
                auth.nextToken = randomHex(32);
                store_->rotateToken(s.sessionId, sha256Hex(auth.nextToken), t,
                                    settings_.tokenGrace);
                break;
            }
            if (!auth.accountId.empty()) break;
            bool raced = false;
            for (const auto& p : store_->pendingDevices(device, t)) {
                // The right first token is not enough: the device stays refused until its e-mail
                // link has been accepted.
                if (!constantTimeEqual(hash, p.firstTokenHash) || !p.accepted) continue;
                std::string next = randomHex(32);
                // False means that this request did not perform the promotion, so no token may be
                // given out from here.
                if (store_->promotePendingDevice(p, device, sha256Hex(next), t)) {
                    auth.accountId = p.accountId;
                    auth.nextToken = next;
                    log_.info("device accepted for account {}", p.accountId);
                } else {
                    raced = true;  // another request promoted it: its session holds the token
                }
                break;
            }
            if (!auth.accountId.empty() || !raced) break;
        }
    }
    if (auth.accountId.empty()) {
        sendError(res, 401, "InvalidToken", "The access token was refused.");
        return false;
    }
    // Set before the handler does its own work, so a later refusal, such as a 400 for bad data,
    // still delivers the new token.
    res.set_header("Set-Cookie", "nextToken=" + auth.nextToken +
                                     "; Max-Age=" + std::to_string(settings_.tokenLifetime) +
                                     "; Path=/; Secure; HttpOnly; SameSite=None");
    res.set_header("X-Zelvane-Set-Cookie", "nextToken=" + auth.nextToken + ";");
    res.set_header("Cache-Control", "no-store");
    return true;
}

void Service::handleAuth(const httplib::Request& req, httplib::Response& res) {
    // Counted before anything is parsed, so malformed requests use up the allowance too.
    if (limited("auth-address", clientAddress(req), settings_.authPerAddress, res)) return;
    std::string header = requestCookie(req);
    std::string email = cookieValue(header, "email");
    std::string device = cookieValue(header, "deviceid");
    if (!validEmail(email))
        return sendError(res, 400, "ui.error.badEmail", "This is no e-mail address.");
    if (device.empty() || device.size() > 128 || !printable(device))
        return sendError(res, 400, "ui.error.badRequest", "The device is not named.");
    Json body;
    // A body that is no JSON leaves `body` null; every lookup below then gives an empty text and
    // the secret check refuses the request.
    try {
        body = Json::parse(req.body);
    } catch (const Json::exception&) {
    }
    // Sixteen upper-case hexadecimal pairs joined by dashes, 47 characters in all.
    static const std::regex secretShape("[0-9A-F]{2}(-[0-9A-F]{2}){15}");
    auto text = [&](const char* name) {
        return body.is_object() && body.contains(name) && body[name].is_string()
                   ? body[name].get<std::string>()
                   : std::string();
    };
    std::string secret = text("activationSecret"), lang = text("lang");
    std::string description = truncateUtf8(text("deviceDescription"), 200);
    // Line breaks in the device's name would otherwise add lines of its choosing to the e-mail.
    for (auto& c : description)
        if (static_cast<unsigned char>(c) < 0x20) c = ' ';
    if (!std::regex_match(secret, secretShape))
        return sendError(res, 400, "ui.error.badRequest", "The activation secret is malformed.");
    static const std::regex langShape("[A-Za-z_-]{1,16}");
    // An unusable language does not stop the linking, unlike in handleLang, where it is the whole
    // request.
    if (!std::regex_match(lang, langShape)) lang = "None";
    std::string account = lowerCase(email);
    if (limited("auth-email", account, settings_.authPerEmail, res)) return;

    int64_t t = now();
    std::string accountId = store_->ensureAccount(account, lang, t);
    std::string code = randomHex(32);
    // The first token is computed from the e-mail as the device sent it; the lower-case form would
    // give another digest. The code leaves this function only inside the mailed link.
    store_->putPendingDevice(accountId, device, description,
                             sha256Hex(firstToken(settings_.firstToken, email, device, secret)),
                             sha256Hex(code), t, t + settings_.confirmExpiry);
    std::string link = settings_.publicUrl + "/auth/confirm?code=" + code;
    // Only "fr" in either case selects French; a text such as "fr_FR" gets the English mail.
    bool fr = lowerCase(lang) == "fr";
    Mail mail{email,
              fr ? "Zelvane : associer un appareil à votre compte"
                 : "Zelvane: link a device to your account",
              fr ? "Un appareil demande à synchroniser la progression de Zelvane de ce compte :\n"
                   "    " +
                       description + "\n\nPour l'accepter, ouvrez ce lien dans l'heure :\n    " +
                       link +
                       "\n\nSi vous n'êtes pas à l'origine de cette demande, ignorez cet e-mail.\n"
                 : "A device asks to synchronise this account's Zelvane progress:\n    " +
                       description + "\n\nTo accept it, open this link within the hour:\n    " +
                       link + "\n\nIf you did not ask for this, ignore this e-mail.\n"};
    try {
        mailer_->send(mail);
    } catch (const std::exception& e) {
        // The pending device is already stored at this point. The log names the account by its id
        // and not by its address.
        log_.error("confirmation e-mail for account {} not sent: {}", accountId, e.what());
        return sendError(res, 503, "ui.error.mailFailed",
                         "The confirmation e-mail could not be sent; please try again later.");
    }
    sendJson(res, Json::object());
}

void Service::handleConfirmPage(const httplib::Request& req, httplib::Response& res) {
    // A GET only shows the question: mail scanners that open links must not accept devices.
    std::string code = req.get_param_value("code");
    // Codes are 32 random bytes, thus 64 digits; any other length is refused without asking the
    // store.
    auto description =
        code.size() == 64 ? store_->pendingDescription(sha256Hex(code), now()) : std::nullopt;
    res.set_header("Cache-Control", "no-store");
    res.set_header("Referrer-Policy", "no-referrer");
    if (!description) {
        res.status = 404;
        res.set_content(page("Zelvane", "<p>This link is no longer valid.</p>"), "text/html");
        return;
    }
    // The form's relative action resolves against the page's own address, so it also works when
    // the public URL has a path prefix.
    res.set_content(
        page("Zelvane", "<p>Let this device synchronise your progress?</p><p><b>" +
                            htmlEscape(*description) +
                            "</b></p><form method=\"post\" action=\"confirm\"><input "
                            "type=\"hidden\" name=\"code\" value=\"" +
                            htmlEscape(code) +
                            "\"><button type=\"submit\">Accept this device</button></form>"),
        "text/html");
}

void Service::handleConfirm(const httplib::Request& req, httplib::Response& res) {
    std::string code = req.get_param_value("code");
    res.set_header("Cache-Control", "no-store");
    // An unknown code and one of the wrong length get the same answer as the question page gives.
    if (code.size() != 64 || !store_->acceptPendingDevice(sha256Hex(code), now())) {
        res.status = 404;
        res.set_content(page("Zelvane", "<p>This link is no longer valid.</p>"), "text/html");
        return;
    }
    res.set_content(
        page("Zelvane", "<p>The device is accepted: it now synchronises your progress.</p>"),
        "text/html");
}

void Service::handleGetData(const httplib::Request& req, httplib::Response& res) {
    Auth auth;
    if (!authenticate(req, res, auth)) return;
    auto stored = store_->record(auth.accountId);
    sendJson(res, stored ? Json::parse(*stored) : Json{{"data", nullptr}});
}

void Service::handlePostData(const httplib::Request& req, httplib::Response& res) {
    Auth auth;
    if (!authenticate(req, res, auth)) return;
    Json upload;
    try {
        upload = readHolder(req.body);
    } catch (const std::invalid_argument& e) {
        // The message names the offending member, as built by readHolder.
        return sendError(res, 400, "ui.error.badData", e.what());
    }
    Json answer;
    // Without data there is nothing to write, so the stored record is only read and returned; a
    // new account gets its null back.
    if (upload["data"].is_null()) {
        auto stored = store_->record(auth.accountId);
        answer = stored ? Json::parse(*stored) : upload;
    } else {
        // The merge runs in the callback, on the stored text that updateRecord passes in, and the
        // text it returns becomes both the new record and the answer.
        answer = Json::parse(store_->updateRecord(
            auth.accountId,
            [&](const std::optional<std::string>& stored) {
                return mergeUpload(upload, stored ? std::optional<Json>(Json::parse(*stored))
                                                  : std::nullopt)
                    .dump();
            },
            now()));
    }
    sendJson(res, answer);
}

void Service::handleLang(const httplib::Request& req, httplib::Response& res) {
    Auth auth;
    if (!authenticate(req, res, auth)) return;
    static const std::regex langShape("[A-Za-z_-]{1,16}");
    std::string value = req.get_param_value("value");
    if (!std::regex_match(value, langShape))
        return sendError(res, 400, "ui.error.badRequest", "No language named.");
    store_->setLang(auth.accountId, value);
    sendJson(res, Json::object());
}

void Service::handleKeyCheck(const httplib::Request& req, httplib::Response& res) {
    if (limited("key-check", clientAddress(req), settings_.keyChecksPerAddress, res)) return;
    std::string key = req.get_param_value("key");
    // Unusable keys get the same answer as unknown codes, so the game has one case to handle.
    if (key.empty() || key.size() > 128 || !printable(key))
        return sendJson(res, Json{{"amount", 0}, {"reason", "unknown"}});
    std::optional<int> amount = store_->keyCodeAmount(key);
    static const std::regex weekly("weekly([1-9][0-9]{0,8})");
    std::smatch m;
    if (std::regex_match(key, m, weekly)) {
        int64_t week = std::stoll(m[1].str()), t = now();
        // Both ends of the slack are tried: on a Sunday at 12:00 UTC, 14 hours later is Monday
        // 02:00, so this week's and next week's codes both pass.
        if (week < weeklyIndex(t - ZONE_SLACK) || week > weeklyIndex(t + ZONE_SLACK))
            return sendJson(res, Json{{"amount", 0}, {"reason", "notThisWeek"}});
        // A stored amount takes precedence over the weekly default, and a stored 0 turns that
        // week's code off through the test below.
        if (!amount) amount = settings_.weeklyAmount;
    }
    if (!amount || *amount <= 0) return sendJson(res, Json{{"amount", 0}, {"reason", "unknown"}});
    sendJson(res, Json{{"amount", *amount}, {"reason", ""}});
}

void Service::handleAddonFile(const httplib::Request& req, httplib::Response& res) {
    std::string relative = req.matches[1];
    auto refuse = [&] { sendError(res, 404, "ui.error.notFound", "No such add-on file."); };
    if (contentRoot_.empty() || relative.find('\\') != std::string::npos ||
        relative.find('\0') != std::string::npos || relative.front() == '/')
        return refuse();
    // Names are checked part by part before the disk is touched. The empty part also catches a
    // trailing slash.
    for (const auto& part : fs::path(relative))
        if (part == ".." || part == "." || part.empty()) return refuse();
    std::error_code ec;
    fs::path file = fs::canonical(fs::path(contentRoot_) / relative, ec);
    // The slash at the end matters: without it, a sibling folder whose name merely begins like the
    // content folder's would match. The comparison uses the resolved path, so symbolic links
    // leading outside are refused too.
    std::string inside = contentRoot_ + "/";
    if (ec || file.string().rfind(inside, 0) != 0 || !fs::is_regular_file(file, ec))
        return refuse();
    res.set_content(readFile(file),
                    file.extension() == ".json" ? "application/json" : "application/octet-stream");
}

void Service::handleTracking(const httplib::Request& req, httplib::Response& res) {
    if (!settings_.tracking) return sendError(res, 404, "ui.error.notFound", "No tracking here.");
    // The raw target is cut at the first "?", so the query is stored as it was sent, without
    // decoding.
    size_t q = req.target.find('?');
    std::string query = q == std::string::npos ? "" : req.target.substr(q + 1);
    if (query.size() > 8192) return sendError(res, 413, "ui.error.tooLarge", "Too long.");
    // Read from the system clock directly, since the service's own clock counts whole seconds.
    int64_t micros = std::chrono::duration_cast<std::chrono::microseconds>(
                         std::chrono::system_clock::now().time_since_epoch())
                         .count();
    store_->recordTracking(micros, req.method, query);
    res.status = 204;
}

}  // namespace zelvane::service
