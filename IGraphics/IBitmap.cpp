#include "IBitmap.h"

#include <cairo.h>

namespace iplug {
namespace igraphics {

APIBitmap::APIBitmap(cairo_surface_t* surface, int width, int height, int resolution)
    : mSurface(surface), mWidth(width), mHeight(height), mResolution(resolution < 1 ? 1 : resolution) {}

APIBitmap::~APIBitmap() {
    if (mSurface) cairo_surface_destroy(mSurface);
}

IBitmap::IBitmap(std::shared_ptr<const APIBitmap> normal, std::shared_ptr<const APIBitmap> high, int nFrames,
                 const std::string& name)
    : mNormal(std::move(normal)), mHigh(std::move(high)), mFrames(nFrames < 1 ? 1 : nFrames), mName(name) {}

namespace {

// Pixels of one image in design units.
float DesignUnits(int pixels, const APIBitmap& image) {
    return static_cast<float>(pixels) / static_cast<float>(image.GetResolution());
}

}  // namespace

// The normal picture sets the design size; the double one only stands in for it when it is missing.
float IBitmap::W() const {
    const APIBitmap* image = mNormal ? mNormal.get() : mHigh.get();
    return image ? DesignUnits(image->W(), *image) : 0.f;
}

float IBitmap::H() const {
    const APIBitmap* image = mNormal ? mNormal.get() : mHigh.get();
    return image ? DesignUnits(image->H(), *image) : 0.f;
}

float IBitmap::FrameHeight() const {
    const APIBitmap* image = mNormal ? mNormal.get() : mHigh.get();
    return image ? DesignUnits(image->H() / mFrames, *image) : 0.f;
}

const APIBitmap* IBitmap::GetAPIBitmap(float totalScale) const {
    const bool wantHigh = totalScale >= kHighResolutionScale;
    const APIBitmap* preferred = wantHigh ? mHigh.get() : mNormal.get();
    return preferred ? preferred : (wantHigh ? mNormal.get() : mHigh.get());
}

}  // namespace igraphics
}  // namespace iplug
