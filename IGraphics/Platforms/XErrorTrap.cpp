#include "XErrorTrap.h"

namespace iplug {
namespace igraphics {
namespace {

// Everything of the editor runs on the host's main thread, so one innermost trap at a time.
XErrorTrap* gInnermost = nullptr;

}  // namespace

XErrorTrap::XErrorTrap(Display* display) : mDisplay(display), mOuter(gInnermost) {
    XSync(mDisplay, False);  // earlier requests' errors are not this trap's
    gInnermost = this;
    mPrevious = XSetErrorHandler(&XErrorTrap::Handle);
}

XErrorTrap::~XErrorTrap() {
    XSync(mDisplay, False);
    XSetErrorHandler(mPrevious);
    gInnermost = mOuter;
}

bool XErrorTrap::Failed() {
    XSync(mDisplay, False);
    return mErrors > 0;
}

int XErrorTrap::Handle(Display* display, XErrorEvent* event) {
    for (XErrorTrap* trap = gInnermost; trap; trap = trap->mOuter) {
        if (trap->mDisplay == display) {
            ++trap->mErrors;
            return 0;
        }
    }
    XErrorTrap* outermost = gInnermost;
    while (outermost && outermost->mOuter) outermost = outermost->mOuter;
    const XErrorHandler previous = outermost ? outermost->mPrevious : nullptr;
    return previous ? previous(display, event) : 0;
}

}  // namespace igraphics
}  // namespace iplug
