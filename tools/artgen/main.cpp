// Draws the editor's artwork from the layout table: the background "back.jpg" and every control
// picture of the bitmap table, each at 1x and 2x, into one folder. Refuses to draw when a printed
// label would run into a control, another label or out of its area. The output is the same, byte
// for byte, on every run.
//
// Usage:
//   rz-artgen --font FONT.ttf --out FOLDER
//   rz-artgen --font FONT.ttf --preview OUT.png --resources FOLDER [--scale S] [--lit]
//             [--version TEXT] [--program NUMBER NAME]

#include <cairo.h>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <stdexcept>
#include <string>
#include <vector>

#include "artwork.h"
#include "preview.h"
#include "printplan.h"
#include "typeface.h"

namespace {

struct Arguments {
    std::string font;
    std::string out;
    bool preview = false;
    artgen::PreviewOptions previewOptions;
};

const char kUsage[] =
    "usage: rz-artgen --font FONT.ttf --out FOLDER\n"
    "       rz-artgen --font FONT.ttf --preview OUT.png --resources FOLDER [--scale S] [--lit]\n"
    "                 [--version TEXT] [--program NUMBER NAME]\n";

double parseScale(const std::string& text) {
    char* end = nullptr;
    const double scale = std::strtod(text.c_str(), &end);
    if (end == text.c_str() || *end != '\0' || !(scale >= 0.25 && scale <= 2.0))
        throw std::invalid_argument("--scale takes a number from 0.25 to 2");
    return scale;
}

Arguments parse(int argc, char** argv) {
    Arguments a;
    a.previewOptions.version = RZ_VERSION_TEXT;
    a.previewOptions.programNumber = "00";
    std::vector<std::string> args(argv + 1, argv + argc);
    auto value = [&](size_t& i) -> const std::string& {
        if (i + 1 >= args.size()) throw std::invalid_argument(args[i] + " needs a value");
        return args[++i];
    };
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--font") {
            a.font = value(i);
        } else if (args[i] == "--out") {
            a.out = value(i);
        } else if (args[i] == "--preview") {
            a.preview = true;
            a.previewOptions.output = value(i);
        } else if (args[i] == "--resources") {
            a.previewOptions.resources = value(i);
        } else if (args[i] == "--scale") {
            a.previewOptions.scale = parseScale(value(i));
        } else if (args[i] == "--lit") {
            a.previewOptions.lit = true;
        } else if (args[i] == "--version") {
            a.previewOptions.version = value(i);
        } else if (args[i] == "--program") {
            a.previewOptions.programNumber = value(i);
            a.previewOptions.programName = value(i);
        } else {
            throw std::invalid_argument("unknown argument " + args[i]);
        }
    }
    if (a.font.empty()) throw std::invalid_argument("--font is required");
    if (a.preview ? a.previewOptions.resources.empty() : a.out.empty())
        throw std::invalid_argument(a.preview ? "--preview needs --resources" : "--out is required");
    return a;
}

// Any fault of the printed labels stops the build with one line per fault.
void checkPrintOrThrow(const artgen::Typeface& type) {
    cairo_surface_t* scratch = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1);
    cairo_t* cr = cairo_create(scratch);
    const std::vector<std::string> faults = artgen::checkPrint(cr, type);
    cairo_destroy(cr);
    cairo_surface_destroy(scratch);
    if (faults.empty()) return;
    std::string message = "the panel's print does not fit the layout:";
    for (const std::string& fault : faults) message += "\n  " + fault;
    throw std::runtime_error(message);
}

}  // namespace

int main(int argc, char** argv) {
    Arguments args;
    try {
        args = parse(argc, argv);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "rz-artgen: %s\n%s", e.what(), kUsage);
        return 2;
    }
    try {
        const artgen::Typeface type(args.font);
        if (args.preview) {
            artgen::writePreview(args.previewOptions, type);
        } else {
            checkPrintOrThrow(type);
            artgen::writeArtwork(args.out, type);
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "rz-artgen: %s\n", e.what());
        return 1;
    }
    return 0;
}
