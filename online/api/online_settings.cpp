// The online settings: defaults, the settings file, the environment and the command line.
#include "online/api/online_settings.h"

#include <cstdlib>
#include <nlohmann/json.hpp>

#include "platform/files.h"
#include "platform/http.h"
#include "platform/log.h"

namespace zelvane::online::api {

namespace {

// The static is built on first use, so settings() gives the defaults before load and does not
// depend on the order in which other statics are set up.
OnlineSettings& current() {
    static OnlineSettings s;
    return s;
}

// The IPv6 form has its brackets because urlProblem leaves them on the host.
bool isLoopback(std::string_view host) {
    return host == "127.0.0.1" || host == "localhost" || host == "[::1]";
}

// Must follow each replacement of current(): the HTTP client is told the CA file here, whereas
// KorvathAPI::send reads the address and timeout anew for each request.
void apply(const OnlineSettings& s) { platform::Http::setExtraCaFile(s.caFile); }

// Sets `target` from a checked value; a refused one is reported and the old value kept.
void take(std::string& target, const std::string& value, const std::string& source, bool isUrl,
          bool isBase, std::string& problems) {
    // An empty address skips the check, so a source of higher priority can switch a service off:
    // --api-url "" clears an address set in the file.
    if (isUrl && !value.empty()) {
        if (const std::string p = Online::urlProblem(value, isBase); !p.empty()) {
            problems += source + ": " + p + "\n";
            return;
        }
    }
    target = value;
}

// The length counts bytes, not letters: "é" takes two in UTF-8 and is refused where 1 is asked
// for.
void checkFixed(std::string& target, const nlohmann::json& j, const char* name, size_t length,
                const std::string& file, std::string& problems) {
    if (!j.contains(name)) return;
    if (!j[name].is_string() || j[name].get<std::string>().size() != length) {
        problems += file + ": firstToken." + name + " must be a text of " + std::to_string(length) +
                    " characters\n";
        return;
    }
    target = j[name].get<std::string>();
}

// Changes just the members the file holds, so a second file read into the same settings overrides
// the first one member by member. `named` tells whether an unreadable file is a problem or simply
// an optional file that is not there.
void readFile(OnlineSettings& s, const std::string& file, bool named, std::string& problems) {
    std::string error;
    const auto text = platform::Files::readFile(file, 1 << 20, error);
    if (!text) {
        if (named) problems += file + ": " + error + "\n";
        return;
    }
    // With exceptions off, bad JSON gives a discarded value, which the object test below reports.
    const nlohmann::json j = nlohmann::json::parse(*text, nullptr, false);
    if (!j.is_object()) {
        problems += file + ": not a JSON object\n";
        return;
    }
    auto text_of = [&](const char* name, std::string& target, bool isUrl, bool isBase) {
        if (!j.contains(name)) return;
        if (!j[name].is_string()) {
            problems += file + ": " + name + " must be a text\n";
            return;
        }
        take(target, j[name].get<std::string>(), file + ": " + name, isUrl, isBase, problems);
    };
    text_of("apiUrl", s.apiUrl, true, true);
    text_of("matomoBaseUrl", s.matomoBaseUrl, true, false);
    text_of("caFile", s.caFile, false, false);
    if (j.contains("timeoutSeconds")) {
        const auto& t = j["timeoutSeconds"];
        // The type test comes first because get throws on a text. 20.0 is refused, being stored as
        // a floating-point number.
        if (t.is_number_integer() && t.get<long long>() >= 1 && t.get<long long>() <= 600)
            s.timeoutSeconds = static_cast<long>(t.get<long long>());
        else
            problems += file + ": timeoutSeconds must be a whole number from 1 to 600\n";
    }
    if (j.contains("firstToken")) {
        const auto& f = j["firstToken"];
        if (!f.is_object()) {
            problems += file + ": firstToken must be an object\n";
        } else {
            // Each text is checked by itself, so one of the wrong length leaves the other three in
            // effect.
            checkFixed(s.firstToken.prefix, f, "prefix", 1, file, problems);
            checkFixed(s.firstToken.separator, f, "separator", 1, file, problems);
            checkFixed(s.firstToken.productTag, f, "productTag", 18, file, problems);
            checkFixed(s.firstToken.suffix, f, "suffix", 13, file, problems);
        }
    }
}

// A variable that is set but empty is returned as "", not as nullopt, so it counts as given.
std::optional<std::string> env(const char* name) {
    const char* v = std::getenv(name);
    if (v == nullptr) return std::nullopt;
    return std::string(v);
}

}  // namespace

const OnlineSettings& Online::settings() { return current(); }

void Online::set(OnlineSettings settings) {
    current() = std::move(settings);
    apply(current());
}

std::string Online::load(const OnlineOverrides& overrides) {
    // Starts from the defaults, so a second load keeps nothing of the first. The settings in force
    // are replaced at the end, once all sources are read.
    OnlineSettings s;
    std::string problems;
    std::optional<std::string> file = overrides.settingsFile;
    if (!file) file = env("ZELVANE_ONLINE_SETTINGS");
    if (file) {
        readFile(s, *file, true, problems);
    } else {
        // A deployment ships its settings with the assets; a player's own file overrides them.
        for (const std::string& root : {platform::Files::assetRoot(), platform::Files::dataRoot()})
            if (!root.empty())
                readFile(s, platform::Files::join(root, SETTINGS_FILE), false, problems);
    }
    // One row per setting. The target points into the local s, so the rows must be worked through
    // before s is moved from.
    struct Source {
        std::optional<std::string> command;
        const char* option;
        const char* variable;
        std::string* target;
        bool isUrl, isBase;
    };
    for (const Source& src :
         {Source{overrides.apiUrl, "--api-url", "ZELVANE_API_URL", &s.apiUrl, true, true},
          Source{overrides.matomoUrl, "--matomo-url", "ZELVANE_MATOMO_URL", &s.matomoBaseUrl, true,
                 false},
          Source{overrides.caFile, "--ca-file", "ZELVANE_CA_FILE", &s.caFile, false, false}}) {
        // A command-line value shuts out the variable even when it is refused; the value from the
        // files or the default then stays.
        if (src.command)
            take(*src.target, *src.command, src.option, src.isUrl, src.isBase, problems);
        else if (const auto v = env(src.variable))
            take(*src.target, *v, std::string("$") + src.variable, src.isUrl, src.isBase, problems);
    }
    // Each problem ends in a line break; the last one is dropped so that the lines are separated,
    // not terminated.
    if (!problems.empty()) problems.pop_back();
    current() = std::move(s);
    apply(current());
    return problems;
}

std::string Online::urlProblem(std::string_view url, bool isBase) {
    // The cut at 200 bytes affects just the quoted text; the checks look at the whole address.
    const std::string quoted = "'" + std::string(url.substr(0, 200)) + "'";
    for (const char c : url)
        if (static_cast<unsigned char>(c) <= 0x20 || c == 0x7f)
            return "the address " + quoted + " holds white space or control characters";
    std::string_view rest;
    bool secure = false;
    if (url.substr(0, 8) == "https://") {
        rest = url.substr(8);
        secure = true;
    } else if (url.substr(0, 7) == "http://") {
        rest = url.substr(7);
    } else {
        return "the address " + quoted + " is not an https:// address";
    }
    if (rest.find_first_of("?#") != std::string_view::npos)
        return "the address " + quoted + " has a query or fragment";
    // Without a '/', find gives npos and substr takes all that is left. For "h:8080/x" the
    // authority is "h:8080".
    const std::string_view authority = rest.substr(0, rest.find('/'));
    // Refused before the host is cut out, since in "localhost:1@h" the part before the first ':'
    // is not the host.
    if (authority.find('@') != std::string_view::npos)
        return "the address " + quoted + " holds user information";
    std::string_view host = authority;
    // An IPv6 address has colons of its own: cutting "[::1]:8080" at the first ':' would leave
    // "[", so the host runs up to and including the ']'.
    if (!host.empty() && host.front() == '[') {
        host = host.substr(
            0, host.find(']') == std::string_view::npos ? host.size() : host.find(']') + 1);
    } else {
        host = host.substr(0, host.find(':'));
    }
    if (host.empty()) return "the address " + quoted + " has no host";
    if (!secure && !isLoopback(host))
        return "the address " + quoted + " must use https (plain http only on this machine)";
    // KorvathAPI::send appends paths that begin with '/'. back() needs a non-empty address, which
    // the scheme test has ensured by now.
    if (isBase && url.back() == '/') return "the address " + quoted + " ends with '/'";
    return "";
}

}  // namespace zelvane::online::api
