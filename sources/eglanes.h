#pragma once
// Envelopes stepped side by side for a run of samples: their levels, targets and coefficients sit
// in lanes, four to a vector, and every sample moves all of them at once with each envelope's own
// arithmetic. An envelope whose stage ends hands its level back to its EG, which ends the stage,
// and the lane takes the new stage from it. The lanes stay loaded from run to run until something
// outside them changes an envelope.

#include <cmath>

#include "eg.h"
#include "simdlane.h"

template <int Lanes, int RunLength>
class EGLanes {
public:
    static_assert(Lanes % kLaneWidth == 0 && RunLength % kLaneWidth == 0, "whole vectors");

    // Takes an envelope into a lane; without one the lane holds 0. Idle and steady envelopes keep
    // their level for the whole run.
    void load(int lane, EG* eg) noexcept;
    // After loading lanes 0..count-1: the lanes up to the next whole vector hold 0, those beyond
    // are not run. Every run then writes its levels into `levels`, where the rows of groups that
    // do not move are written here, once.
    void seal(int count, double (*levels)[RunLength]) noexcept;
    // Steps the moving envelopes through n samples; levels[lane][i] is the lane's level after the
    // step of sample i, as EG::update() leaves it. Rows are written in whole vectors: up to n
    // rounded up to a multiple of four.
    void run(int n, double (*levels)[RunLength]) noexcept;
    // Hands the moving envelopes their levels back.
    void store() noexcept;
    // The lane keeps exactly this level through every run until the lanes are loaded again.
    bool staysAt(int lane, double value) const noexcept { return moving[lane] == 0 && level[lane] == value; }

private:
    void takeStage(int lane) noexcept;
    // `ended` has bit k set when lane k of the group reached the end of its stage.
    void endStages(int group, int ended) noexcept;
    // A group's stages, as vectors: they change only where a stage ends.
    struct GroupStage {
        Lane target, coefficient, lowerEnd, upperEnd;
        LaneMask moves;
    };
    GroupStage groupStage(int first) const noexcept;
    template <bool allMove, bool mayEnd>
    Lane step(int first, Lane now, GroupStage& stage) noexcept;
    template <bool allMove, bool mayEnd>
    void runGroup(int g, int n, double (*levels)[RunLength]) noexcept;
    bool groupAllMove(int g) const noexcept;
    // Whether a moving lane of the group is in a stage with an end: a decay towards its sustain
    // level has none, and its steps need no checks.
    bool groupHasEnds(int g) const noexcept;
    void hold(int lane, double (*levels)[RunLength]) const noexcept;

    alignas(32) double level[Lanes] = {};
    alignas(32) double target[Lanes] = {};
    alignas(32) double coefficient[Lanes] = {};
    alignas(32) double lowerEnd[Lanes] = {};
    alignas(32) double upperEnd[Lanes] = {};
    alignas(32) long long moving[Lanes] = {};  // all bits set for a moving lane, else 0
    EG* envelope[Lanes] = {};
    bool groupMoves[Lanes / kLaneWidth] = {};
    bool groupMayEnd[Lanes / kLaneWidth] = {};
    bool allMove[Lanes / kLaneWidth] = {};  // no lane of the group holds still
    int groups = 0;
};

template <int Lanes, int RunLength>
void EGLanes<Lanes, RunLength>::load(int lane, EG* eg) noexcept {
    envelope[lane] = nullptr;
    level[lane] = eg ? eg->getLevel() : 0.0;
    const bool moves = eg && eg->isOn() && !eg->isSteady();
    moving[lane] = moves ? -1 : 0;
    if (moves) {
        envelope[lane] = eg;
        takeStage(lane);
    }
}

template <int Lanes, int RunLength>
void EGLanes<Lanes, RunLength>::seal(int count, double (*levels)[RunLength]) noexcept {
    groups = (count + kLaneWidth - 1) / kLaneWidth;
    for (int lane = count; lane < groups * kLaneWidth; ++lane) load(lane, nullptr);
    for (int g = 0; g < groups; ++g) {
        groupMoves[g] = false;
        for (int k = 0; k < kLaneWidth; ++k) groupMoves[g] = groupMoves[g] || moving[g * kLaneWidth + k] != 0;
        groupMayEnd[g] = groupHasEnds(g);
        allMove[g] = groupAllMove(g);
        if (!groupMoves[g])
            for (int k = 0; k < kLaneWidth; ++k) hold(g * kLaneWidth + k, levels);
    }
}

template <int Lanes, int RunLength>
void EGLanes<Lanes, RunLength>::takeStage(int lane) noexcept {
    const EG::Stage stage = envelope[lane]->stage();
    level[lane] = envelope[lane]->getLevel();
    target[lane] = stage.target;
    coefficient[lane] = stage.coefficient;
    lowerEnd[lane] = stage.lowerEnd;
    upperEnd[lane] = stage.upperEnd;
}

template <int Lanes, int RunLength>
bool EGLanes<Lanes, RunLength>::groupHasEnds(int g) const noexcept {
    for (int lane = g * kLaneWidth; lane < (g + 1) * kLaneWidth; ++lane)
        if (moving[lane] && !(std::isnan(lowerEnd[lane]) && std::isnan(upperEnd[lane]))) return true;
    return false;
}

template <int Lanes, int RunLength>
bool EGLanes<Lanes, RunLength>::groupAllMove(int g) const noexcept {
    for (int lane = g * kLaneWidth; lane < (g + 1) * kLaneWidth; ++lane)
        if (!moving[lane]) return false;
    return true;
}

template <int Lanes, int RunLength>
RZ_LANE_INLINE typename EGLanes<Lanes, RunLength>::GroupStage EGLanes<Lanes, RunLength>::groupStage(
    int first) const noexcept {
    return {loadLane(target + first), loadLane(coefficient + first), loadLane(lowerEnd + first),
            loadLane(upperEnd + first), loadMask(moving + first)};
}

// One sample of the four lanes from `first`.
template <int Lanes, int RunLength>
template <bool allMove, bool mayEnd>
RZ_LANE_INLINE Lane EGLanes<Lanes, RunLength>::step(int first, Lane now, GroupStage& stage) noexcept {
    const Lane stepped = now + (stage.target - now) * stage.coefficient;
    now = allMove ? stepped : select(stage.moves, stepped, now);
    if (!mayEnd) return now;
    const LaneMask ended = ((now >= stage.upperEnd) | (now <= stage.lowerEnd)) & stage.moves;
    if (!any(ended)) return now;
    storeLane(level + first, now);
    endStages(first / kLaneWidth, bitsOf(ended));
    stage = groupStage(first);
    return loadLane(level + first);
}

// A lane that does not move keeps its level until the lanes are loaded again: its row is written
// once, when they are sealed.
template <int Lanes, int RunLength>
void EGLanes<Lanes, RunLength>::hold(int lane, double (*levels)[RunLength]) const noexcept {
    for (int i = 0; i < RunLength; ++i) levels[lane][i] = level[lane];
}

// Lane by lane through four samples at a time, which are turned from one vector per sample into
// one vector per lane.
template <int Lanes, int RunLength>
template <bool allMove, bool mayEnd>
RZ_LANE_INLINE void EGLanes<Lanes, RunLength>::runGroup(int g, int n, double (*levels)[RunLength]) noexcept {
    const int first = g * kLaneWidth;
    Lane now = loadLane(level + first);
    GroupStage stage = groupStage(first);
    for (int i = 0; i < n; i += kLaneWidth) {
        Lane samples[kLaneWidth];
        for (int j = 0; j < kLaneWidth; ++j) {
            if (i + j < n) now = step<allMove, mayEnd>(first, now, stage);
            samples[j] = now;
        }
        transpose(samples);
        for (int k = 0; k < kLaneWidth; ++k) storeLane(levels[first + k] + i, samples[k]);
    }
    storeLane(level + first, now);
}

template <int Lanes, int RunLength>
RZ_LANE_INLINE void EGLanes<Lanes, RunLength>::run(int n, double (*levels)[RunLength]) noexcept {
    for (int g = 0; g < groups; ++g) {
        if (!groupMoves[g]) continue;
        if (groupMayEnd[g])
            runGroup<false, true>(g, n, levels);
        else if (allMove[g])
            runGroup<true, false>(g, n, levels);
        else
            runGroup<false, false>(g, n, levels);
    }
}

template <int Lanes, int RunLength>
void EGLanes<Lanes, RunLength>::endStages(int group, int ended) noexcept {
    for (int k = 0; k < kLaneWidth; ++k) {
        if (!(ended >> k & 1)) continue;
        const int lane = group * kLaneWidth + k;
        envelope[lane]->takeSteppedLevel(level[lane]);
        takeStage(lane);
        if (!envelope[lane]->isOn()) {
            // An idle envelope stays where its release left it.
            envelope[lane] = nullptr;
            moving[lane] = 0;
        }
    }
    groupMayEnd[group] = groupHasEnds(group);
    allMove[group] = groupAllMove(group);
}

template <int Lanes, int RunLength>
void EGLanes<Lanes, RunLength>::store() noexcept {
    for (int lane = 0; lane < groups * kLaneWidth; ++lane)
        if (envelope[lane]) envelope[lane]->takeSteppedLevel(level[lane]);  // no end is reached here
}
