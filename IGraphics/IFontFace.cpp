#include "IFontFace.h"

#include <cairo-ft.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <map>
#include <mutex>

namespace iplug {
namespace igraphics {
namespace {

// FreeType's library object is not safe to share between threads without a lock.
struct FontStore {
    std::mutex mutex;
    FT_Library library = nullptr;
    bool libraryFailed = false;
    std::map<std::string, std::shared_ptr<const IFontFace>> faces;
};

// Never destroyed: Cairo may release a face (and call back into FreeType) at any time up to exit.
FontStore& TheStore() {
    static FontStore* store = new FontStore;
    return *store;
}

// Cairo calls this when it drops its last reference to the font face.
void DoneFace(void* face) {
    std::lock_guard<std::mutex> lock(TheStore().mutex);
    FT_Done_Face(static_cast<FT_Face>(face));
}

const cairo_user_data_key_t kFreeTypeFaceKey = {};

// Called with the store locked.
cairo_font_face_t* MakeFace(FontStore& store, const std::string& path) {
    if (!store.library && !store.libraryFailed) store.libraryFailed = FT_Init_FreeType(&store.library) != 0;
    if (!store.library) return nullptr;
    FT_Face ftFace = nullptr;
    if (FT_New_Face(store.library, path.c_str(), 0, &ftFace) != 0) return nullptr;
    if (!FT_IS_SCALABLE(ftFace)) {
        FT_Done_Face(ftFace);
        return nullptr;
    }
    cairo_font_face_t* face = cairo_ft_font_face_create_for_ft_face(ftFace, 0);
    if (cairo_font_face_status(face) != CAIRO_STATUS_SUCCESS ||
        cairo_font_face_set_user_data(face, &kFreeTypeFaceKey, ftFace, DoneFace) != CAIRO_STATUS_SUCCESS) {
        cairo_font_face_destroy(face);
        FT_Done_Face(ftFace);
        return nullptr;
    }
    return face;
}

}  // namespace

std::shared_ptr<const IFontFace> IFontFace::Load(const std::string& path) {
    if (path.empty()) return nullptr;
    FontStore& store = TheStore();
    std::lock_guard<std::mutex> lock(store.mutex);
    const auto found = store.faces.find(path);
    if (found != store.faces.end()) return found->second;
    cairo_font_face_t* face = MakeFace(store, path);
    if (!face) return nullptr;
    auto loaded = std::make_shared<const IFontFace>(face);
    store.faces.emplace(path, loaded);
    return loaded;
}

IFontFace::~IFontFace() { cairo_font_face_destroy(mFace); }

}  // namespace igraphics
}  // namespace iplug
