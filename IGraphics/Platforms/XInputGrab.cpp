#include "XInputGrab.h"

#include <chrono>
#include <thread>

#include "Platforms/XErrorTrap.h"

namespace iplug {
namespace igraphics {
namespace {

// A window can be grabbed once the server has mapped it, which can take a moment.
constexpr int kAttempts = 50;
constexpr auto kRetryDelay = std::chrono::milliseconds(10);

}  // namespace

XInputGrab::XInputGrab(Display* display, Window window, long pointerEvents) : mDisplay(display) {
    XErrorTrap trap(mDisplay);
    for (int attempt = 0; attempt < kAttempts && !mHeld; ++attempt) {
        mHeld = XGrabPointer(mDisplay, window, True, pointerEvents, GrabModeAsync, GrabModeAsync, None, None,
                             CurrentTime) == GrabSuccess;
        if (!mHeld) std::this_thread::sleep_for(kRetryDelay);
    }
    // Without the keyboard (a host holding it), the keys come through the focus instead.
    if (mHeld && XGrabKeyboard(mDisplay, window, True, GrabModeAsync, GrabModeAsync, CurrentTime) != GrabSuccess)
        XSetInputFocus(mDisplay, window, RevertToParent, CurrentTime);
}

XInputGrab::~XInputGrab() {
    if (!mHeld) return;
    XErrorTrap trap(mDisplay);
    XUngrabPointer(mDisplay, CurrentTime);
    XUngrabKeyboard(mDisplay, CurrentTime);
}

}  // namespace igraphics
}  // namespace iplug
