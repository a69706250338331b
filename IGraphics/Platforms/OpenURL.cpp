#include "OpenURL.h"

#include "ChildProcess.h"

namespace iplug {
namespace igraphics {

bool OpenURLInBrowser(const char* url) {
    // A leading dash would be taken for one of xdg-open's options rather than a URL.
    if (!url || !*url || *url == '-') return false;
    return ChildProcess::StartDetached({"xdg-open", url});
}

}  // namespace igraphics
}  // namespace iplug
