#pragma once
// The maker's web site. Its host names are written here and nowhere else.

namespace makersite {

// How texts shown to the user name the site.
constexpr const char* kName = "wexbrook.example";
// The home page, opened from the editor's options menu.
constexpr const char* kHomePageURL = "https://wexbrook.example/";
// Answers with the four-digit code of the newest release (major * 1000 + minor * 100 + patch).
constexpr const char* kVersionURL = "https://wexbrook.example/music/version/?file=rz";
constexpr const char* kDownloadPageURL = "http://wexbrook.example/music/vst.html";

}  // namespace makersite
