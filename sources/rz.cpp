/*
 * Builds the plugin's configuration, constructs the instrument, and turns parameter changes into
 * the engine values that the sample loop reads. Register switches decide the section flags and the
 * per-voice envelope settings, and those switches are also passed to the register filters' lanes.
 * A change of sample rate rebuilds the rate-dependent parts; a reset at the same rate only resizes
 * the note queue. Note-on picks a voice by key, then by idleness, then by age, and stamps it with
 * a running counter. The shared swell and brass envelopes start on every note-on and stop only
 * when no key is held and the pedal is up.
 */
#include "rz.h"

#include <cmath>
#include <cstdlib>

namespace {

// One over the square root of two: the Q that keeps a two-pole corner maximally flat.
constexpr double kButterworth = 0.7071067811865476;
// A Q above the Butterworth value, so the filter rises above flat near that corner.
constexpr double kSqrt2 = 1.4142135623730951;
constexpr double kVibratoTickRate = 1000.0;  // the vibrato LFO runs once per control tick
constexpr double kChorusCentre = 0.5;
constexpr double kMaxPitchIndexD = 17280.0;

// One register filter: a high-pass and a low-pass corner with their Qs, which together pass a
// band.
struct RegisterFilterSetting {
    double highPassHz, highPassQ, lowPassHz, lowPassQ;
};

// Corner frequencies and Qs of the register filters, in the order of RZ::RegisterFilter.
constexpr RegisterFilterSetting kRegisterFilterSettings[] = {
    {90, kButterworth, 810, kSqrt2},           // electric piano
    {160, kButterworth, 12000, kButterworth},  // clavi
    {210, kButterworth, 670, kButterworth},    // piano
    {510, kButterworth, 3000, kButterworth},   // harmonics
    {1000, kButterworth, 2000, kButterworth},  // electric piano key click
    {64, kButterworth, 300, kButterworth},     // organ low
    {230, kButterworth, 1380, kButterworth},   // organ middle
    {660, kButterworth, 2465, kButterworth},   // organ high
    {833, kButterworth, 1023, 4},              // chorus register
    {29.3, kSqrt2, 4638, kButterworth},        // strings I
    {70, kButterworth, 4638, kButterworth},    // strings II
};

// Envelope settings (attack, decay, sustain, release) as knob positions of the envelope rate law.
constexpr double kPercussiveAttack = 0.05;
constexpr double kPercussiveRelease = 0.1;
// Release used when no Percussive register is on and bankA only feeds the Ensemble.
constexpr double kSustainedPercussiveRelease = 0.2;
constexpr double kFixedEnsembleAttack = 0.1;
constexpr double kFixedEnsembleRelease = 0.2;
constexpr double kSwellDecay = 0.05;
constexpr double kSwellRelease = 0.2;

}  // namespace

// vendorVersion packs major << 16, minor << 8 and patch, so 1.0.2 becomes 65538; the editor's
// version text unpacks the same layout.
iplug::Config iplug::MakeConfig() {
    iplug::Config config{};
    config.nParams = kNumParams;
    config.nPresets = 64;
    // No audio inputs and two outputs.
    config.channelIOStr = "0-2";
    config.pluginName = "RZ";
    config.productName = "RZ";
    config.mfrName = "Wexbrook";
    config.vendorVersion = (1 << 16) | (0 << 8) | 2;
    config.uniqueID = iplug::FourCharCode("RZrz");
    config.mfrID = iplug::FourCharCode("Wxbk");
    config.latency = 0;
    config.plugDoesMidiIn = true;
    config.plugDoesMidiOut = true;
    config.plugDoesMPE = true;
    config.plugDoesChunks = true;
    config.plugType = iplug::kInstrument;
    config.plugHasUI = true;
    config.plugWidth = 680;
    config.plugHeight = 496;
    // The window can shrink to a third of the design size and grow to three times it.
    config.plugMinWidth = 680 / 3;
    config.plugMaxWidth = 680 * 3;
    config.plugMinHeight = 496 / 3;
    config.plugMaxHeight = 496 * 3;
    config.plugHostResize = false;
    config.bundleID = "com.wexbrook.vst3.RZ";
    config.appGroupID = "com.wexbrook.shared";
    return config;
}

namespace iplug {
IPlugVST3* MakePlug(const InstanceInfo& info) {
    // The lock is held while the instrument is constructed, so instances are built one at a time.
    WDL_MutexLock lock(&IPlugVST3::sMutex());
    return new RZ(info);
}
}  // namespace iplug

RZ::RZ(const iplug::InstanceInfo& info) : Synth(info, iplug::MakeConfig()) {
    // The settings are read again now that the engine exists; a second reading changes nothing.
    loadConfig();
    // Zero until the first reset sets the real tick; the driver treats zero as a one-sample tick.
    tickLength = 0;
    bankA.setTuning(0);
    bankB.setTuning(0);
    bankC.setTuning(0);
    // Each voice keeps a pointer back to this instrument.
    for (Voice& v : voices) v.setRZ(this);
    vibrato.setSampleRate(kVibratoTickRate);
    // Parameters are set up before the startup bank loads, so the bank's values are applied to
    // parameters that already exist.
    initParameters();
    mMakeGraphicsFunc = [this] { return makeGraphics(); };
    createGraphics();
    loadStartupBank();
}

RZ::~RZ() = default;

void RZ::initParameters() {
    for (int i = 0; i < NParams(); ++i) initParameterFromTable(*GetParam(i), i);
}

double RZ::gain(bool percussive, bool right) const noexcept {
    if (percussive) return right ? gainPercRight : gainPercLeft;
    return right ? gainEnsRight : gainEnsLeft;
}

// The pan is linear. With the parameter at 1 the volume is 0.5, and at pan 0.5 each side gets
// 0.25; at pan 0 the left side gets all 0.5.
void RZ::updatePercussiveGains() noexcept {
    gainPercLeft = volumePercussive * (1.0 - panPercussive);
    gainPercRight = volumePercussive * panPercussive;
}

void RZ::updateEnsembleGains() noexcept {
    gainEnsLeft = volumeEnsemble * (1.0 - panEnsemble);
    gainEnsRight = volumeEnsemble * panEnsemble;
}

// The base class handles the change first. Switch parameters count as on from a normalized value
// of 0.5 upward. Every register switch also recomputes the envelopes and the filter lanes.
void RZ::OnParamChange(int paramIdx) {
    Synth::OnParamChange(paramIdx);
    const iplug::IParam* param = GetParam(paramIdx);
    if (!param) return;
    const double v = param->Value();
    const double n = param->GetNormalized();
    const bool on = n >= 0.5;
    auto setRegister = [&](Register reg) {
        registerOn[reg] = on;
        setEnvelopes();
    };
    switch (paramIdx) {
        case kVolumePercussive:
            volumePercussive = v * 0.5;
            updatePercussiveGains();
            break;
        case kVolumeEnsemble:
            volumeEnsemble = v * 0.5;
            updateEnsembleGains();
            break;
        case kPanPercussive:
            panPercussive = n;
            updatePercussiveGains();
            break;
        case kPanEnsemble:
            panEnsemble = n;
            updateEnsembleGains();
            break;
        case kTotalTune:
            bankA.setMasterTune(v);
            bankB.setMasterTune(v);
            bankC.setMasterTune(v);
            break;
        case kTuneA:
            bankB.setTuning(v);
            // The duty is the tune's magnitude in 128ths, truncated. For example, v = -0.5 gives
            // 64, and the lamp stays dark while its counter is below that.
            indicatorDutyA = static_cast<int>(std::abs(v) * 128);
            break;
        case kTuneB:
            bankC.setTuning(v);
            indicatorDutyB = static_cast<int>(std::abs(v) * 128);
            break;
        case kBrassFc:
            brassCutoffBase = (v * 0.5 + 0.25) * kMaxPitchIndexD;
            break;
        case kElectricPianoKeyClick:
            // Maps the normalized value onto 0 to 4.
            keyClickLevel = n * 4;
            break;
        case kTonePercussive:
            tonePercussive.setCutoff(v);
            // The pair takes both cutoffs at once, so both filters are loaded again even when only
            // one of them changed.
            tones.setCoefficients(tonePercussive, toneEnsemble);
            break;
        case kToneEnsemble:
            toneEnsemble.setCutoff(v);
            tones.setCoefficients(tonePercussive, toneEnsemble);
            break;
        case kPercSustain:
            percSustain = on;
            setEnvelopes();
            break;
        case kPercElectricPiano:
            setRegister(kElectricPiano);
            break;
        case kPercClavi:
            setRegister(kClavi);
            break;
        case kPercPiano:
            setRegister(kPiano);
            break;
        case kPercHarmonics:
            setRegister(kHarmonics);
            break;
        case kPercTremolo:
            percTremolo = on;
            break;
        case kPercTremoloSpeed:
            tremolo.setSpeed(v);
            break;
        case kPercDecay:
            percussiveDecay = v;
            setEnvelopes();
            break;
        case kEnsBrass:
            setRegister(kBrass);
            break;
        case kEnsOrgan:
            setRegister(kOrgan);
            break;
        case kEnsVibratoOff:
            vibratoOff = on;
            break;
        case kEnsChorus:
            setRegister(kChorus);
            break;
        case kEnsStrings1:
            setRegister(kStringsI);
            break;
        case kEnsStrings2:
            setRegister(kStringsII);
            break;
        case kEnsARVariable:
            arVariable = on;
            setEnvelopes();
            break;
        case kEnsAttack:
            ensembleAttack = v;
            setEnvelopes();
            break;
        case kEnsRelease:
            ensembleRelease = v;
            setEnvelopes();
            break;
        case kChorusPhasePercussive:
            chorusPhasePercussive = on;
            break;
        case kChorusPhaseEnsemble:
            chorusPhaseEnsemble = on;
            break;
        case kVolumeElectricPiano:
            registerVolume[kElectricPiano] = v;
            break;
        case kVolumeClavi:
            registerVolume[kClavi] = v;
            break;
        case kVolumePiano:
            registerVolume[kPiano] = v;
            break;
        case kVolumeHarmonics:
            registerVolume[kHarmonics] = v;
            break;
        case kVolumeBrass:
            registerVolume[kBrass] = v;
            break;
        case kVolumeOrgan:
            registerVolume[kOrgan] = v;
            break;
        case kVolumeChorus:
            registerVolume[kChorus] = v;
            break;
        case kVolumeStrings1:
            registerVolume[kStringsI] = v;
            break;
        case kVolumeStrings2:
            registerVolume[kStringsII] = v;
            break;
        case kPitchBend:
            bendRange = v;
            break;
        case kModWheel:
            modWheelAmount = v;
            break;
        case kBrassPeak:
            brassFilter.setPeak(v);
            break;
        case kBrassEGIntensity:
            brassEnvelopeIntensity = v * 0.7 * kMaxPitchIndexD;
            break;
        case kBrassAttack:
            brassEnvelope.setAttack(v);
            break;
        case kBrassDecay:
            brassEnvelope.setDecay(v);
            // A single knob sets both the decay and the release of the brass envelope.
            brassEnvelope.setRelease(v);
            break;
        case kVibratoSpeed:
            vibrato.setSpeed(v);
            break;
        case kVibratoChorusDepth:
            vibratoChorusDepth = v;
            break;
        case kVibratoStringsDepth:
            vibratoStringsDepth = v;
            break;
        case kChorusPhaseSpeed:
            // The normalized value is stored, not the displayed one.
            chorusSpeedBase = n;
            break;
        case kChorusPhaseDepth:
            chorus.setDepth(v);
            break;
        case kChorusPhaseXStereo:
            chorusPhaseXStereo = on;
            break;
        default:
            // Any parameter not listed above is handed to every voice as its plain value.
            for (Voice& voice : voices) voice.setParam(paramIdx, v);
            break;
    }
}

// Example: with Piano on and Sustain off, the percussive release is 0.1 and its sustain level is
// 0. With every Percussive register off, the sustain level is 1 and the release is 0.2, so bankA
// holds its notes.
void RZ::setEnvelopes() noexcept {
    percussiveOn = registerOn[kElectricPiano] || registerOn[kClavi] || registerOn[kPiano] || registerOn[kHarmonics];
    ensembleOn = registerOn[kBrass] || registerOn[kOrgan] || registerOn[kChorus] || registerOn[kStringsI] ||
                 registerOn[kStringsII];
    // Without a Percussive register bankA becomes a sustained source for the Ensemble.
    const double percussiveRelease = !percussiveOn ? kSustainedPercussiveRelease
                                     : percSustain ? percussiveDecay
                                                   : kPercussiveRelease;
    const double percussiveSettings[4] = {kPercussiveAttack, percussiveDecay, percussiveOn ? 0.0 : 1.0,
                                          percussiveRelease};
    // The variable attack and release apply only when A/R Variable is on and Chorus or a Strings
    // register is on; otherwise the fixed 0.1 and 0.2 are used.
    const bool variable = arVariable && (registerOn[kChorus] || registerOn[kStringsI] || registerOn[kStringsII]);
    const double ensembleSettings[4] = {variable ? ensembleAttack : kFixedEnsembleAttack, 0.0, 1.0,
                                        variable ? ensembleRelease : kFixedEnsembleRelease};
    for (Voice& voice : voices) voice.setEnvelopes(percussiveSettings, ensembleSettings);
    // The notes are gathered again at the next tick and the envelope lanes reloaded at the next
    // run.
    voicesChanged = true;
    switchRegisterLanes();
    swellEnvelope.setRetriggerThroughZero(true);
    // The swell follows whichever ensemble attack was chosen above.
    swellEnvelope.setAttack(ensembleSettings[0]);
    swellEnvelope.setDecay(kSwellDecay);
    swellEnvelope.setSustain(1.0);
    swellEnvelope.setRelease(kSwellRelease);
}

// Spreads the nine register switches over the eleven filters: Electric Piano also drives the
// key-click filter, and Organ drives its low, middle and high filters. The order must match the
// RegisterFilter enumeration.
void RZ::switchRegisterLanes() noexcept {
    const bool electricPiano = registerOn[kElectricPiano], organ = registerOn[kOrgan];
    const bool on[kNumRegisterFilters] = {
        electricPiano, registerOn[kClavi],  registerOn[kPiano],    registerOn[kHarmonics], electricPiano, organ, organ,
        organ,         registerOn[kChorus], registerOn[kStringsI], registerOn[kStringsII]};
    for (int i = 0; i < kNumRegisterFilters; ++i) registerLanes.setOn(i, on[i]);
}

void RZ::OnReset() {
    Synth::OnReset();
    // A tick moves at most what the MIDI queue holds into the note events.
    noteEvents.Resize(GetBlockSize());
    const double sampleRate = GetSampleRate();
    // Everything below depends on the rate alone, so a reset at the same rate skips it.
    if (sampleRate == storedSampleRate) return;
    storedSampleRate = sampleRate;
    // Whole samples per millisecond, truncated. For example, 44100 Hz gives 44 and 48000 Hz gives
    // 48; below 1000 Hz the result is 0.
    tickLength = static_cast<int>(static_cast<int>(sampleRate) / 1000);
    bankA.setSampleRate(sampleRate);
    bankB.setSampleRate(sampleRate);
    bankC.setSampleRate(sampleRate);
    brassFilter.setSampleRate(sampleRate);
    swellEnvelope.setSampleRate(sampleRate);
    brassEnvelope.setSampleRate(sampleRate);
    // With a sustain of zero, the brass envelope falls to nothing after its decay even while keys
    // are held.
    brassEnvelope.setSustain(0.0);
    tremolo.setSampleRate(sampleRate);
    configureFilters(sampleRate);
    // The chorus is emptied before it is set up for the new rate.
    chorus.clear();
    chorus.init(sampleRate);
    chorus.setCentre(kChorusCentre);
    noteOnCounter = 0;
    for (Voice& voice : voices) voice.setSampleRate(sampleRate);
    voicesChanged = true;
}

// The lanes copy the filters only through load, so each filter must be fully set before it is
// loaded. The tone pair is loaded and cleared in the same way.
void RZ::configureFilters(double sampleRate) noexcept {
    for (int i = 0; i < kNumRegisterFilters; ++i) {
        const RegisterFilterSetting& s = kRegisterFilterSettings[i];
        registerFilters[i].setSampleRate(sampleRate);
        registerFilters[i].setFrequencies(s.highPassHz, s.lowPassHz);
        registerFilters[i].setQs(s.highPassQ, s.lowPassQ);
    }
    for (int i = 0; i < kNumRegisterFilters; ++i) registerLanes.load(i, registerFilters[i]);
    for (LowPass* tone : {&tonePercussive, &toneEnsemble}) {
        tone->setSampleRate(sampleRate);
        tone->setQ(kButterworth);
    }
    tones.setCoefficients(tonePercussive, toneEnsemble);
    tones.clear();
}

// A voice already on this key is retriggered first; otherwise the first idle voice is taken;
// otherwise the voice with the smallest stamp is stolen. Because the comparison is strict, the
// lowest index wins a tie.
void RZ::setNoteOn(int key, int velocity) noexcept {
    if (!isMidiKey(key)) return;
    addPressedKey(key, velocity);
    Voice* chosen = nullptr;
    for (Voice& v : voices)
        if (v.getKey() == key) {
            chosen = &v;
            break;
        }
    if (!chosen)
        for (Voice& v : voices)
            if (!v.isActive()) {
                chosen = &v;
                break;
            }
    if (!chosen) {
        chosen = &voices[0];
        for (Voice& v : voices)
            if (v.getStamp() < chosen->getStamp()) chosen = &v;
    }
    // The first note after a reset gets stamp 1, so a higher stamp always means a later note.
    ++noteOnCounter;
    chosen->setNoteOn(key, velocity, noteOnCounter);
    // The new voice's notes join the sounding set now rather than at the next tick, so the current
    // run can already read them.
    addSoundingNotes(*chosen);
    swellEnvelope.start();
    brassEnvelope.start();
    // Ten milliseconds of samples, for example 480 at 48000 Hz.
    keyClickCountdown = GetSampleRate() * 0.01;
}

void RZ::setNoteOff(int key) noexcept {
    if (!isMidiKey(key)) return;
    removePressedKey(key);
    // Every active voice on this key is released, not only the first one found.
    for (Voice& v : voices)
        if (v.isActive() && v.getKey() == key) v.setNoteOff(false);
    // The swell and brass envelopes are single and shared by all voices, so they stop only when no
    // key is held and the pedal is up.
    if (!sustainPedal && !anyKeyPressed()) {
        swellEnvelope.stop();
        brassEnvelope.stop();
    }
}

void RZ::setSustain(bool down) noexcept {
    sustainPedal = down;
    for (Voice& v : voices) v.setSustain(down);
    // Releasing the pedal with no key held ends the shared envelopes, as a note-off would.
    if (!down && !anyKeyPressed()) {
        swellEnvelope.stop();
        brassEnvelope.stop();
    }
}

void RZ::allNotesOff() {
    clearKeyBuffer();
    noteEvents.Clear();
    // The pedal is released in the voices before every voice is sent its note-off.
    sustainPedal = false;
    for (Voice& v : voices) v.setSustain(false);
    swellEnvelope.stop();
    brassEnvelope.stop();
    for (Voice& v : voices) v.setNoteOff(true);
    voicesChanged = true;
}
