// Sending the confirmation e-mails: to the log (development, tests) or through an SMTP relay
// with libcurl, TLS required unless the relay is allowed plain.
#pragma once

#include <memory>
#include <string>

#include "service/log.h"
#include "service/settings.h"

namespace zelvane::service {

struct Mail {
    std::string to;       // one address, already checked (no line breaks)
    std::string subject;  // ASCII or UTF-8, one line
    std::string body;     // UTF-8 text
};

class Mailer {
public:
    virtual ~Mailer() = default;
    // Sends `mail`; throws std::runtime_error with the reason when it could not be handed over.
    virtual void send(const Mail& mail) = 0;
};

// The mailer the settings name: SMTP when --smtp-url is set, else the log.
std::unique_ptr<Mailer> makeMailer(const Settings& settings, Log& log);

}  // namespace zelvane::service
