/*
 * Keeps a Cairo RGB24 image in client memory, paired with a pixmap and a GC on the X server.
 * Allocate checks the visual and makes all three at the window's size; Free releases them. Present
 * copies a clipped area of the image into the pixmap and then to the window. Repaint copies from
 * the pixmap alone, so the surface, the pixmap and the recorded sizes must stay in step between
 * calls.
 */
#include "XBackBuffer.h"

#include <X11/Xutil.h>
#include <cairo.h>

#include <algorithm>

namespace iplug {
namespace igraphics {

bool XBackBuffer::SupportsVisual(const Visual* visual, int depth) {
    // Cairo's RGB24 pixels put red, green and blue in these bit positions, so only a visual with
    // the same masks can take the image unchanged.
    return visual && (depth == 24 || depth == 32) && visual->red_mask == 0xFF0000 && visual->green_mask == 0x00FF00 &&
           visual->blue_mask == 0x0000FF;
}

bool XBackBuffer::Allocate(Display* display, Window window, Visual* visual, int depth, int width, int height) {
    // The old buffer is freed first, so a failed Allocate leaves no buffer and Present does
    // nothing.
    Free();
    if (!SupportsVisual(visual, depth)) return false;
    mDisplay = display;
    mWindow = window;
    mVisual = visual;
    mDepth = depth;
    // Sizes are raised to at least 1, because X rejects a pixmap of zero width or height.
    mWidth = std::max(width, 1);
    mHeight = std::max(height, 1);
    mSurface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, mWidth, mHeight);
    if (cairo_surface_status(mSurface) != CAIRO_STATUS_SUCCESS) {
        Free();
        return false;
    }
    mPixmap = XCreatePixmap(display, window, mWidth, mHeight, depth);
    mGC = XCreateGC(display, mPixmap, 0, nullptr);
    // The pixmap starts filled with pixel 0, so a window shows black until the first Present.
    XSetForeground(display, mGC, 0);
    XFillRectangle(display, mPixmap, mGC, 0, 0, mWidth, mHeight);
    return true;
}

void XBackBuffer::Free() {
    if (mSurface) cairo_surface_destroy(mSurface);
    if (mGC) XFreeGC(mDisplay, mGC);
    if (mPixmap) XFreePixmap(mDisplay, mPixmap);
    mSurface = nullptr;
    mGC = nullptr;
    mPixmap = 0;
    mWidth = mHeight = 0;
}

void XBackBuffer::Present(int x, int y, int width, int height) {
    if (!mSurface) return;
    x = std::clamp(x, 0, mWidth);
    y = std::clamp(y, 0, mHeight);
    // The area is clipped to the buffer: with a buffer 100 wide, x = 90 and width 50 give a width
    // of 10.
    width = std::min(width, mWidth - x);
    height = std::min(height, mHeight - y);
    if (width <= 0 || height <= 0) return;
    // The flush makes Cairo finish pending drawing into memory before X reads the pixels.
    cairo_surface_flush(mSurface);
    // The image's rows as they are in memory: 32 bits a pixel, in this machine's byte order.
    XImage image{};
    image.width = mWidth;
    image.height = mHeight;
    image.format = ZPixmap;
    image.data = reinterpret_cast<char*>(cairo_image_surface_get_data(mSurface));
    image.byte_order = LSBFirst;
    image.bitmap_unit = 32;
    image.bitmap_bit_order = LSBFirst;
    image.bitmap_pad = 32;
    image.depth = mDepth;
    image.bytes_per_line = cairo_image_surface_get_stride(mSurface);
    image.bits_per_pixel = 32;
    image.red_mask = mVisual->red_mask;
    image.green_mask = mVisual->green_mask;
    image.blue_mask = mVisual->blue_mask;
    // XInitImage must succeed before XPutImage can use the image; if it fails, nothing is shown.
    if (!XInitImage(&image)) return;
    // The same area is used as source and destination, so the pixmap mirrors the image one to one.
    XPutImage(mDisplay, mPixmap, mGC, &image, x, y, x, y, width, height);
    Repaint(x, y, width, height);
}

void XBackBuffer::Repaint(int x, int y, int width, int height) {
    // Without a pixmap there is nothing to show, so an exposure before Allocate or after Free is
    // ignored.
    if (mPixmap) XCopyArea(mDisplay, mPixmap, mWindow, mGC, x, y, width, height, x, y);
}

}  // namespace igraphics
}  // namespace iplug
