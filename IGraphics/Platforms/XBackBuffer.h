#pragma once
// A window's back buffer: a server-side pixmap of the window's size with a Cairo surface on it.
// Drawing goes into the pixmap, and finished areas are copied to the window, so the window never
// shows a half-drawn frame and exposures are repainted without drawing again.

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

    // Makes (or remakes) the buffer for the window at this size, black; the old one is freed.
    bool Allocate(Display* display, Window window, Visual* visual, int depth, int width, int height);
    void Free();

    cairo_surface_t* Surface() const { return mSurface; }
    int Width() const { return mWidth; }
    int Height() const { return mHeight; }
    // Copies an area (window pixels) to the window.
    void Present(int x, int y, int width, int height);

private:
    Display* mDisplay = nullptr;
    Window mWindow = 0;
    Pixmap mPixmap = 0;
    GC mGC = nullptr;
    cairo_surface_t* mSurface = nullptr;
    int mWidth = 0;
    int mHeight = 0;
};

}  // namespace igraphics
}  // namespace iplug
