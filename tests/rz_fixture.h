#pragma once
// Drives a whole RZ instance the way the processing entry does, without a host: MIDI messages of
// a block first, then one render with two double channels. Per-user settings go to a fresh
// temporary home folder, never to the real user's files.

#include <stdlib.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "rz.h"

namespace rztest {

// Points HOME at a temporary folder for the life of the process (removed at exit), before any
// instrument reads its settings.
inline void useTemporaryHome() {
    struct TemporaryHome {
        std::string path;
        TemporaryHome() {
            char pattern[] = "/tmp/rz-test-home-XXXXXX";
            if (!mkdtemp(pattern)) std::abort();
            path = pattern;
            setenv("HOME", path.c_str(), 1);
            unsetenv("XDG_CONFIG_HOME");
            unsetenv("XDG_MUSIC_DIR");
        }
        ~TemporaryHome() {
            std::error_code ignored;
            std::filesystem::remove_all(path, ignored);
        }
    };
    static TemporaryHome home;
}

// A MIDI message at a sample position counted from the start of a render.
struct Event {
    int sample;
    std::uint8_t status, data1, data2;
};

inline Event noteOn(int sample, int key, int velocity = 100) {
    return {sample, 0x90, static_cast<std::uint8_t>(key), static_cast<std::uint8_t>(velocity)};
}
inline Event noteOff(int sample, int key) { return {sample, 0x80, static_cast<std::uint8_t>(key), 0}; }
inline Event controller(int sample, int number, int value) {
    return {sample, 0xB0, static_cast<std::uint8_t>(number), static_cast<std::uint8_t>(value)};
}
inline Event pitchBend(int sample, int lsb, int msb) {
    return {sample, 0xE0, static_cast<std::uint8_t>(lsb), static_cast<std::uint8_t>(msb)};
}

struct Stereo {
    std::vector<double> left, right;
    bool operator==(const Stereo& other) const { return left == other.left && right == other.right; }
};

class Instrument {
public:
    explicit Instrument(double sampleRate = 48000.0, int maxBlock = 512) {
        useTemporaryHome();
        plug = std::make_unique<RZ>(iplug::InstanceInfo{});
        plug->OnParamReset(iplug::kReset);
        setup(sampleRate, maxBlock);
    }

    RZ& rz() { return *plug; }

    // As a host's setupProcessing (which resets the engine) followed by setActive(true).
    void setup(double sampleRate, int maxBlock = 512) {
        reset(sampleRate, maxBlock);
        plug->OnActivate(true);
    }
    void reset(double sampleRate, int maxBlock = 512) {
        Steinberg::Vst::ProcessSetup wanted{Steinberg::Vst::kRealtime, Steinberg::Vst::kSample64, maxBlock, sampleRate};
        plug->SetupProcessing(wanted, stored);
    }

    // A parameter change as host automation delivers it: the value, then the hook.
    void set(int param, double value) {
        plug->GetParam(param)->Set(value);
        plug->OnParamChange(param);
    }

    void send(const Event& e, int offset) { plug->ProcessMidiMsg(iplug::IMidiMsg(offset, e.status, e.data1, e.data2)); }

    // Renders `frames` samples in blocks of `blockSize`; each event goes to the block holding its
    // sample, with its offset from that block's start.
    Stereo render(int frames, int blockSize = 512, const std::vector<Event>& events = {}) {
        Stereo out{std::vector<double>(frames, 0.0), std::vector<double>(frames, 0.0)};
        renderInto(out, blockSize, events);
        return out;
    }

    // The same into buffers the caller sized, so that rendering itself allocates nothing.
    void renderInto(Stereo& out, int blockSize, const std::vector<Event>& events = {}) {
        const int frames = static_cast<int>(out.left.size());
        size_t next = 0;
        for (int start = 0; start < frames; start += blockSize) {
            const int n = std::min(blockSize, frames - start);
            while (next < events.size() && events[next].sample < start + n) {
                send(events[next], events[next].sample - start);
                ++next;
            }
            double* channels[2] = {out.left.data() + start, out.right.data() + start};
            plug->ProcessBlock(nullptr, channels, n);
        }
    }

private:
    std::unique_ptr<RZ> plug;
    Steinberg::Vst::ProcessSetup stored{};
};

// Largest magnitude of a signal from `from` on.
inline double peak(const std::vector<double>& x, size_t from = 0) {
    double most = 0.0;
    for (size_t i = from; i < x.size(); ++i) most = std::max(most, std::fabs(x[i]));
    return most;
}

// Index of the first sample whose magnitude exceeds `threshold`, or -1.
inline int firstAbove(const std::vector<double>& x, double threshold = 0.0) {
    for (size_t i = 0; i < x.size(); ++i)
        if (std::fabs(x[i]) > threshold) return static_cast<int>(i);
    return -1;
}

// Magnitude of the Hann-windowed discrete-time Fourier transform of x[from, from + length) at hz.
inline double magnitudeAt(const std::vector<double>& x, size_t from, size_t length, double sampleRate, double hz) {
    const double kTwoPi = 6.283185307179586;
    double re = 0.0, im = 0.0;
    for (size_t i = 0; i < length; ++i) {
        const double window = 0.5 - 0.5 * std::cos(kTwoPi * static_cast<double>(i) / static_cast<double>(length));
        const double angle = kTwoPi * hz * static_cast<double>(i) / sampleRate;
        re += window * x[from + i] * std::cos(angle);
        im -= window * x[from + i] * std::sin(angle);
    }
    return std::hypot(re, im);
}

// Frequency of the strongest component between lo and hi Hz: a coarse scan, then a fine one around
// its best point.
inline double strongestFrequency(const std::vector<double>& x, size_t from, size_t length, double sampleRate, double lo,
                                 double hi) {
    auto scan = [&](double begin, double end, double step) {
        double best = begin, bestMagnitude = -1.0;
        for (double hz = begin; hz <= end; hz += step) {
            const double m = magnitudeAt(x, from, length, sampleRate, hz);
            if (m > bestMagnitude) {
                bestMagnitude = m;
                best = hz;
            }
        }
        return best;
    };
    const double kCoarseStep = 0.5, kFineStep = 0.01;
    const double coarse = scan(lo, hi, kCoarseStep);
    return scan(coarse - kCoarseStep, coarse + kCoarseStep, kFineStep);
}

inline double cents(double hz, double reference) { return 1200.0 * std::log2(hz / reference); }

}  // namespace rztest
