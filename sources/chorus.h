#pragma once

#include <memory>

#include "filter.h"
#include "lfo.h"

// Stereo modulated delay modelled on a bucket-brigade line: each channel runs through a line of
// 20 ms worth of stages, band-limited by a low-pass filter on both sides and resampled with cubic
// interpolation on the way in and out. The line clock ticks every `ratio` samples (0.125..1), so
// a line of N stages delays by N x ratio samples: 20 ms at ratio 1, 2.5 ms at 0.125.
class Chorus {
public:
    // Modulation source, updated once per tick by update(); its speed is set by the caller.
    LFO lfo;

    Chorus();
    ~Chorus();
    Chorus(const Chorus&) = delete;
    Chorus& operator=(const Chorus&) = delete;

    // Rebuilds the lines when the sample rate changes (allocates: never call it from the audio
    // thread), then recomputes the clock ratio as update() does.
    void init(double sr);
    // Silences the lines, filters and histories; line positions and the LFO keep running.
    void clear() noexcept;
    // Once per tick: advances the LFO and derives the line clock from it.
    void update() noexcept;
    // Reads one sample per channel from in[0..1] and writes each channel's delayed sample to
    // out[0..1]. Without lines out is left as the caller set it (cleared).
    void process(const double* in, double* out) noexcept;

    // Rest position of the modulation, 0..1.
    void setCentre(double value) noexcept { centre = value; }
    // Modulation depth, 0..1.
    void setDepth(double value) noexcept { depth = value; }
    double getRatio() const noexcept { return ratio; }
    int getStageCount() const noexcept { return stages; }

private:
    static constexpr int kHistoryLength = 4;

    // The two channels side by side, element c for channel c: every operation on a pair does to
    // each channel what it alone would see. Both lines are clocked at one ratio from the same
    // start, so one stage index and one clock serve both.
    typedef FilterPair::Pair Pair;

    LowPass bandLimit;  // the settings of the filters on both sides of both lines
    FilterPair inputFilter, outputFilter;
    Pair inputHistory[kHistoryLength] = {};   // filtered input, oldest first
    Pair outputHistory[kHistoryLength] = {};  // stages read out, filtered, oldest first
    std::unique_ptr<Pair[]> line;
    int index = 0;       // current stage
    double clock = 0.0;  // time of the next tick past this sample's end, 0 <= clock < ratio
    int stages = 0;
    double ratio = 1.0;  // samples between two line clock ticks
    double inverseRatio = 1.0;
    double sampleRate = 0.0;
    double centre;
    double depth;

    static void push(Pair (&history)[kHistoryLength], Pair value) noexcept;
    // Catmull-Rom interpolation between p[1] (t = 0) and p[2] (t = 1).
    static Pair hermite(const Pair (&p)[kHistoryLength], double t) noexcept;
};

inline void Chorus::push(Pair (&history)[kHistoryLength], Pair value) noexcept {
    for (int i = 0; i + 1 < kHistoryLength; ++i) history[i] = history[i + 1];
    history[kHistoryLength - 1] = value;
}

inline Chorus::Pair Chorus::hermite(const Pair (&p)[kHistoryLength], double t) noexcept {
    const Pair c1 = (p[2] - p[0]) * 0.5;
    const Pair c2 = p[0] - 2.5 * p[1] + 2.0 * p[2] - 0.5 * p[3];
    const Pair c3 = (p[3] - p[0]) * 0.5 + 1.5 * (p[1] - p[2]);
    return ((c3 * t + c2) * t + c1) * t + p[1];
}

// Every clock tick inside this sample reads the oldest stage and overwrites it with the input
// as it was at the tick's instant, so each stage is exactly `stages` ticks old when read.
inline void Chorus::process(const double* in, double* out) noexcept {
    if (stages <= 0) return;
    push(inputHistory, inputFilter.process(Pair{in[0], in[1]}));
    double t = clock;
    while (t < 1.0) {
        index = (index == 0 ? stages : index) - 1;
        const Pair atTick = hermite(inputHistory, t);
        push(outputHistory, outputFilter.process(line[index]));
        line[index] = atTick;
        t += ratio;
    }
    clock = t - 1.0;
    const Pair wet = hermite(outputHistory, 1.0 - clock * inverseRatio);
    out[0] = wet[0];
    out[1] = wet[1];
}
