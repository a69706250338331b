#pragma once
// The VST 3 side of the processor: turns one host processing call into parameter changes, MIDI
// messages and one block render, and the instrument's outgoing MIDI into host events.

#include "IPlugProcessor.h"
#include "IPlugQueue.h"
#include "pluginterfaces/vst/ivstaudioprocessor.h"
#include "pluginterfaces/vst/ivstevents.h"
#include "pluginterfaces/vst/ivstparameterchanges.h"
#include "pluginterfaces/vst/ivstprocesscontext.h"
#include "public.sdk/source/vst/vstbus.h"

namespace iplug {

class IEditorDelegate;

// Identifiers of the exported parameters beyond the instrument's own.
enum EVST3ParamIDs : Steinberg::Vst::ParamID {
    kBypassParam = 65536,
    kPresetParam = 65537,
    kMIDICCParamStartIndex = 65538,
};
constexpr int kNumMIDIProxyControllers = 130;  // 128 controllers, channel pressure, pitch bend
constexpr int kProxyChannelPressure = 128;
constexpr int kProxyPitchWheel = 129;

class IPlugVST3ProcessorBase : public IPlugProcessor {
public:
    IPlugVST3ProcessorBase(const Config& config, IEditorDelegate& delegate);

    // The highest sample rate accepted; the engine counts samples per millisecond in an int.
    static constexpr double kHighestSampleRate = 10.0e6;

    // Fails, changing nothing, for sample sizes other than 32 and 64 bits, for sample rates that
    // are not a positive number up to the highest one, and for a maximum block size below 1.
    bool SetupProcessing(const Steinberg::Vst::ProcessSetup& setup, Steinberg::Vst::ProcessSetup& storedSetup);
    bool SetProcessing(bool processing);
    bool CanProcessSampleSize(Steinberg::int32 symbolicSampleSize) const;
    static bool CanProcessSampleRate(double sampleRate);

    void Process(Steinberg::Vst::ProcessData& data, Steinberg::Vst::ProcessSetup& setup,
                 const Steinberg::Vst::BusList& outputBuses, IPlugQueue<IMidiMsg>& fromEditor,
                 IPlugQueue<IMidiMsg>& toEditor, IPlugQueue<SysExData>& sysExFromEditor, SysExData& sysExBuf);

    // The MIDI message a controller proxy parameter stands for.
    static IMidiMsg ProxyToMidiMsg(Steinberg::Vst::ParamID id, double value, int offset);
    // The host event for an outgoing message; false for messages without a kind.
    static bool MidiMsgToEvent(const IMidiMsg& msg, Steinberg::Vst::Event& event);

private:
    void ProcessTransport(Steinberg::Vst::ProcessData& data, const Steinberg::Vst::ProcessSetup& setup);
    void ProcessParameterChanges(Steinberg::Vst::ProcessData& data, IPlugQueue<IMidiMsg>& toEditor);
    void ProcessMidiIn(Steinberg::Vst::ProcessData& data, IPlugQueue<IMidiMsg>& fromEditor,
                       IPlugQueue<IMidiMsg>& toEditor);
    void ProcessAudio(Steinberg::Vst::ProcessData& data, const Steinberg::Vst::ProcessSetup& setup,
                      const Steinberg::Vst::BusList& outputBuses);
    void ProcessMidiOut(Steinberg::Vst::ProcessData& data);
    void ProcessSysExOut(Steinberg::Vst::ProcessData& data, SysExData& sysExBuf);

    IEditorDelegate& mDelegate;
    Steinberg::Vst::ProcessContext mProcessContext{};
};

}  // namespace iplug
