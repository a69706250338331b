// The version check end to end: the real HTTP client against an HTTPS server on the loopback
// interface, with a certificate made for the test and trusted through RZ_VERSION_CA, and the
// boxes and the browser seen through a recording stand-in for the editor.

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "http.h"
#include "versioncheck.h"

namespace {

// Path of the server script that HttpsServer runs with python3, given to the build as
// RZ_TEST_VERSION_SERVER.
constexpr const char* kServerScript = RZ_TEST_VERSION_SERVER;

// One message box as RecordingDialogs saw it; operator== compares title, text and type so
// EXPECT_EQ can compare whole sequences of boxes.
struct Box {
    std::string title;
    std::string text;
    VersionDialogs::BoxType type;
    bool operator==(const Box& other) const { return title == other.title && text == other.text && type == other.type; }
};

// GoogleTest finds this through argument-dependent lookup and uses it to print a Box in failure
// messages, showing the type as Yes/No or OK.
void PrintTo(const Box& box, std::ostream* out) {
    *out << "{" << testing::PrintToString(box.title) << ", " << testing::PrintToString(box.text) << ", "
         << (box.type == VersionDialogs::kYesNoBox ? "Yes/No" : "OK") << "}";
}

// Follows a body equal to the running version; the two boxes below report a rejected reply and a
// failed contact.
Box upToDate() { return {"Check Online for Update", "Your version is up to date.", VersionDialogs::kOKBox}; }
Box invalidCall() {
    return {"Check Online for Update", "The call to the web site wexbrook.example was invalid.",
            VersionDialogs::kOKBox};
}
Box contactError() {
    return {"Check Online for Update", "An error occurred while contacting the web site wexbrook.example.",
            VersionDialogs::kOKBox};
}
// The running version always shows as 1.0.2; version is the newer one as the check formats it from
// the body, e.g. "1010" becomes "1.0.10" and "1003" becomes "1.0.3".
Box newVersion(const std::string& version) {
    return {"New Version of RZ Detected",
            "A new version of RZ is available.\n\n\tYour version: \t1.0.2\n\tNew version: \t" + version +
                "\n\nDo you want to go to wexbrook.example to get the new version?",
            VersionDialogs::kYesNoBox};
}

// Plays the editor's dialogs: records every box and URL in order; Yes/No boxes return the answer
// the case chose, every other box kAnswerOK.
class RecordingDialogs : public VersionDialogs {
public:
    explicit RecordingDialogs(int answer) : answer(answer) {}
    int showMessageBox(const char* title, const char* text, BoxType type) override {
        boxes.push_back({title, text, type});
        return type == kYesNoBox ? answer : kAnswerOK;
    }
    void openURL(const char* url) override { openedURLs.push_back(url); }

    int answer;
    std::vector<Box> boxes;
    std::vector<std::string> openedURLs;
};

// Sets an environment variable, or removes it when value is null, for the object's lifetime; the
// destructor restores the earlier value or its absence. name is kept as a pointer, so it must
// outlive the object, as the string literals used here do.
class ScopedEnvironment {
public:
    ScopedEnvironment(const char* name, const std::string* value) : name(name) {
        const char* old = std::getenv(name);
        hadValue = old != nullptr;
        oldValue = old ? old : "";
        if (value)
            setenv(name, value->c_str(), 1);
        else
            unsetenv(name);
    }
    ~ScopedEnvironment() {
        if (hadValue)
            setenv(name, oldValue.c_str(), 1);
        else
            unsetenv(name);
    }
    // Not copyable, so each restore runs only once.
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

private:
    const char* name;
    bool hadValue;
    std::string oldValue;
};

// A loopback TCP socket on a free port: listening, it accepts connections (the kernel completes
// them) and never answers; not listening, connections to it are refused.
class LoopbackSocket {
public:
    // The value-initialised address has port 0, so bind takes a free port, which getsockname then
    // reads back; without listen the socket is bound but connections to it are refused.
    explicit LoopbackSocket(bool listening) {
        descriptor = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        bind(descriptor, reinterpret_cast<sockaddr*>(&address), length);
        // Backlog 4; nothing calls accept, so a client connects but never receives a byte.
        if (listening) listen(descriptor, 4);
        getsockname(descriptor, reinterpret_cast<sockaddr*>(&address), &length);
        port = ntohs(address.sin_port);
    }
    ~LoopbackSocket() { close(descriptor); }
    LoopbackSocket(const LoopbackSocket&) = delete;
    LoopbackSocket& operator=(const LoopbackSocket&) = delete;

    int port = 0;

private:
    int descriptor = -1;
};

// The test's HTTPS server, a child process that ends when its standard input closes.
class HttpsServer {
public:
    // Runs the script with input's read end as its stdin and output's write end as its stdout,
    // then reads the port from the first line it prints. If a pipe, the start or that read fails,
    // port stays 0, which SetUp rejects.
    HttpsServer(const std::string& certificate, const std::string& key) {
        int input[2], output[2];
        if (pipe(input) != 0 || pipe(output) != 0) return;
        pid = fork();
        if (pid == 0) {
            dup2(input[0], STDIN_FILENO);
            dup2(output[1], STDOUT_FILENO);
            close(input[1]);
            close(output[0]);
            // Returns only if exec fails; _exit(127) then ends the child without running atexit
            // handlers or flushing its copied stdio buffers.
            execlp("python3", "python3", kServerScript, certificate.c_str(), key.c_str(), nullptr);
            _exit(127);
        }
        close(input[0]);
        close(output[1]);
        // The write end stays open for the server's whole life; closing it is the server's signal
        // to end.
        toServer = input[1];
        FILE* fromServer = fdopen(output[0], "r");
        char line[32] = {};
        // Reads a line of up to 31 characters; atoi gives 0 for text that is not a number.
        if (fromServer && std::fgets(line, sizeof line, fromServer)) port = std::atoi(line);
        if (fromServer) std::fclose(fromServer);
    }
    // Closes the server's stdin first so it ends, then waits for it, so no child outlives the
    // test.
    ~HttpsServer() {
        if (toServer >= 0) close(toServer);
        if (pid > 0) waitpid(pid, nullptr, 0);
    }
    HttpsServer(const HttpsServer&) = delete;
    HttpsServer& operator=(const HttpsServer&) = delete;

    int port = 0;

private:
    pid_t pid = -1;
    int toServer = -1;
};

// A self-signed certificate for 127.0.0.1 only (not for "localhost").
bool makeCertificate(const std::filesystem::path& folder, const std::string& name) {
    const std::string command =
        "openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 2 "
        "-subj /CN=127.0.0.1 -addext subjectAltName=IP:127.0.0.1 -keyout " +
        (folder / (name + ".key")).string() + " -out " + (folder / (name + ".pem")).string() + " >/dev/null 2>&1";
    return std::system(command.c_str()) == 0;
}

// Each byte becomes two lowercase hex digits, high half first, e.g. "10" gives bytes 0x31 0x30 and
// so "3130"; an empty string gives an empty string.
std::string hex(const std::string& bytes) {
    static const char* digits = "0123456789abcdef";
    std::string text;
    for (unsigned char byte : bytes) {
        text += digits[byte >> 4];
        text += digits[byte & 15];
    }
    return text;
}

class VersionCheckTest : public testing::Test {
protected:
    // Each test gets a fresh temporary folder (mkdtemp fills in the XXXXXX in place), a server
    // certificate, an unrelated "other" one, and a running server using the first.
    void SetUp() override {
        std::string pattern = (std::filesystem::temp_directory_path() / "rz-version-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        folder = pattern;
        ASSERT_TRUE(makeCertificate(folder, "server"));
        ASSERT_TRUE(makeCertificate(folder, "other"));
        server = std::make_unique<HttpsServer>(pem("server"), (folder / "server.key").string());
        ASSERT_GT(server->port, 0) << "the test server did not start";
    }
    void TearDown() override {
        // Stops the server before its certificate folder is deleted; the error_code form of
        // remove_all reports failure instead of throwing.
        server.reset();
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
    std::string pem(const std::string& name) const { return (folder / (name + ".pem")).string(); }

    std::filesystem::path folder;
    std::unique_ptr<HttpsServer> server;
};

// TestServerByName reaches the same server as "localhost", a name the certificate does not carry;
// Silent and Refused use the two LoopbackSockets.
enum class Endpoint { TestServer, TestServerByName, Silent, Refused };
// System leaves RZ_VERSION_CA unset; MissingFile names a file that is never made.
enum class Trust { TestCertificate, OtherCertificate, System, MissingFile };

TEST_F(VersionCheckTest, RepliesReachTheUserAsWrittenBoxesAndTheDownloadPage) {
    constexpr int kYes = VersionDialogs::kAnswerYes;
    constexpr int kNo = VersionDialogs::kAnswerNo;
    // Four bytes over the client's body limit. The expected box holds only the first kMaxBodyBytes
    // bytes, formatted like "1003" with its trailing spaces, followed by a contact error.
    const std::string oversized = "1003" + std::string(CurlHttpClient::kMaxBodyBytes, ' ');
    const std::string htmlPage = "<html><body><h1>Not Found</h1></body></html>\n";
    struct Case {
        const char* name;
        Endpoint endpoint;
        int status;
        std::string body;
        bool cut;  // the connection closes half-way through the announced body
        Trust trust;
        int answer;
        std::vector<Box> boxes;
        bool opensDownloadPage;
    };
    // Rows that read a version and then end badly show the version box first and the contact error
    // second. A markup body is an invalid call whether cut or not, and connection or trust
    // failures give the contact error alone. The download page opens only after Yes on a
    // new-version box.
    const std::vector<Case> cases = {
        {"same version", Endpoint::TestServer, 200, "1002", false, Trust::TestCertificate, kYes, {upToDate()}, false},
        {"next patch, yes",
         Endpoint::TestServer,
         200,
         "1003",
         false,
         Trust::TestCertificate,
         kYes,
         {newVersion("1.0.3")},
         true},
        {"next patch, no",
         Endpoint::TestServer,
         200,
         "1003",
         false,
         Trust::TestCertificate,
         kNo,
         {newVersion("1.0.3")},
         false},
        {"two-digit patch",
         Endpoint::TestServer,
         200,
         "1010",
         false,
         Trust::TestCertificate,
         kYes,
         {newVersion("1.0.10")},
         true},
        {"next minor",
         Endpoint::TestServer,
         200,
         "1100",
         false,
         Trust::TestCertificate,
         kYes,
         {newVersion("1.1.0")},
         true},
        {"next major",
         Endpoint::TestServer,
         200,
         "2000",
         false,
         Trust::TestCertificate,
         kYes,
         {newVersion("2.0.0")},
         true},
        {"line break kept",
         Endpoint::TestServer,
         200,
         "1003\n",
         false,
         Trust::TestCertificate,
         kYes,
         {newVersion("1.0.3\n")},
         true},
        {"number too large for an int",
         Endpoint::TestServer,
         200,
         "99999999999",
         false,
         Trust::TestCertificate,
         kNo,
         {newVersion("9.9.999999999")},
         false},
        {"no leading number",
         Endpoint::TestServer,
         200,
         "abc",
         false,
         Trust::TestCertificate,
         kYes,
         {upToDate()},
         false},
        {"negative number",
         Endpoint::TestServer,
         200,
         " -1003",
         false,
         Trust::TestCertificate,
         kYes,
         {upToDate()},
         false},
        {"empty body", Endpoint::TestServer, 200, "", false, Trust::TestCertificate, kYes, {contactError()}, false},
        {"error page",
         Endpoint::TestServer,
         404,
         htmlPage,
         false,
         Trust::TestCertificate,
         kYes,
         {invalidCall()},
         false},
        {"markup after a code",
         Endpoint::TestServer,
         200,
         "1003<br>",
         false,
         Trust::TestCertificate,
         kYes,
         {invalidCall()},
         false},
        {"redirect page, not followed",
         Endpoint::TestServer,
         302,
         "<a href=\"/\">Moved</a>",
         false,
         Trust::TestCertificate,
         kYes,
         {invalidCall()},
         false},
        {"closed half-way",
         Endpoint::TestServer,
         200,
         "1003",
         true,
         Trust::TestCertificate,
         kYes,
         {newVersion("1.0.3"), contactError()},
         true},
        {"closed half-way, up to date",
         Endpoint::TestServer,
         200,
         "1002",
         true,
         Trust::TestCertificate,
         kYes,
         {upToDate(), contactError()},
         false},
        {"closed half-way through markup",
         Endpoint::TestServer,
         200,
         htmlPage,
         true,
         Trust::TestCertificate,
         kYes,
         {invalidCall()},
         false},
        {"oversized body",
         Endpoint::TestServer,
         200,
         oversized,
         false,
         Trust::TestCertificate,
         kNo,
         {newVersion("1.0." + oversized.substr(3, CurlHttpClient::kMaxBodyBytes - 3)), contactError()},
         false},
        {"never answers", Endpoint::Silent, 0, "", false, Trust::TestCertificate, kYes, {contactError()}, false},
        {"refused", Endpoint::Refused, 0, "", false, Trust::TestCertificate, kYes, {contactError()}, false},
        {"untrusted certificate",
         Endpoint::TestServer,
         200,
         "1003",
         false,
         Trust::OtherCertificate,
         kYes,
         {contactError()},
         false},
        {"system trust store", Endpoint::TestServer, 200, "1003", false, Trust::System, kYes, {contactError()}, false},
        {"trust file missing",
         Endpoint::TestServer,
         200,
         "1003",
         false,
         Trust::MissingFile,
         kYes,
         {contactError()},
         false},
        {"certificate for another name",
         Endpoint::TestServerByName,
         200,
         "1003",
         false,
         Trust::TestCertificate,
         kYes,
         {contactError()},
         false},
    };

    // Made once for all cases, so their ports stay fixed while the loop runs.
    const LoopbackSocket silent(true);
    const LoopbackSocket refused(false);
    // Short enough to keep the suite fast, long enough for any loopback reply on a busy machine.
    const CurlHttpClient::Timeouts timeouts{std::chrono::milliseconds(2000), std::chrono::milliseconds(3000)};
    // The client's default connect timeout: each case must finish below it, which shows the check
    // used the shorter timeouts given, above all for the silent endpoint.
    const auto kProductConnectTimeout = CurlHttpClient::Timeouts{}.connect;

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The path carries the status, the body in hex and an optional /cut for the server script,
        // e.g. status 200 and body "1002" give /reply/200/31303032; an empty body leaves the path
        // ending in a slash.
        const std::string path = "/reply/" + std::to_string(c.status) + "/" + hex(c.body) + (c.cut ? "/cut" : "");
        std::string url;
        switch (c.endpoint) {
            case Endpoint::TestServer:
                url = "https://127.0.0.1:" + std::to_string(server->port) + path;
                break;
            case Endpoint::TestServerByName:
                url = "https://localhost:" + std::to_string(server->port) + path;
                break;
            case Endpoint::Silent:
                url = "https://127.0.0.1:" + std::to_string(silent.port) + path;
                break;
            case Endpoint::Refused:
                url = "https://127.0.0.1:" + std::to_string(refused.port) + path;
                break;
        }
        std::string trustFile;
        switch (c.trust) {
            case Trust::TestCertificate:
                trustFile = pem("server");
                break;
            case Trust::OtherCertificate:
                trustFile = pem("other");
                break;
            case Trust::System:
                break;
            case Trust::MissingFile:
                trustFile = (folder / "missing.pem").string();
                break;
        }
        // Both variables hold for this case only and are restored at the end of the iteration, in
        // reverse order of creation.
        const ScopedEnvironment versionURL("RZ_VERSION_URL", &url);
        const ScopedEnvironment trust("RZ_VERSION_CA", trustFile.empty() ? nullptr : &trustFile);

        // A new client and a new recorder for each case, so nothing carries over between rows.
        CurlHttpClient http(timeouts);
        RecordingDialogs dialogs(c.answer);
        const auto start = std::chrono::steady_clock::now();
        checkVersion(http, dialogs);
        const auto elapsed = std::chrono::steady_clock::now() - start;

        // Boxes must match in number, order, text and type.
        EXPECT_EQ(dialogs.boxes, c.boxes);
        const std::vector<std::string> expectedPages =
            c.opensDownloadPage ? std::vector<std::string>{"http://wexbrook.example/music/vst.html"}
                                : std::vector<std::string>{};
        EXPECT_EQ(dialogs.openedURLs, expectedPages);
        EXPECT_LT(elapsed, kProductConnectTimeout) << "the check must end on the timeouts it was given";
    }
}

// Without an override the check asks the maker's own version endpoint.
TEST(VersionCheck, AsksTheMakersVersionEndpointByDefault) {
    // Replaces the network: records each URL and replies with the running version's body "1002"
    // and true.
    class RecordingHttp : public HttpClient {
    public:
        HttpReply get(const std::string& url) override {
            urls.push_back(url);
            return {"1002", true};
        }
        std::vector<std::string> urls;
    };
    // With RZ_VERSION_URL removed, the check must use its built-in address.
    const ScopedEnvironment noOverride("RZ_VERSION_URL", nullptr);
    RecordingHttp http;
    RecordingDialogs dialogs(VersionDialogs::kAnswerYes);
    checkVersion(http, dialogs);
    // Exactly one request, to the built-in endpoint, then the up-to-date box.
    EXPECT_EQ(http.urls, std::vector<std::string>{"https://wexbrook.example/music/version/?file=rz"});
    EXPECT_EQ(dialogs.boxes, std::vector<Box>{upToDate()});
}

}  // namespace
