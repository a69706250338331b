#include "http.h"

#include <curl/curl.h>

#include <cstdlib>
#include <memory>
#include <mutex>
#include <utility>

namespace {

constexpr const char* kTrustedCertificatesVariable = "RZ_VERSION_CA";
constexpr const char* kAllowedProtocols = "http,https";

// The library's process-wide set-up is not safe to race, and a host may open several instances on
// one thread or several: it runs once, and is never undone, since the host may use the library too.
bool libraryReady() {
    static std::once_flag once;
    static bool ready = false;
    std::call_once(once, [] { ready = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK; });
    return ready;
}

struct BodyCollector {
    std::string body;
    bool overflowed = false;
};

// Keeps what fits under the cap; returning less than was handed over makes the transfer fail, so
// an oversized reply ends as a failed read after the bytes that fit.
size_t collectBody(char* data, size_t size, size_t count, void* userData) {
    auto* collector = static_cast<BodyCollector*>(userData);
    const size_t length = size * count;
    const size_t room = CurlHttpClient::kMaxBodyBytes - collector->body.size();
    if (length > room) {
        collector->body.append(data, room);
        collector->overflowed = true;
        return 0;
    }
    collector->body.append(data, length);
    return length;
}

std::string environmentValue(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

struct EasyHandleDeleter {
    void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
};

}  // namespace

HttpReply CurlHttpClient::get(const std::string& url) {
    HttpReply reply;
    if (!libraryReady()) return reply;
    std::unique_ptr<CURL, EasyHandleDeleter> handle(curl_easy_init());
    if (!handle) return reply;
    CURL* curl = handle.get();

    BodyCollector collector;
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, kAllowedProtocols);
    curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L);
    curl_easy_setopt(curl, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1));
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
    // A plug-in lives inside the host's process: the library must not install signal handlers
    // or raise alarms there.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(timeouts.connect.count()));
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, static_cast<long>(timeouts.total.count()));
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    const std::string trustedCertificates = environmentValue(kTrustedCertificatesVariable);
    if (!trustedCertificates.empty()) {
        // The named file replaces the system's trust store rather than adding to it.
        curl_easy_setopt(curl, CURLOPT_CAINFO, trustedCertificates.c_str());
        curl_easy_setopt(curl, CURLOPT_CAPATH, static_cast<char*>(nullptr));
    }
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, collectBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &collector);

    const CURLcode result = curl_easy_perform(curl);
    reply.complete = result == CURLE_OK && !collector.overflowed;
    reply.body = std::move(collector.body);
    return reply;
}
