/*
 * Implements the value arithmetic of the stock controls as free functions on normalised values.
 * Each result is kept in 0..1, and non-finite input falls back to the current value, frame 1, 0 or
 * the fallback scale.
 */
#include "IControlMath.h"

#include <algorithm>
#include <cmath>

#include "IPlugParameter.h"

namespace iplug {
namespace igraphics {
namespace {

double Clamp01(double value) { return std::clamp(value, 0.0, 1.0); }

}  // namespace

int FrameForValue(double value, int nFrames) {
    if (nFrames <= 1 || !std::isfinite(value)) return 1;
    // With 3 frames, value 0.74 gives 1 + trunc(1.98) = 2, and 0.75 gives 1 + trunc(2.0) = 3.
    const double frame = 1.0 + std::trunc(0.5 + value * (nFrames - 1));
    return static_cast<int>(std::clamp(frame, 1.0, static_cast<double>(nFrames)));
}

double DragValue(double value, float dY, float height, double gearing, bool fine) {
    // The negated tests also reject NaN heights and gearings. Example: height 100, gearing 4, dY
    // -50 adds 50 / 100 / 4 = 0.125; fine mode adds 0.0125.
    if (!(height > 0.f) || !(gearing > 0.0) || !std::isfinite(dY)) return Clamp01(value);
    const double effectiveGearing = fine ? gearing * kFineGearingFactor : gearing;
    return Clamp01(value - dY / height / effectiveGearing);
}

double WheelValue(double value, float delta, bool fine) {
    if (!std::isfinite(delta)) return Clamp01(value);
    // A delta of 3 adds 0.03, or 0.003 when fine.
    return Clamp01(value + delta * (fine ? kFineWheelStep : kWheelStep));
}

double StepValue(const IParam& param, double normalized, int direction) {
    // Only the direction's sign counts; a direction of 0 moves nothing.
    const int sign = (direction > 0) - (direction < 0);
    const double real = param.FromNormalized(normalized) + sign * param.GetStep();
    return param.ToNormalized(param.Constrain(real));
}

double SnapToParamStep(const IParam* param, double normalized) {
    if (!param || !(param->GetFlags() & IParam::kFlagStepped)) return normalized;
    return param->ToNormalized(param->FromNormalized(normalized));
}

double SliderValueAtPosition(float pos, float zeroEnd, float oneEnd) {
    // The length is taken in double. Example: zeroEnd 110, oneEnd 10, pos 35 gives (35 - 110) /
    // -100 = 0.75.
    const double length = static_cast<double>(oneEnd) - zeroEnd;
    if (length == 0.0 || !std::isfinite(length) || !std::isfinite(pos)) return 0.0;
    const double value = Clamp01((pos - zeroEnd) / length);
    return std::round(value / kSliderResolution) * kSliderResolution;
}

double NextSwitchValue(double value, int nFrames) {
    const double step = nFrames < 2 ? 1.0 : 1.0 / (nFrames - 1);
    const double next = value + step;
    // With 3 frames the value goes 0, 0.5, 1, and then 1.5 passes the limit and wraps to 0. The
    // small margin above 1 lets a sum that rounding leaves just over 1 stay at 1.
    return next > kSwitchWrapLimit ? 0.0 : std::min(next, 1.0);
}

float ClampScale(float scale, float fallback, float minScale, float maxScale) {
    if (std::isnan(scale)) return fallback;
    return std::clamp(scale, minScale, maxScale);
}

float CornerDragScale(float startScale, float startX, float startY, float x, float y) {
    const float ratioX = startX > 0.f ? x / startX : 0.f;
    const float ratioY = startY > 0.f ? y / startY : 0.f;
    // Start (400, 300), now (600, 330): the ratios are 1.5 and 1.1, so the larger change of 1.5
    // wins. A start coordinate of 0 or less gives that axis a ratio of 0.
    const float ratio = std::fabs(ratioX - 1.f) >= std::fabs(ratioY - 1.f) ? ratioX : ratioY;
    return startScale * ratio;
}

}  // namespace igraphics
}  // namespace iplug
