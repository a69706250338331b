#pragma once
// A window's back buffer. Drawing goes into a Cairo image in client memory; finished areas are
// put into a server-side pixmap of the window's size and copied from there to the window, so the
// window never shows a half-drawn frame and exposures are repainted without drawing again.
// (Cairo's own X surfaces are not used: they tie Cairo's caches to the connection, which the
// editor closes at every closing.)

#include <X11/Xlib.h>

typedef struct _cairo_surface cairo_surface_t;

namespace iplug {
namespace igraphics {

class XBackBuffer {
public:
    XBackBuffer() = default;
    ~XBackBuffer() { Free(); }
    XBackBuffer(const XBackBuffer&) = delete;
    XBackBuffer& operator=(const XBackBuffer&) = delete;

    // The visual must be true colour with 8 bits for each of red, green and blue, as on every
    // current X server; false for any other, and when the buffer cannot be made.
    static bool SupportsVisual(const Visual* visual, int depth);

    // Makes (or remakes) the buffer for the window at this size, black; the old one is freed.
    bool Allocate(Display* display, Window window, Visual* visual, int depth, int width, int height);
    void Free();

    cairo_surface_t* Surface() const { return mSurface; }
    int Width() const { return mWidth; }
    int Height() const { return mHeight; }
    // Puts an area (window pixels) of the drawing into the pixmap and shows it in the window.
    void Present(int x, int y, int width, int height);
    // Shows an area of the pixmap in the window again (an exposure).
    void Repaint(int x, int y, int width, int height);

private:
    Display* mDisplay = nullptr;
    Window mWindow = 0;
    Visual* mVisual = nullptr;
    int mDepth = 0;
    Pixmap mPixmap = 0;
    GC mGC = nullptr;
    cairo_surface_t* mSurface = nullptr;
    int mWidth = 0;
    int mHeight = 0;
};

}  // namespace igraphics
}  // namespace iplug
