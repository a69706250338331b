/*
 * Shows a modal box in its own top-level window and waits for one answer. The constructor holds
 * the display and computes the layout. Run creates the window, draws title, message lines and
 * buttons with cairo into a back buffer, then passes itself to the host's RunModal until mResult
 * is no longer zero. HandleEvent keeps pointer input away from the editor and sets mResult from
 * Enter, Escape, the window manager's close, the window's destruction, or a button released over
 * the same button it was pressed on. Each press and release redraws the whole buffer so the
 * pressed button shows.
 */
#include "XMessageBox.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <cairo.h>

#include <algorithm>
#include <cmath>

#include "CairoColour.h"
#include "Platforms/XErrorTrap.h"

namespace iplug {
namespace igraphics {
namespace {

constexpr unsigned kBackground = 0xF0F0F0;
constexpr unsigned kText = 0x1A1A1A;
constexpr unsigned kButton = 0xFFFFFF;
constexpr unsigned kButtonFrame = 0x8C8C8C;
constexpr unsigned kDefaultFrame = 0x3A6FC4;
constexpr unsigned kPressedButton = 0xD0D8E8;

}  // namespace

// Any type other than kMB_YESNO is treated as kMB_OK, so the box has only these two button sets.
// The layout is computed once, at the host's scale at this moment.
XMessageBox::XMessageBox(XModalHost& host, const std::string& title, const std::string& message, EMsgBoxType type)
    : mHost(host),
      mDisplayHold(host.HoldDisplay()),
      mDisplay(host.GetDisplay()),
      mType(type == kMB_YESNO ? kMB_YESNO : kMB_OK),
      mLayout(title, message, mType, host.GetScreenScale()) {}

// Nothing to undo when no window was created. The window may already be destroyed (the
// DestroyNotify case), so the requests run inside a trap.
XMessageBox::~XMessageBox() {
    if (!mDisplay || !mWindow) return;
    XErrorTrap trap(mDisplay);
    mBuffer.Free();
    XDestroyWindow(mDisplay, mWindow);
}

// Without a display, an editor window or a created window, the box is never shown and the Escape
// answer is returned. RunModal's finished test is simply that some answer has moved mResult off
// zero.
int XMessageBox::Run() {
    if (!mDisplay || !mHost.GetEditorWindow() || !CreateWindow()) return EscapeAnswer();
    if (!mHost.RunModal(*this, [this] { return mResult != 0; })) return EscapeAnswer();
    return mResult;
}

// Every request of the creation runs inside one trap, so an editor window that vanished meanwhile
// turns into a false return instead of a host-handled error.
bool XMessageBox::CreateWindow() {
    XErrorTrap trap(mDisplay);
    const int screen = DefaultScreen(mDisplay);
    const int width = static_cast<int>(mLayout.Width()), height = static_cast<int>(mLayout.Height());
    // Centred on the editor, and wholly on the screen.
    Window child;
    // The sizes stay 0 when the attributes query fails, and the box is then centred on the
    // editor's origin.
    int editorX = 0, editorY = 0, editorWidth = 0, editorHeight = 0;
    XTranslateCoordinates(mDisplay, mHost.GetEditorWindow(), DefaultRootWindow(mDisplay), 0, 0, &editorX, &editorY,
                          &child);
    XWindowAttributes editor{};
    if (XGetWindowAttributes(mDisplay, mHost.GetEditorWindow(), &editor)) {
        editorWidth = editor.width;
        editorHeight = editor.height;
    }
    // Example: editorX 100, editorWidth 800 and width 300 give 100 + 250 = 350, clamped into [0,
    // screen width − 300]. When the box is wider than the screen, max(0, …) keeps the upper bound
    // at 0, so the range stays valid and x becomes 0.
    const int x =
        std::clamp(editorX + (editorWidth - width) / 2, 0, std::max(0, DisplayWidth(mDisplay, screen) - width));
    const int y =
        std::clamp(editorY + (editorHeight - height) / 2, 0, std::max(0, DisplayHeight(mDisplay, screen) - height));

    XSetWindowAttributes attributes{};
    // No background, so the server does not clear exposed areas before the buffer is copied in.
    attributes.background_pixmap = None;
    attributes.border_pixel = 0;
    attributes.colormap = DefaultColormap(mDisplay, screen);
    // StructureNotifyMask delivers the MapNotify used to take the focus and the DestroyNotify that
    // ends the box.
    attributes.event_mask = ExposureMask | ButtonPressMask | ButtonReleaseMask | KeyPressMask | StructureNotifyMask;
    mWindow = XCreateWindow(mDisplay, DefaultRootWindow(mDisplay), x, y, width, height, 0,
                            DefaultDepth(mDisplay, screen), InputOutput, DefaultVisual(mDisplay, screen),
                            CWBackPixmap | CWBorderPixel | CWColormap | CWEventMask, &attributes);

    // A fixed-size dialog above the host's window, titled, that the window manager may close.
    if (const Window owner = mHost.GetHostTopLevel()) XSetTransientForHint(mDisplay, mWindow, owner);
    XSizeHints hints{};
    // Equal minimum and maximum sizes keep the window manager from resizing it. PPosition asks it
    // to keep the computed place.
    hints.flags = PPosition | PMinSize | PMaxSize;
    hints.x = x;
    hints.y = y;
    hints.min_width = hints.max_width = width;
    hints.min_height = hints.max_height = height;
    XSetWMNormalHints(mDisplay, mWindow, &hints);
    const std::string& title = mLayout.Title();
    Xutf8SetWMProperties(mDisplay, mWindow, title.c_str(), title.c_str(), nullptr, 0, nullptr, nullptr, nullptr);
    // These are the standard window-manager hints for a dialog in the modal state.
    const Atom type = XInternAtom(mDisplay, "_NET_WM_WINDOW_TYPE", False);
    const Atom dialog = XInternAtom(mDisplay, "_NET_WM_WINDOW_TYPE_DIALOG", False);
    XChangeProperty(mDisplay, mWindow, type, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&dialog), 1);
    const Atom state = XInternAtom(mDisplay, "_NET_WM_STATE", False);
    const Atom modal = XInternAtom(mDisplay, "_NET_WM_STATE_MODAL", False);
    XChangeProperty(mDisplay, mWindow, state, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&modal), 1);
    // Under ICCCM, a window that offers WM_DELETE_WINDOW gets a ClientMessage on close instead of
    // having its client killed, which would end the editor's whole connection.
    mDeleteWindow = XInternAtom(mDisplay, "WM_DELETE_WINDOW", False);
    XSetWMProtocols(mDisplay, mWindow, &mDeleteWindow, 1);

    // The buffer must exist before Draw, which returns at once without a surface. Drawing before
    // mapping lets the first Expose repaint from the buffer.
    mBuffer.Allocate(mDisplay, mWindow, DefaultVisual(mDisplay, screen), DefaultDepth(mDisplay, screen), width, height);
    Draw();
    XMapRaised(mDisplay, mWindow);
    // Failed syncs and reports any error above. A failed creation leaves mWindow set, so the
    // destructor still destroys it.
    return !trap.Failed();
}

bool XMessageBox::HandleEvent(XEvent& event) {
    // The editor is not to be used while the box waits for its answer.
    switch (event.type) {
        case ButtonPress:
        case ButtonRelease:
        case MotionNotify:
        case KeyRelease:
            if (event.xany.window != mWindow) return true;
            break;
        case KeyPress:
            break;  // keys answer the box wherever the focus is
        default:
            if (event.xany.window != mWindow) return false;
    }
    switch (event.type) {
        case Expose:
            mBuffer.Repaint(event.xexpose.x, event.xexpose.y, event.xexpose.width, event.xexpose.height);
            break;
        case MapNotify: {
            XErrorTrap trap(mDisplay);
            // The focus is set only once the window is mapped, because focusing an unviewable
            // window fails with BadMatch. The trap keeps that error from the host's handler.
            XSetInputFocus(mDisplay, mWindow, RevertToParent, CurrentTime);
            break;
        }
        case ClientMessage:
            if (static_cast<Atom>(event.xclient.data.l[0]) == mDeleteWindow) mResult = EscapeAnswer();
            break;
        case DestroyNotify:
            mResult = EscapeAnswer();
            break;
        case KeyPress: {
            // Keysym index 0 ignores the modifiers, so shifted Return and Escape still answer.
            const KeySym key = XLookupKeysym(&event.xkey, 0);
            if (key == XK_Return || key == XK_KP_Enter) mResult = EnterAnswer();
            if (key == XK_Escape) mResult = EscapeAnswer();
            break;
        }
        case ButtonPress:
            if (event.xbutton.button == Button1) {
                // Records the button under the press, or 0 when there is none, and redraws so it
                // shows pressed.
                mPressed = mLayout.ButtonAt(event.xbutton.x, event.xbutton.y);
                XErrorTrap trap(mDisplay);
                Draw();
            }
            break;
        case ButtonRelease:
            if (event.xbutton.button == Button1 && mPressed) {
                // Example: press on Yes, move onto No and release there. ButtonAt gives No, which
                // differs from mPressed, so nothing is answered and the press is cleared.
                if (mLayout.ButtonAt(event.xbutton.x, event.xbutton.y) == mPressed) mResult = mPressed;
                mPressed = 0;
                XErrorTrap trap(mDisplay);
                Draw();
            }
            break;
        default:
            break;
    }
    return true;
}

void XMessageBox::Draw() {
    cairo_surface_t* surface = mBuffer.Surface();
    if (!surface) return;
    // A scale that is not positive falls back to 1.
    const float s = mHost.GetScreenScale() > 0.f ? mHost.GetScreenScale() : 1.f;
    cairo_t* cr = cairo_create(surface);
    SetSourceRGB(cr, kBackground);
    cairo_paint(cr);
    SetSourceRGB(cr, kText);
    const float margin = MessageBoxLayout::kMargin * s;
    if (!mLayout.Title().empty()) {
        mLayout.TitleFont().Select(cr);
        cairo_move_to(cr, margin, mLayout.TitleBaseline());
        cairo_show_text(cr, mLayout.Title().c_str());
    }
    mLayout.Font().Select(cr);
    float baseline = mLayout.FirstBaseline();
    for (const MessageBoxLayout::Line& line : mLayout.Lines()) {
        for (const MessageBoxLayout::Run& run : line) {
            cairo_move_to(cr, margin + run.x, baseline);
            cairo_show_text(cr, run.text.c_str());
        }
        baseline += mLayout.LineHeight();
    }
    for (const MessageBoxLayout::Button& button : mLayout.Buttons()) {
        const IRECT& r = button.rect;
        // Each button is an outer rectangle in its frame colour, then an inner one inset by the
        // frame width: 2·s for the Enter button, 1·s for the others. At s = 1.5 the default
        // button's frame is 3 pixels. The label is centred across the button, with its baseline a
        // fraction of the ascent below the middle.
        SetSourceRGB(cr, button.result == EnterAnswer() ? kDefaultFrame : kButtonFrame);
        cairo_rectangle(cr, r.L, r.T, r.W(), r.H());
        cairo_fill(cr);
        SetSourceRGB(cr, button.result == mPressed ? kPressedButton : kButton);
        const double frame = button.result == EnterAnswer() ? 2.0 * s : 1.0 * s;
        cairo_rectangle(cr, r.L + frame, r.T + frame, r.W() - 2 * frame, r.H() - 2 * frame);
        cairo_fill(cr);
        SetSourceRGB(cr, kText);
        const double labelWidth = mLayout.Font().Measure(button.label);
        cairo_move_to(cr, r.L + (r.W() - labelWidth) / 2, r.MH() + mLayout.Font().Ascent() * 0.38);
        cairo_show_text(cr, button.label.c_str());
    }
    cairo_destroy(cr);
    // The whole buffer is drawn each time, so the whole of it is presented.
    mBuffer.Present(0, 0, mBuffer.Width(), mBuffer.Height());
}

}  // namespace igraphics
}  // namespace iplug
