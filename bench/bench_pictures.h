#pragma once
// Pictures of an editor-sized layout for the editor benchmarks: a background, a 65-frame knob and
// a two-frame switch, each with its double-resolution variant, in a folder of their own that goes
// when the benchmark ends. The real artwork is drawn elsewhere.

#include <cairo.h>
#include <stdlib.h>

#include <algorithm>
#include <cstdlib>
#include <string>

namespace benchpictures {

constexpr int kWidth = 1360;
constexpr int kHeight = 992;
constexpr int kKnobFrames = 65;
constexpr int kKnobSize = 64;
constexpr int kSwitchWidth = 48;
constexpr int kSwitchHeight = 32;

class Pictures {
public:
    Pictures() {
        char pattern[] = "/tmp/rz-editor-bench-XXXXXX";
        mFolder = mkdtemp(pattern);
        for (int resolution : {1, 2}) {
            const std::string suffix = resolution == 2 ? "@2x.png" : ".png";
            Write("back" + suffix, kWidth * resolution, kHeight * resolution, 1);
            Write("knob" + suffix, kKnobSize * resolution, kKnobSize * resolution, kKnobFrames);
            Write("switch" + suffix, kSwitchWidth * resolution, kSwitchHeight * resolution, 2);
        }
    }
    ~Pictures() { std::system(("rm -rf '" + mFolder + "'").c_str()); }
    Pictures(const Pictures&) = delete;
    Pictures& operator=(const Pictures&) = delete;

    std::string Path(const std::string& name) const { return mFolder + "/" + name; }

private:
    // A frame-numbered gradient, so that frames differ and the picture is not flat.
    void Write(const std::string& name, int width, int frameHeight, int frames) const {
        cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, frameHeight * frames);
        cairo_t* cr = cairo_create(s);
        for (int f = 0; f < frames; ++f) {
            cairo_pattern_t* gradient = cairo_pattern_create_linear(0, f * frameHeight, width, (f + 1) * frameHeight);
            cairo_pattern_add_color_stop_rgba(gradient, 0, 0.2, 0.2, 0.25, 1);
            cairo_pattern_add_color_stop_rgba(gradient, 1, f / double(frames), 0.6, 0.3, 0.8);
            cairo_set_source(cr, gradient);
            cairo_arc(cr, width / 2.0, f * frameHeight + frameHeight / 2.0, std::min(width, frameHeight) / 2.0, 0, 6.3);
            cairo_fill(cr);
            cairo_pattern_destroy(gradient);
        }
        cairo_destroy(cr);
        cairo_surface_write_to_png(s, Path(name).c_str());
        cairo_surface_destroy(s);
    }

    std::string mFolder;
};

}  // namespace benchpictures
