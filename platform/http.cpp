// The HTTP client's common part: the request helpers, header lookup and URL encoding. The
// transfers are the backend's: http_curl.cpp natively, http_fetch.cpp in the browser.
#include "platform/http.h"

#include <cctype>

#include "platform/http_backend.h"

namespace zelvane::platform {

namespace http_backend {

// Supplies the text handling around HTTP requests: matching and splitting header lines,
// percent-encoding, and packing get, post and put into an HttpRequest for send(). Names are stored
// by addHeaderLine() as received, and header() ignores case when it looks them up. The extra CA
// path is a single string shared by the whole process.
bool sameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) !=
            std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

// The result is a view into the caller's text and lives no longer than it; text of white space
// alone becomes empty.
std::string_view trim(std::string_view s) {
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
    return s;
}

bool addHeaderLine(std::string_view line, HttpHeaders& headers) {
    line = trim(line);
    // A status line leaves `headers` untouched; the false tells the caller that the head of an
    // answer starts here.
    if (line.substr(0, 5) == "HTTP/") return false;
    // Only the first colon separates, so "Host: a:80" keeps "a:80" as its value. A line without
    // one, such as the blank line ending the head, adds nothing and still returns true.
    if (const auto colon = line.find(':'); colon != std::string_view::npos)
        headers.emplace_back(std::string(trim(line.substr(0, colon))),
                             std::string(trim(line.substr(colon + 1))));
    return true;
}

}  // namespace http_backend

std::optional<std::string> HttpResponse::header(std::string_view name) const {
    for (const auto& [n, v] : headers)
        if (http_backend::sameName(n, name)) return v;
    return std::nullopt;
}

std::string Http::urlEncode(std::string_view text) {
    static const char* HEX = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (const char ch : text) {
        // Unsigned, because a negative char would be invalid for isalnum and would index HEX
        // wrongly. Byte 0xE9 becomes "%E9": 0xE9 >> 4 is 14, 0xE9 & 15 is 9.
        const auto c = static_cast<unsigned char>(ch);
        if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += HEX[c >> 4];
            out += HEX[c & 15];
        }
    }
    return out;
}

namespace {
std::string& caFile() {
    // Built on first use, so it is ready even for a call made during static initialisation.
    static std::string file;
    return file;
}
}  // namespace

void Http::setExtraCaFile(std::string path) { caFile() = std::move(path); }
const std::string& Http::extraCaFile() { return caFile(); }

Promise<HttpResponse> Http::get(std::string url, HttpHeaders headers) {
    // Filled by position, so the order of HttpRequest's fields matters here and in post() and
    // put(); the timeout keeps its default.
    return send(HttpRequest{"GET", std::move(url), std::move(headers)});
}

Promise<HttpResponse> Http::post(std::string url, std::string body, std::string contentType,
                                 HttpHeaders headers) {
    return send(HttpRequest{"POST", std::move(url), std::move(headers), std::move(body),
                            std::move(contentType)});
}

Promise<HttpResponse> Http::put(std::string url, std::string body, std::string contentType,
                                HttpHeaders headers) {
    return send(HttpRequest{"PUT", std::move(url), std::move(headers), std::move(body),
                            std::move(contentType)});
}

}  // namespace zelvane::platform
