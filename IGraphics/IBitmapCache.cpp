#include "IBitmapCache.h"

#include <cairo.h>

#include <map>
#include <mutex>

#include "IImageDecoder.h"
#include "IResourcePath.h"

namespace iplug {
namespace igraphics {
namespace {

constexpr int kHighResolution = 2;

struct Store {
    std::mutex mutex;
    std::map<std::pair<std::string, int>, std::shared_ptr<const APIBitmap>> images;
};

// Never destroyed: editors of other threads or late static destructors may still draw from it.
Store& TheStore() {
    static Store* store = new Store;
    return *store;
}

// "knob.png" -> "knob@2x.png"; a name without an extension gets the suffix at its end.
std::string HighResolutionName(const std::string& name) {
    const size_t slash = name.find_last_of('/');
    const size_t dot = name.find_last_of('.');
    const bool hasExtension = dot != std::string::npos && (slash == std::string::npos || dot > slash);
    return hasExtension ? name.substr(0, dot) + "@2x" + name.substr(dot) : name + "@2x";
}

std::shared_ptr<const APIBitmap> LoadResource(const std::string& name, int resolution) {
    const std::string path = LocateResource(name.c_str());
    return path.empty() ? nullptr : IBitmapCache::Get(path, resolution);
}

}  // namespace

std::shared_ptr<const APIBitmap> IBitmapCache::Get(const std::string& path, int resolution) {
    Store& store = TheStore();
    const auto key = std::make_pair(path, resolution);
    {
        std::lock_guard<std::mutex> lock(store.mutex);
        const auto found = store.images.find(key);
        if (found != store.images.end()) return found->second;
    }
    // Decoding happens outside the lock; when two threads race, the first stored picture wins.
    cairo_surface_t* surface = DecodeImageFile(path);
    if (!surface) return nullptr;
    auto image = std::make_shared<const APIBitmap>(surface, cairo_image_surface_get_width(surface),
                                                   cairo_image_surface_get_height(surface), resolution);
    std::lock_guard<std::mutex> lock(store.mutex);
    return store.images.emplace(key, std::move(image)).first->second;
}

void IBitmapCache::Clear() {
    Store& store = TheStore();
    std::lock_guard<std::mutex> lock(store.mutex);
    store.images.clear();
}

IBitmap IBitmapCache::LoadBitmap(const char* name, int nFrames) {
    if (!name || !*name) return IBitmap();
    std::shared_ptr<const APIBitmap> normal = LoadResource(name, 1);
    std::shared_ptr<const APIBitmap> high = LoadResource(HighResolutionName(name), kHighResolution);
    if (!normal && !high) return IBitmap();
    return IBitmap(std::move(normal), std::move(high), nFrames, name);
}

}  // namespace igraphics
}  // namespace iplug
