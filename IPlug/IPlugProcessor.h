#pragma once
// The processor level, independent of the plug-in format: sample rate and block size, the channel
// layout, the bypass state, transport information and the MIDI the instrument sends out.

#include <atomic>
#include <string>
#include <vector>

#include "IPlugConfig.h"
#include "IPlugMidi.h"
#include "IPlugMidiQueue.h"
#include "IPlugQueue.h"

namespace iplug {

// Transport as the host reports it; kept up to date but not read by the instrument.
struct ITimeInfo {
    double mTempo = 120.0;
    double mSamplePos = -1.0;
    double mPPQPos = -1.0;
    double mLastBar = -1.0;
    double mCycleStart = -1.0;
    double mCycleEnd = -1.0;
    int mNumerator = 4;
    int mDenominator = 4;
    bool mTransportIsRunning = false;
    bool mTransportLoopEnabled = false;
};

// One accepted bus layout: channel counts of the input and the output buses.
struct IOConfig {
    static constexpr int kWildcardChannels = -64;  // "*": decided later
    std::vector<int> inputBuses;
    std::vector<int> outputBuses;
    int NChansOnBuses(bool input) const;
};

enum ERoute { kInput = 0, kOutput = 1 };

// One audio channel: the buffer the instrument works on (the host's double buffer, or a scratch
// buffer of block-size doubles) and, in 32-bit processing, the host's single-precision buffer.
struct IChannelData {
    bool mConnected = false;
    double* mHostBuffer64 = nullptr;
    float* mHostBuffer32 = nullptr;
    std::vector<double> mScratch;
    std::string mLabel;
};

class IPlugProcessor {
public:
    static constexpr int kDefaultSampleRate = 48000;
    static constexpr int kDefaultBlockSize = 512;

    explicit IPlugProcessor(const Config& config);
    virtual ~IPlugProcessor();
    IPlugProcessor(const IPlugProcessor&) = delete;
    IPlugProcessor& operator=(const IPlugProcessor&) = delete;

    // Instrument hooks.
    virtual void ProcessBlock(double** inputs, double** outputs, int nFrames);
    virtual void ProcessMidiMsg(const IMidiMsg& msg) { (void)msg; }
    virtual void ProcessSysEx(const ISysEx& msg) { (void)msg; }
    virtual void OnReset() {}
    virtual void OnActivate(bool active) { (void)active; }
    // Called for each block while bypassed, after the block's MIDI was handed over, so that
    // messages for a render that does not happen cannot pile up.
    virtual void OnBypassedBlock() {}

    // MIDI out, on the audio thread: kept in offset order until the end of the processing call.
    bool SendMidiMsg(const IMidiMsg& msg) { return mMidiOutputQueue.Add(msg); }
    bool SendMidiMsgs(const IMidiMsg* msgs, int count);
    bool SendSysEx(const ISysEx& msg) { return mSysExOutputQueue.Push(SysExData(msg.mOffset, msg.mSize, msg.mData)); }

    double GetSampleRate() const { return mSampleRate; }
    int GetBlockSize() const { return mBlockSize; }
    int GetLatency() const { return mLatency; }
    int GetTailSize() const { return mTailSize; }
    bool GetTailIsInfinite() const;
    bool GetBypassed() const { return mBypassed.load(std::memory_order_relaxed); }
    bool GetRenderingOffline() const { return mRenderingOffline; }
    bool IsInstrument() const { return mPlugType == kInstrument; }
    bool DoesMIDIIn() const { return mDoesMIDIIn; }
    bool DoesMIDIOut() const { return mDoesMIDIOut; }
    const ITimeInfo& GetTimeInfo() const { return mTimeInfo; }

    int NIOConfigs() const { return static_cast<int>(mIOConfigs.size()); }
    const IOConfig& GetIOConfig(int idx) const { return mIOConfigs[idx]; }
    int MaxNBuses(ERoute direction) const { return direction == kInput ? mMaxInputBuses : mMaxOutputBuses; }
    int MaxNChannels(ERoute direction) const { return static_cast<int>(Channels(direction).size()); }
    bool IsChannelConnected(ERoute direction, int idx) const;

    // Parses a channel I/O string such as "0-2" or "1-1 2-2 2.2-2"; returns the configurations.
    static std::vector<IOConfig> ParseChannelIOStr(const char* ioStr);

protected:
    void SetSampleRate(double sampleRate) { mSampleRate = sampleRate; }
    // Resizes every channel's scratch buffer when the size changes.
    void SetBlockSize(int blockSize);
    void SetBypassed(bool bypassed) { mBypassed.store(bypassed, std::memory_order_relaxed); }
    void SetRenderingOffline(bool offline) { mRenderingOffline = offline; }
    void SetChannelConnections(ERoute direction, int idx, int n, bool connected);
    // Points the connected channels at the host's buffers of one sample size (the other is null):
    // double buffers are written directly, single-precision ones through the scratch buffers.
    void AttachBuffers(ERoute direction, int idx, int n, double** buffers64, float** buffers32);
    // Renders `nFrames` through ProcessBlock in pieces no longer than the scratch buffers, or
    // passes input to output when bypassed.
    void ProcessBuffers(int nFrames);

    std::vector<IChannelData>& Channels(ERoute direction) { return direction == kInput ? mInChannels : mOutChannels; }
    const std::vector<IChannelData>& Channels(ERoute direction) const {
        return direction == kInput ? mInChannels : mOutChannels;
    }

    ITimeInfo mTimeInfo;
    IMidiQueue mMidiOutputQueue;
    IPlugQueue<SysExData> mSysExOutputQueue{1};

private:
    void RenderPiece(int start, int nFrames);
    void PassThroughBypassed(int nFrames);

    int mPlugType;
    bool mDoesMIDIIn, mDoesMIDIOut;
    int mLatency;
    double mSampleRate = kDefaultSampleRate;
    int mBlockSize = 0;
    int mTailSize = 0;
    // Set by the host's automation on the audio thread, read by getState on the main thread.
    std::atomic<bool> mBypassed{false};
    bool mRenderingOffline = false;
    std::vector<IOConfig> mIOConfigs;
    int mMaxInputBuses = 0;
    int mMaxOutputBuses = 0;
    std::vector<IChannelData> mInChannels, mOutChannels;
    std::vector<double*> mInputPtrs, mOutputPtrs;
};

}  // namespace iplug
