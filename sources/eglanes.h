#pragma once
// The voices' envelopes stepped side by side for a run of samples: their levels, targets and
// coefficients sit in lanes, four to a vector, and every sample moves all of them at once with
// each envelope's own arithmetic. An envelope whose stage ends hands its level back to its EG,
// which ends the stage, and the lane takes the new stage from it.

#include "eg.h"
#include "simdlane.h"

template <int Lanes>
class EGLanes {
public:
    static_assert(Lanes % kLaneWidth == 0, "whole vectors of lanes");

    // Takes an envelope into a lane for the next run; without one (a silent voice) the lane holds 0.
    // Idle and steady envelopes keep their level for the whole run.
    void load(int lane, EG* eg) noexcept;
    // Steps the moving envelopes through n samples; levels[i][lane] is each lane's level after the
    // step of sample i, as EG::update() leaves it.
    void run(int n, double (*levels)[Lanes]) noexcept;
    // Hands the moving envelopes their levels back.
    void store() noexcept;
    // The lane keeps exactly this level through the whole run.
    bool staysAt(int lane, double value) const noexcept { return moving[lane] == 0 && level[lane] == value; }

private:
    void takeStage(int lane) noexcept;
    // `ended` has bit k set when lane k of the group reached the end of its stage.
    void endStages(int group, int ended, double (*levels)[Lanes], int sample) noexcept;

    alignas(32) double level[Lanes] = {};
    alignas(32) double target[Lanes] = {};
    alignas(32) double coefficient[Lanes] = {};
    alignas(32) double lowerEnd[Lanes] = {};
    alignas(32) double upperEnd[Lanes] = {};
    alignas(32) long long moving[Lanes] = {};  // all bits set for a moving lane, else 0
    EG* envelope[Lanes] = {};
    bool groupMoves[Lanes / kLaneWidth] = {};
};

template <int Lanes>
void EGLanes<Lanes>::load(int lane, EG* eg) noexcept {
    envelope[lane] = nullptr;
    level[lane] = eg ? eg->getLevel() : 0.0;
    const bool moves = eg && eg->isOn() && !eg->isSteady();
    moving[lane] = moves ? -1 : 0;
    if (moves) {
        envelope[lane] = eg;
        takeStage(lane);
        groupMoves[lane / kLaneWidth] = true;
    }
}

template <int Lanes>
void EGLanes<Lanes>::takeStage(int lane) noexcept {
    const EG::Stage stage = envelope[lane]->stage();
    level[lane] = envelope[lane]->getLevel();
    target[lane] = stage.target;
    coefficient[lane] = stage.coefficient;
    lowerEnd[lane] = stage.lowerEnd;
    upperEnd[lane] = stage.upperEnd;
}

template <int Lanes>
RZ_LANE_INLINE void EGLanes<Lanes>::run(int n, double (*levels)[Lanes]) noexcept {
    for (int i = 0; i < n; ++i) {
        for (int g = 0; g < Lanes / kLaneWidth; ++g) {
            const int first = g * kLaneWidth;
            Lane now = loadLane(level + first);
            if (groupMoves[g]) {
                const LaneMask moves = loadMask(moving + first);
                const Lane stepped = now + (loadLane(target + first) - now) * loadLane(coefficient + first);
                now = select(moves, stepped, now);
                const LaneMask ended =
                    ((now >= loadLane(upperEnd + first)) | (now <= loadLane(lowerEnd + first))) & moves;
                storeLane(level + first, now);
                storeLane(levels[i] + first, now);
                if (any(ended)) endStages(g, bitsOf(ended), levels, i);
            } else {
                storeLane(levels[i] + first, now);
            }
        }
    }
}

template <int Lanes>
void EGLanes<Lanes>::endStages(int group, int ended, double (*levels)[Lanes], int sample) noexcept {
    for (int k = 0; k < kLaneWidth; ++k) {
        if (!(ended >> k & 1)) continue;
        const int lane = group * kLaneWidth + k;
        envelope[lane]->takeSteppedLevel(level[lane]);
        takeStage(lane);
        levels[sample][lane] = level[lane];
        if (!envelope[lane]->isOn()) {
            // An idle envelope stays where its release left it.
            envelope[lane] = nullptr;
            moving[lane] = 0;
        }
    }
}

template <int Lanes>
void EGLanes<Lanes>::store() noexcept {
    for (int lane = 0; lane < Lanes; ++lane)
        if (envelope[lane]) envelope[lane]->takeSteppedLevel(level[lane]);  // no end is reached here
    for (bool& moves : groupMoves) moves = false;
}
