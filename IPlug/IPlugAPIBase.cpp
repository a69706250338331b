#include "IPlugAPIBase.h"

namespace iplug {

IPlugAPIBase::IPlugAPIBase(const Config& config, EAPI plugAPI)
    : IPluginBase(config.nParams, config.nPresets), mAPI(plugAPI) {
    SetIdentity(config);
    SetEditorSize(config.plugWidth, config.plugHeight);
    SetSizeConstraints(config.plugMinWidth, config.plugMaxWidth, config.plugMinHeight, config.plugMaxHeight);
    mHostResize = config.plugHostResize;
}

IPlugAPIBase::~IPlugAPIBase() {
    // The timer stops before the queues it drains go away.
    if (mTimer) mTimer->Stop();
}

void IPlugAPIBase::CreateTimer() {
    mTimer = Timer::Create([this](Timer& timer) { OnTimer(timer); }, kIdleTimerMilliseconds);
}

void IPlugAPIBase::OnTimer(Timer& timer) {
    (void)timer;
    IMidiMsg msg;
    while (mMidiMsgsFromProcessor.Pop(msg)) SendMidiMsgFromDelegate(msg);
    SysExData data;
    while (mSysExDataFromProcessor.Pop(data)) {
        const ISysEx sysex{data.mOffset, data.mSize, data.mData};
        SendSysexMsgFromDelegate(sysex);
    }
    OnIdle();
}

void IPlugAPIBase::SetParameterValue(int paramIdx, double normalizedValue) {
    IParam* param = GetParam(paramIdx);
    if (!param) return;
    param->SetNormalized(normalizedValue);
    InformHostOfParamChange(paramIdx, normalizedValue);
    OnParamChange(paramIdx, kUI, -1);
}

}  // namespace iplug
