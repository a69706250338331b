#pragma once
// The level that talks to the host on the main thread: the idle timer, the rings between the audio
// thread and the editor, and the notifications of parameter edits made inside the plug-in.

#include <memory>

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

    // An edit made inside the plug-in (editor or learned controller): set the parameter, tell the
    // host, and apply it at once on the calling thread.
    void SetParameterValue(int paramIdx, double normalizedValue);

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

    IPlugQueue<ParamTuple> mParamChangeFromProcessor{kParamChangeQueueSize};
    IPlugQueue<IMidiMsg> mMidiMsgsFromEditor{kMidiQueueSize};
    IPlugQueue<IMidiMsg> mMidiMsgsFromProcessor{kMidiQueueSize};
    IPlugQueue<SysExData> mSysExDataFromEditor{kSysExQueueSize};
    IPlugQueue<SysExData> mSysExDataFromProcessor{kSysExQueueSize};
    SysExData mSysexBuf;

private:
    int mAPI;
    std::unique_ptr<Timer> mTimer;
};

}  // namespace iplug
