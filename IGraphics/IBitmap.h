#pragma once
// A picture with N frames stacked vertically, as the controls hold it. The decoded images are
// shared through the process-wide bitmap cache; an IBitmap is a cheap handle to them.

#include <memory>
#include <string>

typedef struct _cairo_surface cairo_surface_t;

namespace iplug {
namespace igraphics {

// One decoded image file, in pixels, at the resolution it was drawn for (1 or 2 pixels per
// design unit). Owns its surface.
class APIBitmap {
public:
    APIBitmap(cairo_surface_t* surface, int width, int height, int resolution);
    ~APIBitmap();
    APIBitmap(const APIBitmap&) = delete;
    APIBitmap& operator=(const APIBitmap&) = delete;

    cairo_surface_t* GetSurface() const { return mSurface; }
    int W() const { return mWidth; }
    int H() const { return mHeight; }
    int GetResolution() const { return mResolution; }

private:
    cairo_surface_t* mSurface;
    int mWidth;
    int mHeight;
    int mResolution;
};

class IBitmap {
public:
    // Total scales from this one on draw the double-resolution picture when there is one.
    static constexpr float kHighResolutionScale = 1.5f;

    // An invalid bitmap: drawing it draws nothing.
    IBitmap() = default;
    IBitmap(std::shared_ptr<const APIBitmap> normal, std::shared_ptr<const APIBitmap> high, int nFrames,
            const std::string& name);

    bool IsValid() const { return mNormal || mHigh; }
    // Sizes in design units; the height is that of all frames together, a frame's height is the
    // whole pixels of one frame.
    float W() const;
    float H() const;
    float FrameHeight() const;
    int N() const { return mFrames; }
    const std::string& GetName() const { return mName; }

    // The image to draw at a total scale: the double-resolution one from kHighResolutionScale on,
    // the other whenever the preferred one is missing; nullptr for an invalid bitmap.
    const APIBitmap* GetAPIBitmap(float totalScale) const;

private:
    std::shared_ptr<const APIBitmap> mNormal;
    std::shared_ptr<const APIBitmap> mHigh;
    int mFrames = 1;
    std::string mName;
};

}  // namespace igraphics
}  // namespace iplug
