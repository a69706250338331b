#include "versioncheck.h"

#include <climits>
#include <cstdlib>
#include <string>

#include "makersite.h"

namespace {

constexpr const char* kProductName = "RZ";
constexpr const char* kOwnVersionText = "1.0.2";
constexpr int kOwnVersionCode = 1002;
constexpr const char* kVersionURLVariable = "RZ_VERSION_URL";
constexpr const char* kCheckTitle = "Check Online for Update";

std::string versionURL() {
    const char* url = std::getenv(kVersionURLVariable);
    return url && *url ? url : makersite::kVersionURL;
}

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

// The decimal number at the start of the text: leading white space and one sign allowed, reading
// stops at the first non-digit, no number gives 0. A number too large for an int saturates.
int leadingNumber(const std::string& text) {
    size_t i = 0;
    while (i < text.size() && isSpace(text[i])) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    long long magnitude = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        magnitude = magnitude * 10 + (text[i] - '0');
        if (magnitude > INT_MAX) return negative ? INT_MIN : INT_MAX;
    }
    return static_cast<int>(negative ? -magnitude : magnitude);
}

// The reply's characters read as a.b.c: 1003 gives 1.0.3, 1012 gives 1.0.12, 2000 gives 2.0.0.
// Whatever follows the digits (a line break, say) stays part of the text. A reply at or above
// the newer-version threshold has at least four characters.
std::string newVersionText(const std::string& body) {
    const size_t patchStart = body[2] == '0' ? 3 : 2;
    return std::string(1, body[0]) + "." + body[1] + "." + body.substr(patchStart);
}

void showNewVersion(const std::string& body, VersionDialogs& dialogs) {
    const std::string title = std::string("New Version of ") + kProductName + " Detected";
    const std::string text = std::string("A new version of ") + kProductName + " is available.\n\n" +
                             "\tYour version: \t" + kOwnVersionText + "\n" + "\tNew version: \t" +
                             newVersionText(body) + "\n" + "\nDo you want to go to " + makersite::kName +
                             " to get the new version?";
    if (dialogs.showMessageBox(title.c_str(), text.c_str(), VersionDialogs::kYesNoBox) != VersionDialogs::kAnswerNo)
        dialogs.openURL(makersite::kDownloadPageURL);
}

void showInvalidCall(VersionDialogs& dialogs) {
    const std::string text = std::string("The call to the web site ") + makersite::kName + " was invalid.";
    dialogs.showMessageBox(kCheckTitle, text.c_str(), VersionDialogs::kOKBox);
}

void showError(VersionDialogs& dialogs) {
    const std::string text = std::string("An error occurred while contacting the web site ") + makersite::kName + ".";
    dialogs.showMessageBox(kCheckTitle, text.c_str(), VersionDialogs::kOKBox);
}

}  // namespace

void checkVersion(HttpClient& http, VersionDialogs& dialogs) {
    const HttpReply reply = http.get(versionURL());
    if (!reply.body.empty()) {
        // A server's error or redirect page, not a version code: that box is the whole answer.
        if (reply.body.find('<') != std::string::npos) {
            showInvalidCall(dialogs);
            return;
        }
        if (leadingNumber(reply.body) > kOwnVersionCode)
            showNewVersion(reply.body, dialogs);
        else
            dialogs.showMessageBox(kCheckTitle, "Your version is up to date.", VersionDialogs::kOKBox);
        if (reply.complete) return;
    }
    showError(dialogs);
}
