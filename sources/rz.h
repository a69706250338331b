#pragma once
// The instrument: a combination keyboard with a Percussive and an Ensemble section, fed by three
// divide-down oscillator banks shared by 64 voices, with a two-channel bucket-brigade chorus.

#include <array>

#include "IBitmap.h"
#include "chorus.h"
#include "eg.h"
#include "eglanes.h"
#include "filter.h"
#include "hplp.h"
#include "hplplanes.h"
#include "lfo.h"
#include "oscbank.h"
#include "rz.layout.h"
#include "rz.param.h"
#include "rz.sizemenu.h"
#include "synth.h"
#include "vcf.h"
#include "voice.h"

// The choice between the builds of the sample loop runs while the program loads. Under
// ThreadSanitizer that is before the sanitizer's runtime is ready, and the program would crash,
// so that build has the plain loop only.
#if defined(__SANITIZE_THREAD__)
#define RZ_SAMPLE_LOOP_CLONES
#else
#define RZ_SAMPLE_LOOP_CLONES __attribute__((target_clones("arch=x86-64-v3", "default")))
#endif

class RZ : public Synth {
public:
    static constexpr int kNumVoices = 64;

    explicit RZ(const iplug::InstanceInfo& info);
    ~RZ() override;

    // Framework hooks.
    using Synth::OnParamChange;
    void OnParamChange(int paramIdx) override;
    bool SerializeState(iplug::IByteChunk& chunk) const override;
    int UnserializeState(const iplug::IByteChunk& chunk, int startPos) override;
    int MeasureState(const iplug::IByteChunk& chunk, int startPos) const override;
    void ProcessBlock(double** inputs, double** outputs, int nFrames) override;
    void OnReset() override;
    void allNotesOff() override;
    void initParameters() override;
    void ProcessMidiMsg(const iplug::IMidiMsg& msg) override;
    void OnIdle() override;
    void createGraphics() override;

    // One of the six window sizes; anything else changes nothing.
    using Synth::resizeUI;
    void resizeUI(GUI::GUISize size);

    // Notes, at their sample.
    void setNoteOn(int key, int velocity) noexcept;
    void setNoteOff(int key) noexcept;
    void setSustain(bool down) noexcept;
    void setEnvelopes() noexcept;

    // The three oscillator banks; bankB carries "Tune A", bankC "Tune B".
    OscBank bankA, bankB, bankC;

    // Read by tests and by the editor's indicator lamps.
    const Voice& voice(int idx) const { return voices[idx]; }
    int getTickLength() const noexcept { return tickLength; }
    int indicatorCounter(int lamp) const noexcept { return lamp == 0 ? indicatorCounterA : indicatorCounterB; }
    int indicatorDuty(int lamp) const noexcept { return lamp == 0 ? indicatorDutyA : indicatorDutyB; }
    double gain(bool percussive, bool right) const noexcept;

private:
    // The editor.
    using EditorBitmaps = std::array<iplug::igraphics::IBitmap, layout::kNumBitmaps>;
    iplug::igraphics::IGraphics* makeGraphics();
    void layoutEditor(iplug::igraphics::IGraphics& g);
    void attachControl(iplug::igraphics::IGraphics& g, const layout::Control& control, const EditorBitmaps& bitmaps);
    void showIndicatorLamps(iplug::igraphics::IGraphics& ui);

    // Driver steps.
    void handleMidiEvents() noexcept;
    // Below 1000 Hz (or before the first reset) a millisecond holds no whole sample: a tick then
    // lasts one sample, so the driver always moves on.
    int effectiveTickLength() const noexcept { return tickLength > 0 ? tickLength : 1; }
    void doTickWork() noexcept;
    void updateBankPitches() noexcept;
    // The sample loop, also built for AVX2 processors and chosen at load time. It renders runs of
    // samples between note events; within a run nothing but the samples changes.
    RZ_SAMPLE_LOOP_CLONES void renderSamples(double* left, double* right, int nFrames) noexcept;
    void dispatchNoteEvents() noexcept;
    void dispatchNoteEvent(const iplug::IMidiMsg& msg) noexcept;
    int runLength(int remaining) const noexcept;
    void renderRun(double* left, double* right, int n) noexcept;
    // The notes whose samples the voices read: gathered once per tick from the sounding voices,
    // extended at each note-on, and read from the banks once per run.
    void gatherSoundingNotes() noexcept;
    void addSoundingNotes(const Voice& voice) noexcept;
    void readSoundingNotes(int n) noexcept;
    // The sounding voices in index order, their envelopes in lanes, and what each adds.
    void prepareVoices() noexcept;
    void sumVoices(int n) noexcept;
    void outputSample(double p, double e, double& left, double& right) noexcept;
    void handleController(const iplug::IMidiMsg& msg) noexcept;
    void queueAdjusted(iplug::IMidiMsg msg) noexcept;

    // Section voicing, once per sample: the Percussive and the Ensemble bus, each after its tone filter.
    struct EnsembleSources;
    EnsembleSources ensembleSources(const Signals& signals) const noexcept;
    void mixSections(const Signals& signals, double& percussive, double& ensemble) noexcept;
    // The register filters' lanes take the switches after every change of a register.
    void switchRegisterLanes() noexcept;

    // Parameter mapping helpers.
    void updatePercussiveGains() noexcept;
    void updateEnsembleGains() noexcept;
    void configureFilters(double sampleRate) noexcept;

    iplug::IMidiQueue noteEvents;
    std::array<Voice, kNumVoices> voices;

    // The sample loop's working set for one run.
    struct VoiceRun {
        int firstSlot;
        double gain;
        int percussiveKind, ensembleKind;  // which of gain and level are exactly 1
    };
    NoteSamples noteSamples;
    SignalRun signalRun;
    // The sounding voices' envelopes, lane k for voiceRuns[k], and their levels through the run.
    EGLanes<kNumVoices, kRunLength> percussiveLanes, ensembleLanes;
    alignas(32) double percussiveLevels[kNumVoices][kRunLength] = {};
    alignas(32) double ensembleLevels[kNumVoices][kRunLength] = {};
    std::array<VoiceRun, kNumVoices> voiceRuns{};
    // Neighbouring sounding voices whose factors are alike: each span is added by one loop.
    struct VoiceSpan {
        int begin, end;
        int percussiveKind, ensembleKind;
    };
    std::array<VoiceSpan, kNumVoices> voiceSpans{};
    int voiceSpanCount = 0;
    void addSpan(const VoiceSpan& span, int first, Lane* a, Lane* b, Lane* c) const noexcept;
    template <int percussiveKind>
    void addSpanWith(const VoiceSpan& span, int first, Lane* a, Lane* b, Lane* c) const noexcept;
    template <int percussiveKind, int ensembleKind>
    void addVoices(const VoiceSpan& span, int first, Lane* a, Lane* b, Lane* c) const noexcept;
    // Set whenever a voice or an envelope may have changed outside the lanes: at a note event, a
    // change of the envelopes' settings, a reset, a tick where a voice fell silent or moved its
    // key, and at every block (whatever the hooks did between blocks). The notes are gathered
    // again at the next tick and the lanes loaded again at the next run.
    bool voicesChanged = true;
    void storeEnvelopeLevels() noexcept;
    std::array<bool, OscBank::kMidiNotes> noteSounding{};
    std::array<int, OscBank::kMidiNotes> soundingSlots{};
    std::array<OscBank::NoteTap, OscBank::kMidiNotes> soundingTaps{};
    int soundingNoteCount = 0;
    VCF brassFilter;
    EG swellEnvelope;
    EG brassEnvelope;
    LFO vibrato;
    LFO tremolo;

    // Register filters, in the order of the register table.
    enum RegisterFilter {
        kElectricPianoFilter,
        kClaviFilter,
        kPianoFilter,
        kHarmonicsFilter,
        kKeyClickFilter,
        kOrganLowFilter,
        kOrganMiddleFilter,
        kOrganHighFilter,
        kChorusRegisterFilter,
        kStringsIFilter,
        kStringsIIFilter,
        kNumRegisterFilters
    };
    // The filters' settings; they run in registerLanes, which takes them at every change of rate.
    std::array<HPLP, kNumRegisterFilters> registerFilters;
    static constexpr int kRegisterLaneGroups = (kNumRegisterFilters + kLaneWidth - 1) / kLaneWidth;
    HPLPLanes<kRegisterLaneGroups * kLaneWidth> registerLanes;
    // The tone filters' settings; they run side by side in `tones`, Percussive first, which takes
    // them at every change.
    LowPass tonePercussive;
    LowPass toneEnsemble;
    FilterPair tones;
    Chorus chorus;

    // Driver state.
    int tickPosition = 0;
    double pitchBendOffset = 0.0;
    double modWheelValue = 0.0;
    double gainPercLeft = 0.0, gainPercRight = 0.0, gainEnsLeft = 0.0, gainEnsRight = 0.0;
    int indicatorCounterA = 0, indicatorCounterB = 0;
    int indicatorDutyA = 0, indicatorDutyB = 0;
    double keyClickCountdown = 0.0;
    bool sustainPedal = false;
    int noteOnCounter = 0;
    double storedSampleRate = -1.0;

    // Engine values that mirror parameters.
    double volumePercussive = 0.0, volumeEnsemble = 0.0;
    double panPercussive = 0.0, panEnsemble = 0.0;
    enum Register {
        kElectricPiano,
        kClavi,
        kPiano,
        kHarmonics,
        kBrass,
        kOrgan,
        kChorus,
        kStringsI,
        kStringsII,
        kNumRegisters
    };
    std::array<bool, kNumRegisters> registerOn{};
    std::array<double, kNumRegisters> registerVolume{};
    bool percSustain = false, percTremolo = false, vibratoOff = false, arVariable = false;
    bool chorusPhasePercussive = false, chorusPhaseEnsemble = false, chorusPhaseXStereo = false;
    bool percussiveOn = false, ensembleOn = false;
    double percussiveDecay = 0.0, ensembleAttack = 0.0, ensembleRelease = 0.0;
    double keyClickLevel = 0.0, brassCutoffBase = 0.0, brassEnvelopeIntensity = 0.0;
    double vibratoChorusDepth = 0.0, vibratoStringsDepth = 0.0;
    double bendRange = 0.0, modWheelAmount = 0.0, chorusSpeedBase = 0.0;
};
