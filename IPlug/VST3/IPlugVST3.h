#pragma once
// The VST 3 binding: one object that is the component, the processor and the controller. It
// translates host calls into framework calls; behaviour lives in the framework and the instrument.

#include <atomic>
#include <memory>
#include <string>
#include <thread>

#include "IPlugAPIBase.h"
#include "IPlugVST3_ProcessorBase.h"
#include "IRZBankState.h"
#include "mutex.h"
#include "pluginterfaces/vst/ivstchannelcontextinfo.h"
#include "pluginterfaces/vst/ivsteditcontroller.h"
#include "sdk/singlecomponenteffect.h"

namespace iplug {

class IPlugVST3View;

// What the host tells us about the mixer channel the plug-in sits on.
class IPlugVST3ControllerBase {
public:
    const std::string& GetTrackName() const { return mChannelName; }
    const std::string& GetTrackID() const { return mChannelUID; }
    int GetTrackIndex() const { return mChannelIndex; }
    void GetTrackColor(int& r, int& g, int& b) const;
    const std::string& GetTrackNamespace() const { return mChannelNamespace; }
    int GetTrackNamespaceIndex() const { return mChannelNamespaceIndex; }

protected:
    // Stores every attribute the list holds; missing ones keep their values.
    void SetChannelContextInfos(Steinberg::Vst::IAttributeList& list);

    std::string mChannelName, mChannelUID, mChannelNamespace;
    int mChannelIndex = 0;
    uint32_t mChannelColor = 0;
    int mChannelNamespaceIndex = 0;
};

class IPlugVST3 : public IPlugAPIBase,
                  public IPlugVST3ProcessorBase,
                  public IPlugVST3ControllerBase,
                  public Steinberg::Vst::SingleComponentEffect,
                  public Steinberg::Vst::IMidiMapping,
                  public Steinberg::Vst::ChannelContext::IInfoListener,
                  public IRZBankState {
public:
    static constexpr Steinberg::Vst::ProgramListID kProgramListID = kPresetParam;
    static constexpr Steinberg::Vst::UnitID kMIDICCUnitID = 2;

    IPlugVST3(const InstanceInfo& info, const Config& config);
    ~IPlugVST3() override;

    // IPluginBase
    Steinberg::tresult PLUGIN_API initialize(Steinberg::FUnknown* context) override;
    Steinberg::tresult PLUGIN_API terminate() override;

    // IAudioProcessor
    Steinberg::tresult PLUGIN_API setBusArrangements(Steinberg::Vst::SpeakerArrangement* inputs,
                                                     Steinberg::int32 numIns,
                                                     Steinberg::Vst::SpeakerArrangement* outputs,
                                                     Steinberg::int32 numOuts) override;
    Steinberg::tresult PLUGIN_API setupProcessing(Steinberg::Vst::ProcessSetup& setup) override;
    Steinberg::tresult PLUGIN_API setProcessing(Steinberg::TBool state) override;
    Steinberg::tresult PLUGIN_API setActive(Steinberg::TBool state) override;
    Steinberg::tresult PLUGIN_API process(Steinberg::Vst::ProcessData& data) override;
    Steinberg::tresult PLUGIN_API canProcessSampleSize(Steinberg::int32 symbolicSampleSize) override;
    Steinberg::uint32 PLUGIN_API getLatencySamples() override;
    Steinberg::uint32 PLUGIN_API getTailSamples() override;

    // IComponent and IEditController
    Steinberg::tresult PLUGIN_API getState(Steinberg::IBStream* state) override;
    Steinberg::tresult PLUGIN_API setState(Steinberg::IBStream* state) override;

    // IEditController
    Steinberg::tresult PLUGIN_API setComponentState(Steinberg::IBStream* state) override;
    // Answers the current value even where no idle tick has carried a change made inside the
    // plug-in to the host yet.
    Steinberg::Vst::ParamValue PLUGIN_API getParamNormalized(Steinberg::Vst::ParamID id) override;
    Steinberg::tresult PLUGIN_API setParamNormalized(Steinberg::Vst::ParamID id,
                                                     Steinberg::Vst::ParamValue value) override;
    Steinberg::tresult PLUGIN_API getParameterInfo(Steinberg::int32 paramIndex,
                                                   Steinberg::Vst::ParameterInfo& info) override;
    Steinberg::IPlugView* PLUGIN_API createView(Steinberg::FIDString name) override;

    // IUnitInfo
    Steinberg::tresult PLUGIN_API getUnitInfo(Steinberg::int32 unitIndex, Steinberg::Vst::UnitInfo& info) override;
    Steinberg::int32 PLUGIN_API getProgramListCount() override { return 0; }
    Steinberg::tresult PLUGIN_API getProgramListInfo(Steinberg::int32 listIndex,
                                                     Steinberg::Vst::ProgramListInfo& info) override;
    Steinberg::tresult PLUGIN_API getProgramName(Steinberg::Vst::ProgramListID listId, Steinberg::int32 programIndex,
                                                 Steinberg::Vst::String128 name) override;

    // IMidiMapping
    Steinberg::tresult PLUGIN_API getMidiControllerAssignment(Steinberg::int32 busIndex, Steinberg::int16 channel,
                                                              Steinberg::Vst::CtrlNumber midiControllerNumber,
                                                              Steinberg::Vst::ParamID& id) override;

    // ChannelContext::IInfoListener
    Steinberg::tresult PLUGIN_API setChannelContextInfos(Steinberg::Vst::IAttributeList* list) override;

    // IRZBankState
    Steinberg::tresult PLUGIN_API getBank(Steinberg::IBStream* stream) override;
    Steinberg::tresult PLUGIN_API setBank(Steinberg::IBStream* stream) override;

    Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID iid, void** obj) override;
    REFCOUNT_METHODS(Steinberg::Vst::SingleComponentEffect)

    // Edits made inside the plug-in.
    void BeginInformHostOfParamChangeFromUI(int paramIdx) override;
    void SendParameterValueFromUI(int paramIdx, double normalizedValue) override;
    void EndInformHostOfParamChangeFromUI(int paramIdx) override;
    // Opens the host's menu for the parameter at the point (design units), when the host has one.
    bool EditorContextMenu(int paramIdx, float x, float y) override;
    void BeginInformHostOfParamChange(int paramIdx) override;
    void InformHostOfParamChange(int paramIdx, double normalizedValue) override;
    void EndInformHostOfParamChange(int paramIdx) override;

    // While the host processes, the engine belongs to its audio thread: changes made on other
    // threads are marked here and applied at the start of the next block.
    bool OnAudioThread() const override;
    bool DeferParamChange(int paramIdx) override;

    // The lock that serialises construction of instances in the process.
    static WDL_Mutex& sMutex();

    // The view whose editor is open (or opening), which editor resizes and the host's context menu
    // go through; nullptr when none.
    void SetEditorView(IPlugVST3View* view) { mView = view; }

protected:
    void ResizeHostView(int width, int height) override;

private:
    // The exported parameters are touched on the main thread only.
    void SyncHostParamValues() override;
    void InformHostOfParamValuesChange() override;
    IPlugVST3View* mView = nullptr;

    void ApplyDeferredParamChanges();
    void StopRendering();

    std::atomic<std::thread::id> mAudioThread{};
    std::atomic<bool> mRendering{false};
    std::atomic<bool> mAnyParamDeferred{false};
    std::unique_ptr<std::atomic<bool>[]> mParamDeferred;

    void CreateBuses(const IOConfig* config, bool replaceAudio);
    void CreateParameters();
    void IdentifyHost(Steinberg::FUnknown* context);
    void SetBusName(Steinberg::Vst::TChar* name, bool input, int busIdx, int nBuses) const;
};

// Defined by the instrument: its configuration record, and a new instance built under sMutex.
Config MakeConfig();
IPlugVST3* MakePlug(const InstanceInfo& info);

}  // namespace iplug
