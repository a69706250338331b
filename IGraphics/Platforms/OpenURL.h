#pragma once
// Opens a URL in the user's browser through the desktop's xdg-open, started and let go.

namespace iplug {
namespace igraphics {

// False when the URL is empty or could be read as an option, or xdg-open is not installed.
bool OpenURLInBrowser(const char* url);

}  // namespace igraphics
}  // namespace iplug
