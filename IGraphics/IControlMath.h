#pragma once
// The arithmetic of the stock controls, apart from any window: which bitmap frame shows a value,
// how a drag, a wheel turn or a press moves a value, and how a corner drag scales the window.

namespace iplug {
class IParam;

namespace igraphics {

// Frame 1..nFrames for a normalised value: 1 + trunc(0.5 + value x (nFrames - 1)), limited to
// the frames; a bitmap of one frame (or fewer) always shows frame 1.
int FrameForValue(double value, int nFrames);

// Fine adjustment divides the movement by this much more.
constexpr double kFineGearingFactor = 10.0;

// A vertical drag of dY (downwards positive) over a control of the given height: moving up by
// gearing heights sweeps the whole range. Clamped to 0..1; a height that is not positive moves
// nothing.
double DragValue(double value, float dY, float height, double gearing, bool fine);

// Wheel steps for continuous values.
constexpr double kWheelStep = 0.01;
constexpr double kFineWheelStep = 0.001;
double WheelValue(double value, float delta, bool fine);

// One step of a stepped parameter in the direction's sign, from a normalised value.
double StepValue(const IParam& param, double normalized, int direction);

// The nearest value a stepped parameter takes; other values unchanged. A null parameter changes
// nothing.
double SnapToParamStep(const IParam* param, double normalized);

// A slider positions its value at pos between the ends of its track (zeroEnd gives 0, oneEnd 1),
// clamped to 0..1 and rounded to the nearest kSliderResolution. A track of no length gives 0.
constexpr double kSliderResolution = 0.001;
double SliderValueAtPosition(float pos, float zeroEnd, float oneEnd);

// A switch of nFrames adds 1 / (nFrames - 1) per press (1 for fewer than two frames) and wraps to 0
// once the sum passes kSwitchWrapLimit.
constexpr double kSwitchWrapLimit = 1.001;
double NextSwitchValue(double value, int nFrames);

// A scale limited to minScale..maxScale; NaN gives fallback.
float ClampScale(float scale, float fallback, float minScale, float maxScale);

// The draw scale while the window's corner is dragged: the corner follows the pointer along the
// axis it moved most. Positions are window pixels from the window's top-left corner, taken when
// the drag started (startX, startY at startScale) and now; the result is not yet limited.
float CornerDragScale(float startScale, float startX, float startY, float x, float y);

}  // namespace igraphics
}  // namespace iplug
