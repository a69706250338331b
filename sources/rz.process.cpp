// The engine driver: MIDI acceptance and scheduling, control ticks of one millisecond of samples,
// and the per-sample render with the stereo output stage.

#include "rz.h"

#include <algorithm>
#include <cstdint>

#include "rz.voicing.h"

using iplug::IMidiMsg;

namespace {
// Each indicator counter steps down once per tick from this value to 0, then wraps back here.
constexpr int kIndicatorPeriod = 255;
// Chorus speed at a full setting. doTickWork squares the 0..1 setting, so 0.2 gives 25*0.04 = 1
// Hz.
constexpr double kChorusMaxSpeedHz = 25.0;
constexpr int kModWheelController = 1;
constexpr int kSustainController = 64;
// Controllers 121..127, other than the two handled below, fall through handleController and are
// ignored.
constexpr int kLastLearnableController = 119;
constexpr int kAllSoundOffController = 120;
constexpr int kAllNotesOffController = 123;
}  // namespace

// Passes the message on first when thru is enabled, unaltered. Notes are queued at their offset,
// controllers and bends go through handleController or queueAdjusted, a program change takes
// effect at once, and poly aftertouch is dropped.
void RZ::ProcessMidiMsg(const IMidiMsg& incoming) {
    if (midiThru()) SendMidiMsg(incoming);
    IMidiMsg msg = incoming;
    // A message cannot lie before the block it arrived in.
    msg.mOffset = std::max(msg.mOffset, 0);
    switch (msg.StatusMsg()) {
        case IMidiMsg::kNoteOff:
            midiQueue.Add(msg);
            break;
        case IMidiMsg::kNoteOn:
            // A note-on with velocity 0 counts as a note-off. The 0x80 status drops the channel
            // bits, which later code never reads because it looks only at the status type.
            if (msg.mData2 == 0) msg.mStatus = 0x80;
            midiQueue.Add(msg);
            break;
        case IMidiMsg::kControlChange:
            handleController(msg);
            break;
        case IMidiMsg::kProgramChange:
            if (!ignoreProgramChange()) RestorePreset(msg.mData1);
            break;
        case IMidiMsg::kChannelAftertouch:
        case IMidiMsg::kPitchWheel:
            queueAdjusted(msg);
            break;
        case IMidiMsg::kPolyAftertouch:
        case IMidiMsg::kNone:
            break;
    }
}

void RZ::handleController(const IMidiMsg& msg) noexcept {
    const int controller = msg.mData1;
    // All-sound-off and all-notes-off act at once, not at the message's offset.
    if (controller == kAllSoundOffController || controller == kAllNotesOffController) {
        allNotesOff();
    } else if (controller <= kLastLearnableController) {
        // While learning, the controller only goes to setMidiLearnCC. Otherwise sustain is queued
        // without a shift, so it stays in time with the notes it affects.
        if (isLearning())
            setMidiLearnCC(controller);
        else if (controller == kSustainController)
            midiQueue.Add(msg);
        else
            queueAdjusted(msg);
    }
}

// Controllers and bends more than a tick into the block move half a tick later.
void RZ::queueAdjusted(IMidiMsg msg) noexcept {
    // With tickLength 44, an offset of 100 becomes 122, while offsets up to 44 stay. The min keeps
    // the sum from passing INT32_MAX.
    if (msg.mOffset > tickLength) msg.mOffset += std::min(tickLength / 2, INT32_MAX - msg.mOffset);
    midiQueue.Add(msg);
}

void RZ::handleMidiEvents() noexcept {
    const int ticks = effectiveTickLength();
    // Takes every queued message due before the end of this tick. Flush then moves the remaining
    // offsets back by one tick, so queue offsets stay relative to the start of the coming tick.
    while (!midiQueue.Empty() && midiQueue.Peek().mOffset < ticks) {
        IMidiMsg msg = midiQueue.Peek();
        midiQueue.Remove();
        switch (msg.StatusMsg()) {
            case IMidiMsg::kNoteOff:
            case IMidiMsg::kNoteOn:
                // Any note message with velocity 0 is made a plain note-off. noteEvents keeps the
                // offset, which tickPosition is matched against during rendering.
                if ((msg.mStatus & 0xE0) == 0x80 && msg.mData2 == 0) msg.mStatus = 0x80;
                noteEvents.Add(msg);
                break;
            case IMidiMsg::kControlChange:
                if (msg.mData1 == kSustainController) {
                    noteEvents.Add(msg);
                } else if (msg.mData1 == kModWheelController) {
                    // Scaled to 0..modWheelAmount; doTickWork adds it to the chorus base speed.
                    modWheelValue = msg.mData2 / 127.0 * modWheelAmount;
                } else {
                    const double value = msg.mData2 / 127.0;
                    const int paramIdx = learnedParameter(msg.mData1);
                    // Other controllers drive the parameter learned for them, if there is one. A
                    // value equal to the current normalized one is not set again.
                    if (paramIdx >= 0 && value != GetParam(paramIdx)->GetNormalized())
                        setParamValue(paramIdx, value, true);
                }
                break;
            case IMidiMsg::kPitchWheel:
                // A 14-bit bend with the low bits in mData1, centred on 8192: 0 gives -bendRange,
                // and 16383 gives just under +bendRange.
                pitchBendOffset = ((msg.mData2 * 128 + msg.mData1) - 8192) / 8192.0 * bendRange;
                break;
            default:
                break;
        }
    }
    midiQueue.Flush(ticks);
}

void RZ::updateBankPitches() noexcept {
    double depth = 0.0;
    // The depth comes from Chorus if it is on, otherwise from either Strings register, otherwise
    // it is none. Vibrato-off overrides all three.
    if (!vibratoOff) {
        if (registerOn[kChorus])
            depth = vibratoChorusDepth;
        else if (registerOn[kStringsI] || registerOn[kStringsII])
            depth = vibratoStringsDepth;
    }
    double pitchA = pitchBendOffset, pitchB = pitchBendOffset, pitchC = pitchBendOffset;
    if (depth != 0.0) {
        // Each bank reads its own one of the vibrato's three outputs.
        pitchB += depth * vibrato.output[1];
        pitchC += depth * vibrato.output[2];
        // The Percussive registers never get vibrato.
        if (!percussiveOn) pitchA += depth * vibrato.output[0];
    }
    bankA.update(pitchA);
    bankB.update(pitchB);
    bankC.update(pitchC);
}

// The order matters: the tick's MIDI goes first, then the vibrato before the bank pitches that
// read it, then the voices, whose changes refresh the sounding-note list, and the chorus last.
void RZ::doTickWork() noexcept {
    indicatorCounterA = indicatorCounterA <= 0 ? kIndicatorPeriod : indicatorCounterA - 1;
    indicatorCounterB = indicatorCounterB <= 0 ? kIndicatorPeriod : indicatorCounterB - 1;
    handleMidiEvents();
    vibrato.update();
    updateBankPitches();
    for (Voice& v : voices)
        if (v.update()) voicesChanged = true;
    if (voicesChanged) gatherSoundingNotes();
    // The mod wheel adds to the base speed, capped at 1 before squaring.
    const double speed = std::min(1.0, chorusSpeedBase + modWheelValue);
    chorus.lfo.setSpeed(kChorusMaxSpeedHz * speed * speed);
    chorus.update();
}

void RZ::ProcessBlock(double** inputs, double** outputs, int nFrames) {
    (void)inputs;
    if (nFrames <= 0 || !outputs) return;
    double* left = outputs[0];
    double* right = outputs[1];
    std::fill(left, left + nFrames, 0.0);
    std::fill(right, right + nFrames, 0.0);
    // Parameter hooks since the last block may have changed the envelopes' settings.
    voicesChanged = true;
    const int ticks = effectiveTickLength();
    int done = 0;
    // Splits the block at tick boundaries, and tickCountdown carries an unfinished tick into the
    // next block, so ticks always last effectiveTickLength samples. With 44-sample ticks, a
    // 100-frame block and countdown 0, this runs tick work then 44 samples, tick work then 44, and
    // tick work then 12, leaving 32 for the next block.
    while (done < nFrames) {
        const int remaining = nFrames - done;
        int m;
        if (tickCountdown > 0) {
            m = std::min(tickCountdown, remaining);
            tickCountdown -= m;
        } else {
            doTickWork();
            // Note-event offsets count from here.
            tickPosition = 0;
            m = ticks;
            if (remaining < m) {
                tickCountdown = ticks - remaining;
                m = remaining;
            }
        }
        renderSamples(left + done, right + done, m);
        done += m;
    }
}

// Rebuilt from scratch. A note sounded by several voices or footages is listed once, with its tap
// and its slot in noteSamples.
void RZ::gatherSoundingNotes() noexcept {
    noteSounding.fill(false);
    soundingNoteCount = 0;
    for (const Voice& v : voices)
        if (v.isActive()) addSoundingNotes(v);
}

void RZ::addSoundingNotes(const Voice& voice) noexcept {
    // Room for one note per footage.
    int notes[OscBank::kFootages];
    const int count = voice.getSoundingNotes(notes);
    for (int j = 0; j < count; ++j) {
        const int note = notes[j];
        if (noteSounding[note]) continue;
        noteSounding[note] = true;
        // The tap is taken from bank A and serves banks B and C too in readSoundingNotes.
        soundingTaps[soundingNoteCount] = bankA.tapFor(note);
        soundingSlots[soundingNoteCount++] = NoteSamples::slotOf(note);
    }
}

RZ_LANE_INLINE void RZ::readSoundingNotes(int n) noexcept {
    for (int i = 0; i < soundingNoteCount; ++i) {
        const int slot = soundingSlots[i];
        const OscBank::NoteTap& tap = soundingTaps[i];
        // Each sounding note's n samples land in its slot of all three banks, and the voices read
        // their footages from those slots.
        bankA.readRun(tap, n, noteSamples.bankA[slot]);
        bankB.readRun(tap, n, noteSamples.bankB[slot]);
        bankC.readRun(tap, n, noteSamples.bankC[slot]);
    }
}

void RZ::dispatchNoteEvent(const IMidiMsg& msg) noexcept {
    switch (msg.mStatus & 0xF0) {
        case 0x80:
            setNoteOff(msg.mData1);
            break;
        case 0x90:
            setNoteOn(msg.mData1, msg.mData2);
            break;
        case 0xB0:
            setSustain(msg.mData2 != 0);
            break;
        default:
            break;
    }
}

void RZ::dispatchNoteEvents() noexcept {
    // Events are due only at the exact sample tickPosition. runLength ends each run there, so a
    // due event is reached exactly.
    if (noteEvents.Empty() || noteEvents.Peek().mOffset != tickPosition) return;
    // The notes' handlers start and stop envelopes from their levels.
    storeEnvelopeLevels();
    while (!noteEvents.Empty() && noteEvents.Peek().mOffset == tickPosition) {
        const IMidiMsg msg = noteEvents.Peek();
        noteEvents.Remove();
        dispatchNoteEvent(msg);
        voicesChanged = true;
    }
}

// A run ends where the next note event is due.
int RZ::runLength(int remaining) const noexcept {
    int n = std::min(remaining, kRunLength);
    // An event at tickPosition itself was dispatched just before this call, so only later events
    // can shorten the run.
    if (!noteEvents.Empty() && noteEvents.Peek().mOffset > tickPosition)
        n = std::min(n, noteEvents.Peek().mOffset - tickPosition);
    return n;
}

namespace {

// Which factors of a voice's footage x gain x level are exactly 1 for a whole run: multiplying by
// 1 changes nothing, so those multiplications are left out.
enum FactorKind { kGainAndLevel, kLevelOnly, kGainOnly, kNeither };

FactorKind factorKind(bool gainIsOne, bool levelIsOne) noexcept {
    // For example, velocity gain 1 with a moving envelope gives kLevelOnly, so only the level
    // multiplies.
    if (gainIsOne) return levelIsOne ? kNeither : kLevelOnly;
    return levelIsOne ? kGainOnly : kGainAndLevel;
}

constexpr bool scalesByGain(int kind) noexcept { return kind == kGainAndLevel || kind == kGainOnly; }
constexpr bool scalesByLevel(int kind) noexcept { return kind == kGainAndLevel || kind == kLevelOnly; }

template <int kind>
RZ_LANE_INLINE void addScaled(Lane* sums, const double (*rows)[kRunLength], int first, Lane gain, Lane level) noexcept {
    for (int j = 0; j < OscBank::kFootages; ++j) {
        Lane x = loadLane(rows[j] + first);
        if (scalesByGain(kind)) x = x * gain;
        if (scalesByLevel(kind)) x = x * level;
        sums[j] += x;
    }
}

}  // namespace

void RZ::prepareVoices() noexcept {
    int count = 0;
    for (int v = 0; v < kNumVoices; ++v) {
        Voice& voice = voices[v];
        if (!voice.isActive()) continue;
        // Active voices are packed into lanes 0..count-1 in voice order, and lane k's levels land
        // in percussiveLevels[k] and ensembleLevels[k].
        percussiveLanes.load(count, &voice.getPercussiveEnvelope());
        ensembleLanes.load(count, &voice.getEnsembleEnvelope());
        // An exact comparison, because only a gain of exactly 1.0 can skip its multiplication
        // without changing the result.
        const bool gainIsOne = voice.getVelocityGain() == 1.0;
        voiceRuns[count] = {voice.getFirstSlot(), voice.getVelocityGain(),
                            factorKind(gainIsOne, percussiveLanes.staysAt(count, 1.0)),
                            factorKind(gainIsOne, ensembleLanes.staysAt(count, 1.0))};
        ++count;
    }
    voiceSpanCount = 0;
    // Neighbouring voices with the same two kinds share a span, so addSpan picks a template once
    // per span. Kinds (Neither,Level), (Neither,Level), (Gain,Level) make the spans [0,2) and
    // [2,3).
    for (int k = 0; k < count; ++k) {
        const VoiceRun& run = voiceRuns[k];
        VoiceSpan* last = voiceSpanCount > 0 ? &voiceSpans[voiceSpanCount - 1] : nullptr;
        if (last && last->percussiveKind == run.percussiveKind && last->ensembleKind == run.ensembleKind)
            last->end = k + 1;
        else
            voiceSpans[voiceSpanCount++] = {k, k + 1, run.percussiveKind, run.ensembleKind};
    }
    percussiveLanes.seal(count, percussiveLevels);
    ensembleLanes.seal(count, ensembleLevels);
    // Set again by note events, by voice updates and by each new block.
    voicesChanged = false;
}

template <int percussiveKind, int ensembleKind>
RZ_LANE_INLINE void RZ::addVoices(const VoiceSpan& span, int first, Lane* a, Lane* b, Lane* c) const noexcept {
    // The percussive level scales bank A, and the ensemble level scales banks B and C. Each
    // voice's kFootages rows start at its first slot.
    for (int k = span.begin; k < span.end; ++k) {
        const VoiceRun& run = voiceRuns[k];
        const Lane gain = broadcast(run.gain);
        const Lane percussive = loadLane(percussiveLevels[k] + first);
        const Lane ensemble = loadLane(ensembleLevels[k] + first);
        addScaled<percussiveKind>(a, noteSamples.bankA + run.firstSlot, first, gain, percussive);
        addScaled<ensembleKind>(b, noteSamples.bankB + run.firstSlot, first, gain, ensemble);
        addScaled<ensembleKind>(c, noteSamples.bankC + run.firstSlot, first, gain, ensemble);
    }
}

template <int percussiveKind>
RZ_LANE_INLINE void RZ::addSpanWith(const VoiceSpan& span, int first, Lane* a, Lane* b, Lane* c) const noexcept {
    switch (span.ensembleKind) {
        case kGainAndLevel:
            return addVoices<percussiveKind, kGainAndLevel>(span, first, a, b, c);
        case kLevelOnly:
            return addVoices<percussiveKind, kLevelOnly>(span, first, a, b, c);
        case kGainOnly:
            return addVoices<percussiveKind, kGainOnly>(span, first, a, b, c);
        default:
            return addVoices<percussiveKind, kNeither>(span, first, a, b, c);
    }
}

RZ_LANE_INLINE void RZ::addSpan(const VoiceSpan& span, int first, Lane* a, Lane* b, Lane* c) const noexcept {
    // Two switches turn the span's kinds into one of sixteen template instances, chosen once per
    // span for each vector.
    switch (span.percussiveKind) {
        case kGainAndLevel:
            return addSpanWith<kGainAndLevel>(span, first, a, b, c);
        case kLevelOnly:
            return addSpanWith<kLevelOnly>(span, first, a, b, c);
        case kGainOnly:
            return addSpanWith<kGainOnly>(span, first, a, b, c);
        default:
            return addSpanWith<kNeither>(span, first, a, b, c);
    }
}

// Each sum takes the voices in index order, one vector of samples at a time, so every sample's
// sums add exactly what adding voice after voice would.
RZ_LANE_INLINE void RZ::sumVoices(int n) noexcept {
    for (int first = 0; first < n; first += kLaneWidth) {
        // The sums restart at zero for each vector, with one lane per footage in each bank.
        Lane a[OscBank::kFootages] = {}, b[OscBank::kFootages] = {}, c[OscBank::kFootages] = {};
        for (int s = 0; s < voiceSpanCount; ++s) addSpan(voiceSpans[s], first, a, b, c);
        for (int j = 0; j < OscBank::kFootages; ++j) {
            storeLane(signalRun.fromBankA[j] + first, a[j]);
            storeLane(signalRun.fromBankB[j] + first, b[j]);
            storeLane(signalRun.fromBankC[j] + first, c[j]);
        }
    }
}

RZ_LANE_INLINE void RZ::outputSample(double p, double e, double& left, double& right) noexcept {
    double l = e * gainEnsLeft + p * gainPercLeft;
    double r = p * gainPercRight + e * gainEnsRight;
    // The chorus runs only when at least one section is routed to it, and only the routed
    // sections' wet signals are added.
    if (chorusPhasePercussive || chorusPhaseEnsemble) {
        const double in[2] = {p, e};
        double wet[2] = {0.0, 0.0};
        chorus.process(in, wet);
        // With X-Stereo each section's chorus sits at the mirror position of its dry signal.
        const double percL = chorusPhaseXStereo ? gainPercRight : gainPercLeft;
        const double percR = chorusPhaseXStereo ? gainPercLeft : gainPercRight;
        const double ensL = chorusPhaseXStereo ? gainEnsRight : gainEnsLeft;
        const double ensR = chorusPhaseXStereo ? gainEnsLeft : gainEnsRight;
        // With X-Stereo, a Percussive section panned hard left (gainPercRight 0) sends its wet
        // signal wholly to the right.
        if (chorusPhasePercussive) {
            l += wet[0] * percL;
            r += wet[0] * percR;
        }
        if (chorusPhaseEnsemble) {
            l += wet[1] * ensL;
            r += wet[1] * ensR;
        }
    }
    left = l;
    right = r;
}

// The voices' envelopes, the notes and the voices' sums come first for the whole run; the
// section voicing and the output stage then go sample by sample.
RZ_LANE_INLINE void RZ::renderRun(double* left, double* right, int n) noexcept {
    // Lanes and spans are rebuilt only after something has changed the voices.
    if (voicesChanged) prepareVoices();
    percussiveLanes.run(n, percussiveLevels);
    ensembleLanes.run(n, ensembleLevels);
    // Most runs are whole: for them the reading loops have a fixed length and unroll.
    if (n == kRunLength)
        readSoundingNotes(kRunLength);
    else
        readSoundingNotes(n);
    sumVoices(n);
    for (int i = 0; i < n; ++i) {
        // The swell and brass envelopes step once per sample, before mixSections reads them.
        swellEnvelope.update();
        brassEnvelope.update();
        const Signals signals = signalRun.at(i);
        double p, e;
        mixSections(signals, p, e);
        outputSample(p, e, left[i], right[i]);
        // Counts samples since the tick began, for dispatchNoteEvents and runLength.
        ++tickPosition;
    }
    // The banks advance only after all three have read n samples from the same positions.
    bankA.advance(n);
    bankB.advance(n);
    bankC.advance(n);
}

void RZ::storeEnvelopeLevels() noexcept {
    percussiveLanes.store();
    ensembleLanes.store();
}

// The envelopes' levels live in the lanes while samples are rendered, and go back to the voices
// before anything else may read them: a note event, the tick's work or the end of the block.
RZ_SAMPLE_LOOP_CLONES void RZ::renderSamples(double* left, double* right, int nFrames) noexcept {
    // Alternates note dispatch and runs, so each note event acts at its exact sample.
    for (int done = 0; done < nFrames;) {
        dispatchNoteEvents();
        const int n = runLength(nFrames - done);
        renderRun(left + done, right + done, n);
        done += n;
    }
    storeEnvelopeLevels();
}
