/*
 * Sets a top-level X11 window's title, as WM_NAME through XStoreName and as _NET_WM_NAME typed
 * UTF8_STRING, and its class hint to instance "rz" and class "RZ"; each call flushes so the change
 * reaches the server at once.
 */
#include "standalone/windowtitle.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>

namespace rzstandalone {

namespace {

constexpr char kInstanceName[] = "rz";
constexpr char kClassName[] = "RZ";

}  // namespace

void setWindowTitle(Display* display, unsigned long window, const std::string& title) {
    if (!display || !window) return;
    XStoreName(display, window, title.c_str());
    const Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
    const Atom netName = XInternAtom(display, "_NET_WM_NAME", False);
    XChangeProperty(display, window, netName, utf8, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(title.data()), static_cast<int>(title.size()));
    XFlush(display);
}

void setWindowClass(Display* display, unsigned long window) {
    if (!display || !window) return;
    // XClassHint holds non-const char pointers, so the constant names are copied into writable
    // arrays, terminators included.
    char instance[sizeof kInstanceName];
    char name[sizeof kClassName];
    std::copy(kInstanceName, kInstanceName + sizeof kInstanceName, instance);
    std::copy(kClassName, kClassName + sizeof kClassName, name);
    XClassHint hint{instance, name};
    XSetClassHint(display, window, &hint);
    XFlush(display);
}

}  // namespace rzstandalone
