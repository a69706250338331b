#pragma once
// The level that talks to the host on the main thread: the idle timer, the rings between the audio
// thread and the editor, and the notifications of parameter edits made inside the plug-in.

#include <atomic>
#include <memory>
#include <vector>

#include "IPlugPluginBase.h"
#include "IPlugQueue.h"
#include "IPlugTimer.h"

namespace iplug {

// A parameter change travelling from the processor to the editor.
struct ParamTuple {
    int idx = 0;
    double value = 0.0;
};

class IPlugAPIBase : public IPluginBase {
public:
    static constexpr int kIdleTimerMilliseconds = 20;
    static constexpr int kParamChangeQueueSize = 512;
    static constexpr int kMidiQueueSize = 32;
    static constexpr int kSysExQueueSize = 4;

    IPlugAPIBase(const Config& config, EAPI plugAPI);
    ~IPlugAPIBase() override;

    // Called on every idle tick, after the queues to the editor are drained.
    virtual void OnIdle() {}

    // An edit made in the editor, on the main thread: set the parameter, tell the host, and apply
    // it at once.
    void SetParameterValue(int paramIdx, double normalizedValue);

    // An edit the processor makes on the audio thread (a learned MIDI controller): the parameter
    // takes the value and the engine applies it at once; hosts expect to hear of edits on their main
    // thread only, so the host and the editor hear of it from the next idle tick.
    void SetParameterValueFromProcessor(int paramIdx, double normalizedValue) noexcept;

    // Main thread: one begin/perform/end gesture, with the latest value, for each parameter that
    // the processor moved since the last call, and the editor shown each one's present value; then,
    // when a recall happened on the audio thread, InformHostOfPresetChange. Every idle tick runs it.
    void InformHostOfProcessorChanges();

    void OnParamValuesRecalled() override;
    // Main thread: the host's copy of every value is brought up to date and the host is told that
    // all of them may have changed, which covers whatever the audio thread had marked.
    void InformHostOfPresetChange() override;

    // Host notifications; the binding implements them.
    virtual void BeginInformHostOfParamChange(int paramIdx) { (void)paramIdx; }
    virtual void InformHostOfParamChange(int paramIdx, double normalizedValue) {
        (void)paramIdx;
        (void)normalizedValue;
    }
    virtual void EndInformHostOfParamChange(int paramIdx) { (void)paramIdx; }

    // MIDI from the editor reaches the processor through a ring.
    void SendMidiMsgFromUI(const IMidiMsg& msg) { DeferMidiMsg(msg); }
    void DeferMidiMsg(const IMidiMsg& msg) { mMidiMsgsFromEditor.Push(msg); }

    // One idle tick: hand MIDI and SysEx from the processor to the editor, then OnIdle.
    void OnTimer(Timer& timer);

    int GetAPI() const { return mAPI; }

protected:
    void CreateTimer();

    // Main thread, implemented by the binding: bring the host's copy of every parameter value up
    // to date, telling it nothing; tell the host that every value may have changed.
    virtual void SyncHostParamValues() {}
    virtual void InformHostOfParamValuesChange() {}
    // Main thread: true (once) when values changed inside the plug-in since the host's copy was
    // last brought up to date.
    bool TakeHostParamValuesStale() noexcept { return mHostValuesStale.exchange(false, std::memory_order_acq_rel); }

    IPlugQueue<ParamTuple> mParamChangeFromProcessor{kParamChangeQueueSize};
    IPlugQueue<IMidiMsg> mMidiMsgsFromEditor{kMidiQueueSize};
    IPlugQueue<IMidiMsg> mMidiMsgsFromProcessor{kMidiQueueSize};
    IPlugQueue<SysExData> mSysExDataFromEditor{kSysExQueueSize};
    IPlugQueue<SysExData> mSysExDataFromProcessor{kSysExQueueSize};
    SysExData mSysexBuf;

private:
    int mAPI;
    std::unique_ptr<Timer> mTimer;
    // Set on any thread after the values changed without the host's doing; taken on the main thread.
    std::atomic<bool> mHostValuesStale{false};
    std::atomic<bool> mParamValuesRecalled{false};
    // The latest value of each parameter the processor moved, gathered while the ring is drained.
    std::vector<double> mProcessorValues;
    std::vector<bool> mProcessorMoved;
};

}  // namespace iplug
