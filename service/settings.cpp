// One table names every setting: its option, its help line and how its text is read.
#include "service/settings.h"

#include <fmt/format.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <map>
#include <stdexcept>

namespace zelvane::service {
namespace {

// One row of the settings table. `set` parses text into a Settings and throws
// std::invalid_argument on bad input; `show` turns the field back into text for the help. The
// command line, the environment and the settings file all go through `set`, so a value is read by
// the same rules wherever it comes from.
struct Definition {
    const char* name;
    const char* value;  // placeholder in the help
    const char* help;
    std::function<void(Settings&, const std::string&)> set;
    std::function<std::string(const Settings&)> show;
};

// Accepts text only if std::stoll consumes it to the end and the result lies within min and max,
// both included. For "80x" stoll stops after 2 of 3 characters, so the text is refused.
int64_t readInteger(const std::string& name, const std::string& text, int64_t min, int64_t max) {
    size_t used = 0;
    int64_t v = 0;
    try {
        v = std::stoll(text, &used);
    } catch (const std::exception&) {
        // Empty, non-numeric and overflowing text make stoll throw; with `used` at 0 they fall
        // into the same error below, which names the option and its range.
        used = 0;
    }
    if (used == 0 || used != text.size() || v < min || v > max)
        throw std::invalid_argument(
            fmt::format("--{}: '{}' is not a whole number from {} to {}", name, text, min, max));
    return v;
}

// The match is case-sensitive: "on" is read, "On" throws.
bool readBool(const std::string& name, const std::string& text) {
    if (text == "1" || text == "on" || text == "true" || text == "yes") return true;
    if (text == "0" || text == "off" || text == "false" || text == "no") return false;
    throw std::invalid_argument(fmt::format("--{}: '{}' is not on or off", name, text));
}

// Splits at commas, trims spaces and tabs and drops empty items, so "a, ,b" gives "a" and "b", and
// empty text gives an empty list.
std::vector<std::string> readList(const std::string& text) {
    std::vector<std::string> out;
    size_t start = 0;
    // `<=` lets the last piece be handled even when it is empty. When no comma is left, `end`
    // becomes the text's size and `start` one more than that, which ends the loop.
    while (start <= text.size()) {
        size_t end = text.find(',', start);
        if (end == std::string::npos) end = text.size();
        std::string item = text.substr(start, end - start);
        // For a blank item the search returns npos, so this erases the whole item; the next line
        // then computes npos + 1, which wraps to 0 and is harmless on an empty string.
        item.erase(0, item.find_first_not_of(" \t"));
        item.erase(item.find_last_not_of(" \t") + 1);
        if (!item.empty()) out.push_back(item);
        start = end + 1;
    }
    return out;
}

std::string joinList(const std::vector<std::string>& items) {
    std::string out;
    for (const auto& i : items) out += (out.empty() ? "" : ",") + i;
    return out;
}

// Each of these macros expands to two lambdas separated by a comma, which fill the `set` and
// `show` members of a Definition in that order. `field` may be a nested path such as
// firstToken.prefix.
#define TEXT(field)                                         \
    [](Settings& s, const std::string& v) { s.field = v; }, \
        [](const Settings& s) { return s.field; }
// `name` must repeat the row's own name, since it appears only in error messages. The range is
// checked on int64_t before the cast, so min and max must fit the field's type or the cast could
// change an accepted value.
#define INTEGER(name, field, min, max)                                            \
    [](Settings& s, const std::string& v) {                                       \
        s.field = static_cast<decltype(s.field)>(readInteger(name, v, min, max)); \
    },                                                                            \
        [](const Settings& s) { return std::to_string(s.field); }
// `show` prints "on" or "off", both of which readBool accepts back.
#define BOOLEAN(name, field)                                                \
    [](Settings& s, const std::string& v) { s.field = readBool(name, v); }, \
        [](const Settings& s) { return std::string(s.field ? "on" : "off"); }
#define LIST(field)                                                   \
    [](Settings& s, const std::string& v) { s.field = readList(v); }, \
        [](const Settings& s) { return joinList(s.field); }

// To add a setting, add a row here: lookup by name, the environment variable and the help entry
// all derive from the table. Row order is the order of the help.
const std::vector<Definition>& definitions() {
    // Built once, on the first call, and kept until the program ends, so references into it that
    // `find` returns stay valid.
    static const std::vector<Definition> table = {
        {"listen", "ADDRESS", "address to listen on", TEXT(listen)},
        {"port", "PORT", "port to listen on (0: any free port, printed at start)",
         INTEGER("port", port, 0, 65535)},
        {"tls-cert", "FILE", "PEM certificate chain for HTTPS", TEXT(tlsCert)},
        {"tls-key", "FILE", "PEM private key of the certificate", TEXT(tlsKey)},
        {"plain-http", "on|off",
         "serve plain HTTP without a certificate (only behind a TLS proxy, or for tests)",
         BOOLEAN("plain-http", plainHttp)},
        {"database", "URL",
         "the store: sqlite:PATH, or a PostgreSQL URI postgresql://USER@HOST/DB (a password "
         "is better given in PGPASSWORD or ~/.pgpass)",
         TEXT(database)},
        {"database-connections", "N", "PostgreSQL connections per process",
         INTEGER("database-connections", databaseConnections, 1, 256)},
        {"threads", "N", "request threads", INTEGER("threads", threads, 1, 1024)},
        {"public-url", "URL",
         "address players reach the service at, for the confirmation links (default: "
         "https://LISTEN:PORT)",
         TEXT(publicUrl)},
        {"content-dir", "DIR",
         "add-on folder served below /zvl/addons: addonsIndex.json and the level files it "
         "lists",
         TEXT(contentDir)},
        {"addons-version", "TEXT",
         "add-on version announced at / (default: computed from the add-on folder's files)",
         TEXT(addonsVersion)},
        {"smtp-url", "URL",
         "SMTP relay for the confirmation e-mails, smtps://HOST:465 or smtp://HOST:587 "
         "(STARTTLS); empty: the e-mails are written to the log",
         TEXT(smtpUrl)},
        {"smtp-user", "NAME", "SMTP login", TEXT(smtpUser)},
        {"smtp-password", "TEXT",
         "SMTP password (prefer the environment or the settings file to the command line)",
         TEXT(smtpPassword)},
        {"smtp-ca-file", "FILE", "CA certificates to trust for the relay besides the system's",
         TEXT(smtpCaFile)},
        {"smtp-plain", "on|off", "allow a relay without TLS (a relay on this host only)",
         BOOLEAN("smtp-plain", smtpPlain)},
        {"mail-from", "ADDRESS", "sender of the confirmation e-mails", TEXT(mailFrom)},
        {"allowed-origins", "LIST",
         "comma-separated web origins (https://game.example.com) allowed to call with "
         "credentials",
         LIST(allowedOrigins)},
        {"trusted-proxies", "LIST",
         "comma-separated addresses of load balancers whose X-Forwarded-For is believed",
         LIST(trustedProxies)},
        {"auth-per-address", "N", "device authorisations per address and window",
         INTEGER("auth-per-address", authPerAddress, 1, 1000000)},
        {"auth-per-email", "N", "device authorisations per e-mail and window",
         INTEGER("auth-per-email", authPerEmail, 1, 1000000)},
        {"key-checks-per-address", "N", "reward code checks per address and window",
         INTEGER("key-checks-per-address", keyChecksPerAddress, 1, 1000000)},
        {"rate-window", "SECONDS", "length of the rate limits' window",
         INTEGER("rate-window", rateWindow, 1, 86400 * 30)},
        {"confirm-expiry", "SECONDS", "how long a confirmation link stays valid",
         INTEGER("confirm-expiry", confirmExpiry, 60, 86400 * 30)},
        {"token-lifetime", "SECONDS", "an unused device session ends after this long",
         INTEGER("token-lifetime", tokenLifetime, 60, int64_t(86400) * 3650)},
        {"token-grace", "SECONDS",
         "a rotated token stays valid this long, for answers crossing in flight",
         INTEGER("token-grace", tokenGrace, 0, 86400)},
        {"weekly-amount", "N", "keys a weekly code is worth unless the code table says otherwise",
         INTEGER("weekly-amount", weeklyAmount, 0, 1000000)},
        {"first-token-prefix", "C", "first token: the one-character prefix",
         TEXT(firstToken.prefix)},
        {"first-token-separator", "C", "first token: the one-character separator",
         TEXT(firstToken.separator)},
        {"first-token-tag", "TEXT", "first token: the 18-character product tag",
         TEXT(firstToken.productTag)},
        {"first-token-suffix", "TEXT", "first token: the 13-character suffix",
         TEXT(firstToken.suffix)},
        {"max-body", "BYTES", "largest request body accepted",
         INTEGER("max-body", maxBody, 1024, 64 << 20)},
        {"tracking", "on|off", "record analytics requests sent to /piwik.php",
         BOOLEAN("tracking", tracking)},
        {"log-file", "FILE", "append the log here instead of standard error", TEXT(logFile)},
    };
    return table;
}

// Maps an option name to its environment variable, for example "smtp-url" to
// ZELVANE_SERVICE_SMTP_URL. The help and parseInvocation both use it, so the variable printed is
// the one looked up.
std::string envName(const std::string& name) {
    std::string out = "ZELVANE_SERVICE_";
    for (char c : name) out += c == '-' ? '_' : static_cast<char>(std::toupper(c));
    return out;
}

// Throws for an unknown name rather than returning a null. "config" is not in the table:
// parseInvocation handles it itself, so a settings file that names it is rejected here.
const Definition& find(const std::string& name) {
    for (const auto& d : definitions())
        if (name == d.name) return d;
    throw std::invalid_argument("unknown setting '" + name + "' (see --help)");
}

// Applies the lines to `s` as they are read, so a repeated name keeps its last value, and an error
// leaves the earlier lines applied.
void readFile(const std::string& path, Settings& s) {
    std::ifstream in(path);
    if (!in) throw std::invalid_argument("cannot read the settings file " + path);
    std::string line;
    int n = 0;
    while (std::getline(in, line)) {
        ++n;
        // Trimming "\r" as well lets files with Windows line ends work; otherwise it would stay at
        // the end of the value.
        line.erase(0, line.find_first_not_of(" \t\r"));
        line.erase(line.find_last_not_of(" \t\r") + 1);
        // '#' starts a comment only as the first character of the trimmed line; further on it
        // belongs to the name or value.
        if (line.empty() || line[0] == '#') continue;
        size_t eq = line.find('=');
        if (eq == std::string::npos)
            throw std::invalid_argument(fmt::format("{}:{}: expected NAME = VALUE", path, n));
        std::string name = line.substr(0, eq), value = line.substr(eq + 1);
        // The outer ends of the line are already trimmed, so only the sides facing the '=' remain.
        // An empty value is allowed and is passed on to the setter.
        name.erase(name.find_last_not_of(" \t") + 1);
        value.erase(0, value.find_first_not_of(" \t"));
        try {
            find(name).set(s, value);
        } catch (const std::invalid_argument& e) {
            // Rethrown with the file and line number in front, because the messages of `find` and
            // the setters only know the setting.
            throw std::invalid_argument(fmt::format("{}:{}: {}", path, n, e.what()));
        }
    }
}

}  // namespace

// Collects the options first and applies the sources afterwards from weakest to strongest, each
// overwriting the one before: defaults, settings file, environment, command line. With port 1 in
// the file and 2 on the command line, the result is 2. It does not call validateSettings; checks
// across settings are left to the caller.
Invocation parseInvocation(const std::vector<std::string>& argv,
                           const std::vector<std::string>& env) {
    std::map<std::string, std::string> environment;
    for (const auto& e : env) {
        size_t eq = e.find('=');
        if (eq != std::string::npos) environment[e.substr(0, eq)] = e.substr(eq + 1);
    }
    // First pass: the options as given, and the settings file.
    std::vector<std::pair<std::string, std::string>> options;
    // inv.settings starts out with the defaults; a setting no source names keeps its default.
    Invocation inv;
    std::string config;
    if (auto it = environment.find("ZELVANE_SERVICE_CONFIG"); it != environment.end())
        config = it->second;
    for (size_t i = 0; i < argv.size(); ++i) {
        const std::string& a = argv[i];
        if (a == "--help" || a == "-h") {
            inv.help = true;
            continue;
        }
        // The first argument without a leading "--" starts the command, and everything after it
        // belongs to the command, even text that looks like an option. "--port 0 key-code list"
        // sets the port and yields the command "key-code", "list".
        if (a.rfind("--", 0) != 0) {
            inv.command.assign(argv.begin() + static_cast<long>(i), argv.end());
            break;
        }
        std::string name = a.substr(2), value;
        // Both "--port=0" and "--port 0" are accepted. The value has to be copied out before
        // `name` is cut short.
        if (size_t eq = name.find('='); eq != std::string::npos) {
            value = name.substr(eq + 1);
            name = name.substr(0, eq);
        } else {
            if (i + 1 >= argv.size()) throw std::invalid_argument("--" + name + " needs a value");
            // Takes the next argument whatever it looks like, even if it starts with "--", and
            // advances `i` so the loop does not read it again.
            value = argv[++i];
        }
        if (name == "config")
            config = value;
        else
            options.emplace_back(name, value);
    }
    // Returns before any file is read or name looked up, so the help still appears when the
    // settings file is unreadable or an option is unknown.
    if (inv.help) return inv;
    // An empty path means no file, so "--config=" also cancels a path from the environment.
    if (!config.empty()) readFile(config, inv.settings);
    // Walks the table, not the environment, so an unrecognised ZELVANE_SERVICE_ variable is
    // ignored, whereas an unknown option throws. A variable that is set but empty still counts and
    // goes to the setter.
    for (const auto& d : definitions())
        if (auto it = environment.find(envName(d.name)); it != environment.end())
            d.set(inv.settings, it->second);
    // Applied in the order given, so the last of a repeated option wins.
    for (const auto& [name, value] : options) find(name).set(inv.settings, value);
    return inv;
}

// Builds the settings part from the table, so new rows show up without a change here.
std::string helpText() {
    std::string out =
        "usage: zelvane-service [--config FILE] [--NAME VALUE ...] [COMMAND]\n"
        "\n"
        "The web service of Zelvane: device authorisation by e-mail, progress storage, reward\n"
        "codes, add-ons and an analytics recorder, over HTTPS.\n"
        "\n"
        "Commands (default: serve):\n"
        "  serve                       answer requests until SIGINT or SIGTERM\n"
        "  key-code set CODE AMOUNT    make a reward code worth AMOUNT keys (0: refused);\n"
        "                              weekly codes are weeklyN (N: the week, from 1)\n"
        "  key-code remove CODE        forget a reward code\n"
        "  key-code list               list the reward codes\n"
        "  tracked                     list the recorded analytics requests\n"
        "\n"
        "Settings (strongest first: the command line, the environment variable shown, the\n"
        "settings file of --config or ZELVANE_SERVICE_CONFIG with NAME = VALUE lines, the\n"
        "default):\n"
        "  --config FILE\n"
        "      the settings file\n";
    // Values come from a fresh Settings, not the running configuration, so a configured password
    // is not printed. Empty defaults get no "[default: ...]" note.
    Settings defaults;
    for (const auto& d : definitions()) {
        std::string shown = d.show(defaults);
        out += fmt::format("  --{} {}   (${})\n      {}{}\n", d.name, d.value, envName(d.name),
                           d.help, shown.empty() ? "" : fmt::format(" [default: {}]", shown));
    }
    out += "  --help\n      this text\n";
    return out;
}

// Checks what a single setter cannot see: settings that depend on each other, and the form of
// origins and first-token parts. Throws std::invalid_argument at the first problem.
void validateSettings(const Settings& s) {
    if (s.tlsCert.empty() != s.tlsKey.empty())
        throw std::invalid_argument("--tls-cert and --tls-key go together");
    // The check above has ensured that certificate and key are both set or both empty, so testing
    // the certificate alone is enough.
    if (s.tlsCert.empty() && !s.plainHttp)
        throw std::invalid_argument(
            "no certificate: give --tls-cert and --tls-key, or --plain-http on behind a TLS proxy");
    // Browsers refuse "*" for calls with credentials, and send "null" as the origin of sandboxed
    // pages, which identifies no particular site. An origin header carries no trailing slash. An
    // empty entry already fails the "://" test, so back() is not reached on an empty string.
    for (const auto& o : s.allowedOrigins)
        if (o == "*" || o == "null" || o.find("://") == std::string::npos || o.back() == '/')
            throw std::invalid_argument("--allowed-origins: '" + o +
                                        "' is no origin (scheme://host[:port], no trailing /)");
    // Compares exact sizes in bytes, so a character that takes two bytes in UTF-8 does not pass as
    // one.
    auto length = [](const std::string& name, const std::string& v, size_t n) {
        if (v.size() != n)
            throw std::invalid_argument(
                fmt::format("--{} must be {} character{}", name, n, n == 1 ? "" : "s"));
    };
    length("first-token-prefix", s.firstToken.prefix, 1);
    length("first-token-separator", s.firstToken.separator, 1);
    length("first-token-tag", s.firstToken.productTag, 18);
    length("first-token-suffix", s.firstToken.suffix, 13);
}

}  // namespace zelvane::service
