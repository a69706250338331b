/*
 * Binds the framework to VST 3 as one object that serves as component, processor and controller.
 * initialize builds audio and MIDI buses from the IO config with the most output buses, then
 * exports one parameter per framework parameter plus MIDI controller proxies. While the host
 * renders, parameter changes made on other threads are marked in per-parameter atomic flags;
 * process applies them before each block, and StopRendering applies them when rendering ends.
 * Every exported Parameter object is kept equal to its framework parameter from both directions:
 * host edits, edits inside the plug-in and state loads. The saved state is the serialized
 * framework state followed by a 32-bit bypass flag.
 */
#include "IPlugVST3.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <mutex>

#include "IGraphics.h"
#include "IPlugVST3View.h"
#include "IPlugVST3_Parameter.h"
#include "pluginterfaces/base/ibstream.h"
#include "pluginterfaces/vst/ivstcontextmenu.h"
#include "pluginterfaces/vst/ivsthostapplication.h"
#include "pluginterfaces/vst/vstspeaker.h"

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace iplug {
namespace {

// Size of each read when copying a host stream into a chunk; streams longer than this take several
// reads.
constexpr int kStateReadBlockBytes = 128;

// Only mono and stereo buses get a named arrangement; any other count, such as 6, gives kEmpty.
SpeakerArrangement ArrangementForChannels(int channels) {
    switch (channels) {
        case 1:
            return SpeakerArr::kMono;
        case 2:
            return SpeakerArr::kStereo;
        default:
            return SpeakerArr::kEmpty;
    }
}

// Reads an int attribute; false when the list does not hold it.
bool ReadInt(IAttributeList& list, IAttributeList::AttrID key, int64& value) {
    return list.getInt(key, value) == kResultTrue;
}

// Reads a UTF-16 string attribute as UTF-8 (ASCII here); false when absent.
bool ReadString(IAttributeList& list, IAttributeList::AttrID key, std::string& value) {
    TChar text[256] = {};
    // getString takes its size in bytes, so sizeof gives the 256-character buffer's full byte
    // size.
    if (list.getString(key, text, sizeof text) != kResultTrue) return false;
    char ascii[256];
    ToASCII(text, ascii, sizeof ascii);
    value = ascii;
    return true;
}

// Appends the stream from where it stands to its end. A read that reports an error ends it too,
// unless the host is known to report errors on reads that did deliver.
void ReadRestOfStream(IBStream& stream, IByteChunk& chunk, bool readPastErrors) {
    // The loop ends on the first read that delivers no bytes; a failing read still keeps what it
    // delivered before the loop stops.
    uint8 block[kStateReadBlockBytes];
    for (;;) {
        int32 bytesRead = 0;
        const tresult result = stream.read(block, kStateReadBlockBytes, &bytesRead);
        if (bytesRead <= 0) break;
        chunk.PutBytes(block, bytesRead);
        if (result != kResultOk && !readPastErrors) break;
    }
}

}  // namespace

void IPlugVST3ControllerBase::GetTrackColor(int& r, int& g, int& b) const {
    // The colour is packed as 0xAARRGGBB and the top byte is dropped: 0xFF336699 gives r 51, g
    // 102, b 153.
    r = (mChannelColor >> 16) & 0xFF;
    g = (mChannelColor >> 8) & 0xFF;
    b = mChannelColor & 0xFF;
}

void IPlugVST3ControllerBase::SetChannelContextInfos(IAttributeList& list) {
    using namespace ChannelContext;
    int64 value = 0;
    // ReadString leaves the string unchanged when the key is absent, so a partial list updates
    // only what it holds.
    ReadString(list, kChannelNameKey, mChannelName);
    ReadString(list, kChannelUIDKey, mChannelUID);
    if (ReadInt(list, kChannelIndexKey, value)) mChannelIndex = static_cast<int>(value);
    if (ReadInt(list, kChannelColorKey, value)) mChannelColor = static_cast<uint32_t>(value);
    if (ReadInt(list, kChannelIndexNamespaceOrderKey, value)) mChannelNamespaceIndex = static_cast<int>(value);
    ReadString(list, kChannelIndexNamespaceKey, mChannelNamespace);
}

WDL_Mutex& IPlugVST3::sMutex() {
    // Built on first use, so every caller in the process shares one mutex.
    static WDL_Mutex mutex;
    return mutex;
}

IPlugVST3::IPlugVST3(const InstanceInfo& info, const Config& config)
    : IPlugAPIBase(config, kAPIVST3),
      IPlugVST3ProcessorBase(config, *this),
      mParamDeferred(new std::atomic<bool>[static_cast<size_t>(std::max(config.nParams, 0))]) {
    (void)info;
    // No parameter starts marked as deferred.
    for (int i = 0; i < config.nParams; ++i) mParamDeferred[i].store(false);
    CreateTimer();
}

bool IPlugVST3::OnAudioThread() const {
    // True only while rendering and only on the thread recorded by the most recent process call.
    return mRendering.load(std::memory_order_acquire) && mAudioThread.load() == std::this_thread::get_id();
}

bool IPlugVST3::DeferParamChange(int paramIdx) {
    // False tells the caller to apply the change itself: when not rendering, when already on the
    // audio thread, or for an invalid index.
    if (!mRendering.load(std::memory_order_acquire) || OnAudioThread() || !ValidParam(paramIdx)) return false;
    // The parameter's flag is set before the summary flag, so an applier that sees the summary
    // flag also sees this mark.
    mParamDeferred[paramIdx].store(true, std::memory_order_release);
    mAnyParamDeferred.store(true, std::memory_order_release);
    return true;
}

void IPlugVST3::ApplyDeferredParamChanges() {
    // Clearing the summary flag first means a mark made during the scan sets it again and is
    // applied next time.
    if (!mAnyParamDeferred.exchange(false, std::memory_order_acq_rel)) return;
    for (int i = 0; i < NParams(); ++i)
        if (mParamDeferred[i].exchange(false, std::memory_order_acq_rel)) OnParamChange(i);
}

// The host stopped rendering: the engine is the caller's again, and what waited is applied now.
void IPlugVST3::StopRendering() {
    // Rendering ends before the apply, so OnAudioThread is false and DeferParamChange refuses
    // during it.
    mRendering.store(false, std::memory_order_release);
    ApplyDeferredParamChanges();
}

IPlugVST3::~IPlugVST3() = default;

tresult PLUGIN_API IPlugVST3::queryInterface(const TUID iid, void** obj) {
    // The plug-in's own interfaces are answered first; all others go to the base.
    QUERY_INTERFACE(iid, obj, IMidiMapping::iid, IMidiMapping)
    QUERY_INTERFACE(iid, obj, ChannelContext::IInfoListener::iid, ChannelContext::IInfoListener)
    QUERY_INTERFACE(iid, obj, INLINE_UID_OF(IRZBankState), IRZBankState)
    return SingleComponentEffect::queryInterface(iid, obj);
}

tresult PLUGIN_API IPlugVST3::initialize(FUnknown* context) {
    // A failed base initialize stops setup before any bus or parameter exists.
    if (SingleComponentEffect::initialize(context) != kResultOk) return kResultFalse;
    const IOConfig* widest = nullptr;
    for (int i = 0; i < NIOConfigs(); ++i)
        if (!widest || GetIOConfig(i).outputBuses.size() >= widest->outputBuses.size()) widest = &GetIOConfig(i);
    // replaceAudio false lets the MIDI buses and a dummy output be added.
    CreateBuses(widest, false);
    CreateParameters();
    // The exported parameters start at the values the start-up bank gave, not at their defaults.
    SyncHostParamValues();
    // The host name is read only when nothing has identified the host yet.
    if (GetHost() == kHostUninit) IdentifyHost(context);
    OnParamReset(kReset);
    return kResultOk;
}

tresult PLUGIN_API IPlugVST3::terminate() { return SingleComponentEffect::terminate(); }

void IPlugVST3::SetBusName(TChar* name, bool input, int busIdx, int nBuses) const {
    char text[32];
    if (input) {
        // Two inputs are named "Main" and "Aux"; three become "Input 0", "Input 1" and "Input 2".
        if (nBuses == 1)
            std::snprintf(text, sizeof text, "Input");
        else if (nBuses == 2)
            std::snprintf(text, sizeof text, "%s", busIdx == 0 ? "Main" : "Aux");
        else
            std::snprintf(text, sizeof text, "Input %i", busIdx);
    } else {
        if (nBuses == 1)
            std::snprintf(text, sizeof text, "Output");
        else
            std::snprintf(text, sizeof text, "Output %i", busIdx);
    }
    // Callers pass buffers of 128 TChars, matching this limit.
    ToUTF16(text, name, 128);
}

void IPlugVST3::CreateBuses(const IOConfig* config, bool replaceAudio) {
    // Only audio buses are removed; event buses remain, which is why the replace path returns
    // before adding them again.
    if (replaceAudio) removeAudioBusses();
    if (config) {
        TChar name[128];
        // The first bus of each direction is the main one and starts active; the others are aux
        // and inactive.
        auto busType = [](size_t idx) { return idx == 0 ? BusTypes::kMain : BusTypes::kAux; };
        auto busFlags = [](size_t idx) { return idx == 0 ? BusInfo::kDefaultActive : 0; };
        for (size_t i = 0; i < config->inputBuses.size(); ++i) {
            SetBusName(name, true, static_cast<int>(i), static_cast<int>(config->inputBuses.size()));
            addAudioInput(name, ArrangementForChannels(config->inputBuses[i]), busType(i), busFlags(i));
        }
        for (size_t i = 0; i < config->outputBuses.size(); ++i) {
            SetBusName(name, false, static_cast<int>(i), static_cast<int>(config->outputBuses.size()));
            addAudioOutput(name, ArrangementForChannels(config->outputBuses[i]), busType(i), busFlags(i));
        }
        // An effect without outputs gets a stereo placeholder output, only on first creation.
        if (config->outputBuses.empty() && !IsInstrument() && !replaceAudio) {
            ToUTF16("Dummy Output", name, 128);
            addAudioOutput(name, SpeakerArr::kStereo);
        }
    }
    if (replaceAudio) return;
    if (DoesMIDIIn()) addEventInput(STR16("MIDI Input"), 1);
    if (DoesMIDIOut()) addEventOutput(STR16("MIDI Output"), 1);
}

void IPlugVST3::CreateParameters() {
    addUnit(new Unit(STR16("Root"), kRootUnitId, kNoParentUnitId, kNoProgramListId));
    // Exported parameter IDs equal framework indexes, 0 to NParams() - 1, which the ID casts
    // elsewhere rely on.
    for (int i = 0; i < NParams(); ++i)
        parameters.addParameter(new IPlugVST3Parameter(GetParam(i), static_cast<ParamID>(i), kRootUnitId));
    if (!DoesMIDIIn()) return;

    // With only the root unit added, the count is 1, so this unit is 2 and the channel unit below
    // is 3.
    const UnitID ccUnit = static_cast<UnitID>(getUnitCount() + 1);
    addUnit(new Unit(STR16("MIDI CCs"), ccUnit, kRootUnitId, kNoProgramListId));
    char channelName[16];
    std::snprintf(channelName, sizeof channelName, "CH%i", 1);
    TChar channelTitle[128];
    ToUTF16(channelName, channelTitle, 128);
    const UnitID channelUnit = static_cast<UnitID>(getUnitCount() + 1);
    addUnit(new Unit(channelTitle, channelUnit, ccUnit, kNoProgramListId));

    // One proxy per controller number below kNumMIDIProxyControllers, with IDs counting up from
    // kMIDICCParamStartIndex; pitch bend defaults to the middle, 0.5.
    for (int number = 0; number < kNumMIDIProxyControllers; ++number) {
        ParameterInfo info{};
        info.id = kMIDICCParamStartIndex + static_cast<ParamID>(number);
        const char* title = number == kProxyChannelPressure ? "Channel Aftertouch"
                            : number == kProxyPitchWheel    ? "Pitch Bend"
                                                            : IMidiMsg::CCNameStr(number);
        ToUTF16(title, info.title, 128);
        info.stepCount = 0;
        info.defaultNormalizedValue = number == kProxyPitchWheel ? 0.5 : 0.0;
        info.unitId = channelUnit;
        info.flags = 0;
        parameters.addParameter(info);
    }
}

void IPlugVST3::IdentifyHost(FUnknown* context) {
    FUnknownPtr<IHostApplication> app(context);
    // A host that does not answer IHostApplication, or gives no name, stays unidentified.
    if (!app) return;
    String128 name = {};
    if (app->getName(name) != kResultOk) return;
    // Room for 128 characters plus the terminator.
    char ascii[129];
    ToASCII(name, ascii, sizeof ascii);
    SetHost(ascii, 0);
}

tresult PLUGIN_API IPlugVST3::setBusArrangements(SpeakerArrangement* inputs, int32 numIns, SpeakerArrangement* outputs,
                                                 int32 numOuts) {
    // For these hosts any arrangement is accepted without touching the buses.
    if (GetHost() == kHostArdour || GetHost() == kHostMixbus) return kResultTrue;
    // Every channel is marked unconnected before the request is checked.
    SetChannelConnections(kInput, 0, MaxNChannels(kInput), false);
    SetChannelConnections(kOutput, 0, MaxNChannels(kOutput), false);
    if (numIns < 0 || numOuts < 0 || numIns > MaxNBuses(kInput) || numOuts > MaxNBuses(kOutput)) return kResultFalse;
    if ((numIns > 0 && !inputs) || (numOuts > 0 && !outputs)) return kResultFalse;
    auto matches = [](const std::vector<int>& buses, const SpeakerArrangement* requested, int32 count) {
        // A config matches only with the same bus count and the same channel count on each bus:
        // config {2} matches one stereo request but not a mono one.
        if (static_cast<int32>(buses.size()) != count) return false;
        for (int32 i = 0; i < count; ++i)
            if (buses[i] != SpeakerArr::getChannelCount(requested[i])) return false;
        return true;
    };
    // The first config that matches both directions wins, and only its audio buses are rebuilt.
    for (int i = 0; i < NIOConfigs(); ++i) {
        const IOConfig& config = GetIOConfig(i);
        if (matches(config.inputBuses, inputs, numIns) && matches(config.outputBuses, outputs, numOuts)) {
            CreateBuses(&config, true);
            return kResultTrue;
        }
    }
    return kResultFalse;
}

tresult PLUGIN_API IPlugVST3::setupProcessing(ProcessSetup& setup) {
    return SetupProcessing(setup, processSetup) ? kResultOk : kResultFalse;
}

tresult PLUGIN_API IPlugVST3::setProcessing(TBool state) {
    // From here on a process call may start at any moment, so changes made on other threads wait
    // for the audio thread even before its first block.
    if (state)
        mRendering.store(true, std::memory_order_release);
    else
        StopRendering();
    SetProcessing(state != 0);
    return kResultOk;
}

tresult PLUGIN_API IPlugVST3::setActive(TBool state) {
    // Deactivation ends rendering first, so deferred changes land before OnActivate(false).
    if (!state) StopRendering();
    OnActivate(state != 0);
    SingleComponentEffect::setActive(state);
    return kResultOk;
}

tresult PLUGIN_API IPlugVST3::process(ProcessData& data) {
    // The thread is recorded on every block; rendering is also set here, so a host that processes
    // without setProcessing(true) still gets deferral.
    mAudioThread.store(std::this_thread::get_id());
    mRendering.store(true, std::memory_order_release);
    // Deferred parameter changes and the deferred program change are applied before the block, so
    // it processes with them.
    ApplyDeferredParamChanges();
    ApplyDeferredProgramChange();
    Process(data, processSetup, audioOutputs, mMidiMsgsFromEditor, mMidiMsgsFromProcessor, mSysExDataFromEditor,
            mSysexBuf);
    return kResultOk;
}

tresult PLUGIN_API IPlugVST3::canProcessSampleSize(int32 symbolicSampleSize) {
    return CanProcessSampleSize(symbolicSampleSize) ? kResultTrue : kResultFalse;
}

// A negative latency or tail size is reported as 0.
uint32 PLUGIN_API IPlugVST3::getLatencySamples() { return static_cast<uint32>(std::max(GetLatency(), 0)); }

uint32 PLUGIN_API IPlugVST3::getTailSamples() {
    return GetTailIsInfinite() ? kInfiniteTail : static_cast<uint32>(std::max(GetTailSize(), 0));
}

tresult PLUGIN_API IPlugVST3::getState(IBStream* state) {
    if (!state) return kResultFalse;
    IByteChunk chunk;
    {
        // The program lock is held only while serializing; the stream writes happen outside it.
        std::lock_guard<ProgramLock> guard(Programs());
        if (!SerializeState(chunk)) return kResultFalse;
    }
    // Layout: the serialized state, then the bypass flag as a 4-byte int; the results of these
    // writes are not checked.
    state->write(chunk.GetData(), chunk.Size(), nullptr);
    const int32 bypassed = GetBypassed() ? 1 : 0;
    state->write(const_cast<int32*>(&bypassed), sizeof bypassed, nullptr);
    return kResultOk;
}

// The state is read from where the host's stream stands, which need not be its start (a host may
// keep several states in one stream), and is applied only when it is whole, bypass flag included.
tresult PLUGIN_API IPlugVST3::setState(IBStream* state) {
    if (!state) return kResultFalse;
    int64 start = 0;
    // When tell fails, the stream is left where reading ended.
    const bool knowsStart = state->tell(&start) == kResultOk;
    IByteChunk chunk;
    // Only WaveLab is read past failing reads.
    ReadRestOfStream(*state, chunk, GetHost() == kHostWaveLab);
    // MeasureState gives the offset where the state ends, negative when the chunk does not hold a
    // whole one; the bypass int must follow right there.
    const int stateEnd = MeasureState(chunk, 0);
    int32 bypassed = 0;
    if (stateEnd < 0 || chunk.Get(&bypassed, stateEnd) < 0) return kResultFalse;
    unserializeWexbrookState(chunk, 0);
    // Whoever reads the stream next finds it just after our state.
    if (knowsStart) state->seek(start + stateEnd + static_cast<int64>(sizeof bypassed), IBStream::kIBSeekSet, nullptr);
    // The exported values, bypass included, are set from what was just loaded.
    SyncHostParamValues();
    if (Parameter* bypass = getParameterObject(kBypassParam)) bypass->setNormalized(bypassed ? 1.0 : 0.0);
    OnRestoreState();
    return kResultOk;
}

tresult PLUGIN_API IPlugVST3::getBank(IBStream* stream) {
    if (!stream) return kResultFalse;
    IByteChunk image;
    if (!SaveBankImage(image)) return kResultFalse;
    int32 written = 0;
    // A bank cut short is worth nothing: a stream that does not take it whole has failed.
    if (stream->write(image.GetData(), image.Size(), &written) != kResultOk || written != image.Size())
        return kResultFalse;
    return kResultOk;
}

tresult PLUGIN_API IPlugVST3::setBank(IBStream* stream) {
    if (!stream) return kResultFalse;
    IByteChunk image;
    // A bank is read to the end of the stream, stopping at the first failing read.
    ReadRestOfStream(*stream, image, false);
    // The load tells the host and the editor of the new values itself, as a bank load from the editor.
    return LoadBankImage(image, EBankCurrentProgram::kFromBank) ? kResultOk : kResultFalse;
}

// The stream is ignored; this object restores its state in setState.
tresult PLUGIN_API IPlugVST3::setComponentState(IBStream*) { return kResultOk; }

ParamValue PLUGIN_API IPlugVST3::getParamNormalized(ParamID id) {
    // When the framework marks the exported values stale, all of them are refreshed before
    // answering.
    if (TakeHostParamValuesStale()) SyncHostParamValues();
    return SingleComponentEffect::getParamNormalized(id);
}

void IPlugVST3::SyncHostParamValues() {
    // IDs without an exported object are skipped.
    for (int i = 0; i < NParams(); ++i)
        if (Parameter* exported = getParameterObject(static_cast<ParamID>(i)))
            exported->setNormalized(GetParam(i)->GetNormalized());
}

void IPlugVST3::InformHostOfParamValuesChange() {
    // Without a component handler, the host is not told.
    if (IComponentHandler* handler = getComponentHandler()) handler->restartComponent(kParamValuesChanged);
}

tresult PLUGIN_API IPlugVST3::setParamNormalized(ParamID id, ParamValue value) {
    Parameter* exported = getParameterObject(id);
    // NaN names no position: the exported parameter would keep it and hand it back to the host.
    if (!exported || std::isnan(value)) return kResultFalse;
    exported->setNormalized(value);
    // IDs at or above kBypassParam, such as the MIDI proxies, are only stored on the exported
    // parameter.
    if (id < kBypassParam && ValidParam(static_cast<int>(id))) {
        const int paramIdx = static_cast<int>(id);
        GetParam(paramIdx)->SetNormalized(value);
        OnParamChangeUI(paramIdx, kHost);
        // The change then goes to the framework parameter, the UI and the delegate, in that order.
        SendParameterValueFromDelegate(paramIdx, value, true);
    }
    return kResultOk;
}

// The SDK's containers throw for an index they do not hold; no exception may reach the host.
tresult PLUGIN_API IPlugVST3::getParameterInfo(int32 paramIndex, ParameterInfo& info) {
    // Out-of-range indexes are refused before the base sees them.
    if (paramIndex < 0 || paramIndex >= getParameterCount()) return kResultFalse;
    return SingleComponentEffect::getParameterInfo(paramIndex, info);
}

tresult PLUGIN_API IPlugVST3::getUnitInfo(int32 unitIndex, UnitInfo& info) {
    if (unitIndex < 0 || unitIndex >= getUnitCount()) return kResultFalse;
    return SingleComponentEffect::getUnitInfo(unitIndex, info);
}

IPlugView* PLUGIN_API IPlugVST3::createView(FIDString name) {
    // Only the editor view type is answered, and only when the plug-in has an editor; the view is
    // returned with the reference it was created with.
    if (!name || std::strcmp(name, ViewType::kEditor) != 0 || !HasEditor()) return nullptr;
    return new IPlugVST3View(*this);
}

void IPlugVST3::ResizeHostView(int width, int height) {
    // Without an open view, the resize is dropped.
    if (mView) mView->Resize(width, height);
}

tresult PLUGIN_API IPlugVST3::getProgramListInfo(int32, ProgramListInfo&) { return kResultFalse; }

tresult PLUGIN_API IPlugVST3::getProgramName(ProgramListID listId, int32 programIndex, String128 name) {
    // Only the one preset list is named, and only when presets exist.
    if (listId != kProgramListID || NPresets() <= 0) return kResultFalse;
    // Room for the longest preset name plus the terminator.
    char text[IPreset::kMaxNameLength + 1];
    CopyPresetName(programIndex, text, sizeof text);
    ToUTF16(text, name, 128);
    return kResultOk;
}

tresult PLUGIN_API IPlugVST3::getMidiControllerAssignment(int32 busIndex, int16 channel, CtrlNumber number,
                                                          ParamID& id) {
    // Only controllers with a proxy parameter are assigned: any other number would give an
    // identifier that names no parameter and that processing reads as a controller of another channel.
    if (busIndex != 0 || channel != 0 || number < 0 || number >= kNumMIDIProxyControllers) return kResultFalse;
    // Controller 7 maps to kMIDICCParamStartIndex + 7, the proxy created for it in
    // CreateParameters.
    id = kMIDICCParamStartIndex + static_cast<ParamID>(number);
    return kResultOk;
}

tresult PLUGIN_API IPlugVST3::setChannelContextInfos(IAttributeList* list) {
    if (!list) return kResultFalse;
    SetChannelContextInfos(*list);
    return kResultOk;
}

void IPlugVST3::SendParameterValueFromUI(int paramIdx, double normalizedValue) {
    // The exported value is set first, so the host reads the new value on the same call.
    if (Parameter* exported = getParameterObject(static_cast<ParamID>(paramIdx)))
        exported->setNormalized(normalizedValue);
    SetParameterValue(paramIdx, normalizedValue);
    if (IParam* param = GetParam(paramIdx)) param->SetNormalized(normalizedValue);
    OnParamChangeUI(paramIdx, kUI);
}

void IPlugVST3::BeginInformHostOfParamChangeFromUI(int paramIdx) { BeginInformHostOfParamChange(paramIdx); }

void IPlugVST3::EndInformHostOfParamChangeFromUI(int paramIdx) { EndInformHostOfParamChange(paramIdx); }

bool IPlugVST3::EditorContextMenu(int paramIdx, float x, float y) {
    if (!mView || !ValidParam(paramIdx) || !GetUI()) return false;
    FUnknownPtr<IComponentHandler3> handler(componentHandler);
    // Only a host whose handler answers IComponentHandler3 can offer a menu.
    if (!handler) return false;
    const ParamID id = static_cast<ParamID>(paramIdx);
    // owned adopts the reference createContextMenu returned, so the menu is released when this
    // pointer goes.
    const IPtr<IContextMenu> menu = owned(handler->createContextMenu(mView, &id));
    if (!menu) return false;
    // The host places its menu in the view's pixels.
    const float scale = GetUI()->GetTotalScale();
    // At scale 2, design point x 10 becomes view pixel 20.
    menu->popup(static_cast<UCoord>(x * scale), static_cast<UCoord>(y * scale));
    return true;
}

// The host sees edits as beginEdit, then performEdit calls, then endEdit on the same ID.
void IPlugVST3::BeginInformHostOfParamChange(int paramIdx) { beginEdit(static_cast<ParamID>(paramIdx)); }

void IPlugVST3::InformHostOfParamChange(int paramIdx, double normalizedValue) {
    if (Parameter* exported = getParameterObject(static_cast<ParamID>(paramIdx)))
        exported->setNormalized(normalizedValue);
    // The exported parameter is updated before performEdit, so a host that reads the value back
    // gets the new one.
    performEdit(static_cast<ParamID>(paramIdx), normalizedValue);
}

void IPlugVST3::EndInformHostOfParamChange(int paramIdx) { endEdit(static_cast<ParamID>(paramIdx)); }

}  // namespace iplug
