#pragma once
// The plug-in played live: each block's MIDI turned into what a DAW hands a VST 3 instrument
// (note events; controllers, channel pressure and pitch bend as changes of the parameters the
// plug-in maps them to), one process call, and its two outputs copied to the device. Everything
// the audio thread needs is sized when the plug-in is set up.

#include <array>
#include <atomic>
#include <string>

#include "render/pluginsession.h"
#include "standalone/audiodevice.h"
#include "standalone/rendergate.h"

namespace rzstandalone {

class LiveInstrument : public AudioRenderer {
public:
    static constexpr int kChannels = 16;
    // MIDI controllers 0..127, then channel pressure and pitch bend as the plug-in numbers them.
    static constexpr int kControllers = 130;
    static constexpr int kNoParameter = -1;

    // The session must have loaded the plug-in; it outlives this object.
    explicit LiveInstrument(rzrender::PluginSession& session);

    bool prepare(double sampleRate, int maxFrames, std::string& error) override;
    void render(const MidiMessage* midi, int midiCount, float* left, float* right, int frames) noexcept override;

    // Stops processing; the plug-in is then free for the main thread (state, teardown).
    void halt();

    // The parameter that controller `number` on `channel` moves, or kNoParameter. A controller on a
    // channel the plug-in maps nothing to moves what it moves on the first channel, so a keyboard
    // sending on any channel has its wheels and pedals.
    int parameterFor(int channel, int number) const { return controllerTable[channel][number]; }
    // Messages the plug-in could not take (its event list or parameter queues were full) and
    // messages it has no use for (program change, a controller mapped to nothing).
    unsigned long long dropped() const { return dropCount.load(std::memory_order_relaxed); }

private:
    void readControllerMap();
    bool queue(const MidiMessage& message) noexcept;
    bool queueController(int channel, int number, double value, int frame) noexcept;

    rzrender::PluginSession& session;
    RenderGate gate;
    std::array<std::array<int, kControllers>, kChannels> controllerTable{};
    int maxBlockFrames = 0;
    std::atomic<unsigned long long> dropCount{0};
};

}  // namespace rzstandalone
