#pragma once
// One blocking HTTP GET, behind an interface of ours so that nothing above it sees the platform's
// HTTP library. The version check is its only user: it runs on the editor's thread and blocks it,
// so every request is bounded in time and in size.

#include <chrono>
#include <cstddef>
#include <string>

struct HttpReply {
    // The body bytes that arrived, whatever the status code.
    std::string body;
    // True when reading ended at the end of the body; false after an error (no connection, an
    // untrusted certificate, a dropped connection, a timeout, a body over the size cap).
    bool complete = false;
};

class HttpClient {
public:
    virtual ~HttpClient() = default;
    virtual HttpReply get(const std::string& url) = 0;
};

// The Linux client, on libcurl. It verifies the server's certificate against the system's trust
// store, or against the PEM file named by RZ_VERSION_CA (for a mirror or a test server), and never
// against nothing. Redirects are not followed: a redirect page's body is the reply.
class CurlHttpClient : public HttpClient {
public:
    struct Timeouts {
        std::chrono::milliseconds connect{5000};
        std::chrono::milliseconds total{10000};
    };
    // No reply we ask for needs more; anything longer is cut here and counts as a failed read.
    static constexpr std::size_t kMaxBodyBytes = 4096;

    CurlHttpClient() = default;
    explicit CurlHttpClient(Timeouts timeouts) : timeouts(timeouts) {}

    HttpReply get(const std::string& url) override;

private:
    Timeouts timeouts;
};
