/*
 * Shows an editable text field as a child window over a scaled rectangle of the editor and runs it
 * modally on the host until it is committed or cancelled. Run creates the window and its back
 * buffer, draws once, grabs the pointer and keyboard, and loops until mFinished is set.
 * HandleEvent passes each key to ITextEntryModel and redraws after an edit. Draw repaints the
 * whole buffer with Cairo and then presents it.
 */
#include "XTextEntry.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>

#include "CairoColour.h"
#include "Platforms/XErrorTrap.h"
#include "Platforms/XInputGrab.h"
#include "Platforms/XKeyTranslation.h"

namespace iplug {
namespace igraphics {
namespace {

// Selection fill packed as 0xRRGGBB; Draw splits it into three channels, each divided by 255.
constexpr unsigned kSelection = 0x9DBEF0;

}  // namespace

XTextEntry::XTextEntry(XModalHost& host, const IText& style, std::shared_ptr<const IFontFace> face, const IRECT& bounds,
                       float scale, const char* initial, int maxLength)
    : mHost(host),
      mDisplayHold(host.HoldDisplay()),
      mDisplay(host.GetDisplay()),
      mStyle(style),
      mModel(initial ? initial : "", maxLength),
      mFont(std::max(1.0, static_cast<double>(style.mSize) * scale), std::move(face)) {
    // Left and top are floored and right and bottom ceiled, so the pixel rectangle covers the
    // scaled one: L=10.3, R=20.2 at scale 2 gives mX=20, ceil(40.4)=41, width 21.
    mX = static_cast<int>(std::floor(bounds.L * scale));
    mY = static_cast<int>(std::floor(bounds.T * scale));
    mWidth = std::max(1, static_cast<int>(std::ceil(bounds.R * scale)) - mX);
    mHeight = std::max(1, static_cast<int>(std::ceil(bounds.B * scale)) - mY);
}

XTextEntry::~XTextEntry() {
    // The buffer is freed before the window it was allocated for is destroyed; mWindow is still 0
    // when Run never created one.
    XErrorTrap trap(mDisplay);
    mBuffer.Free();
    if (mWindow) XDestroyWindow(mDisplay, mWindow);
}

bool XTextEntry::Run(std::string& text) {
    {
        // One trap covers window creation, buffer allocation, mapping and the first draw, so any
        // failure among them returns false before the input is grabbed.
        XErrorTrap trap(mDisplay);
        const int screen = DefaultScreen(mDisplay);
        XSetWindowAttributes attributes{};
        // With no background pixmap the server does not clear the window itself; every pixel comes
        // from the back buffer.
        attributes.background_pixmap = None;
        attributes.border_pixel = 0;
        attributes.colormap = DefaultColormap(mDisplay, screen);
        attributes.event_mask = ExposureMask | KeyPressMask | ButtonPressMask;
        mWindow = XCreateWindow(mDisplay, mHost.GetEditorWindow(), mX, mY, mWidth, mHeight, 0,
                                DefaultDepth(mDisplay, screen), InputOutput, DefaultVisual(mDisplay, screen),
                                CWBackPixmap | CWBorderPixel | CWColormap | CWEventMask, &attributes);
        mBuffer.Allocate(mDisplay, mWindow, DefaultVisual(mDisplay, screen), DefaultDepth(mDisplay, screen), mWidth,
                         mHeight);
        XMapRaised(mDisplay, mWindow);
        Draw();
        if (trap.Failed()) return false;
    }
    // The grab lasts until Run returns; without it the field counts as cancelled and `text` is
    // left untouched.
    const XInputGrab grab(mDisplay, mWindow, ButtonPressMask);
    if (!grab.Held()) return false;
    mHost.RunModal(*this, [this] { return mFinished; });
    if (mCommitted) text = mModel.GetText();
    return mCommitted;
}

bool XTextEntry::HandleEvent(XEvent& event) {
    switch (event.type) {
        case Expose:
            // Exposures of other windows are left to the other sinks.
            if (event.xexpose.window != mWindow) return false;
            mBuffer.Repaint(event.xexpose.x, event.xexpose.y, event.xexpose.width, event.xexpose.height);
            return true;
        case KeyPress: {
            switch (mModel.OnKey(KeyPressFromXEvent(event.xkey))) {
                case ITextEntryModel::EResult::Commit:
                    mCommitted = mFinished = true;
                    break;
                case ITextEntryModel::EResult::Cancel:
                    mFinished = true;
                    break;
                case ITextEntryModel::EResult::Edited: {
                    XErrorTrap trap(mDisplay);
                    Draw();
                    break;
                }
                case ITextEntryModel::EResult::Ignored:
                    break;
            }
            return true;
        }
        case ButtonPress: {
            // A click outside the field commits it; inside it changes nothing.
            const bool inside = event.xbutton.window == mWindow && event.xbutton.x >= 0 && event.xbutton.y >= 0 &&
                                event.xbutton.x < mWidth && event.xbutton.y < mHeight;
            if (!inside) mCommitted = mFinished = true;
            return true;
        }
        // Swallowed so that the editor sees no input while the field is open.
        case ButtonRelease:
        case MotionNotify:
        case KeyRelease:
            return true;
        default:
            return false;
    }
}

void XTextEntry::Draw() {
    cairo_surface_t* surface = mBuffer.Surface();
    if (!surface) return;
    cairo_t* cr = cairo_create(surface);
    SetSourceColor(cr, mStyle.mTextEntryBGColor);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_paint(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_OVER);

    const std::string& text = mModel.GetText();
    // The padding is at least 2 pixels, otherwise a fifth of the font size.
    const double padding = std::max(2.0, mFont.Size() * 0.2);
    const double textWidth = mFont.Measure(text);
    const double caretX = mFont.Measure(text.substr(0, mModel.GetCaret()));
    const double room = mWidth - 2 * padding;
    // Aligned as the style says while the text fits; a longer text scrolls to keep the caret seen.
    double x = padding;
    // Width 100 and padding 2 give room 96; a 50-wide text starts at 25 when centred and at 48
    // when aligned far.
    if (textWidth <= room) {
        if (mStyle.mAlign == EAlign::Center) x = padding + (room - textWidth) / 2;
        if (mStyle.mAlign == EAlign::Far) x = padding + room - textWidth;
    } else {
        // With room 96, a caret 150 in gives x = 2 + 96 − 150 = −52, so the caret sits at the
        // right edge; a caret 30 in keeps x at the padding.
        x = std::min(padding, padding + room - caretX);
    }
    const double baseline = (mHeight + mFont.Ascent() * 0.75) / 2.0;

    mFont.Select(cr);
    // When everything is selected, the text gets a highlight and the caret is hidden.
    if (mModel.AllSelected() && !text.empty()) {
        cairo_set_source_rgb(cr, ((kSelection >> 16) & 0xFF) / 255.0, ((kSelection >> 8) & 0xFF) / 255.0,
                             (kSelection & 0xFF) / 255.0);
        cairo_rectangle(cr, x, (mHeight - mFont.LineHeight()) / 2, textWidth, mFont.LineHeight());
        cairo_fill(cr);
    }
    SetSourceColor(cr, mStyle.mTextEntryFGColor);
    cairo_move_to(cr, x, baseline);
    cairo_show_text(cr, text.c_str());
    if (!mModel.AllSelected() || text.empty()) {
        // Flooring and adding 0.5 centres the 1-pixel line on a pixel column, so it is drawn one
        // pixel wide.
        const double caret = std::floor(x + caretX) + 0.5;
        cairo_set_line_width(cr, 1.0);
        cairo_move_to(cr, caret, (mHeight - mFont.LineHeight()) / 2);
        cairo_line_to(cr, caret, (mHeight + mFont.LineHeight()) / 2);
        cairo_stroke(cr);
    }
    cairo_destroy(cr);
    mBuffer.Present(0, 0, mWidth, mHeight);
}

}  // namespace igraphics
}  // namespace iplug
