#include "XBackBuffer.h"

#include <cairo-xlib.h>
#include <cairo.h>

#include <algorithm>

namespace iplug {
namespace igraphics {

bool XBackBuffer::Allocate(Display* display, Window window, Visual* visual, int depth, int width, int height) {
    Free();
    mDisplay = display;
    mWindow = window;
    mWidth = std::max(width, 1);
    mHeight = std::max(height, 1);
    mPixmap = XCreatePixmap(display, window, mWidth, mHeight, depth);
    mGC = XCreateGC(display, mPixmap, 0, nullptr);
    mSurface = cairo_xlib_surface_create(display, mPixmap, visual, mWidth, mHeight);
    if (cairo_surface_status(mSurface) != CAIRO_STATUS_SUCCESS) {
        Free();
        return false;
    }
    cairo_t* cr = cairo_create(mSurface);
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_paint(cr);
    cairo_destroy(cr);
    cairo_surface_flush(mSurface);
    return true;
}

void XBackBuffer::Free() {
    if (mSurface) {
        cairo_surface_finish(mSurface);
        cairo_surface_destroy(mSurface);
        mSurface = nullptr;
    }
    if (mGC) XFreeGC(mDisplay, mGC);
    if (mPixmap) XFreePixmap(mDisplay, mPixmap);
    mGC = nullptr;
    mPixmap = 0;
    mWidth = mHeight = 0;
}

void XBackBuffer::Present(int x, int y, int width, int height) {
    if (!mPixmap) return;
    cairo_surface_flush(mSurface);
    XCopyArea(mDisplay, mPixmap, mWindow, mGC, x, y, width, height, x, y);
}

}  // namespace igraphics
}  // namespace iplug
