/*
 * Builds the editor's layout tables at compile time: the pictures, the framed areas, and the
 * controls. Each control comes from a small constexpr builder that fills every Control field from
 * a position, a picture and a parameter. Builders that place a picture take its top-left corner
 * and get the size from that picture's row, so the control's rectangle matches one frame of it.
 * The tables sit in an unnamed namespace and are copied into the exported kBitmaps, kAreas and
 * kControls. bitmapInfo and areaInfo index those copies by enum value, so each table's order must
 * follow its enum's order.
 */
#include "rz.layout.h"

#include "rz.param.h"

namespace layout {
namespace {

// Frame count shared by both knob pictures, large and small; each knob strip stacks this many
// frames.
constexpr int kKnobFrames = 65;
// Frame count for pictures with an off and an on frame: buttons, the learn switch and the rockers.
constexpr int kTwoStates = 2;

// Sizes follow the spacing of the layout: small knobs stand 64 apart in the register volume rows,
// a small knob's centre lines up with its lamp's and the large Total Tune knob's, the register
// rockers stand 64 apart, and the faders' centres sit evenly between the two pan knobs.
constexpr int kLargeKnob = 80;
constexpr int kSmallKnob = 64;
// Rockers are 56 wide and stand 64 apart, so 8 units separate neighbours. Sustain at x 64 spans
// 64..120, and the next rocker starts at 128.
constexpr int kRockerWidth = 56;
constexpr int kRockerHeight = 104;

// Indexed by static_cast of a Bitmap, so rows must stay in the enum's order. The array has
// kNumBitmaps rows, which stops before Bitmap::None. The background is a single frame as large as
// the window.
constexpr std::array<BitmapInfo, kNumBitmaps> kBitmapRows = {{
    {"back.jpg", "back@2x.jpg", 1, kWidth, kHeight},
    {"knob.png", "knob@2x.png", kKnobFrames, kLargeKnob, kLargeKnob},
    {"knob_small.png", "knob_small@2x.png", kKnobFrames, kSmallKnob, kSmallKnob},
    {"prev.png", "prev@2x.png", kTwoStates, 44, 44},
    {"next.png", "next@2x.png", kTwoStates, 44, 44},
    {"learn.png", "learn@2x.png", kTwoStates, 80, 44},
    {"unlearn.png", "unlearn@2x.png", kTwoStates, 80, 44},
    {"button_pale_off.png", "button_pale_off@2x.png", kTwoStates, 64, 44},
    {"button_pale_on.png", "button_pale_on@2x.png", kTwoStates, 64, 44},
    {"handle_v.png", "handle_v@2x.png", 1, 60, 32},
    {"led.png", "led@2x.png", 1, 32, 32},
    {"octave_up.png", "octave_up@2x.png", kTwoStates, kRockerWidth, kRockerHeight},
    {"sustain.png", "sustain@2x.png", kTwoStates, kRockerWidth, kRockerHeight},
    {"electric_piano.png", "electric_piano@2x.png", kTwoStates, kRockerWidth, kRockerHeight},
    {"clavi.png", "clavi@2x.png", kTwoStates, kRockerWidth, kRockerHeight},
    {"piano.png", "piano@2x.png", kTwoStates, kRockerWidth, kRockerHeight},
    {"harmonics.png", "harmonics@2x.png", kTwoStates, kRockerWidth, kRockerHeight},
    {"tremolo.png", "tremolo@2x.png", kTwoStates, kRockerWidth, kRockerHeight},
    {"brass.png", "brass@2x.png", kTwoStates, kRockerWidth, kRockerHeight},
    {"organ.png", "organ@2x.png", kTwoStates, kRockerWidth, kRockerHeight},
    {"vibrato_off.png", "vibrato_off@2x.png", kTwoStates, kRockerWidth, kRockerHeight},
    {"chorus.png", "chorus@2x.png", kTwoStates, kRockerWidth, kRockerHeight},
    {"strings1.png", "strings1@2x.png", kTwoStates, kRockerWidth, kRockerHeight},
    {"strings2.png", "strings2@2x.png", kTwoStates, kRockerWidth, kRockerHeight},
    {"ar_variable.png", "ar_variable@2x.png", kTwoStates, kRockerWidth, kRockerHeight},
}};

// Indexed by static_cast of an Area, so rows must follow the enum's order; each row also repeats
// its Area. A 16-unit gutter separates neighbouring areas, for example Global ending at 224 and
// Tuning starting at 240. Only Window and Header have no title.
constexpr std::array<AreaInfo, kNumAreas> kAreaRows = {{
    {Area::Window, {0, 0, kWidth, kHeight}, nullptr},
    {Area::Header, {44, 16, 1316, 96}, nullptr},
    {Area::Global, {44, 112, 224, 360}, "Global"},
    {Area::Tuning, {240, 112, 528, 360}, "Tuning"},
    {Area::Tone, {544, 112, 856, 360}, "Tone"},
    {Area::Output, {872, 112, 1316, 360}, "Output"},
    {Area::Percussive, {44, 384, 640, 780}, "Percussive"},
    {Area::Ensemble, {656, 384, 1316, 780}, "Ensemble"},
    {Area::Controllers, {44, 800, 336, 928}, "Controllers"},
    {Area::BrassEnvelope, {352, 800, 736, 928}, "Brass Envelope"},
    {Area::Vibrato, {752, 800, 1040, 928}, "Vibrato"},
    {Area::ChorusPhase, {1056, 800, 1316, 928}, "Chorus Phase"},
}};

// Precondition: bitmap must be a real picture, not Bitmap::None, because the table has no row for
// None.
constexpr const BitmapInfo& row(Bitmap bitmap) { return kBitmapRows[static_cast<std::size_t>(bitmap)]; }

// One frame of the picture with its top-left corner at (x, y).
constexpr Rect frameAt(int x, int y, Bitmap bitmap) { return {x, y, x + row(bitmap).width, y + row(bitmap).height}; }

// Spans the whole window with row 0 and no label. It serves the background picture and the
// size-context control, which passes a marker in the parameter slot.
constexpr Control windowControl(ControlClass kind, Bitmap bitmap, int param) {
    return {
        0, kind, {0, 0, kWidth, kHeight}, bitmap, Bitmap::None, param, kNoTag, Area::Window, nullptr, LabelPlace::None};
}

// The rectangle is one frame of the given picture at (x, y). For example, a small knob at (360,
// 208) gets {360, 208, 424, 272}. The label is printed centred below it.
constexpr Control knob(int rowNumber, int x, int y, Bitmap bitmap, int param, Area area, const char* label) {
    return {rowNumber,
            ControlClass::IWXKnobControl,
            frameAt(x, y, bitmap),
            bitmap,
            Bitmap::None,
            param,
            kNoTag,
            area,
            label,
            LabelPlace::Below};
}

// A knob using the 80 x 80 picture.
constexpr Control large(int rowNumber, int x, int y, int param, Area area, const char* label) {
    return knob(rowNumber, x, y, Bitmap::Knob, param, area, label);
}

// A knob using the 64 x 64 picture.
constexpr Control small(int rowNumber, int x, int y, int param, Area area, const char* label) {
    return knob(rowNumber, x, y, Bitmap::KnobSmall, param, area, label);
}

// A register or function switch: its picture carries its name.
constexpr Control rocker(int rowNumber, int x, int y, Bitmap bitmap, int param, Area area, const char* label) {
    // Bounds are one frame of the rocker picture. For example, Sustain at (64, 496) gives {64,
    // 496, 120, 600}. No label is printed on the panel because the picture shows it.
    return {rowNumber, ControlClass::IWXSwitchControl, frameAt(x, y, bitmap), bitmap, Bitmap::None, param, kNoTag, area,
            label,     LabelPlace::OnPicture};
}

// Bounds come from the off picture and the on picture goes to onBitmap. Both are 64 x 44, so one
// rectangle fits either state. For example, kick 7 at (104, 128) covers {104, 128, 168, 172}.
constexpr Control kick(int rowNumber, int x, int y, int param, Area area, const char* label) {
    return {rowNumber,
            ControlClass::IWXButtonKick,
            frameAt(x, y, Bitmap::ButtonPaleOff),
            Bitmap::ButtonPaleOff,
            Bitmap::ButtonPaleOn,
            param,
            kNoTag,
            area,
            label,
            LabelPlace::Below};
}

// Width comes from the handle (60) but height comes from the track length (184), not the 32-unit
// handle. For example, fader 19 at (958, 132) covers {958, 132, 1018, 316}. Every fader is placed
// in the Output area.
constexpr Control fader(int rowNumber, int x, int y, int param, const char* label) {
    return {rowNumber,
            ControlClass::IWXFaderVControl,
            {x, y, x + row(Bitmap::HandleV).width, y + kFaderTrackLength},
            Bitmap::HandleV,
            Bitmap::None,
            param,
            kNoTag,
            Area::Output,
            label,
            LabelPlace::Below};
}

// A lamp carries a negative marker in the parameter slot and a real tag, is always placed in
// Tuning, and has no label. The 32-unit lamp at x 376 centres on 392, the same centre as the Tune
// A knob at 360 with width 64.
constexpr Control lamp(int rowNumber, int x, int y, int marker, int tag) {
    return {rowNumber,
            ControlClass::IBitmapControl,
            frameAt(x, y, Bitmap::Led),
            Bitmap::Led,
            Bitmap::None,
            marker,
            tag,
            Area::Tuning,
            nullptr,
            LabelPlace::None};
}

// A header button with a single picture, a negative marker instead of a parameter, and no label.
constexpr Control utilityKick(int rowNumber, int x, int y, Bitmap bitmap, int marker) {
    return {rowNumber,
            ControlClass::IWXUtilityKick,
            frameAt(x, y, bitmap),
            bitmap,
            Bitmap::None,
            marker,
            kNoTag,
            Area::Header,
            nullptr,
            LabelPlace::None};
}

// For header controls that draw no picture and have no parameter; their rectangle is given as it
// is, not derived from a picture.
constexpr Control headerControl(int rowNumber, ControlClass kind, Rect bounds, const char* label, LabelPlace place) {
    return {rowNumber, kind, bounds, Bitmap::None, Bitmap::None, kNoParameter, kNoTag, Area::Header, label, place};
}

// In attach order: three row-0 controls, then rows 1..61 ascending, which is 64 entries in all.
// The program menu covers the union of number and name, {604, 36, 1088, 76}. Prev (556..600) sits
// left of the number, and Next (656..700) fits in the gap between the number's end at 652 and the
// name's start at 704.
constexpr std::array<Control, kNumControls> kControlRows = {{
    windowControl(ControlClass::Background, Bitmap::Back, kNoParameter),
    windowControl(ControlClass::IWXSizeContextControl, Bitmap::None, kSizeContextMarker),
    {0, ControlClass::IWXCornerResizer, kCornerResizer, Bitmap::None, Bitmap::None, kNoParameter, kNoTag, Area::Window,
     nullptr, LabelPlace::None},

    headerControl(1, ControlClass::IWXPresetMenu, kProgramNumber.united(kProgramName), nullptr, LabelPlace::None),
    utilityKick(2, 556, 34, Bitmap::Prev, kPreviousProgramMarker),
    utilityKick(3, 656, 34, Bitmap::Next, kNextProgramMarker),
    headerControl(4, ControlClass::IWXOptionMenu, {1096, 36, 1192, 76}, "Options", LabelPlace::Inside),
    headerControl(5, ControlClass::ITextControl, {448, 40, 512, 72}, nullptr, LabelPlace::None),
    {6, ControlClass::IWXSwitchMidiLearn, frameAt(1200, 34, Bitmap::Learn), Bitmap::Learn, Bitmap::None, kNoParameter,
     kLearnSwitchTag, Area::Header, "Learn", LabelPlace::OnPicture},

    kick(7, 104, 128, kChorusPhaseEnsemble, Area::Global, "Chorus Ens."),
    kick(8, 104, 256, kChorusPhasePercussive, Area::Global, "Chorus Perc."),

    large(9, 256, 200, kTotalTune, Area::Tuning, "Total Tune"),
    small(10, 360, 208, kTuneA, Area::Tuning, "Tune A"),
    small(11, 448, 208, kTuneB, Area::Tuning, "Tune B"),
    lamp(12, 376, 144, kTuneALampMarker, kTuneALampTag),
    lamp(13, 464, 144, kTuneBLampMarker, kTuneBLampTag),

    small(14, 592, 144, kBrassFc, Area::Tone, "Brass Cutoff"),
    small(15, 592, 264, kElectricPianoKeyClick, Area::Tone, "Key Click"),
    small(16, 752, 144, kToneEnsemble, Area::Tone, "Tone Ens."),
    small(17, 752, 264, kTonePercussive, Area::Tone, "Tone Perc."),

    small(18, 888, 208, kPanPercussive, Area::Output, "Pan Perc."),
    fader(19, 958, 132, kVolumePercussive, "Vol. Perc."),
    fader(20, 1070, 132, kVolumeEnsemble, "Vol. Ens."),
    small(21, 1136, 208, kPanEnsemble, Area::Output, "Pan Ens."),
    rocker(22, 1236, 160, Bitmap::OctaveUp, kOctaveUp, Area::Output, "Octave Up"),

    rocker(23, 64, 496, Bitmap::Sustain, kPercSustain, Area::Percussive, "Sustain"),
    rocker(24, 128, 496, Bitmap::ElectricPiano, kPercElectricPiano, Area::Percussive, "Electric Piano"),
    rocker(25, 192, 496, Bitmap::Clavi, kPercClavi, Area::Percussive, "Clavi"),
    rocker(26, 256, 496, Bitmap::Piano, kPercPiano, Area::Percussive, "Piano"),
    rocker(27, 320, 496, Bitmap::Harmonics, kPercHarmonics, Area::Percussive, "Harmonics"),
    rocker(28, 384, 496, Bitmap::Tremolo, kPercTremolo, Area::Percussive, "Tremolo"),
    large(29, 544, 480, kPercTremoloSpeed, Area::Percussive, "Tremolo Speed"),
    large(30, 544, 600, kPercDecay, Area::Percussive, "Decay"),
    small(31, 136, 680, kVolumeElectricPiano, Area::Percussive, "E. Piano"),
    small(32, 200, 680, kVolumeClavi, Area::Percussive, "Clavi"),
    small(33, 264, 680, kVolumePiano, Area::Percussive, "Piano"),
    small(34, 328, 680, kVolumeHarmonics, Area::Percussive, "Harmonics"),

    rocker(35, 672, 496, Bitmap::Brass, kEnsBrass, Area::Ensemble, "Brass"),
    rocker(36, 736, 496, Bitmap::Organ, kEnsOrgan, Area::Ensemble, "Organ"),
    rocker(37, 800, 496, Bitmap::VibratoOff, kEnsVibratoOff, Area::Ensemble, "Vibrato Off"),
    rocker(38, 864, 496, Bitmap::Chorus, kEnsChorus, Area::Ensemble, "Chorus"),
    rocker(39, 928, 496, Bitmap::Strings1, kEnsStrings1, Area::Ensemble, "Strings I"),
    rocker(40, 992, 496, Bitmap::Strings2, kEnsStrings2, Area::Ensemble, "Strings II"),
    rocker(41, 1056, 496, Bitmap::ARVariable, kEnsARVariable, Area::Ensemble, "A/R Variable"),
    large(42, 1216, 480, kEnsAttack, Area::Ensemble, "Attack"),
    large(43, 1216, 600, kEnsRelease, Area::Ensemble, "Release"),
    small(44, 680, 680, kVolumeBrass, Area::Ensemble, "Brass"),
    small(45, 744, 680, kVolumeOrgan, Area::Ensemble, "Organ"),
    small(46, 872, 680, kVolumeChorus, Area::Ensemble, "Chorus"),
    small(47, 936, 680, kVolumeStrings1, Area::Ensemble, "Strings I"),
    small(48, 1000, 680, kVolumeStrings2, Area::Ensemble, "Strings II"),

    small(49, 80, 840, kPitchBend, Area::Controllers, "Pitch Bend"),
    small(50, 168, 840, kModWheel, Area::Controllers, "Mod Wheel"),
    small(51, 256, 840, kVelocity, Area::Controllers, "Velocity"),
    small(52, 384, 840, kBrassPeak, Area::BrassEnvelope, "Peak"),
    small(53, 472, 840, kBrassEGIntensity, Area::BrassEnvelope, "Intensity"),
    small(54, 560, 840, kBrassAttack, Area::BrassEnvelope, "Attack"),
    small(55, 648, 840, kBrassDecay, Area::BrassEnvelope, "Decay"),
    small(56, 776, 840, kVibratoSpeed, Area::Vibrato, "Speed"),
    small(57, 864, 840, kVibratoChorusDepth, Area::Vibrato, "Chorus"),
    small(58, 952, 840, kVibratoStringsDepth, Area::Vibrato, "Strings"),
    small(59, 1080, 840, kChorusPhaseSpeed, Area::ChorusPhase, "Speed"),
    small(60, 1168, 840, kChorusPhaseDepth, Area::ChorusPhase, "Depth"),
    kick(61, 1240, 824, kChorusPhaseXStereo, Area::ChorusPhase, "X-Stereo"),
}};

}  // namespace

// Non-constexpr copies with external linkage, matching the header's extern declarations.
const std::array<BitmapInfo, kNumBitmaps> kBitmaps = kBitmapRows;
const std::array<AreaInfo, kNumAreas> kAreas = kAreaRows;
const std::array<Control, kNumControls> kControls = kControlRows;

// No range check: the value must be a picture, not Bitmap::None.
const BitmapInfo& bitmapInfo(Bitmap bitmap) { return kBitmaps[static_cast<std::size_t>(bitmap)]; }

// Looks up by enum value. Every Area value has a row because kNumAreas counts through ChorusPhase.
const AreaInfo& areaInfo(Area area) { return kAreas[static_cast<std::size_t>(area)]; }

}  // namespace layout
