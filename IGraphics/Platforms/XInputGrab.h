#pragma once
// A menu or a text field holds the pointer and the keyboard while it is open, so that a click
// anywhere else ends it and keys reach it wherever the focus was. Ungrabbed when it goes.

#include <X11/Xlib.h>

namespace iplug {
namespace igraphics {

class XInputGrab {
public:
    XInputGrab(Display* display, Window window, long pointerEvents);
    ~XInputGrab();
    XInputGrab(const XInputGrab&) = delete;
    XInputGrab& operator=(const XInputGrab&) = delete;

    // False when another program holds the pointer: the window could not be left by a click.
    bool Held() const { return mHeld; }

private:
    Display* mDisplay;
    bool mHeld = false;
};

}  // namespace igraphics
}  // namespace iplug
