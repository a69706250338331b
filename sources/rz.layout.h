#pragma once
// The editor's layout as data: the pictures with their frame counts and sizes, the framed areas of
// the panel, and every control with its class, place, picture, parameter, tag and printed label.
// The editor's layout function places the controls from it and the artwork generator draws the
// pictures and the panel from it, so what is printed and what is placed cannot drift apart.
// Everything is in design units: 1360 x 992, origin top left, y growing downwards.

#include <array>
#include <cstddef>

namespace layout {

constexpr int kWidth = 1360;
constexpr int kHeight = 992;

// (left, top, right, bottom); right and bottom lie just outside.
struct Rect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;

    constexpr int width() const { return right - left; }
    constexpr int height() const { return bottom - top; }
    constexpr bool contains(const Rect& r) const {
        return r.left >= left && r.top >= top && r.right <= right && r.bottom <= bottom;
    }
    constexpr bool overlaps(const Rect& r) const {
        return r.left < right && left < r.right && r.top < bottom && top < r.bottom;
    }
    constexpr Rect united(const Rect& r) const {
        return {left < r.left ? left : r.left, top < r.top ? top : r.top, right > r.right ? right : r.right,
                bottom > r.bottom ? bottom : r.bottom};
    }
    constexpr bool operator==(const Rect& r) const {
        return left == r.left && top == r.top && right == r.right && bottom == r.bottom;
    }
};

// The pictures, in the order the editor loads them.
enum class Bitmap {
    Back,
    Knob,
    KnobSmall,
    Prev,
    Next,
    Learn,
    Unlearn,
    ButtonPaleOff,
    ButtonPaleOn,
    HandleV,
    Led,
    OctaveUp,
    Sustain,
    ElectricPiano,
    Clavi,
    Piano,
    Harmonics,
    Tremolo,
    Brass,
    Organ,
    VibratoOff,
    Chorus,
    Strings1,
    Strings2,
    ARVariable,
    None
};
constexpr int kNumBitmaps = static_cast<int>(Bitmap::None);

// A picture file: its frames are stacked vertically, each `width` x `height` design units; the
// 1x file has one pixel per design unit and the high-resolution file twice as many each way.
struct BitmapInfo {
    const char* file;
    const char* file2x;
    int frames;
    int width;
    int height;
};
extern const std::array<BitmapInfo, kNumBitmaps> kBitmaps;
const BitmapInfo& bitmapInfo(Bitmap bitmap);

constexpr const char* kFontFile = "Roboto-Regular.ttf";

// The regions of the panel that group controls. Each but the window and the header is framed by a
// printed line with its title.
enum class Area {
    Window,
    Header,
    Global,
    Tuning,
    Tone,
    Output,
    Percussive,
    Ensemble,
    Controllers,
    BrassEnvelope,
    Vibrato,
    ChorusPhase
};
constexpr int kNumAreas = static_cast<int>(Area::ChorusPhase) + 1;

struct AreaInfo {
    Area area;
    Rect bounds;
    const char* title;  // nullptr for the unframed window and header
};
extern const std::array<AreaInfo, kNumAreas> kAreas;
const AreaInfo& areaInfo(Area area);

// The editor's control classes.
enum class ControlClass {
    Background,  // the stock bitmap control showing "back.jpg"
    IWXSizeContextControl,
    IWXCornerResizer,
    IWXPresetMenu,
    IWXUtilityKick,
    IWXOptionMenu,
    ITextControl,
    IWXSwitchMidiLearn,
    IWXButtonKick,
    IWXKnobControl,
    IBitmapControl,
    IWXFaderVControl,
    IWXSwitchControl
};

// Where a control's label is printed.
enum class LabelPlace {
    None,       // nothing printed: the control shows its own text, or a neighbour names it
    Below,      // on the panel, centred under the control
    Inside,     // on the panel inside the control's rectangle: the control itself draws nothing
    OnPicture,  // on the control's own picture
};

// Bound to no parameter; every negative index means that to the toolkit.
constexpr int kNoParameter = -1;
constexpr int kNoTag = -1;

// Markers passed in place of a parameter index by controls bound to no parameter.
constexpr int kSizeContextMarker = -55;
constexpr int kPreviousProgramMarker = -56;
constexpr int kNextProgramMarker = -57;
constexpr int kTuneALampMarker = -58;
constexpr int kTuneBLampMarker = -59;

constexpr int kLearnSwitchTag = 54;
constexpr int kTuneALampTag = 58;
constexpr int kTuneBLampTag = 59;

// The program display draws the number and the name in two rectangles; the control covers both.
constexpr Rect kProgramNumber{604, 36, 652, 76};
constexpr Rect kProgramName{704, 36, 1088, 76};

// A fader covers its handle's width and the track's length. The handle's top travels from the
// track's top (maximum) to the track's end less the handle's height (minimum).
constexpr int kFaderTrackLength = 184;

// The corner resizer: its own square, the triangle it fills (clipped to the square) and the corner
// of the window that is kept free of anything else.
constexpr int kCornerSize = 32;
constexpr Rect kCornerResizer{1329, 961, 1359, 991};
constexpr Rect kCornerTriangle{1297, 929, 1351, 983};
constexpr Rect kCornerClearance{1297, 929, kWidth, kHeight};

struct Control {
    int row;  // its row in the layout, 1..61; 0 for the background, the size control and the resizer
    ControlClass kind;
    Rect bounds;      // one frame of its picture at its position, or its rectangle
    Bitmap bitmap;    // Bitmap::None for controls that draw no picture
    Bitmap onBitmap;  // the picture shown while the parameter is on (kick buttons); else Bitmap::None
    int param;        // parameter index, a negative marker, or kNoParameter
    int tag;          // kNoTag for controls attached without one
    Area area;
    const char* label;
    LabelPlace labelPlace;
};

constexpr int kNumControls = 64;
// In attach order: the background, the size control, the resizer, then rows 1..61.
extern const std::array<Control, kNumControls> kControls;

}  // namespace layout
