#pragma once
// The user's check for a newer release: one request to the maker's version service, its answer
// told in message boxes, and the download page opened in the browser when the user wants it.
// It runs only when the user asks, on the editor's thread, and keeps nothing.

#include "http.h"

// What the check needs of the editor: modal message boxes and the browser.
class VersionDialogs {
public:
    enum BoxType { kOKBox, kYesNoBox };
    // The answers a box returns.
    static constexpr int kAnswerOK = 1;
    static constexpr int kAnswerYes = 6;
    static constexpr int kAnswerNo = 7;

    virtual ~VersionDialogs() = default;
    virtual int showMessageBox(const char* title, const char* text, BoxType type) = 0;
    virtual void openURL(const char* url) = 0;
};

// Asks the version service (RZ_VERSION_URL when set, else the maker's) and tells the user.
void checkVersion(HttpClient& http, VersionDialogs& dialogs);
