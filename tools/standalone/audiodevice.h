#pragma once
// The sound card and MIDI input as the instrument sees them, whatever drives them (a JACK server
// or ALSA directly): the device asks its renderer to get ready for a sample rate and a largest
// block, then calls it on its audio thread once per block with the MIDI that arrived for it.

#include <cstdint>
#include <string>

#include "standalone/midimessage.h"

namespace rzstandalone {

class AudioRenderer {
public:
    virtual ~AudioRenderer() = default;
    // Off the audio thread, while no block is being rendered: sets up for this rate and block.
    // False, with a reason, when the renderer cannot run so.
    virtual bool prepare(double sampleRate, int maxFrames, std::string& error) = 0;
    // On the audio thread: no allocation, no lock, no exception. `midi` is ordered by frame.
    virtual void render(const MidiMessage* midi, int midiCount, float* left, float* right, int frames) noexcept = 0;
};

// What the audio thread did so far; read on any thread.
struct DeviceStats {
    std::uint64_t xruns = 0;
    std::uint64_t blocks = 0;
    // The audio thread's time in the renderer as a share of the time the blocks last, on average
    // and in the busiest block.
    double meanLoad = 0.0;
    double peakLoad = 0.0;
    std::uint64_t midiDropped = 0;
};

class AudioDevice {
public:
    virtual ~AudioDevice() = default;

    // Opens the device, prepares the renderer and starts the audio thread. On failure nothing
    // stays open and the error says what went wrong in words for the user.
    virtual bool start(AudioRenderer& renderer, std::string& error) = 0;
    // Stops the audio thread and closes the device; the renderer is not called afterwards.
    virtual void stop() = 0;

    // Lines for the user: the MIDI input, the audio outputs and where they are connected.
    virtual std::string describe() const = 0;
    virtual DeviceStats stats() const = 0;
    virtual double sampleRate() const = 0;
    virtual int blockFrames() const = 0;

    // A descriptor that becomes readable when the device has something to tell the main thread
    // (it failed, or its set-up changed), or -1. `failure` then says whether it can go on.
    virtual int noticeDescriptor() const { return -1; }
    // True, with a reason, once the device can no longer play (its server went away).
    virtual bool failure(std::string& reason) = 0;
    // Whether a device that failed may play again when started anew: a sound server that went
    // away may be restarting, a sound card that failed stays failed.
    virtual bool mayComeBack() const { return false; }
};

}  // namespace rzstandalone
