// The engine driver through the instrument's own hooks: control ticks, MIDI timing and rules, and
// the real-time promise of the processing path.

#include <gtest/gtest.h>

#include <cmath>

#include "alloc_counter.h"
#include "rz_fixture.h"

using namespace rztest;

namespace {

constexpr double kRate = 48000.0;
constexpr int kTick = 48;
// The register filters keep a tiny alternating offset in their state (against denormals), so a
// silent register is not exactly 0.
constexpr double kSilence = 1e-9;

// An instrument at 48 kHz with the Clavi register sounding.
Instrument& withClavi(Instrument& inst) {
    inst.set(kPercClavi, 1);
    return inst;
}

TEST(RZDriverTest, TickIsAWholeMillisecondOfWholeSamples) {
    struct Case {
        double rate;
        int tick;
    };
    const Case cases[] = {{44100.0, 44}, {48000.0, 48}, {96000.0, 96}, {44100.9, 44}, {22050.0, 22}, {999.0, 0}};
    Instrument inst;
    for (const Case& c : cases) {
        inst.setup(c.rate);
        EXPECT_EQ(inst.rz().getTickLength(), c.tick) << c.rate;
    }
}

TEST(RZDriverTest, RateBelowOneKilohertzStillRendersNotes) {
    Instrument inst(500.0, 64);
    withClavi(inst);
    const Stereo out = inst.render(2000, 64, {noteOn(0, 57), noteOff(1000, 57), noteOn(1500, 45)});
    for (double s : out.left) ASSERT_TRUE(std::isfinite(s));
    EXPECT_GT(peak(out.left), 0.0);
    const Voice& last = inst.rz().voice(0);  // free again when the last note came
    EXPECT_EQ(last.getKey(), 45);
    EXPECT_TRUE(last.isActive());
}

// Events on sample 0 and on multiples of 10752 (a multiple of 7, 48 and 512) start a block and a
// tick in both renders, so splitting ticks across blocks must change nothing.
TEST(RZDriverTest, TicksSplitAcrossBlocksRenderAsWholeTicks) {
    const std::vector<Event> events = {noteOn(0, 60),      controller(0, 1, 90), pitchBend(10752, 0, 80),
                                       noteOn(10752, 64),  noteOff(21504, 60),   controller(21504, 64, 127),
                                       noteOff(21504, 64), noteOn(32256, 67),    controller(32256, 64, 0)};
    auto renderIn = [&](int blockSize) {
        Instrument inst;
        withClavi(inst);
        inst.set(kEnsStrings1, 1);
        inst.set(kChorusPhaseEnsemble, 1);
        return inst.render(40000, blockSize, events);
    };
    const Stereo whole = renderIn(512);
    EXPECT_GT(peak(whole.left), 0.01);
    EXPECT_TRUE(renderIn(7) == whole);
}

// Blocks of ten ticks; the note comes in the second block, where the oscillators are no longer
// at phase 0 (whose sample is exactly 0).
TEST(RZDriverTest, NoteOnSoundsFromItsExactSample) {
    constexpr int kBlock = 10 * kTick;
    for (int offset : {0, 1, 47, 48, 100, kBlock - 1}) {
        Instrument inst;
        withClavi(inst);
        const Stereo out = inst.render(3 * kBlock, kBlock, {noteOn(kBlock + offset, 69)});
        EXPECT_EQ(firstAbove(out.left, kSilence), kBlock + offset);
    }
}

TEST(RZDriverTest, NegativeOffsetCountsAsBlockStart) {
    auto renderWith = [](int offset) {
        Instrument inst;
        withClavi(inst);
        inst.send(noteOn(0, 69), offset);
        inst.send(pitchBend(0, 0, 90), offset);
        return inst.render(2048);
    };
    EXPECT_TRUE(renderWith(-5) == renderWith(0));
}

TEST(RZDriverTest, VelocityZeroNoteOnReleasesLikeNoteOff) {
    auto renderWith = [](Event release) {
        Instrument inst;
        withClavi(inst);
        return inst.render(9600, 512, {noteOn(0, 60), release});
    };
    const Stereo byNoteOff = renderWith(noteOff(2000, 60));
    EXPECT_TRUE(renderWith(noteOn(2000, 60, 0)) == byNoteOff);
    // On another channel too: the channel nibble is never examined.
    EXPECT_TRUE(renderWith({2000, 0x95, 60, 0}) == byNoteOff);
}

TEST(RZDriverTest, PedalValueOnePressesAndOnlyZeroReleases) {
    Instrument inst;
    withClavi(inst);
    inst.render(4800, 512, {noteOn(0, 60), controller(0, 64, 1), noteOff(2400, 60)});
    inst.render(24000);
    EXPECT_TRUE(inst.rz().voice(0).isActive()) << "held by the pedal past its note-off";
    inst.render(4800, 512, {controller(0, 64, 0)});
    EXPECT_FALSE(inst.rz().voice(0).isActive()) << "released at pedal-up";
}

TEST(RZDriverTest, AllNotesOffControllersReleaseAtOnceAndDropWaitingNoteEvents) {
    for (int number : {120, 123}) {
        Instrument inst;
        withClavi(inst);
        // Key 62 is due at sample 30 of the tick that this 20-sample block cuts short.
        inst.render(20, 20, {noteOn(0, 60), noteOn(30, 62)});
        inst.send(controller(0, number, 0), 0);
        EXPECT_FALSE(inst.rz().voice(0).isHeld()) << "released before the next block renders";
        // A note in the time-ordered queue still plays.
        inst.send(noteOn(0, 64), 100);
        inst.render(480, 480);
        EXPECT_NE(inst.rz().voice(1).getKey(), 62) << number;
        EXPECT_EQ(inst.rz().voice(1).getKey(), 64) << number;
        EXPECT_TRUE(inst.rz().voice(1).isHeld());
    }
}

// With a tick of 48 samples a bend at offset 48 is read at the second tick; one at offset 80
// moves half a tick later, to 104, and is read at the third. Each must render exactly like the
// same bend arriving at the start of that tick.
TEST(RZDriverTest, ControllersBeyondATickMoveHalfATickLater) {
    auto renderBend = [](int blockBefore, int offset) {
        Instrument inst;
        withClavi(inst);
        Stereo first = inst.render(blockBefore, 512, {noteOn(0, 69)});
        inst.send(pitchBend(0, 0, 100), offset);
        Stereo rest = inst.render(960 - blockBefore, 960);
        first.left.insert(first.left.end(), rest.left.begin(), rest.left.end());
        return first.left;
    };
    const auto atSecondTick = renderBend(kTick, 0);
    const auto atThirdTick = renderBend(2 * kTick, 0);
    ASSERT_NE(atSecondTick, atThirdTick);
    // Offsets counted from sample 0, delivered in one block starting there.
    auto renderOffset = [](int offset) {
        Instrument inst;
        withClavi(inst);
        inst.send(noteOn(0, 69), 0);
        inst.send(pitchBend(0, 0, 100), offset);
        return inst.render(960, 960).left;
    };
    EXPECT_EQ(renderOffset(48), atSecondTick);
    EXPECT_EQ(renderOffset(80), atThirdTick);
}

TEST(RZDriverTest, ZeroFramesLeaveBuffersAndStateUntouched) {
    Instrument plain, touched;
    withClavi(plain);
    withClavi(touched);
    // The block ends inside a tick, with key 64 still waiting for its sample.
    const std::vector<Event> events = {noteOn(0, 60), noteOn(40, 64)};
    plain.render(20, 20, events);
    touched.render(20, 20, events);
    double left[4] = {7, 7, 7, 7}, right[4] = {7, 7, 7, 7};
    double* channels[2] = {left, right};
    touched.rz().ProcessBlock(nullptr, channels, 0);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(left[i] + right[i], 14.0);
    EXPECT_TRUE(touched.render(2000) == plain.render(2000));
}

TEST(RZDriverTest, ProgramChangeRecallsAtOnceAndIgnoresMissingPrograms) {
    Instrument inst;
    RZ& rz = inst.rz();
    inst.set(kVolumeClavi, 0.3);
    rz.RestorePreset(3);  // an empty slot takes the current sound
    rz.RestorePreset(4);
    inst.set(kVolumeClavi, 1.7);
    rz.ModifyCurrentPreset();

    inst.send({0, 0xC5, 3, 0}, 200);
    EXPECT_EQ(rz.GetCurrentPresetIdx(), 3) << "before any render";
    EXPECT_DOUBLE_EQ(rz.GetParam(kVolumeClavi)->Value(), 0.3);

    inst.send({0, 0xC0, 70, 0}, 0);
    EXPECT_EQ(rz.GetCurrentPresetIdx(), 3);
    EXPECT_DOUBLE_EQ(rz.GetParam(kVolumeClavi)->Value(), 0.3);
}

// The bend range is "Pitch Bend" semitones (2 here); the wheel's top is one step short of it.
TEST(RZDriverTest, PitchBendMovesThePitchOverItsRange) {
    struct Case {
        int lsb, msb;
        double semitones;
    };
    const Case cases[] = {{0, 64, 0.0}, {0, 0, -2.0}, {127, 127, 2.0 * 8191.0 / 8192.0}};
    for (const Case& c : cases) {
        Instrument inst;
        withClavi(inst);
        const Stereo out = inst.render(24000, 512, {pitchBend(0, c.lsb, c.msb), noteOn(0, 69)});
        const double expected = 440.0 * std::exp2(c.semitones / 12.0);
        const double measured = strongestFrequency(out.left, 4800, 19200, kRate, expected - 20, expected + 20);
        EXPECT_NEAR(cents(measured, expected), 0.0, 3.0) << c.lsb << "/" << c.msb;
    }
}

// A new sample rate with a shorter tick must not strand a note event that was waiting in a tick
// the reset cut short: every later note would queue behind it and never sound.
TEST(RZDriverTest, RateChangeDoesNotStrandWaitingNoteEvents) {
    Instrument inst;
    withClavi(inst);
    inst.render(10, 10, {noteOn(40, 60)});
    inst.setup(22050.0);
    const Stereo out = inst.render(4410, 441, {noteOn(100, 64)});
    EXPECT_GT(peak(out.left), 0.01);
}

TEST(RZDriverTest, ProcessingNeitherAllocatesNorLocks) {
    if (!kCountsRealtimeCalls) GTEST_SKIP() << "calls are counted only with glibc's own allocator";
    resolveNextDefinitions();
    Instrument inst;
    RZ& rz = inst.rz();
    for (int p : {kPercElectricPiano, kPercClavi, kPercPiano, kPercHarmonics, kPercTremolo, kEnsBrass, kEnsOrgan,
                  kEnsChorus, kEnsStrings1, kEnsStrings2, kChorusPhasePercussive, kChorusPhaseEnsemble})
        inst.set(p, 1);
    rz.doMidiLearn(true);
    rz.setMidiLearnCC(11);
    rz.setMidiLearnParam(kVolumeOrgan);

    std::vector<Event> events;
    for (int i = 0; i < 80; ++i) {
        const int at = i * 600;
        events.push_back(noteOn(at, 30 + i, 1 + i));
        events.push_back(controller(at + 5, 1, i));
        events.push_back(controller(at + 7, 11, 127 - i));
        events.push_back(controller(at + 9, 64, i % 2 ? 127 : 0));
        events.push_back(pitchBend(at + 11, i, 64 - i / 2));
        if (i >= 10) events.push_back(noteOff(at + 300, 20 + i));
    }
    events.push_back(controller(48000, 123, 0));
    inst.render(512);  // first block after activation
    Stereo out{std::vector<double>(48600), std::vector<double>(48600)};
    resetCounts();
    {
        CountingScope counting;
        inst.renderInto(out, 512, events);
    }
    EXPECT_EQ(heapCalls(), 0);
    EXPECT_EQ(lockCalls(), 0);
    EXPECT_GT(peak(out.left), 0.01);
}

}  // namespace
