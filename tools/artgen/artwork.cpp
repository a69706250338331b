/*
 * Writes every bitmap in the layout table to image files at 1x and 2x. writeArtwork first writes
 * the panel background as a JPEG, then takes the remaining bitmap indices in enum order. For each
 * one, drawerFor picks a FrameDrawer and writeStrip paints every frame into one tall PNG strip,
 * each frame shifted down by its height and clipped to its own cell. Any bitmap that drawerFor
 * does not name falls through to rockerDrawer, which relies on a kTabColours entry and a control
 * in layout::kControls that shows the bitmap. Drawers keep the Typeface by reference, so they must
 * not outlive the type passed in.
 */
#include "artwork.h"

#include <algorithm>
#include <functional>
#include <stdexcept>

#include "canvas.h"
#include "palette.h"
#include "panelart.h"
#include "pictures.h"
#include "rz.layout.h"

namespace artgen {
namespace {

using layout::Bitmap;
using layout::BitmapInfo;

// Each scale writes one file: scale 1 goes to info.file and every other scale to info.file2x.
constexpr int kScales[] = {1, 2};
constexpr int kJpegQuality = 94;
// Total knob travel in degrees, centred on straight up, so frames run from -135 to +135.
constexpr double kKnobSweep = 270.0;

using FrameDrawer = std::function<void(cairo_t*, int frame)>;  // frame counts from 0

// The tab colour of each switch: the registers in their section's colour, the switches that change
// how a section plays in a lighter one of the same family.
struct TabColour {
    Bitmap bitmap;
    Colour colour;
};
constexpr TabColour kTabColours[] = {
    {Bitmap::OctaveUp, palette::kNeutralTab},      {Bitmap::Sustain, palette::kPercussiveLight},
    {Bitmap::ElectricPiano, palette::kPercussive}, {Bitmap::Clavi, palette::kPercussive},
    {Bitmap::Piano, palette::kPercussive},         {Bitmap::Harmonics, palette::kPercussive},
    {Bitmap::Tremolo, palette::kPercussiveLight},  {Bitmap::Brass, palette::kEnsemble},
    {Bitmap::Organ, palette::kEnsemble},           {Bitmap::VibratoOff, palette::kEnsembleLight},
    {Bitmap::Chorus, palette::kEnsemble},          {Bitmap::Strings1, palette::kEnsemble},
    {Bitmap::Strings2, palette::kEnsemble},        {Bitmap::ARVariable, palette::kEnsembleLight},
};

// The alternate picture of the learn switch names what it does then.
constexpr const char* kUnlearnCaption = "Unlearn";

// Searches the control table in order and returns the first control whose bitmap matches; its
// label becomes the caption that is drawn. If no control shows the bitmap, it throws, so the run
// stops instead of drawing a nameless picture.
const layout::Control& controlShowing(Bitmap bitmap) {
    const auto found = std::find_if(layout::kControls.begin(), layout::kControls.end(),
                                    [bitmap](const layout::Control& c) { return c.bitmap == bitmap; });
    if (found == layout::kControls.end()) throw std::logic_error("no control shows a switch picture");
    return *found;
}

FrameDrawer rockerDrawer(Bitmap bitmap, const Typeface& type) {
    const BitmapInfo& info = layout::bitmapInfo(bitmap);
    // Every bitmap that reaches the default branch of drawerFor is expected to have an entry here,
    // because the result is used directly.
    const auto tab = std::find_if(std::begin(kTabColours), std::end(kTabColours),
                                  [bitmap](const TabColour& t) { return t.bitmap == bitmap; });
    const Colour colour = tab->colour;
    const std::string name = controlShowing(bitmap).label;
    // info, colour and name are copied into the drawer so it still works after this function
    // returns; only type is held by reference. Frame 1 is the rocker switched on.
    return [&type, info, colour, name](cairo_t* cr, int frame) {
        drawRocker(cr, type, info.width, info.height, colour, name, frame == 1);
    };
}

FrameDrawer drawerFor(Bitmap bitmap, const Typeface& type) {
    const BitmapInfo& info = layout::bitmapInfo(bitmap);
    const double w = info.width, h = info.height;
    switch (bitmap) {
        case Bitmap::Knob:
        case Bitmap::KnobSmall:
            return [w, frames = info.frames](cairo_t* cr, int frame) {
                // Frames are spread evenly over the sweep. With 3 frames, frame 0 is at -135,
                // frame 1 at 0 and frame 2 at +135.
                drawKnob(cr, w, -kKnobSweep / 2.0 + kKnobSweep * frame / (frames - 1));
            };
        case Bitmap::Prev:
        case Bitmap::Next:
            return [w, h, forward = bitmap == Bitmap::Next](cairo_t* cr, int frame) {
                drawStepButton(cr, w, h, forward, frame == 1);
            };
        case Bitmap::Learn:
        case Bitmap::Unlearn: {
            // Learn takes its caption from its control's label and uses an amber lamp; Unlearn
            // prints the fixed caption with a red lamp. In both, frame 1 lights the lamp.
            const bool learn = bitmap == Bitmap::Learn;
            const std::string caption = learn ? controlShowing(Bitmap::Learn).label : kUnlearnCaption;
            const Colour lamp = learn ? palette::kLampAmber : palette::kLampRed;
            return [&type, w, h, caption, lamp](cairo_t* cr, int frame) {
                drawLampButton(cr, type, w, h, caption, lamp, frame == 1);
            };
        }
        case Bitmap::ButtonPaleOff:
        case Bitmap::ButtonPaleOn:
            return [w, h, on = bitmap == Bitmap::ButtonPaleOn](cairo_t* cr, int frame) {
                drawKick(cr, w, h, on, frame == 1);
            };
        case Bitmap::HandleV:
            // Single-look pictures ignore the frame index, so all frames in their strip are the
            // same.
            return [w, h](cairo_t* cr, int) { drawFaderHandle(cr, w, h); };
        case Bitmap::Led:
            return [w](cairo_t* cr, int) { drawLamp(cr, w); };
        default:
            return rockerDrawer(bitmap, type);
    }
}

void writeStrip(const std::string& folder, Bitmap bitmap, const Typeface& type) {
    const BitmapInfo& info = layout::bitmapInfo(bitmap);
    const FrameDrawer draw = drawerFor(bitmap, type);
    for (const int scale : kScales) {
        // One canvas holds all frames stacked vertically: width by height times frames, in design
        // units.
        Canvas canvas(info.width, info.height * info.frames, scale);
        cairo_t* cr = canvas.cr();
        for (int frame = 0; frame < info.frames; ++frame) {
            // Saving and restoring around each frame returns the context to its untranslated,
            // unclipped state. Without this, the translations would add up and each clip would
            // narrow the one before.
            cairo_save(cr);
            cairo_translate(cr, 0, static_cast<double>(frame) * info.height);
            cairo_rectangle(cr, 0, 0, info.width, info.height);
            cairo_clip(cr);
            draw(cr, frame);
            cairo_restore(cr);
        }
        canvas.writePng(folder + "/" + (scale == 1 ? info.file : info.file2x));
    }
}

// The background is opaque, so it is saved as a JPEG at quality 94 at each scale rather than as a
// PNG strip.
void writeBackground(const std::string& folder, const Typeface& type) {
    const BitmapInfo& info = layout::bitmapInfo(Bitmap::Back);
    for (const int scale : kScales) {
        Canvas canvas(info.width, info.height, scale);
        drawPanel(canvas, type);
        canvas.writeJpeg(folder + "/" + (scale == 1 ? info.file : info.file2x), kJpegQuality);
    }
}

}  // namespace

void writeArtwork(const std::string& folder, const Typeface& type) {
    writeBackground(folder, type);
    // Strips are written for indices 1 through kNumBitmaps minus 1, after the background; index 0
    // gets no strip here.
    for (int i = 1; i < layout::kNumBitmaps; ++i) writeStrip(folder, static_cast<Bitmap>(i), type);
}

}  // namespace artgen
