/*
 * Holds the output audio, the event and parameter lists and the transport for one ProcessData that
 * is reused for every block. The constructor allocates one contiguous buffer for the chosen sample
 * size, slices it into channel pointers and points every ProcessData field at members of this
 * object. beginBlock clears the outputs and computes the musical position before the plug-in runs.
 * endBlock drops the input the plug-in has used and advances project time and continuous time by
 * the block length.
 */
#include "host/processbuffers.h"

#include <algorithm>

namespace rzhost {

using namespace Steinberg;

namespace {

constexpr double kSecondsPerMinute = 60.0;
constexpr int32 kTimeSignatureBeats = 4;
constexpr int32 kTimeSignatureUnit = 4;

}  // namespace

ProcessBuffers::ProcessBuffers(int32 channelCount, int32 maxFrameCount, Vst::SymbolicSampleSizes size,
                               double sampleRate)
    : channels(std::max(channelCount, 0)), maxFrames(std::max(maxFrameCount, 0)), sampleSize(size) {
    // All channels share one vector, and channel c starts at c times maxFrames. For example, 2
    // channels of 512 frames take 1024 samples, with the second channel starting at 512.
    const auto total = static_cast<std::size_t>(channels) * static_cast<std::size_t>(maxFrames);
    if (is64Bit()) {
        // Only the vector for the chosen sample size is filled; the other stays empty.
        storage64.assign(total, 0.0);
        for (int32 c = 0; c < channels; ++c)
            channels64.push_back(storage64.data() + static_cast<std::size_t>(c) * maxFrames);
        outputBus.channelBuffers64 = channels64.data();
    } else {
        storage32.assign(total, 0.f);
        for (int32 c = 0; c < channels; ++c)
            channels32.push_back(storage32.data() + static_cast<std::size_t>(c) * maxFrames);
        outputBus.channelBuffers32 = channels32.data();
    }
    outputBus.numChannels = channels;

    // The transport reports playing in 4/4 at the default tempo, with every time field marked
    // valid.
    processContext.state = Vst::ProcessContext::kPlaying | Vst::ProcessContext::kTempoValid |
                           Vst::ProcessContext::kTimeSigValid | Vst::ProcessContext::kProjectTimeMusicValid |
                           Vst::ProcessContext::kContTimeValid;
    processContext.sampleRate = sampleRate;
    processContext.tempo = kDefaultTempo;
    processContext.timeSigNumerator = kTimeSignatureBeats;
    processContext.timeSigDenominator = kTimeSignatureUnit;

    processData.processMode = Vst::kRealtime;
    processData.symbolicSampleSize = sampleSize;
    processData.numInputs = 0;
    processData.inputs = nullptr;
    processData.numOutputs = 1;
    processData.outputs = &outputBus;
    processData.inputEvents = &eventsIn;
    processData.outputEvents = &eventsOut;
    processData.inputParameterChanges = &changesIn;
    processData.outputParameterChanges = &changesOut;
    processData.processContext = &processContext;
}

Vst::ProcessData* ProcessBuffers::beginBlock(int32 frames) {
    if (frames < 0 || frames > maxFrames) return nullptr;
    // Both vectors are filled because the unused one is empty and costs nothing.
    std::fill(storage32.begin(), storage32.end(), 0.f);
    std::fill(storage64.begin(), storage64.end(), 0.0);
    outputBus.silenceFlags = 0;
    eventsOut.clear();
    changesOut.clear();
    updateMusicalPosition();
    processData.numSamples = frames;
    // When the context is detached, the plug-in gets a null processContext, but endBlock still
    // advances the time.
    processData.processContext = contextAttached ? &processContext : nullptr;
    return &processData;
}

void ProcessBuffers::endBlock() {
    eventsIn.clear();
    changesIn.clear();
    // numSamples is the length of this block, so project time moves exactly as far as the plug-in
    // processed.
    processContext.projectTimeSamples += processData.numSamples;
    processContext.continousTimeSamples += processData.numSamples;
}

void ProcessBuffers::setTempo(double beatsPerMinute) { processContext.tempo = beatsPerMinute; }

void ProcessBuffers::setProjectTime(Vst::TSamples samples) {
    processContext.projectTimeSamples = samples;
    processContext.continousTimeSamples = samples;
}

void ProcessBuffers::attachContext(bool attached) { contextAttached = attached; }

void ProcessBuffers::updateMusicalPosition() {
    if (processContext.sampleRate <= 0.0) return;
    const double seconds = static_cast<double>(processContext.projectTimeSamples) / processContext.sampleRate;
    // For example, 44100 samples at 44100 Hz and tempo 120 give 1 s × 120 / 60 = 2 quarter notes.
    // A sample rate of 0 or less keeps the previous value.
    processContext.projectTimeMusic = seconds * processContext.tempo / kSecondsPerMinute;
}

double ProcessBuffers::sample(int32 channel, int32 frame) const {
    // Reads outside the buffer give 0.0 instead of failing. The frame limit is the buffer size,
    // not the length of the last block.
    if (channel < 0 || channel >= channels || frame < 0 || frame >= maxFrames) return 0.0;
    const std::size_t at = static_cast<std::size_t>(channel) * maxFrames + frame;
    return is64Bit() ? storage64[at] : static_cast<double>(storage32[at]);
}

std::vector<double> ProcessBuffers::channel(int32 index) const {
    std::vector<double> frames;
    // Only the frames of the last block are returned, and an index outside the channels yields
    // zeros.
    for (int32 frame = 0; frame < processData.numSamples; ++frame) frames.push_back(sample(index, frame));
    return frames;
}

}  // namespace rzhost
