#pragma once
// The editor's own connection to the X server. A host's process-wide I/O error handler may end
// the process when a connection breaks, so the connection is checked at its socket before Xlib
// reads from it, and a broken one is retired quietly: Xlib learns of the break while a handler of
// ours is installed, marks the connection dead and sends nothing more on it.
//
// A modal window (a menu, a box, a field) holds the connection while it waits: when the editor is
// closed meanwhile, the display stays open until the modal window has taken its own windows down.

#include <X11/Xlib.h>

#include <memory>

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
    // Lets go of the display; it closes once nothing holds it any more.
    void Close();

    Display* Get() const { return mLink ? mLink->display : nullptr; }
    int Fd() const;
    bool IsOpen() const { return mLink != nullptr; }
    // False once the server closed the connection (checked now, without Xlib).
    bool IsUsable();
    // Keeps the display open as long as the answer is kept.
    std::shared_ptr<const void> Hold() const { return mLink; }

private:
    struct Link {
        Display* display = nullptr;
        bool broken = false;
        ~Link();
        bool IsUsable();
        void RetireBrokenConnection();
    };

    std::shared_ptr<Link> mLink;
};

}  // namespace igraphics
}  // namespace iplug
