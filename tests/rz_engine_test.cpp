// The assembled sound engine heard from outside: pitch, gains and pan, chorus, envelopes, key
// assignment, resets, and robustness against bad parameter values.

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

#include "rz_fixture.h"

using namespace rztest;

namespace {

constexpr double kRate = 48000.0;
// Register filters keep a tiny alternating offset in their state against denormals, so a silent
// register is not exactly 0.
constexpr double kSilence = 1e-9;

// Frequency of the strongest component near `nominal` in the left channel after the attack.
double measuredPitch(const Stereo& out, double nominal) {
    return strongestFrequency(out.left, 4800, 19200, kRate, nominal * 0.96, nominal * 1.04);
}

TEST(RZEngineTest, SilentWithEveryRegisterOff) {
    Instrument inst;
    inst.set(kChorusPhasePercussive, 1);
    inst.set(kChorusPhaseEnsemble, 1);
    const Stereo out = inst.render(9600, 512, {noteOn(0, 60), noteOn(100, 64), noteOff(4000, 60)});
    EXPECT_EQ(peak(out.left), 0.0);
    EXPECT_EQ(peak(out.right), 0.0);
}

// A4 sounds at 440 Hz; "Total Tune" moves every bank and "Tune A" bankB by up to half a
// semitone. bankB is heard alone in the organ's 1760 Hz footage while a silent Percussive
// register keeps bankA out of the Ensemble.
TEST(RZEngineTest, NotesSoundAtTheirPitchAndTuningMovesIt) {
    struct Case {
        const char* name;
        int tuneParam;
        double tune;
        bool organ;
        double nominal, cents;
    };
    const Case cases[] = {
        {"Clavi A4", kTotalTune, 0.0, false, 440.0, 0.0},
        {"Clavi, Total Tune +1", kTotalTune, 1.0, false, 440.0, 50.0},
        {"Clavi, Total Tune -0.5", kTotalTune, -0.5, false, 440.0, -25.0},
        {"Clavi, Tune A +1", kTuneA, 1.0, false, 440.0, 0.0},
        {"Organ A6 footage", kTuneA, 0.0, true, 1760.0, 0.0},
        {"Organ, Tune A -1", kTuneA, -1.0, true, 1760.0, -50.0},
    };
    for (const Case& c : cases) {
        Instrument inst;
        if (c.organ) {
            inst.set(kEnsOrgan, 1);
            inst.set(kPercHarmonics, 1);
            inst.set(kVolumeHarmonics, 0.0);
        } else {
            inst.set(kPercClavi, 1);
        }
        inst.set(c.tuneParam, c.tune);
        const Stereo out = inst.render(24000, 512, {noteOn(0, 69)});
        const double expected = c.nominal * std::exp2(c.cents / 1200.0);
        EXPECT_NEAR(cents(measuredPitch(out, c.nominal), expected), 0.0, 3.0) << c.name;
    }
}

// "Octave Up" reaches a note that is already sounding at the next tick.
TEST(RZEngineTest, OctaveUpMovesASoundingNote) {
    Instrument inst;
    inst.set(kPercClavi, 1);
    inst.set(kPercDecay, 1.0);
    inst.render(4800, 512, {noteOn(0, 69)});
    inst.set(kOctaveUp, 1);
    const Stereo out = inst.render(24000);
    EXPECT_EQ(inst.rz().voice(0).getSoundingKey(), 81);
    EXPECT_NEAR(cents(measuredPitch(out, 880.0), 880.0), 0.0, 3.0);
}

TEST(RZEngineTest, VelocitySensitivityScalesTheNote) {
    auto renderVelocity = [](double sensitivity, int velocity) {
        Instrument inst;
        inst.set(kPercClavi, 1);
        inst.set(kEnsStrings1, 1);
        inst.set(kVelocity, sensitivity);
        return inst.render(9600, 512, {noteOn(0, 60, velocity)});
    };
    EXPECT_TRUE(renderVelocity(0.0, 1) == renderVelocity(0.0, 127)) << "no sensitivity: gain 1";
    const Stereo full = renderVelocity(1.0, 127);
    const Stereo half = renderVelocity(1.0, 64);
    const double scale = peak(full.left);
    ASSERT_GT(scale, 0.01);
    for (size_t i = 0; i < full.left.size(); ++i)
        ASSERT_NEAR(half.left[i], full.left[i] * 64.0 / 127.0, scale * 1e-9) << i;
}

TEST(RZEngineTest, SustainPedalHoldsTheNoteUntilPedalUp) {
    auto renderPedal = [](bool pedal) {
        Instrument inst;
        inst.set(kPercClavi, 1);
        std::vector<Event> events = {noteOn(0, 60), noteOff(4800, 60), controller(24000, 64, 0)};
        if (pedal) events.insert(events.begin() + 1, controller(100, 64, 127));
        return inst.render(40000, 512, events);
    };
    const Stereo held = renderPedal(true);
    const Stereo plain = renderPedal(false);
    auto range = [](const Stereo& s, size_t from, size_t to) {
        return peak(std::vector<double>(s.left.begin() + from, s.left.begin() + to));
    };
    EXPECT_LT(range(plain, 14400, 24000), kSilence) << "released at note-off";
    EXPECT_GT(range(held, 14400, 24000), 0.01) << "held by the pedal";
    EXPECT_LT(range(held, 33600, 40000), kSilence) << "released at pedal-up";
}

// Pan is linear, each section's gain being half its volume value spread over the two sides.
TEST(RZEngineTest, PanAndVolumeSetTheSectionGains) {
    struct Case {
        double volume, pan, left, right;
    };
    const Case cases[] = {{1.0, 0.0, 0.5, 0.0}, {1.0, 1.0, 0.0, 0.5}, {2.0, 0.5, 0.5, 0.5}, {0.6, 0.25, 0.225, 0.075}};
    for (const Case& c : cases) {
        Instrument inst;
        inst.set(kPercClavi, 1);
        inst.set(kVolumePercussive, c.volume);
        inst.set(kPanPercussive, c.pan);
        EXPECT_DOUBLE_EQ(inst.rz().gain(true, false), c.left);
        EXPECT_DOUBLE_EQ(inst.rz().gain(true, true), c.right);
        const Stereo out = inst.render(4800, 512, {noteOn(0, 60)});
        if (c.right == 0.0) {
            EXPECT_EQ(peak(out.right), 0.0);
        }
        if (c.left == 0.0) {
            EXPECT_EQ(peak(out.left), 0.0);
        }
        if (c.left == c.right) {
            EXPECT_EQ(out.left, out.right);
        }
    }
    // The Ensemble pair follows its own knobs.
    Instrument inst;
    inst.set(kVolumeEnsemble, 2.0);
    inst.set(kPanEnsemble, 0.0);
    EXPECT_DOUBLE_EQ(inst.rz().gain(false, false), 1.0);
    EXPECT_DOUBLE_EQ(inst.rz().gain(false, true), 0.0);
}

// The chorus only adds: its wet signal appears once the first sounding stage has travelled the
// line. The line clock ticks every `ratio` samples, so its 960 stages at 48 kHz take 960 x ratio
// samples, with the default ratio between 0.54 and 0.58.
TEST(RZEngineTest, ChorusAddsADelayedCopy) {
    auto renderChorus = [](bool on) {
        Instrument inst;
        inst.set(kPercClavi, 1);
        inst.set(kChorusPhasePercussive, on);
        return inst.render(9600, 480, {noteOn(480, 60)});
    };
    const Stereo dry = renderChorus(false);
    const Stereo wet = renderChorus(true);
    std::vector<double> added(dry.left.size());
    for (size_t i = 0; i < added.size(); ++i) added[i] = wet.left[i] - dry.left[i];
    const int arrival = firstAbove(added, kSilence) - 480;
    EXPECT_GT(arrival, 960 * 0.53);
    EXPECT_LT(arrival, 960 * 0.59);
    EXPECT_GT(peak(added), 0.01);
}

// With X-Stereo the chorus of a section sits at the mirror of its dry position.
TEST(RZEngineTest, XStereoMirrorsTheChorus) {
    auto renderPanned = [](bool chorus, bool xStereo) {
        Instrument inst;
        inst.set(kPercClavi, 1);
        inst.set(kPanPercussive, 0.0);
        inst.set(kChorusPhasePercussive, chorus);
        inst.set(kChorusPhaseXStereo, xStereo);
        return inst.render(9600, 512, {noteOn(0, 60)});
    };
    const Stereo dry = renderPanned(false, false);
    const Stereo straight = renderPanned(true, false);
    const Stereo mirrored = renderPanned(true, true);
    EXPECT_EQ(peak(straight.right), 0.0);
    EXPECT_EQ(mirrored.left, dry.left);
    ASSERT_GT(peak(mirrored.right), 0.01);
    for (size_t i = 0; i < dry.left.size(); ++i)
        ASSERT_NEAR(mirrored.right[i], straight.left[i] - dry.left[i], 1e-12) << i;
}

// Everything on: every register, tremolo, vibrato, both chorus switches.
void everythingOn(Instrument& inst) {
    for (int p : {kPercElectricPiano, kPercClavi, kPercPiano, kPercHarmonics, kPercTremolo, kEnsBrass, kEnsOrgan,
                  kEnsChorus, kEnsStrings1, kEnsStrings2, kChorusPhasePercussive, kChorusPhaseEnsemble})
        inst.set(p, 1);
    inst.set(kElectricPianoKeyClick, 0.5);
}

const std::vector<Event> kBusyEvents = {
    noteOn(0, 48),           noteOn(10, 55, 70),    pitchBend(500, 0, 80),     controller(900, 1, 64),
    noteOn(2000, 64, 30),    noteOff(5000, 48),     controller(6000, 64, 127), noteOff(7000, 55),
    controller(9000, 64, 0), noteOn(9500, 72, 127), noteOff(12000, 72)};

TEST(RZEngineTest, SameCallsGiveTheSameSamples) {
    auto renderBusy = [] {
        Instrument inst;
        everythingOn(inst);
        return inst.render(14400, 300, kBusyEvents);
    };
    const Stereo first = renderBusy();
    EXPECT_GT(peak(first.left), 0.01);
    EXPECT_TRUE(renderBusy() == first);
}

// FNV-1a over the bits of every sample, left channel first.
std::uint64_t checksum(const Stereo& out) {
    std::uint64_t hash = 14695981039346656037ull;
    for (const std::vector<double>* channel : {&out.left, &out.right})
        for (double sample : *channel) {
            std::uint64_t bits;
            std::memcpy(&bits, &sample, sizeof bits);
            for (int byte = 0; byte < 8; ++byte) hash = (hash ^ ((bits >> (8 * byte)) & 0xFF)) * 1099511628211ull;
        }
    return hash;
}

// Only the Ensemble, with variable attack and release and detuned banks: bankA joins it under the
// swell envelope, and vibrato bends all three banks.
void ensembleAlone(Instrument& inst) {
    for (int p : {kEnsBrass, kEnsOrgan, kEnsChorus, kEnsStrings1, kEnsStrings2, kEnsARVariable, kChorusPhaseEnsemble,
                  kChorusPhaseXStereo})
        inst.set(p, 1);
    inst.set(kEnsAttack, 0.3);
    inst.set(kEnsRelease, 0.4);
    inst.set(kTuneA, 0.4);
    inst.set(kTuneB, -0.7);
    inst.set(kBrassPeak, 0.8);
    inst.set(kBrassEGIntensity, 0.9);
}

// Every register an octave up, with velocity sensitivity, sustain, a shorter decay and detuning.
void crowdVoicing(Instrument& inst) {
    everythingOn(inst);
    inst.set(kOctaveUp, 1);
    inst.set(kVelocity, 0.8);
    inst.set(kPercSustain, 1);
    inst.set(kPercDecay, 0.3);
    inst.set(kTotalTune, 0.25);
    inst.set(kTuneA, -0.5);
    inst.set(kEnsARVariable, 1);
    inst.set(kEnsAttack, 0.05);
    inst.set(kEnsRelease, 0.2);
}

// More keys than voices over the whole keyboard at every velocity, with the pedal, stealing, a
// bend, the modulation wheel and all notes off; positions in samples at 48 kHz.
std::vector<Event> crowdEvents() {
    std::vector<Event> events;
    for (int key = 0; key < 128; key += 2) events.push_back(noteOn(key * 5, key, 1 + key));
    events.push_back(pitchBend(1000, 0, 30));
    events.push_back(controller(1500, 1, 90));
    events.push_back(controller(2000, 64, 127));
    for (int key = 0; key < 128; key += 4) events.push_back(noteOff(2500 + key, key));
    for (int key = 1; key < 24; key += 2) events.push_back(noteOn(3000 + key * 7, key, 127 - key));
    events.push_back(controller(5000, 64, 0));
    events.push_back(controller(6000, 123, 0));
    for (int key : {127, 0, 60}) events.push_back(noteOn(7000, key, 64));
    events.push_back(noteOff(8500, 60));
    return events;
}

std::vector<Event> atRate(const std::vector<Event>& events, double rate) {
    std::vector<Event> moved = events;
    for (Event& e : moved) e.sample = static_cast<int>(e.sample * (rate / kRate));
    std::stable_sort(moved.begin(), moved.end(), [](const Event& a, const Event& b) { return a.sample < b.sample; });
    return moved;
}

// Fixed renders at several rates and block sizes, pinned bit for bit: work on the speed of the
// engine must not change a single sample.
TEST(RZEngineTest, RendersKeepTheirGoldenChecksums) {
    struct Case {
        const char* name;
        double rate;
        int block;
        void (*voicing)(Instrument&);
        bool crowd;
        std::uint64_t hash;
    };
    const Case kCases[] = {
        {"busy 48k / 300", 48000.0, 300, everythingOn, false, 11830086450043222193ull},
        {"busy 44.1k / 1", 44100.0, 1, everythingOn, false, 3929324537610423189ull},
        {"busy 96k / 4096", 96000.0, 4096, everythingOn, false, 1197248863434520465ull},
        {"ensemble 22.05k / 37", 22050.0, 37, ensembleAlone, false, 16732526245250845813ull},
        {"ensemble 192k / 512", 192000.0, 512, ensembleAlone, false, 604371550435822777ull},
        {"crowd 48k / 512", 48000.0, 512, crowdVoicing, true, 8935133846712552721ull},
        {"crowd 44.1k / 100", 44100.0, 100, crowdVoicing, true, 762032890193778429ull},
        {"crowd 192k / 1000", 192000.0, 1000, crowdVoicing, true, 11976177078734401537ull},
    };
    for (const Case& c : kCases) {
        Instrument inst(c.rate, c.block);
        c.voicing(inst);
        const std::vector<Event> events = atRate(c.crowd ? crowdEvents() : kBusyEvents, c.rate);
        const Stereo out = inst.render(static_cast<int>(14400 * (c.rate / kRate)), c.block, events);
        EXPECT_GT(peak(out.left), 0.01) << c.name;
        EXPECT_EQ(checksum(out), c.hash) << c.name;
    }
}

// A key outside 0..127 names no key, whichever entry it comes through and whatever "Octave Up"
// adds: no voice takes it and nothing sounds. Key 127 an octave up is a real key sounding above
// the keyboard: its voice plays, silently.
TEST(RZEngineTest, KeysOutsideTheKeyboardAreIgnoredAtEveryEntry) {
    struct Case {
        int key;
        bool octaveUp;
    };
    const Case kCases[] = {{-1, false},  {-13, true},     {128, false},    {200, true},
                           {255, false}, {INT_MIN, true}, {INT_MAX, true}, {1000000, false}};
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.key);
        Instrument inst;
        inst.set(kPercClavi, 1);
        inst.set(kEnsStrings1, 1);
        inst.set(kOctaveUp, c.octaveUp);
        inst.rz().setNoteOn(c.key, 100);
        if (c.key >= 0 && c.key < 256) inst.send({0, 0x90, static_cast<std::uint8_t>(c.key), 100}, 10);
        const Stereo out = inst.render(4800);
        inst.rz().setNoteOff(c.key);
        EXPECT_LT(peak(out.left), kSilence);
        for (int v = 0; v < RZ::kNumVoices; ++v) EXPECT_FALSE(inst.rz().voice(v).isActive()) << v;
        Voice voice;
        voice.setNoteOn(c.key, 100, 1);
        EXPECT_FALSE(voice.isActive());
    }
    Instrument inst;
    inst.set(kPercClavi, 1);
    inst.set(kOctaveUp, 1);
    const Stereo top = inst.render(4800, 512, {noteOn(0, 127)});
    EXPECT_TRUE(inst.rz().voice(0).isActive());
    EXPECT_EQ(inst.rz().voice(0).getSoundingKey(), 139);
    EXPECT_LT(peak(top.left), kSilence);
}

TEST(RZEngineTest, RepeatedKeyReusesItsVoice) {
    Instrument inst;
    inst.set(kPercClavi, 1);
    inst.render(960, 480, {noteOn(0, 60), noteOn(100, 62), noteOn(480, 60)});
    const RZ& rz = inst.rz();
    EXPECT_EQ(rz.voice(0).getKey(), 60);
    EXPECT_EQ(rz.voice(0).getStamp(), 3) << "retriggered";
    EXPECT_EQ(rz.voice(1).getKey(), 62);
    EXPECT_FALSE(rz.voice(2).isActive());
}

// 64 keys fill the voices; key 30 (voice 0) is struck again, so the oldest note-on is now on
// voice 1, and a 65th key takes that voice.
TEST(RZEngineTest, SixtyFifthKeyStealsTheOldestNote) {
    Instrument inst;
    inst.set(kPercClavi, 1);
    std::vector<Event> events;
    for (int i = 0; i < RZ::kNumVoices; ++i) events.push_back(noteOn(i, 30 + i));
    events.push_back(noteOn(100, 30));
    events.push_back(noteOn(200, 100));
    inst.render(480, 480, events);
    const RZ& rz = inst.rz();
    EXPECT_EQ(rz.voice(0).getKey(), 30);
    EXPECT_EQ(rz.voice(1).getKey(), 100);
    for (int i = 2; i < RZ::kNumVoices; ++i) EXPECT_EQ(rz.voice(i).getKey(), 30 + i);
}

TEST(RZEngineTest, KeyReturnsToItsSilentVoiceBeforeAFreeLowerOne) {
    Instrument inst;
    inst.set(kPercClavi, 1);
    inst.render(48000, 480,
                {noteOn(0, 60), noteOn(0, 62), noteOn(0, 64), noteOff(480, 60), noteOff(480, 62), noteOff(480, 64)});
    const RZ& rz = inst.rz();
    ASSERT_FALSE(rz.voice(0).isActive());
    ASSERT_FALSE(rz.voice(2).isActive());
    inst.render(480, 480, {noteOn(0, 64)});
    EXPECT_EQ(rz.voice(2).getKey(), 64);
    EXPECT_TRUE(rz.voice(2).isActive());
    EXPECT_FALSE(rz.voice(0).isActive());
}

// "Perc: Decay" 0.5 takes about 1.9 s from full level; the fixed release takes about 17 ms.
TEST(RZEngineTest, PercussiveSustainReleasesWithTheDecayKnob) {
    for (bool sustain : {false, true}) {
        Instrument inst;
        inst.set(kPercClavi, 1);
        inst.set(kPercDecay, 0.5);
        inst.set(kPercSustain, sustain);
        inst.render(4800, 480, {noteOn(0, 60), noteOff(480, 60)});
        const Voice& voice = inst.rz().voice(0);
        inst.render(24000);  // half a second after note-off
        EXPECT_EQ(voice.isActive(), sustain);
        inst.render(96000);
        EXPECT_FALSE(voice.isActive());
    }
}

// Envelope knobs turned while notes sound reach the moving envelopes from the next block on: each
// voice's envelope moves exactly as an envelope of its own that is given the same settings at the
// same sample.
TEST(RZEngineTest, EnvelopeKnobsReachSoundingVoicesAtTheNextBlock) {
    struct Case {
        int param;
        double from, to;
        bool ensemble;
    };
    const Case kCases[] = {{kPercDecay, 0.3, 0.8, false}, {kEnsAttack, 0.9, 0.2, true}};
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.param);
        Instrument inst;
        inst.set(kPercClavi, 1);
        inst.set(kEnsStrings1, 1);
        inst.set(kEnsARVariable, 1);
        inst.set(c.param, c.from);
        inst.render(512, 512, {noteOn(0, 60), noteOn(7, 67)});
        const Voice& voice = inst.rz().voice(1);
        const EG& envelope = c.ensemble ? voice.getEnsembleEnvelope() : voice.getPercussiveEnvelope();
        EG alone = envelope;
        ASSERT_TRUE(alone.isOn());
        inst.set(c.param, c.to);
        if (c.ensemble)
            alone.setAttack(c.to);
        else
            alone.setDecay(c.to);
        for (int block = 0; block < 8; ++block) {
            inst.render(512);
            for (int i = 0; i < 512; ++i) alone.update();
            ASSERT_EQ(envelope.getState(), alone.getState()) << "block " << block;
            ASSERT_EQ(envelope.getLevel(), alone.getLevel()) << "block " << block;
        }
    }
}

// bankB and bankC are tuned half a semitone up, so 440 Hz can only come from bankA: the
// Ensemble hears it when no Percussive register is on, and not when one is (at volume 0).
TEST(RZEngineTest, WithoutPercussiveRegistersBankAJoinsTheEnsemble) {
    auto renderStrings = [](bool percussive) {
        Instrument inst;
        inst.set(kEnsStrings1, 1);
        inst.set(kEnsVibratoOff, 1);
        inst.set(kTuneA, 1.0);
        inst.set(kTuneB, 1.0);
        inst.set(kPercHarmonics, percussive);
        inst.set(kVolumeHarmonics, 0.0);
        Stereo out = inst.render(24000, 512, {noteOn(0, 69)});
        // Without a Percussive register the percussive envelope sustains at full level.
        EXPECT_EQ(inst.rz().voice(0).getPercussiveEnvelope().getLevel() > 0.99, !percussive);
        return out;
    };
    const double detuned = 440.0 * std::exp2(0.5 / 12.0);
    const Stereo alone = renderStrings(true);
    const Stereo joined = renderStrings(false);
    auto at = [](const Stereo& s, double hz) { return magnitudeAt(s.left, 4800, 19200, kRate, hz); };
    EXPECT_LT(at(alone, 440.0), at(alone, detuned) * 0.01);
    EXPECT_GT(at(joined, 440.0), at(joined, detuned) * 0.1);
}

TEST(RZEngineTest, ResetKeepsNotesAtTheSameRateAndSilencesThemAtANewOne) {
    auto renderAround = [](bool reset, double newRate) {
        Instrument inst;
        inst.set(kPercClavi, 1);
        Stereo before = inst.render(4800, 480, {noteOn(0, 60)});
        if (reset) inst.setup(newRate);
        return inst.render(4800, 480);
    };
    const Stereo uninterrupted = renderAround(false, kRate);
    EXPECT_TRUE(renderAround(true, kRate) == uninterrupted);
    EXPECT_LT(peak(renderAround(true, 44100.0).left), kSilence);
}

// Instances at different rates share no state that one's rate could disturb: interleaved, each
// renders exactly what it renders alone.
TEST(RZEngineTest, InstancesAtDifferentRatesRenderAsAlone) {
    const double rates[2] = {44100.0, 96000.0};
    auto makeInstrument = [](double rate) {
        auto inst = std::make_unique<Instrument>(rate);
        everythingOn(*inst);
        return inst;
    };
    Stereo alone[2];
    for (int i = 0; i < 2; ++i) alone[i] = makeInstrument(rates[i])->render(14400, 300, kBusyEvents);

    auto first = makeInstrument(rates[0]);
    auto second = makeInstrument(rates[1]);
    Stereo together[2];
    constexpr int kSegment = 4800;
    for (int start = 0; start < 14400; start += kSegment) {
        std::vector<Event> events;
        for (Event e : kBusyEvents)
            if (e.sample >= start && e.sample < start + kSegment)
                events.push_back({e.sample - start, e.status, e.data1, e.data2});
        const Stereo parts[2] = {first->render(kSegment, 300, events), second->render(kSegment, 300, events)};
        for (int i = 0; i < 2; ++i) {
            together[i].left.insert(together[i].left.end(), parts[i].left.begin(), parts[i].left.end());
            together[i].right.insert(together[i].right.end(), parts[i].right.begin(), parts[i].right.end());
        }
    }
    for (int i = 0; i < 2; ++i) EXPECT_TRUE(together[i] == alone[i]) << rates[i];
}

// No value a parameter can be handed (not a number, infinite, either end of its range) leaves
// the engine producing anything but finite samples, and it sounds again once the defaults are
// back.
TEST(RZEngineTest, BadParameterValuesNeverStickTheEngine) {
    const double kInfinity = std::numeric_limits<double>::infinity();
    const double values[] = {std::numeric_limits<double>::quiet_NaN(), kInfinity, -kInfinity, -1e300, 1e300};
    for (double rate : {8000.0, 48000.0}) {
        Instrument inst(rate);
        everythingOn(inst);
        inst.render(960, 480, {noteOn(0, 24), noteOn(0, 60), noteOn(0, 96), noteOn(0, 127)});
        for (int p = 0; p < kNumParams; ++p) {
            for (double v : values) {
                inst.set(p, v);
                const Stereo out = inst.render(480, 480);
                for (size_t i = 0; i < out.left.size(); ++i)
                    ASSERT_TRUE(std::isfinite(out.left[i]) && std::isfinite(out.right[i]))
                        << "parameter " << p << " value " << v << " rate " << rate;
            }
            inst.set(p, inst.rz().GetParam(p)->GetDefault());
        }
        everythingOn(inst);
        const Stereo after = inst.render(4800, 480, {noteOn(0, 60)});
        for (double s : after.left) ASSERT_TRUE(std::isfinite(s));
        EXPECT_GT(peak(after.left, 2400), 0.01) << rate;
    }
}

}  // namespace
