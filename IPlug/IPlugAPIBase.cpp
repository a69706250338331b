#include "IPlugAPIBase.h"

namespace iplug {

IPlugAPIBase::IPlugAPIBase(const Config& config, EAPI plugAPI)
    : IPluginBase(config.nParams, config.nPresets),
      mAPI(plugAPI),
      mProcessorValues(static_cast<size_t>(NParams())),
      mProcessorMoved(static_cast<size_t>(NParams())) {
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
    InformHostOfProcessorChanges();
    OnIdle();
}

void IPlugAPIBase::SetParameterValueFromProcessor(int paramIdx, double normalizedValue) noexcept {
    IParam* param = GetParam(paramIdx);
    if (!param) return;
    param->SetNormalized(normalizedValue);
    OnParamChange(paramIdx, kUI, -1);
    mHostValuesStale.store(true, std::memory_order_release);
    // With the ring full (no idle tick drains it, as in offline rendering) the host still learns
    // the value, with the whole program.
    if (!mParamChangeFromProcessor.Push({paramIdx, param->GetNormalized()}))
        mParamValuesRecalled.store(true, std::memory_order_release);
}

void IPlugAPIBase::OnParamValuesRecalled() {
    mHostValuesStale.store(true, std::memory_order_release);
    mParamValuesRecalled.store(true, std::memory_order_release);
}

void IPlugAPIBase::InformHostOfProcessorChanges() {
    ParamTuple change;
    while (mParamChangeFromProcessor.Pop(change)) {
        if (!ValidParam(change.idx)) continue;
        mProcessorValues[change.idx] = change.value;
        mProcessorMoved[change.idx] = true;
    }
    for (int i = 0; i < NParams(); ++i) {
        if (!mProcessorMoved[i]) continue;
        mProcessorMoved[i] = false;
        BeginInformHostOfParamChange(i);
        InformHostOfParamChange(i, mProcessorValues[i]);
        EndInformHostOfParamChange(i);
        // The editor shows the parameter as it is now: a program recalled since the change was
        // queued has set it again, and its own values reach the editor through another queue that
        // may have been drained already.
        SendParameterValueFromDelegate(i, GetParam(i)->GetNormalized(), true);
    }
    if (mParamValuesRecalled.load(std::memory_order_acquire))
        InformHostOfPresetChange();
    else if (TakeHostParamValuesStale())
        SyncHostParamValues();
}

void IPlugAPIBase::InformHostOfPresetChange() {
    // Marks are taken before the values are read: a change the audio thread makes meanwhile marks again.
    mParamValuesRecalled.exchange(false, std::memory_order_acq_rel);
    TakeHostParamValuesStale();
    SyncHostParamValues();
    InformHostOfParamValuesChange();
}

void IPlugAPIBase::SetParameterValue(int paramIdx, double normalizedValue) {
    IParam* param = GetParam(paramIdx);
    if (!param) return;
    param->SetNormalized(normalizedValue);
    InformHostOfParamChange(paramIdx, normalizedValue);
    OnParamChange(paramIdx, kUI, -1);
}

}  // namespace iplug
