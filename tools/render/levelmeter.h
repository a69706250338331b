#pragma once
// Peak and RMS level of each channel over a whole render.

#include <algorithm>
#include <cmath>
#include <vector>

namespace rzrender {

class LevelMeter {
public:
    explicit LevelMeter(int channels) : peaks(channels, 0.0), squares(channels, 0.0) {}

    void add(int channel, double sample) {
        peaks[channel] = std::max(peaks[channel], std::fabs(sample));
        squares[channel] += sample * sample;
    }
    void countFrames(long count) { frames += count; }

    int channels() const { return static_cast<int>(peaks.size()); }
    double peak(int channel) const { return peaks[channel]; }
    double rms(int channel) const { return frames > 0 ? std::sqrt(squares[channel] / frames) : 0.0; }

    // A level in dBFS, or -inf for silence.
    static double decibels(double level) { return level > 0 ? 20.0 * std::log10(level) : -INFINITY; }

private:
    std::vector<double> peaks;
    std::vector<double> squares;
    long frames = 0;
};

}  // namespace rzrender
