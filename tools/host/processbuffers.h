#pragma once
// Everything one process call needs: N output channels on one output bus (no input bus) in 32 or
// 64 bits, the input and output events, the input and output parameter changes and a transport
// context. Storage is sized for `maxFrames` at construction.

#include <vector>

#include "host/eventlist.h"
#include "host/parameterchanges.h"
#include "pluginterfaces/vst/ivstaudioprocessor.h"
#include "pluginterfaces/vst/ivstprocesscontext.h"

namespace rzhost {

class ProcessBuffers {
public:
    static constexpr double kDefaultTempo = 120.0;

    ProcessBuffers(Steinberg::int32 channels, Steinberg::int32 maxFrames,
                   Steinberg::Vst::SymbolicSampleSizes sampleSize, double sampleRate);
    ProcessBuffers(const ProcessBuffers&) = delete;
    ProcessBuffers& operator=(const ProcessBuffers&) = delete;

    // Readies the data of a block of `frames` at the current project time: outputs silenced,
    // output events and changes emptied. Null when `frames` is negative or above maxFrames.
    Steinberg::Vst::ProcessData* beginBlock(Steinberg::int32 frames);
    // Ends the block: the input events and changes are consumed and project time moves on.
    void endBlock();

    Steinberg::Vst::ProcessData& data() { return processData; }
    EventList& inputEvents() { return eventsIn; }
    EventList& outputEvents() { return eventsOut; }
    ParameterChanges& inputChanges() { return changesIn; }
    ParameterChanges& outputChanges() { return changesOut; }
    Steinberg::Vst::ProcessContext& context() { return processContext; }

    void setTempo(double beatsPerMinute);
    void setProjectTime(Steinberg::Vst::TSamples samples);
    // Without a context the plug-in sees a null process context, as with a host that has none.
    void attachContext(bool attached);

    // A sample of the last block, widened to double whatever the processing size; 0 outside the buffers.
    double sample(Steinberg::int32 channel, Steinberg::int32 frame) const;
    // The frames of the last block on one channel.
    std::vector<double> channel(Steinberg::int32 index) const;

    Steinberg::int32 channelCount() const { return channels; }
    Steinberg::int32 maxFrameCount() const { return maxFrames; }
    Steinberg::int32 frameCount() const { return processData.numSamples; }
    bool is64Bit() const { return sampleSize == Steinberg::Vst::kSample64; }

private:
    void updateMusicalPosition();

    const Steinberg::int32 channels;
    const Steinberg::int32 maxFrames;
    const Steinberg::Vst::SymbolicSampleSizes sampleSize;

    std::vector<float> storage32;
    std::vector<double> storage64;
    std::vector<float*> channels32;
    std::vector<double*> channels64;

    Steinberg::Vst::AudioBusBuffers outputBus;
    EventList eventsIn;
    EventList eventsOut;
    ParameterChanges changesIn;
    ParameterChanges changesOut;
    Steinberg::Vst::ProcessContext processContext{};
    bool contextAttached = true;
    Steinberg::Vst::ProcessData processData;
};

}  // namespace rzhost
