#pragma once
// Band-shaping register filters stepped side by side: each stage's coefficients and history sit in
// lanes, four to a vector, and every sample runs all lanes at once with each filter's own
// arithmetic. A lane that is off keeps its history and its anti-denormal sign untouched, as a
// filter that is not processed does.

#include "hplp.h"
#include "simdlane.h"

template <int Lanes>
class HPLPLanes {
public:
    static_assert(Lanes % kLaneWidth == 0, "whole vectors of lanes");
    static constexpr int kGroups = Lanes / kLaneWidth;

    // Takes a filter's coefficients and history into a lane.
    void load(int lane, const HPLP& filter) noexcept;
    void setOn(int lane, bool on) noexcept { running[lane] = on ? -1 : 0; }
    // One sample through every lane: in[g] holds the inputs of lanes 4g..4g+3, out[g] receives
    // their outputs (those of lanes that are off mean nothing).
    void process(const Lane* in, Lane* out) noexcept;

private:
    struct Stage {
        alignas(32) double a1[Lanes] = {}, a2[Lanes] = {}, b0[Lanes] = {}, b1[Lanes] = {};
        alignas(32) double x1[Lanes] = {}, x2[Lanes] = {}, y1[Lanes] = {}, y2[Lanes] = {};
    };

    static Lane runStage(Stage& stage, int first, Lane x, Lane offset, LaneMask on) noexcept;

    Stage stages[HPLP::kStageCount];
    alignas(32) double antiDenormal[Lanes] = {};
    alignas(32) long long running[Lanes] = {};  // all bits set for a lane that is on, else 0
};

template <int Lanes>
void HPLPLanes<Lanes>::load(int lane, const HPLP& filter) noexcept {
    for (int s = 0; s < HPLP::kStageCount; ++s) {
        Stage& stage = stages[s];
        stage.a1[lane] = filter.a1[s];
        stage.a2[lane] = filter.a2[s];
        stage.b0[lane] = filter.b0[s];
        stage.b1[lane] = filter.b1[s];
        stage.x1[lane] = filter.x1[s];
        stage.x2[lane] = filter.x2[s];
        stage.y1[lane] = filter.y1[s];
        stage.y2[lane] = filter.y2[s];
    }
    antiDenormal[lane] = filter.antiDenormal;
}

// HPLP::runStage lane by lane. A value is finite exactly when subtracting it from itself gives 0.
template <int Lanes>
RZ_LANE_INLINE Lane HPLPLanes<Lanes>::runStage(Stage& s, int first, Lane x, Lane offset, LaneMask on) noexcept {
    const Lane x1 = loadLane(s.x1 + first), x2 = loadLane(s.x2 + first);
    const Lane y1 = loadLane(s.y1 + first), y2 = loadLane(s.y2 + first);
    const Lane zero = broadcast(0.0);
    const Lane px1 = select(x1 - x1 == zero, x1 - offset, zero);
    const Lane px2 = x2 - offset;
    const Lane py1 = select(y1 - y1 == zero, y1 - offset, zero);
    const Lane py2 = y2 - offset;
    const Lane y = loadLane(s.b0 + first) * (x + px2) + loadLane(s.b1 + first) * px1 + loadLane(s.a1 + first) * py1 +
                   loadLane(s.a2 + first) * py2;
    storeLane(s.x2 + first, select(on, px1, x2));
    storeLane(s.x1 + first, select(on, x, x1));
    storeLane(s.y2 + first, select(on, py1, y2));
    storeLane(s.y1 + first, select(on, y, y1));
    return y;
}

template <int Lanes>
RZ_LANE_INLINE void HPLPLanes<Lanes>::process(const Lane* in, Lane* out) noexcept {
    for (int g = 0; g < kGroups; ++g) {
        const int first = g * kLaneWidth;
        const LaneMask on = loadMask(running + first);
        const Lane offset = loadLane(antiDenormal + first);
        storeLane(antiDenormal + first, select(on, -offset, offset));
        const Lane highPassed = runStage(stages[HPLP::kHighPassStage], first, in[g], offset, on);
        out[g] = runStage(stages[HPLP::kLowPassStage], first, highPassed, offset, on);
    }
}
