/*
 * Turns the channel I/O string into bus layouts, sizes the per-channel state to the widest layout,
 * and renders audio through the instrument's ProcessBlock. The host side is expected to call
 * SetChannelConnections, then AttachBuffers, then ProcessBuffers, because setting connections
 * clears any attached host buffers. ProcessBuffers either copies input straight to output when
 * bypassed, or splits the block into pieces of at most the block size. For each piece, RenderPiece
 * points the outputs at the host's double buffers or at scratch, and afterwards converts scratch
 * into the host's float buffers.
 */
#include "IPlugProcessor.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <sstream>

namespace iplug {
namespace {

// Splits one side of a configuration at '.', where "*" becomes the wildcard count and atoi reads
// the rest; zero counts, including unreadable text, are dropped, so "2.*.0" gives {2, -64} and "0"
// gives no buses.
std::vector<int> ParseBuses(const std::string& part) {
    std::vector<int> buses;
    std::stringstream stream(part);
    std::string bus;
    while (std::getline(stream, bus, '.')) {
        const int channels = bus == "*" ? IOConfig::kWildcardChannels : std::atoi(bus.c_str());
        if (channels != 0) buses.push_back(channels);
    }
    return buses;
}

}  // namespace

int IOConfig::NChansOnBuses(bool input) const {
    int total = 0;
    // Wildcard counts are negative, so clamping them to zero makes {2, -64} total 2.
    for (int channels : input ? inputBuses : outputBuses) total += std::max(channels, 0);
    return total;
}

// Reads whitespace-separated tokens, splits each at its first dash and skips tokens without one; a
// null string gives no configurations. For example, "1-1 2.2-2" gives {[1],[1]} and {[2,2],[2]}.
std::vector<IOConfig> IPlugProcessor::ParseChannelIOStr(const char* ioStr) {
    std::vector<IOConfig> configs;
    std::stringstream stream(ioStr ? ioStr : "");
    std::string config;
    while (stream >> config) {
        const size_t dash = config.find('-');
        if (dash == std::string::npos) continue;
        configs.push_back({ParseBuses(config.substr(0, dash)), ParseBuses(config.substr(dash + 1))});
    }
    return configs;
}

IPlugProcessor::IPlugProcessor(const Config& config)
    : mPlugType(config.plugType),
      mDoesMIDIIn(config.plugDoesMidiIn),
      mDoesMIDIOut(config.plugDoesMidiOut),
      mLatency(config.latency),
      mIOConfigs(ParseChannelIOStr(config.channelIOStr)) {
    // Channel arrays hold the most channels any single layout uses: "1-1 2.2-2" gives 4 inputs, 2
    // outputs, 2 input buses and 1 output bus.
    int maxInputs = 0, maxOutputs = 0;
    for (const IOConfig& io : mIOConfigs) {
        maxInputs = std::max(maxInputs, io.NChansOnBuses(true));
        maxOutputs = std::max(maxOutputs, io.NChansOnBuses(false));
        mMaxInputBuses = std::max(mMaxInputBuses, static_cast<int>(io.inputBuses.size()));
        mMaxOutputBuses = std::max(mMaxOutputBuses, static_cast<int>(io.outputBuses.size()));
    }
    mInChannels.resize(static_cast<size_t>(maxInputs));
    mOutChannels.resize(static_cast<size_t>(maxOutputs));
    mInputPtrs.resize(mInChannels.size(), nullptr);
    mOutputPtrs.resize(mOutChannels.size(), nullptr);
    SetChannelConnections(kInput, 0, maxInputs, true);
    SetChannelConnections(kOutput, 0, maxOutputs, true);
    // mBlockSize starts at 0, so this call always allocates scratch, and it must come after the
    // channel vectors are sized.
    SetBlockSize(kDefaultBlockSize);
}

IPlugProcessor::~IPlugProcessor() = default;

void IPlugProcessor::ProcessBlock(double** inputs, double** outputs, int nFrames) {
    (void)inputs;
    (void)outputs;
    (void)nFrames;
}

bool IPlugProcessor::SendMidiMsgs(const IMidiMsg* msgs, int count) {
    bool allSent = true;
    // The order of the && operands makes each message be tried even after one fails; the result is
    // false if any was dropped.
    for (int i = 0; i < count; ++i) allSent = SendMidiMsg(msgs[i]) && allSent;
    return allSent;
}

bool IPlugProcessor::GetTailIsInfinite() const { return mTailSize == INT_MAX; }

bool IPlugProcessor::IsChannelConnected(ERoute direction, int idx) const {
    const auto& channels = Channels(direction);
    return idx >= 0 && idx < static_cast<int>(channels.size()) && channels[idx].mConnected;
}

void IPlugProcessor::SetBlockSize(int blockSize) {
    // Negative sizes leave empty scratch buffers.
    if (blockSize == mBlockSize) return;
    mBlockSize = blockSize;
    const size_t size = static_cast<size_t>(std::max(blockSize, 0));
    for (auto* channels : {&mInChannels, &mOutChannels})
        for (IChannelData& channel : *channels) channel.mScratch.assign(size, 0.0);
}

void IPlugProcessor::SetChannelConnections(ERoute direction, int idx, int n, bool connected) {
    auto& channels = Channels(direction);
    // The range is clamped to the existing channels, so idx -1 with n 3 over 4 channels touches
    // channels 0 and 1.
    const int end = std::min(idx + n, static_cast<int>(channels.size()));
    for (int i = std::max(idx, 0); i < end; ++i) {
        channels[i].mConnected = connected;
        channels[i].mHostBuffer64 = nullptr;
        channels[i].mHostBuffer32 = nullptr;
    }
}

void IPlugProcessor::AttachBuffers(ERoute direction, int idx, int n, double** buffers64, float** buffers32) {
    auto& channels = Channels(direction);
    const int end = std::min(idx + n, static_cast<int>(channels.size()));
    for (int i = std::max(idx, 0); i < end; ++i) {
        if (!channels[i].mConnected) continue;
        // Host arrays are indexed from idx; channels that are not connected keep null buffers.
        channels[i].mHostBuffer64 = buffers64 ? buffers64[i - idx] : nullptr;
        channels[i].mHostBuffer32 = buffers32 ? buffers32[i - idx] : nullptr;
    }
}

void IPlugProcessor::ProcessBuffers(int nFrames) {
    if (nFrames <= 0) return;
    if (GetBypassed()) {
        PassThroughBypassed(nFrames);
        return;
    }
    // A host that sends more frames than it announced gets them rendered in pieces that fit the
    // scratch buffers; the engine's control ticks run on across the pieces as across blocks.
    const int piece = std::max(mBlockSize, 1);
    for (int start = 0; start < nFrames; start += piece) RenderPiece(start, std::min(piece, nFrames - start));
}

void IPlugProcessor::RenderPiece(int start, int nFrames) {
    // Pieces are never longer than the scratch buffers (block size).
    for (size_t c = 0; c < mOutChannels.size(); ++c) {
        IChannelData& channel = mOutChannels[c];
        // Only double host buffers are written in place at the piece offset; single-precision or
        // unattached channels render into scratch from its start, which is why a piece never
        // exceeds the block size.
        const bool direct = channel.mConnected && channel.mHostBuffer64;
        mOutputPtrs[c] = direct ? channel.mHostBuffer64 + start : channel.mScratch.data();
    }
    ProcessBlock(mInChannels.empty() ? nullptr : mInputPtrs.data(), mOutputPtrs.data(), nFrames);
    for (size_t c = 0; c < mOutChannels.size(); ++c) {
        const IChannelData& channel = mOutChannels[c];
        // Scratch holds this piece from index 0, copied to the float buffer at the piece's offset.
        if (!channel.mConnected || !channel.mHostBuffer32) continue;
        float* out = channel.mHostBuffer32 + start;
        for (int i = 0; i < nFrames; ++i) out[i] = static_cast<float>(channel.mScratch[i]);
    }
}

void IPlugProcessor::PassThroughBypassed(int nFrames) {
    for (size_t c = 0; c < mOutChannels.size(); ++c) {
        const IChannelData& out = mOutChannels[c];
        if (!out.mConnected) continue;
        // Output c is fed from input c; a missing or disconnected input yields silence, and an
        // output with no buffer is left unwritten.
        const IChannelData* in = c < mInChannels.size() && mInChannels[c].mConnected ? &mInChannels[c] : nullptr;
        for (int i = 0; i < nFrames; ++i) {
            double sample = 0.0;
            if (in && in->mHostBuffer64)
                sample = in->mHostBuffer64[i];
            else if (in && in->mHostBuffer32)
                sample = in->mHostBuffer32[i];
            if (out.mHostBuffer64)
                out.mHostBuffer64[i] = sample;
            else if (out.mHostBuffer32)
                out.mHostBuffer32[i] = static_cast<float>(sample);
        }
    }
}

}  // namespace iplug
