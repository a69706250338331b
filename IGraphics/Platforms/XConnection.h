#pragma once
// The editor's own connection to the X server. A host's process-wide I/O error handler may end
// the process when a connection breaks, so the connection is checked at its socket before Xlib
// reads from it, and a broken one is retired quietly: Xlib learns of the break while a handler of
// ours is installed, marks the connection dead and sends nothing more on it.

#include <X11/Xlib.h>

namespace iplug {
namespace igraphics {

class XConnection {
public:
    XConnection() = default;
    ~XConnection() { Close(); }
    XConnection(const XConnection&) = delete;
    XConnection& operator=(const XConnection&) = delete;

    // Opens the display named by $DISPLAY; false when there is none.
    bool Open();
    void Close();

    Display* Get() const { return mDisplay; }
    int Fd() const;
    bool IsOpen() const { return mDisplay != nullptr; }
    // False once the server closed the connection (checked now, without Xlib).
    bool IsUsable();

private:
    void RetireBrokenConnection();

    Display* mDisplay = nullptr;
    bool mBroken = false;
};

}  // namespace igraphics
}  // namespace iplug
