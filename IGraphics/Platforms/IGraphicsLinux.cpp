/*
 * Hosts the editor as an X11 child window of the host's window, marked with _XEMBED_INFO. Drawing
 * goes through Cairo into a back buffer, and only dirty areas are copied to the window. Input
 * arrives through a run loop watch on the connection's descriptor (OnReadable, then ProcessEvents,
 * then Dispatch, then the IGraphics mouse and key handlers), and a timer calls OnFrame. Menus,
 * text fields, message boxes and file dialogs block inside RunModal or ChildProcess::Run, where
 * Service keeps events and frames going and mModalSink sees events first. X requests that may meet
 * a vanished window run under an XErrorTrap. A failure there, or an unusable connection, leads to
 * OnWindowLost, which drops the window but keeps the connection; only CloseWindow closes the
 * connection.
 */
#include "IGraphicsLinux.h"

#include <X11/Xatom.h>
#include <X11/Xcursor/Xcursor.h>
#include <X11/cursorfont.h>
#include <cairo.h>
#include <poll.h>

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "IPlugStructs.h"
#include "Platform/EditorRunLoop.h"
#include "Platforms/FileDialog.h"
#include "Platforms/OpenURL.h"
#include "Platforms/XErrorTrap.h"
#include "Platforms/XKeyTranslation.h"
#include "Platforms/XMessageBox.h"
#include "Platforms/XPopupMenuWindow.h"
#include "Platforms/XTextEntry.h"
#include "wdlstring.h"

namespace iplug {
namespace igraphics {
namespace {

// StructureNotifyMask is what delivers the DestroyNotify that Dispatch turns into OnWindowLost.
constexpr long kEditorEvents = ExposureMask | ButtonPressMask | ButtonReleaseMask | PointerMotionMask |
                               EnterWindowMask | LeaveWindowMask | KeyPressMask | KeyReleaseMask | StructureNotifyMask;

// XEmbed: protocol version 0, and the flag that asks the embedder to show the window.
constexpr long kXEmbedVersion = 0;
constexpr long kXEmbedMapped = 1;

IMouseMod ModifiersOf(unsigned state, bool left, bool right) {
    // Mod1 is taken as Alt.
    return IMouseMod(left, right, (state & ShiftMask) != 0, (state & ControlMask) != 0, (state & Mod1Mask) != 0);
}

// X reports wheel notches as presses of buttons 4 (up), 5 (down), 6 (left) and 7 (right).
float WheelDelta(unsigned button) {
    switch (button) {
        case 4:
        case 7:
            return 1.f;
        case 5:
        case 6:
            return -1.f;
        default:
            return 0.f;
    }
}

}  // namespace

IGraphics* MakeGraphics(IGEditorDelegate& dlg, int w, int h, int fps, float scale) {
    return new IGraphicsLinux(dlg, w, h, fps, scale);
}

IGraphicsLinux::IGraphicsLinux(IGEditorDelegate& dlg, int w, int h, int fps, float scale)
    : IGraphics(dlg, w, h, fps, scale) {}

IGraphicsLinux::~IGraphicsLinux() { CloseWindow(); }

// ---- Opening and closing ------------------------------------------------------------------------

void* IGraphicsLinux::OpenWindow(void* pParent) {
    // A second call returns the window that is already open instead of making another.
    if (mWindow) return reinterpret_cast<void*>(mWindow);
    // The parent arrives as a pointer-sized value that holds the X window ID.
    const Window parent = static_cast<Window>(reinterpret_cast<uintptr_t>(pParent));
    if (!parent || !GetRunLoop() || !mConnection.Open()) return nullptr;
    // CloseWindow undoes whatever part succeeded: the window, the back buffer and any watch or
    // timer.
    if (!CreateWindow(parent) || !StartWatching()) {
        CloseWindow();
        return nullptr;
    }
    OnWindowOpened();
    OnFrame();  // the first frame at once, not one timer period later
    // OnWindowOpened or the first frame can lose the window, and then null is returned.
    return mWindow ? reinterpret_cast<void*>(mWindow) : nullptr;
}

bool IGraphicsLinux::CreateWindow(Window parent) {
    Display* d = mConnection.Get();
    XErrorTrap trap(d);
    XWindowAttributes parentAttributes;
    // Under the trap, a parent ID the server does not know fails here instead of raising an X
    // error.
    if (!XGetWindowAttributes(d, parent, &parentAttributes) || trap.Failed()) return false;
    // The screen's own visual, whatever the parent's: the back buffer and Cairo then agree with it,
    // and a host window with an alpha channel does not make the editor see-through.
    const int screen = XScreenNumberOfScreen(parentAttributes.screen);
    mVisual = DefaultVisual(d, screen);
    mDepth = DefaultDepth(d, screen);

    XSetWindowAttributes attributes{};
    attributes.colormap = DefaultColormap(d, screen);
    attributes.border_pixel = 0;
    attributes.background_pixmap = None;  // exposures are filled from the back buffer
    attributes.event_mask = kEditorEvents;
    const unsigned long mask = CWColormap | CWBorderPixel | CWBackPixmap | CWEventMask;
    mWindow = XCreateWindow(d, parent, 0, 0, WindowWidth(), WindowHeight(), 0, mDepth, InputOutput, mVisual, mask,
                            &attributes);
    const Atom xembedInfo = XInternAtom(d, "_XEMBED_INFO", False);
    const long info[2] = {kXEmbedVersion, kXEmbedMapped};
    // Data of format 32 is passed to Xlib as longs, which is why info is long[2].
    XChangeProperty(d, mWindow, xembedInfo, xembedInfo, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(info), 2);
    XMapWindow(d, mWindow);
    const bool buffered = mBackBuffer.Allocate(d, mWindow, mVisual, mDepth, WindowWidth(), WindowHeight());
    if (trap.Failed() || !buffered) {
        mWindow = 0;  // the parent vanished meanwhile: the server took the window with it
        return false;
    }
    mParent = parent;
    return true;
}

bool IGraphicsLinux::StartWatching() {
    platform::EditorRunLoop* loop = GetRunLoop();
    // Both callbacks capture this, so StopWatching must run before the object goes; the destructor
    // reaches it through CloseWindow.
    mWatch = loop->WatchFileDescriptor(mConnection.Fd(), [this] { OnReadable(); });
    // At 60 fps the period is 1000/60 = 16 ms. Above 1000 fps the division gives 0, and max raises
    // it to 1.
    mTimer = loop->StartTimer(std::max(1, 1000 / FPS()), [this] { OnFrame(); });
    return mWatch != 0 && mTimer != 0;
}

void IGraphicsLinux::StopWatching() {
    if (platform::EditorRunLoop* loop = GetRunLoop()) {
        if (mWatch) loop->Stop(mWatch);
        if (mTimer) loop->Stop(mTimer);
    }
    // Cleared even when there is no run loop, so a later StopWatching stops nothing twice.
    mWatch = mTimer = 0;
}

void IGraphicsLinux::CloseWindow() {
    StopWatching();
    // A connection that never opened has no window or cursors to free.
    if (!mConnection.IsOpen()) return;
    if (mConnection.IsUsable()) {
        XErrorTrap trap(mConnection.Get());
        FreeWindowResources();
        if (mWindow) XDestroyWindow(mConnection.Get(), mWindow);
    } else {
        FreeWindowResources();
    }
    // The cached top-level is reset too, so a later OpenWindow searches again from the new parent.
    mWindow = mParent = mHostTopLevel = 0;
    mConnection.Close();
}

void IGraphicsLinux::FreeWindowResources() {
    Display* d = mConnection.Get();
    mBackBuffer.Free();
    for (Cursor& cursor : mCursors) {
        if (cursor) XFreeCursor(d, cursor);
        cursor = 0;
    }
    if (mBlankCursor) XFreeCursor(d, mBlankCursor);
    mBlankCursor = 0;
}

// Unlike CloseWindow, this destroys no window, since the server already has, and keeps the
// connection. With mWindow at 0, OnFrame, Service and PlatformResize then do nothing.
void IGraphicsLinux::OnWindowLost() {
    StopWatching();
    if (mConnection.IsUsable()) {
        XErrorTrap trap(mConnection.Get());
        FreeWindowResources();
    } else {
        FreeWindowResources();
    }
    mWindow = 0;
}

Window IGraphicsLinux::GetHostTopLevel() {
    // The result is cached after the first successful walk; without a parent it stays 0.
    if (mHostTopLevel || !mParent) return mHostTopLevel;
    Display* d = mConnection.Get();
    XErrorTrap trap(d);
    Window window = mParent;
    // Climbs with XQueryTree until the next parent is the root. The window directly under the root
    // is taken as the host's top-level.
    for (;;) {
        Window root = 0, parent = 0, *children = nullptr;
        unsigned count = 0;
        if (!XQueryTree(d, window, &root, &parent, &children, &count)) break;
        if (children) XFree(children);
        if (!parent || parent == root) {
            mHostTopLevel = window;
            break;
        }
        window = parent;
    }
    // An X error anywhere in the walk, such as a window vanishing, makes the result 0.
    return trap.Failed() ? 0 : mHostTopLevel;
}

// ---- Events -------------------------------------------------------------------------------------

void IGraphicsLinux::OnReadable() {
    // A broken connection cannot deliver events, so the window is given up instead of being read
    // from.
    if (!mConnection.IsUsable()) {
        OnWindowLost();
        return;
    }
    ProcessEvents();
}

void IGraphicsLinux::ProcessEvents() {
    // A control's action may destroy this object, so the token is checked after each dispatch.
    const LifeToken alive = GetLifeToken();
    const std::shared_ptr<const void> displayHold = mConnection.Hold();  // outlives the trap
    Display* d = mConnection.Get();
    XErrorTrap trap(d);
    // The loop stops as soon as the window is lost, even with events still queued.
    while (mWindow && XPending(d)) {
        XEvent event;
        XNextEvent(d, &event);
        Dispatch(event);
        // Returns without touching any member, because this may already be freed.
        if (alive.expired()) return;  // a control's action made the host close the editor
        if (!mConnection.IsUsable()) break;
    }
    if (mConnection.IsUsable() && trap.Failed() && mWindow) {
        // A request on the window failed: it is gone, even if its DestroyNotify is still to come.
        XWindowAttributes attributes;
        XErrorTrap probe(d);
        // A second trap is used so that the probe's own error is seen apart from the earlier
        // failure.
        if (!XGetWindowAttributes(d, mWindow, &attributes) || probe.Failed()) OnWindowLost();
    }
    if (!mConnection.IsUsable()) OnWindowLost();
}

void IGraphicsLinux::Dispatch(XEvent& event) {
    if (event.type == MappingNotify) {
        // The keyboard mapping is refreshed so that later key translation uses the new mapping.
        XRefreshKeyboardMapping(&event.xmapping);
        return;
    }
    // The modal sink sees every event first, including events for its own windows; an event it
    // claims never reaches the editor.
    if (mModalSink && mModalSink->HandleEvent(event)) return;
    // Events for other windows that the sink did not claim are dropped here.
    if (event.xany.window != mWindow) return;
    // While a menu, a field, a box or a file dialog is open, the editor only repaints.
    const bool inputAllowed = mModalSink == nullptr && !mInFileDialog;
    switch (event.type) {
        case Expose:
            // Exposed parts are copied from the back buffer; nothing is drawn again.
            mBackBuffer.Repaint(event.xexpose.x, event.xexpose.y, event.xexpose.width, event.xexpose.height);
            break;
        case DestroyNotify:
            if (event.xdestroywindow.window == mWindow) OnWindowLost();
            break;
        case ButtonPress:
            if (inputAllowed) OnButton(event.xbutton, true);
            break;
        case ButtonRelease:
            if (inputAllowed) OnButton(event.xbutton, false);
            break;
        case MotionNotify:
            if (inputAllowed) OnMotion(event.xmotion);
            break;
        case EnterNotify:
            // Entering with the left or right button held is a drag coming back, so no mouse-over
            // is sent.
            if (inputAllowed && !(event.xcrossing.state & (Button1Mask | Button3Mask)))
                OnMouseOver(ToDesign(event.xcrossing.x), ToDesign(event.xcrossing.y),
                            ModifiersOf(event.xcrossing.state, false, false));
            break;
        case LeaveNotify:
            // A drag keeps its control even outside the window; leaving during one is no leave.
            if (inputAllowed && event.xcrossing.mode == NotifyNormal &&
                !(event.xcrossing.state & (Button1Mask | Button3Mask)))
                OnMouseOut();
            break;
        case KeyPress:
            if (inputAllowed) OnKey(event.xkey, true);
            break;
        case KeyRelease:
            if (inputAllowed) OnKey(event.xkey, false);
            break;
        default:
            break;
    }
}

void IGraphicsLinux::OnButton(const XButtonEvent& event, bool press) {
    const float x = ToDesign(event.x);
    const float y = ToDesign(event.y);
    // Only presses count for the wheel; the release that X sends for each notch is ignored, so a
    // notch moves once.
    if (event.button >= 4 && event.button <= 7) {
        if (press) OnMouseWheel(x, y, ModifiersOf(event.state, false, false), WheelDelta(event.button));
        return;
    }
    // The middle button and any others are ignored.
    if (event.button != Button1 && event.button != Button3) return;
    const IMouseMod mod = ModifiersOf(event.state, event.button == Button1, event.button == Button3);
    // Kept so that the next drag can compute its delta from here.
    mLastX = x;
    mLastY = y;
    if (!press) {
        OnMouseUp(x, y, mod);
    } else if (mDoubleClick.IsDoubleClick(event.time, event.x, event.y, event.button)) {
        OnMouseDblClick(x, y, mod);
    } else {
        OnMouseDown(x, y, mod);
    }
}

void IGraphicsLinux::OnMotion(XMotionEvent& event) {
    // Only the latest of the movements queued one after the other matters: a slow frame must not
    // leave a queue of stale positions. A movement after a press or release stays after it.
    Display* d = mConnection.Get();
    XEvent next;
    // QueuedAlready reads nothing new from the socket, and a count above zero keeps XPeekEvent
    // from blocking. Only motions on this window at the head of the queue are merged.
    while (XEventsQueued(d, QueuedAlready) > 0 && XPeekEvent(d, &next) && next.type == MotionNotify &&
           next.xmotion.window == mWindow)
        XNextEvent(d, reinterpret_cast<XEvent*>(&event));
    const float x = ToDesign(event.x);
    const float y = ToDesign(event.y);
    const bool left = (event.state & Button1Mask) != 0;
    const bool right = (event.state & Button3Mask) != 0;
    if (left || right) {
        // The delta is in design units and is measured from the last press, release or motion
        // position.
        OnMouseDrag(x, y, x - mLastX, y - mLastY, ModifiersOf(event.state, left, right));
    } else {
        OnMouseOver(x, y, ModifiersOf(event.state, false, false));
    }
    mLastX = x;
    mLastY = y;
}

void IGraphicsLinux::OnKey(XKeyEvent& event, bool press) {
    const IKeyPress key = KeyPressFromXEvent(event);
    const float x = ToDesign(event.x);
    const float y = ToDesign(event.y);
    if (press)
        OnKeyDown(x, y, key);
    else
        OnKeyUp(x, y, key);
}

// ---- Frames -------------------------------------------------------------------------------------

void IGraphicsLinux::OnFrame() {
    // The next frame time is set before the early returns, so MsUntilNextFrame counts from this
    // call even when nothing is painted.
    mNextFrame = Clock::now() + std::chrono::milliseconds(std::max(1, 1000 / FPS()));
    if (!mWindow) return;
    if (!mConnection.IsUsable()) {
        OnWindowLost();
        return;
    }
    Paint();
}

void IGraphicsLinux::Paint() {
    IRECT area;
    // After the window is lost there is no surface, and painting stops here.
    if (!IsDirty(area) || !mBackBuffer.Surface()) return;
    // Whole pixels around the dirty area, given back to the controls in design units so that every
    // control touching a cleared pixel draws it again.
    const float scale = GetTotalScale();
    // At scale 2, an area from L 10.3 to R 50.2 becomes pixels 20 to 101 (floor of 20.6, ceil of
    // 100.4), clamped to the buffer. It is drawn as 10 to 50.5 in design units.
    const int x0 = std::clamp(static_cast<int>(std::floor(area.L * scale)), 0, mBackBuffer.Width());
    const int y0 = std::clamp(static_cast<int>(std::floor(area.T * scale)), 0, mBackBuffer.Height());
    const int x1 = std::clamp(static_cast<int>(std::ceil(area.R * scale)), 0, mBackBuffer.Width());
    const int y1 = std::clamp(static_cast<int>(std::ceil(area.B * scale)), 0, mBackBuffer.Height());
    if (x1 <= x0 || y1 <= y0) return;

    cairo_t* cr = cairo_create(mBackBuffer.Surface());
    cairo_rectangle(cr, x0, y0, x1 - x0, y1 - y0);
    cairo_clip(cr);
    // The clipped area is cleared to black first, so controls that draw with transparency do not
    // blend over the previous frame.
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_paint(cr);
    Draw(cr, IRECT(x0 / scale, y0 / scale, x1 / scale, y1 / scale));
    cairo_destroy(cr);

    XErrorTrap trap(mConnection.Get());
    mBackBuffer.Present(x0, y0, x1 - x0, y1 - y0);
    // A failed copy means the window is gone.
    if (trap.Failed()) OnWindowLost();
}

int IGraphicsLinux::MsUntilNextFrame() const {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(mNextFrame - Clock::now()).count();
    // The clamp keeps the poll timeout in 0..1000; a negative timeout would make poll wait
    // indefinitely.
    return static_cast<int>(std::clamp<long long>(left, 0, 1000));
}

// Called from RunModal and from ChildProcess::Run, where this object is the pump, while the run
// loop is blocked. It handles pending events and any frame that is due.
void IGraphicsLinux::Service() {
    if (!mWindow) return;
    if (!mConnection.IsUsable()) {
        OnWindowLost();
        return;
    }
    const LifeToken alive = GetLifeToken();
    ProcessEvents();
    // A frame is drawn only if event handling left the object alive and the window open, and only
    // once its time has come.
    if (!alive.expired() && mWindow && Clock::now() >= mNextFrame) OnFrame();
}

bool IGraphicsLinux::RunModal(XEventSink& sink, const std::function<bool()>& finished) {
    const LifeToken alive = GetLifeToken();
    // Modal loops can nest, as with a message box opened from a text field; the outer sink is
    // restored when this one ends.
    XEventSink* outer = mModalSink;
    mModalSink = &sink;
    while (mWindow && !finished()) {
        pollfd p{EventFd(), POLLIN, 0};
        // Waits for X input, or at most until the next frame is due.
        poll(&p, 1, MsUntilNextFrame());
        Service();
        // Returns at once if destroyed, leaving mModalSink alone because the object no longer
        // exists.
        if (alive.expired()) return false;
    }
    mModalSink = outer;
    // False when the window was lost while the modal window was open.
    return mWindow != 0;
}

// ---- Size ---------------------------------------------------------------------------------------

void IGraphicsLinux::PlatformResize() {
    if (!mWindow) return;
    if (!mConnection.IsUsable()) {
        OnWindowLost();
        return;
    }
    Display* d = mConnection.Get();
    {
        XErrorTrap trap(d);
        XResizeWindow(d, mWindow, WindowWidth(), WindowHeight());
        // The new buffer starts black; the Paint that follows fills it before it is shown.
        const bool buffered = mBackBuffer.Allocate(d, mWindow, mVisual, mDepth, WindowWidth(), WindowHeight());
        if (trap.Failed() || !buffered) {
            OnWindowLost();
            return;
        }
    }
    // The new size drawn at once: the window never shows the fresh, black buffer.
    Paint();
}

// ---- Cursors ------------------------------------------------------------------------------------

Cursor IGraphicsLinux::CursorFor(ECursor cursor) {
    struct Shape {
        const char* themeName;
        unsigned fontShape;
    };
    // Indexed by the ECursor value. SetMouseCursor keeps that value within 0..2, matching the
    // three entries here.
    static const Shape kShapes[] = {
        {"left_ptr", XC_left_ptr}, {"hand2", XC_hand2}, {"bottom_right_corner", XC_bottom_right_corner}};
    const int index = static_cast<int>(cursor);
    Cursor& cached = mCursors[index];
    // Each shape is loaded once and cached until FreeWindowResources frees it.
    if (!cached) {
        // The desktop's themed cursor where there is a theme, the server's own shapes otherwise.
        cached = XcursorLibraryLoadCursor(mConnection.Get(), kShapes[index].themeName);
        if (!cached) cached = XCreateFontCursor(mConnection.Get(), kShapes[index].fontShape);
    }
    return cached;
}

Cursor IGraphicsLinux::BlankCursor() {
    if (!mBlankCursor) {
        Display* d = mConnection.Get();
        const char empty[1] = {0};
        // One zero bit serves as both image and mask, so the cursor shows nothing.
        const Pixmap pixmap = XCreateBitmapFromData(d, mWindow, empty, 1, 1);
        XColor black{};
        mBlankCursor = XCreatePixmapCursor(d, pixmap, pixmap, &black, &black, 0, 0);
        XFreePixmap(d, pixmap);
    }
    return mBlankCursor;
}

void IGraphicsLinux::ApplyCursor() {
    if (!mWindow || !mConnection.IsUsable()) return;
    XErrorTrap trap(mConnection.Get());
    // Hiding takes precedence, and mCursor is kept, so showing the cursor again restores its
    // shape.
    XDefineCursor(mConnection.Get(), mWindow, mCursorHidden ? BlankCursor() : CursorFor(mCursor));
}

void IGraphicsLinux::SetMouseCursor(ECursor cursor) {
    // Any value outside the three known shapes falls back to the arrow.
    if (static_cast<int>(cursor) < 0 || static_cast<int>(cursor) > 2) cursor = ECursor::ARROW;
    // When nothing changed, no X request is sent.
    if (cursor == mCursor) return;
    mCursor = cursor;
    ApplyCursor();
}

void IGraphicsLinux::HideMouseCursor(bool hide) {
    if (hide == mCursorHidden) return;
    mCursorHidden = hide;
    ApplyCursor();
}

// ---- Modal windows and helpers ------------------------------------------------------------------

IPopupMenu* IGraphicsLinux::CreatePlatformPopupMenu(IPopupMenu& menu, const IRECT& anchor) {
    if (!mWindow) return nullptr;
    const float scale = GetTotalScale();
    XPopupMenuWindow popup(*this, menu);
    // An empty anchor is passed as null. The popup runs modally and returns what it returns as the
    // result.
    return popup.Run(anchor.Empty() ? nullptr : &anchor, scale);
}

void IGraphicsLinux::CreatePlatformTextEntry(IControl& caller, const IText& style, const IRECT& bounds,
                                             const char* initial, int maxLength) {
    if (!mWindow) return;
    const LifeToken alive = GetLifeToken();
    XTextEntry entry(*this, style, GetFontFace(style.mFont), bounds, GetTotalScale(), initial, maxLength);
    std::string text;
    // The text is applied only when the entry was confirmed and the editor survived it.
    if (entry.Run(text) && !alive.expired()) SetTextFromTextEntry(caller, text.c_str());
}

int IGraphicsLinux::ShowMessageBox(const char* title, const char* text, EMsgBoxType type) {
    // Null title or text become empty strings.
    XMessageBox box(*this, title ? title : "", text ? text : "", type);
    return box.Run();
}

void IGraphicsLinux::PromptForFile(WDL_String& fileName, WDL_String& path, EFileAction action, const char* extension) {
    FileDialogRequest request;
    request.action = action;
    request.folder = path.Get();
    request.name = fileName.Get();
    request.extension = extension ? extension : "";
    const LifeToken alive = GetLifeToken();
    // Set before running, so Dispatch blocks input while the pump keeps repainting.
    mInFileDialog = true;
    // Without a window there is no pump, and ChildProcess::Run just waits for the helper.
    const FileDialogAnswer answer = FileDialog::Run(request, mWindow ? this : nullptr);
    // Cleared first, so a cancel, a missing helper or a destroyed editor all leave the name empty.
    fileName.Set("");
    // mInFileDialog is not reset here, because the object is gone.
    if (alive.expired()) return;  // nobody is left to take the file
    mInFileDialog = false;
    if (answer.helperMissing) {
        // The box uses the same title the dialog would have had.
        ShowMessageBox(action == EFileAction::Save ? "Save File" : "Open File",
                       FileDialog::MissingHelperMessage().c_str(), kMB_OK);
        return;
    }
    if (answer.file.empty()) return;
    fileName.Set(answer.file.c_str());
    // The path receives the folder of the chosen file, not the full path.
    path.Set(answer.folder.c_str());
}

bool IGraphicsLinux::OpenURL(const char* url) { return OpenURLInBrowser(url); }

}  // namespace igraphics
}  // namespace iplug
