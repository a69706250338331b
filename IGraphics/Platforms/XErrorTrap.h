#pragma once
// Catches the X errors of one connection for a stretch of requests. Xlib's error handler is
// process-wide and a host's own handler may end the process on any error, so requests on windows
// that may be gone run inside a trap: ours is installed, the requests are synced so that their
// errors arrive now, and the previous handler is put back. Errors of other connections that
// arrive meanwhile go on to the previous handler.

#include <X11/Xlib.h>

namespace iplug {
namespace igraphics {

class XErrorTrap {
public:
    explicit XErrorTrap(Display* display);
    ~XErrorTrap();
    XErrorTrap(const XErrorTrap&) = delete;
    XErrorTrap& operator=(const XErrorTrap&) = delete;

    // Syncs and answers whether any request since the trap was set failed.
    bool Failed();

private:
    static int Handle(Display* display, XErrorEvent* event);

    Display* mDisplay;
    XErrorHandler mPrevious;
    XErrorTrap* mOuter;
    int mErrors = 0;
};

}  // namespace igraphics
}  // namespace iplug
