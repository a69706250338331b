/*
 * Shows a plug-in view in an X11 top-level window of the host's own. open connects to the display,
 * sizes the window to the view, hands the view a Frame, attaches it, then registers a DisplayWatch
 * so the run loop wakes when the connection has data. handleEvents then turns close requests and
 * keys into host state and view calls. Frame and DisplayWatch point back at the window and are
 * detached in destroyWindow, which the failure paths after the display opens also use.
 */
#include "host/viewwindow.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
// Xlib names its result type with a macro that would rename the host's own Status.
#undef Status

#include "host/unknown.h"
#include "host/xkeys.h"
#include "pluginterfaces/gui/iplugviewcontentscalesupport.h"

namespace rzhost {

using namespace Steinberg;

// The frame a view resizes itself through; it also offers the host's run loop. It outlives the
// window if the plug-in keeps a reference, and then answers nothing.
class ViewWindow::Frame : public SharedObject<IPlugFrame> {
public:
    explicit Frame(ViewWindow& window) : owner(&window) {}
    void detach() { owner = nullptr; }

    tresult PLUGIN_API resizeView(IPlugView* requester, ViewRect* newSize) override {
        return owner ? owner->resizeView(requester, newSize) : kResultFalse;
    }
    tresult PLUGIN_API queryInterface(const TUID iid, void** obj) override {
        // The run loop is answered by the RunLoop object itself, so the plug-in gets the loop and
        // not the frame; a detached frame offers no loop.
        if (owner && FUnknownPrivate::iidEqual(iid, INLINE_UID_OF(Linux::IRunLoop)))
            return owner->runLoop.queryInterface(iid, obj);
        return SharedObject::queryInterface(iid, obj);
    }

private:
    ViewWindow* owner;
};

// Wakes the host when its own display connection has something to read.
class ViewWindow::DisplayWatch : public SharedObject<Linux::IEventHandler> {
public:
    explicit DisplayWatch(ViewWindow& window) : owner(&window) {}
    void detach() { owner = nullptr; }
    void PLUGIN_API onFDIsSet(Linux::FileDescriptor) override {
        if (owner) owner->handleEvents();
    }

private:
    ViewWindow* owner;
};

ViewWindow::ViewWindow(RunLoop& loop) : runLoop(loop) {}

ViewWindow::~ViewWindow() { close(); }

Status ViewWindow::open(IPlugView* plugView, const std::string& title, float contentScale) {
    if (isOpen()) return Status::failure("the window is already open");
    if (!plugView) return Status::failure("no view");
    if (plugView->isPlatformTypeSupported(kPlatformTypeX11EmbedWindowID) != kResultTrue)
        return Status::failure("the view cannot be embedded in an X11 window");
    display = XOpenDisplay(nullptr);
    if (!display) return Status::failure("cannot open the X display (is DISPLAY set?)");

    view = plugView;
    // The scale is set before getSize so the size read next can already reflect it.
    if (contentScale > 0.f)
        if (FUnknownPtr<IPlugViewContentScaleSupport> scaling(plugView); scaling)
            scaling->setContentScaleFactor(contentScale);
    ViewRect size;
    if (plugView->getSize(&size) != kResultOk || size.getWidth() <= 0 || size.getHeight() <= 0) {
        // No window exists yet, so this only gives up the view and closes the display.
        destroyWindow();
        return Status::failure("the view reports no size");
    }
    width = size.getWidth();
    height = size.getHeight();

    const int screen = DefaultScreen(display);
    window =
        XCreateSimpleWindow(display, RootWindow(display, screen), 0, 0, static_cast<unsigned>(width),
                            static_cast<unsigned>(height), 0, BlackPixel(display, screen), BlackPixel(display, screen));
    XStoreName(display, window, title.c_str());
    // Taking part in WM_DELETE_WINDOW makes the close button arrive as a ClientMessage, which
    // handleEvents turns into quitRequested.
    deleteWindowAtom = XInternAtom(display, "WM_DELETE_WINDOW", False);
    Atom protocols[] = {static_cast<Atom>(deleteWindowAtom)};
    XSetWMProtocols(display, window, protocols, 1);
    XSelectInput(display, window, KeyPressMask | KeyReleaseMask | StructureNotifyMask);
    setSize(width, height);
    XMapWindow(display, window);
    // XSync waits until the server has handled the requests, so the window exists before the view
    // is attached to its id.
    XSync(display, False);

    frame = owned(new Frame(*this));
    // The frame goes to the view before attached is called.
    plugView->setFrame(frame);
    const tresult attached = plugView->attached(reinterpret_cast<void*>(window), kPlatformTypeX11EmbedWindowID);
    if (attached != kResultOk) {
        destroyWindow();
        return checkResult("attached", attached);
    }
    displayWatch = owned(new DisplayWatch(*this));
    // ConnectionNumber is this connection's descriptor; its readability is what wakes runOnce.
    runLoop.registerEventHandler(displayWatch, ConnectionNumber(display));
    XFlush(display);
    return Status::success();
}

void ViewWindow::close() {
    if (!isOpen()) return;
    // removed is called before the frame is taken back.
    if (view) view->removed();
    destroyWindow();
}

void ViewWindow::destroyWindow() {
    // Detaching before the references go means a Frame or DisplayWatch the plug-in still holds no
    // longer reaches this window.
    if (view) view->setFrame(nullptr);
    if (frame) frame->detach();
    if (displayWatch) {
        runLoop.unregisterEventHandler(displayWatch);
        displayWatch->detach();
    }
    frame = nullptr;
    displayWatch = nullptr;
    view = nullptr;
    if (window) XDestroyWindow(display, window);
    window = 0;
    XCloseDisplay(display);
    display = nullptr;
}

void ViewWindow::run() {
    constexpr int kLongestWaitMs = 100;
    while (isOpen() && !quitRequested) runLoop.runOnce(kLongestWaitMs);
}

void ViewWindow::handleEvents() {
    // XPending also counts events Xlib already read into its queue, so they are handled even when
    // the descriptor poll saw nothing new.
    while (display && XPending(display) > 0) {
        XEvent event;
        XNextEvent(display, &event);
        if (event.type == ClientMessage && static_cast<unsigned long>(event.xclient.data.l[0]) == deleteWindowAtom) {
            quitRequested = true;
        } else if ((event.type == KeyPress || event.type == KeyRelease) && view) {
            KeySym keysym = NoSymbol;
            char text[8];
            // XLookupString picks the keysym with Shift and Lock applied; the text it writes is
            // not used.
            XLookupString(&event.xkey, text, sizeof text, &keysym, nullptr);
            const ViewKey key = translateXKey(keysym, event.xkey.state);
            if (event.type == KeyPress)
                view->onKeyDown(key.character, key.virtualKey, key.modifiers);
            else
                view->onKeyUp(key.character, key.virtualKey, key.modifiers);
        }
    }
}

tresult ViewWindow::resizeView(IPlugView* requester, ViewRect* newSize) {
    // Only the view attached to this window may resize it.
    if (!view || requester != view || !newSize) return kInvalidArgument;
    if (newSize->getWidth() <= 0 || newSize->getHeight() <= 0) return kInvalidArgument;
    setSize(newSize->getWidth(), newSize->getHeight());
    ++resizeCount;
    // onSize comes after setSize, so the view hears of the new size once the window has it.
    view->onSize(newSize);
    return kResultOk;
}

// The window takes exactly the view's size; the user may resize it only when the view can follow.
void ViewWindow::setSize(int newWidth, int newHeight) {
    width = newWidth;
    height = newHeight;
    XSizeHints hints{};
    hints.flags = PMinSize | PMaxSize;
    // A view that can resize gets bounds from 1 to 32767; any other gets minimum and maximum equal
    // to its size, so the window manager offers no resizing.
    const bool resizable = view && view->canResize() == kResultTrue;
    hints.min_width = resizable ? 1 : width;
    hints.min_height = resizable ? 1 : height;
    hints.max_width = resizable ? 32767 : width;
    hints.max_height = resizable ? 32767 : height;
    XSetWMNormalHints(display, window, &hints);
    XResizeWindow(display, window, static_cast<unsigned>(width), static_cast<unsigned>(height));
    XFlush(display);
}

}  // namespace rzhost
