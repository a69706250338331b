/*
 * Checks the editor layout tables against an expected copy kept in this file. The picture list
 * must match kBitmaps entry by entry, and the three window-wide controls must come first. Each
 * written row must follow them in order, with its class, parameter, tag, area, picture and
 * top-left corner. The geometry tests then check that each control is one frame of its picture and
 * that areas and controls stay inside the window, apart from each other and clear of the corner
 * resizer. Finally, each parameter below kNumParams must have exactly one labelled control.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "rz.layout.h"
#include "rz.param.h"

using layout::Area;
using layout::Bitmap;
using layout::Control;
using layout::ControlClass;
using layout::Rect;

namespace {

// The pictures the editor loads, in its order, with their frame counts.
struct PictureRow {
    const char* file;
    int frames;
};
// Index i here must name the same picture as layout::kBitmaps[i], because the test walks both
// arrays side by side and stops at once if their lengths differ.
const PictureRow kPictures[] = {
    {"back.jpg", 1},           {"knob.png", 65},          {"knob_small.png", 65}, {"prev.png", 2},
    {"next.png", 2},           {"learn.png", 2},          {"unlearn.png", 2},     {"button_pale_off.png", 2},
    {"button_pale_on.png", 2}, {"handle_v.png", 1},       {"led.png", 1},         {"octave_up.png", 2},
    {"sustain.png", 2},        {"electric_piano.png", 2}, {"clavi.png", 2},       {"piano.png", 2},
    {"harmonics.png", 2},      {"tremolo.png", 2},        {"brass.png", 2},       {"organ.png", 2},
    {"vibrato_off.png", 2},    {"chorus.png", 2},         {"strings1.png", 2},    {"strings2.png", 2},
    {"ar_variable.png", 2},
};

// One row of the editor's layout: the class, the top-left corner (or the rectangle for controls
// that have no picture), the picture, the parameter index or marker, the tag and the area.
struct LayoutRow {
    // Written rows start at 1, because row 0 marks a window-wide control (see isWindowWide).
    int row;
    ControlClass kind;
    Rect place;  // only left and top count for controls with a picture
    const char* picture;
    // Values are compared with Control::param exactly as written; negative ones such as -56 are
    // markers, and None means no parameter at all.
    int param;
    // Only a few rows carry a tag; for the two lamps it equals the negated marker (marker -58, tag
    // 58).
    int tag;
    Area area;
};

// Short aliases keep each kLayout row on one line.
constexpr ControlClass Preset = ControlClass::IWXPresetMenu, Utility = ControlClass::IWXUtilityKick,
                       Options = ControlClass::IWXOptionMenu, Text = ControlClass::ITextControl,
                       Learn = ControlClass::IWXSwitchMidiLearn, Kick = ControlClass::IWXButtonKick,
                       Knob = ControlClass::IWXKnobControl, Lamp = ControlClass::IBitmapControl,
                       Fader = ControlClass::IWXFaderVControl, Switch = ControlClass::IWXSwitchControl;
constexpr int None = layout::kNoParameter, NoTag = layout::kNoTag;
const char* const Large = "knob.png";
const char* const Small = "knob_small.png";
const char* const Pale = "button_pale_off.png";
const char* const Handle = "handle_v.png";
const char* const Led = "led.png";

// Entry i must match layout::kControls[kWindowControls + i]. Rows without a picture give the full
// rectangle; rows with one give only the corner, since the size is checked against the picture
// elsewhere.
const LayoutRow kLayout[] = {
    {1, Preset, {604, 36, 1088, 76}, nullptr, None, NoTag, Area::Header},
    {2, Utility, {556, 34}, "prev.png", -56, NoTag, Area::Header},
    {3, Utility, {656, 34}, "next.png", -57, NoTag, Area::Header},
    {4, Options, {1096, 36, 1192, 76}, nullptr, None, NoTag, Area::Header},
    {5, Text, {448, 40, 512, 72}, nullptr, None, NoTag, Area::Header},
    {6, Learn, {1200, 34}, "learn.png", None, 54, Area::Header},
    {7, Kick, {104, 128}, Pale, 30, NoTag, Area::Global},
    {8, Kick, {104, 256}, Pale, 29, NoTag, Area::Global},
    {9, Knob, {256, 200}, Large, 4, NoTag, Area::Tuning},
    {10, Knob, {360, 208}, Small, 5, NoTag, Area::Tuning},
    {11, Knob, {448, 208}, Small, 6, NoTag, Area::Tuning},
    {12, Lamp, {376, 144}, Led, -58, 58, Area::Tuning},
    {13, Lamp, {464, 144}, Led, -59, 59, Area::Tuning},
    {14, Knob, {592, 144}, Small, 8, NoTag, Area::Tone},
    {15, Knob, {592, 264}, Small, 9, NoTag, Area::Tone},
    {16, Knob, {752, 144}, Small, 11, NoTag, Area::Tone},
    {17, Knob, {752, 264}, Small, 10, NoTag, Area::Tone},
    {18, Knob, {888, 208}, Small, 2, NoTag, Area::Output},
    {19, Fader, {958, 132}, Handle, 0, NoTag, Area::Output},
    {20, Fader, {1070, 132}, Handle, 1, NoTag, Area::Output},
    {21, Knob, {1136, 208}, Small, 3, NoTag, Area::Output},
    {22, Switch, {1236, 160}, "octave_up.png", 7, NoTag, Area::Output},
    {23, Switch, {64, 496}, "sustain.png", 12, NoTag, Area::Percussive},
    {24, Switch, {128, 496}, "electric_piano.png", 13, NoTag, Area::Percussive},
    {25, Switch, {192, 496}, "clavi.png", 14, NoTag, Area::Percussive},
    {26, Switch, {256, 496}, "piano.png", 15, NoTag, Area::Percussive},
    {27, Switch, {320, 496}, "harmonics.png", 16, NoTag, Area::Percussive},
    {28, Switch, {384, 496}, "tremolo.png", 17, NoTag, Area::Percussive},
    {29, Knob, {544, 480}, Large, 18, NoTag, Area::Percussive},
    {30, Knob, {544, 600}, Large, 19, NoTag, Area::Percussive},
    {31, Knob, {136, 680}, Small, 31, NoTag, Area::Percussive},
    {32, Knob, {200, 680}, Small, 32, NoTag, Area::Percussive},
    {33, Knob, {264, 680}, Small, 33, NoTag, Area::Percussive},
    {34, Knob, {328, 680}, Small, 34, NoTag, Area::Percussive},
    {35, Switch, {672, 496}, "brass.png", 20, NoTag, Area::Ensemble},
    {36, Switch, {736, 496}, "organ.png", 21, NoTag, Area::Ensemble},
    {37, Switch, {800, 496}, "vibrato_off.png", 22, NoTag, Area::Ensemble},
    {38, Switch, {864, 496}, "chorus.png", 23, NoTag, Area::Ensemble},
    {39, Switch, {928, 496}, "strings1.png", 24, NoTag, Area::Ensemble},
    {40, Switch, {992, 496}, "strings2.png", 25, NoTag, Area::Ensemble},
    {41, Switch, {1056, 496}, "ar_variable.png", 26, NoTag, Area::Ensemble},
    {42, Knob, {1216, 480}, Large, 27, NoTag, Area::Ensemble},
    {43, Knob, {1216, 600}, Large, 28, NoTag, Area::Ensemble},
    {44, Knob, {680, 680}, Small, 35, NoTag, Area::Ensemble},
    {45, Knob, {744, 680}, Small, 36, NoTag, Area::Ensemble},
    {46, Knob, {872, 680}, Small, 37, NoTag, Area::Ensemble},
    {47, Knob, {936, 680}, Small, 38, NoTag, Area::Ensemble},
    {48, Knob, {1000, 680}, Small, 39, NoTag, Area::Ensemble},
    {49, Knob, {80, 840}, Small, 40, NoTag, Area::Controllers},
    {50, Knob, {168, 840}, Small, 41, NoTag, Area::Controllers},
    {51, Knob, {256, 840}, Small, 42, NoTag, Area::Controllers},
    {52, Knob, {384, 840}, Small, 43, NoTag, Area::BrassEnvelope},
    {53, Knob, {472, 840}, Small, 44, NoTag, Area::BrassEnvelope},
    {54, Knob, {560, 840}, Small, 45, NoTag, Area::BrassEnvelope},
    {55, Knob, {648, 840}, Small, 46, NoTag, Area::BrassEnvelope},
    {56, Knob, {776, 840}, Small, 47, NoTag, Area::Vibrato},
    {57, Knob, {864, 840}, Small, 48, NoTag, Area::Vibrato},
    {58, Knob, {952, 840}, Small, 49, NoTag, Area::Vibrato},
    {59, Knob, {1080, 840}, Small, 50, NoTag, Area::ChorusPhase},
    {60, Knob, {1168, 840}, Small, 51, NoTag, Area::ChorusPhase},
    {61, Kick, {1240, 824}, Pale, 52, NoTag, Area::ChorusPhase},
};

constexpr int kWindowControls = 3;  // the background, the size control and the corner resizer
// The whole panel, which must hold every control and every area.
constexpr Rect kWindow{0, 0, layout::kWidth, layout::kHeight};

// Returns an empty string for Bitmap::None, so a row with a null picture compares equal to a
// control that has none.
std::string fileOf(Bitmap bitmap) { return bitmap == Bitmap::None ? "" : layout::bitmapInfo(bitmap).file; }

std::string describe(const Control& c) {
    // Builds a trace message; a control with a null label gives just "row N".
    return "row " + std::to_string(c.row) + (c.label ? " " + std::string(c.label) : "");
}

// What a control covers on the panel: the program display draws in its two rectangles only, and
// the next-program button stands between them.
std::vector<Rect> footprint(const Control& c) {
    // The preset menu's bounds run from 604 to 1088 and so cover the next button at 656. Its real
    // footprint is the number part (604–652) and the name part (704–1088), which leave a 52-pixel
    // gap for that button.
    if (c.kind == ControlClass::IWXPresetMenu) return {layout::kProgramNumber, layout::kProgramName};
    return {c.bounds};
}

// Window-wide means row 0; ControlsLieInsideTheWindowAndTheirArea ties this to Area::Window.
bool isWindowWide(const Control& c) { return c.row == 0; }

TEST(Layout, PicturesAreTheEditorsInLoadOrder) {
    // Asserting, not expecting, so a length mismatch stops the test before either array is indexed
    // past its end.
    ASSERT_EQ(std::size(kPictures), layout::kBitmaps.size());
    for (size_t i = 0; i < layout::kBitmaps.size(); ++i) {
        const layout::BitmapInfo& b = layout::kBitmaps[i];
        SCOPED_TRACE(kPictures[i].file);
        EXPECT_STREQ(b.file, kPictures[i].file);
        EXPECT_EQ(b.frames, kPictures[i].frames);
        std::string highResolution = b.file;
        highResolution.insert(highResolution.rfind('.'), "@2x");
        EXPECT_EQ(b.file2x, highResolution);
        EXPECT_GT(b.width, 0);
        EXPECT_GT(b.height, 0);
    }
    // The background picture must be exactly the window's size, because it is drawn over the whole
    // panel.
    EXPECT_EQ(layout::bitmapInfo(Bitmap::Back).width, layout::kWidth);
    EXPECT_EQ(layout::bitmapInfo(Bitmap::Back).height, layout::kHeight);
    EXPECT_STREQ(layout::kFontFile, "Roboto-Regular.ttf");
}

TEST(Layout, WindowWideControlsComeFirst) {
    const Control& background = layout::kControls[0];
    EXPECT_EQ(background.kind, ControlClass::Background);
    EXPECT_EQ(background.bitmap, Bitmap::Back);
    EXPECT_EQ(background.bounds, kWindow);
    // The background is bound to no parameter.
    EXPECT_LT(background.param, 0);

    const Control& size = layout::kControls[1];
    EXPECT_EQ(size.kind, ControlClass::IWXSizeContextControl);
    EXPECT_EQ(size.bounds, kWindow);
    EXPECT_EQ(size.param, -55);

    const Control& corner = layout::kControls[2];
    EXPECT_EQ(corner.kind, ControlClass::IWXCornerResizer);
    // The square of the corner size in the window's bottom-right corner, shrunk by 1 on every side.
    EXPECT_EQ(corner.bounds, (Rect{1329, 961, 1359, 991}));
    // The corner bounds 1329–1359 by 961–991, grown by 1, give the square 1328–1360 by 960–992 at
    // the window's bottom-right edge. The clearance must hold both this square and the triangle.
    EXPECT_EQ(layout::kCornerTriangle, (Rect{1297, 929, 1351, 983}));
    EXPECT_TRUE(layout::kCornerClearance.contains(layout::kCornerTriangle));
    EXPECT_TRUE(layout::kCornerClearance.contains(corner.bounds));
}

TEST(Layout, RowsFollowTheWrittenLayoutInOrder) {
    // The total must be the three window controls plus one per written row; asserting here keeps
    // the loop inside kControls.
    ASSERT_EQ(layout::kControls.size(), kWindowControls + std::size(kLayout));
    for (size_t i = 0; i < std::size(kLayout); ++i) {
        const LayoutRow& expected = kLayout[i];
        const Control& c = layout::kControls[kWindowControls + i];
        SCOPED_TRACE("row " + std::to_string(expected.row));
        EXPECT_EQ(c.row, expected.row);
        EXPECT_EQ(c.kind, expected.kind);
        EXPECT_EQ(c.param, expected.param);
        EXPECT_EQ(c.tag, expected.tag);
        EXPECT_EQ(c.area, expected.area);
        EXPECT_EQ(fileOf(c.bitmap), expected.picture ? expected.picture : "");
        // With a picture, only the corner is compared, because width and height come from the
        // picture.
        if (expected.picture) {
            EXPECT_EQ(c.bounds.left, expected.place.left);
            EXPECT_EQ(c.bounds.top, expected.place.top);
        } else {
            EXPECT_EQ(c.bounds, expected.place);
        }
        // Kick buttons must have the pale "on" picture, and every other control must have none.
        EXPECT_EQ(c.onBitmap, expected.kind == Kick ? Bitmap::ButtonPaleOn : Bitmap::None);
    }
    EXPECT_EQ(layout::kProgramNumber, (Rect{604, 36, 652, 76}));
    EXPECT_EQ(layout::kProgramName, (Rect{704, 36, 1088, 76}));
}

TEST(Layout, EveryControlIsOneFrameOfItsPicture) {
    for (const Control& c : layout::kControls) {
        // Controls without a picture have free rectangles, and the background is checked against
        // the window instead.
        if (c.bitmap == Bitmap::None || c.kind == ControlClass::Background) continue;
        SCOPED_TRACE(describe(c));
        const layout::BitmapInfo& picture = layout::bitmapInfo(c.bitmap);
        EXPECT_EQ(c.bounds.width(), picture.width);
        // A fader's height is its track length, not its picture's height. The handle must be
        // shorter than half the track so it can move.
        if (c.kind == ControlClass::IWXFaderVControl) {
            EXPECT_EQ(c.bounds.height(), layout::kFaderTrackLength);
            EXPECT_LT(picture.height, layout::kFaderTrackLength / 2) << "the handle leaves the track room to travel";
        } else {
            EXPECT_EQ(c.bounds.height(), picture.height);
        }
        // The "on" picture must match the "off" one in size, or the control's footprint would
        // change when it switches.
        if (c.onBitmap != Bitmap::None) {
            EXPECT_EQ(layout::bitmapInfo(c.onBitmap).width, picture.width);
            EXPECT_EQ(layout::bitmapInfo(c.onBitmap).height, picture.height);
        }
    }
    // The learn switch swaps its picture for the unlearn one in place.
    EXPECT_EQ(layout::bitmapInfo(Bitmap::Unlearn).width, layout::bitmapInfo(Bitmap::Learn).width);
    EXPECT_EQ(layout::bitmapInfo(Bitmap::Unlearn).height, layout::bitmapInfo(Bitmap::Learn).height);
}

TEST(Layout, AreasAreDisjointTitledAndClearOfTheCorner) {
    for (size_t i = 0; i < layout::kAreas.size(); ++i) {
        const layout::AreaInfo& a = layout::kAreas[i];
        // The list must follow the enumeration's order, so indexing kAreas by an Area value finds
        // that area's row.
        EXPECT_EQ(static_cast<size_t>(a.area), i) << "areas are listed in their enumeration's order";
        EXPECT_TRUE(kWindow.contains(a.bounds));
        // The window area covers everything, so it takes part only in the containment check.
        if (a.area == Area::Window) continue;
        SCOPED_TRACE(a.title ? a.title : "header");
        // Only the header is untitled; every other area needs a title.
        EXPECT_EQ(a.title != nullptr, a.area != Area::Header);
        EXPECT_FALSE(a.bounds.overlaps(layout::kCornerClearance));
        // Each later area is compared once, so every pair is checked a single time.
        for (size_t k = i + 1; k < layout::kAreas.size(); ++k)
            EXPECT_FALSE(a.bounds.overlaps(layout::kAreas[k].bounds)) << "overlaps " << layout::kAreas[k].title;
    }
}

TEST(Layout, ControlsLieInsideTheWindowAndTheirArea) {
    for (const Control& c : layout::kControls) {
        SCOPED_TRACE(describe(c));
        EXPECT_TRUE(kWindow.contains(c.bounds));
        // Window-wide controls pass because they lie in Area::Window, which is the whole panel.
        EXPECT_TRUE(layout::areaInfo(c.area).bounds.contains(c.bounds));
        EXPECT_EQ(isWindowWide(c), c.area == Area::Window);
    }
}

TEST(Layout, NoTwoControlsOverlapAndTheCornerStaysClear) {
    // Starts after the window-wide controls, because they span the whole panel and would overlap
    // everything.
    for (size_t i = kWindowControls; i < layout::kControls.size(); ++i) {
        const Control& c = layout::kControls[i];
        for (const Rect& r : footprint(c)) {
            EXPECT_FALSE(r.overlaps(layout::kCornerClearance)) << describe(c);
            // Compares each rectangle of this footprint with every rectangle of each later
            // control, so the next button may sit in the gap inside the preset menu's bounds.
            for (size_t k = i + 1; k < layout::kControls.size(); ++k)
                for (const Rect& other : footprint(layout::kControls[k]))
                    EXPECT_FALSE(r.overlaps(other)) << describe(c) << " overlaps " << describe(layout::kControls[k]);
        }
    }
}

TEST(Layout, EveryParameterHasExactlyOneLabelledControl) {
    // Counts controls per parameter index.
    std::vector<int> controls(kNumParams, 0);
    for (const Control& c : layout::kControls) {
        // Negative values are markers or mean no parameter, so they are skipped.
        if (c.param < 0) continue;
        // Asserted before indexing, so an index out of range cannot write outside the vector.
        ASSERT_LT(c.param, kNumParams) << describe(c);
        ++controls[static_cast<size_t>(c.param)];
        EXPECT_NE(c.labelPlace, layout::LabelPlace::None) << describe(c);
        EXPECT_TRUE(c.label && *c.label) << describe(c);
    }
    // Exactly one, so a parameter with no control and a parameter with two both fail.
    for (int p = 0; p < kNumParams; ++p) EXPECT_EQ(controls[static_cast<size_t>(p)], 1) << "parameter " << p;
}

}  // namespace
