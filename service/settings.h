// The service's settings, from (weakest first) their defaults, a settings file, the
// environment (ZELVANE_SERVICE_<NAME>) and the command line (--name value).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "service/crypto.h"

namespace zelvane::service {

struct Settings {
    std::string listen = "127.0.0.1";
    int port = 8443;
    std::string tlsCert;
    std::string tlsKey;
    bool plainHttp = false;
    std::string database = "sqlite:zelvane-service.db";
    int databaseConnections = 4;
    int threads = 8;
    std::string publicUrl;
    std::string contentDir;
    std::string addonsVersion;
    std::string smtpUrl;
    std::string smtpUser;
    std::string smtpPassword;
    std::string smtpCaFile;
    bool smtpPlain = false;
    std::string mailFrom = "Zelvane <no-reply@localhost>";
    std::vector<std::string> allowedOrigins;
    std::vector<std::string> trustedProxies;
    int authPerAddress = 10;
    int authPerEmail = 5;
    int keyChecksPerAddress = 60;
    int64_t rateWindow = 3600;
    int64_t confirmExpiry = 3600;
    int64_t tokenLifetime = 365 * 24 * 3600;
    int64_t tokenGrace = 300;
    int weeklyAmount = 1;
    FirstTokenTexts firstToken{"$", ":", "|Zelvane/Korvath1|", "|zvl-first-v1"};
    size_t maxBody = 1 << 20;
    bool tracking = true;
    std::string logFile;
};

// What the command line asks for besides the settings.
struct Invocation {
    Settings settings;
    bool help = false;
    std::vector<std::string> command;  // empty: serve
};

// Reads the settings: `argv` (without the program name), the environment `env` (NAME=value
// texts) and the settings file named by --config or ZELVANE_SERVICE_CONFIG. Throws
// std::invalid_argument with a message naming the setting on any bad value or unknown option.
Invocation parseInvocation(const std::vector<std::string>& argv,
                           const std::vector<std::string>& env);

// The text of --help: every setting with its environment name and default.
std::string helpText();

// Checks values that only make sense together (TLS files, the origins, the first token's
// texts); throws std::invalid_argument.
void validateSettings(const Settings& settings);

}  // namespace zelvane::service
