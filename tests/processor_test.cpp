// The processing entry: one host process call becomes parameter changes, MIDI messages and one
// block render, and the instrument's outgoing MIDI becomes host events.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "IPlugDenormals.h"
#include "host/processbuffers.h"
#include "pluginterfaces/vst/ivstmidicontrollers.h"
#include "rz.h"
#include "test_home.h"

using namespace Steinberg;
using namespace Steinberg::Vst;
using iplug::IMidiMsg;

namespace {

// Blocks of 64 samples at 48 kHz are used for set-up and for every buffer unless a test asks
// otherwise.
constexpr int kBlock = 64;
constexpr double kRate = 48000.0;

// The instrument with its hooks recorded in call order.
class RecordingRZ : public RZ {
public:
    RecordingRZ() : RZ(iplug::InstanceInfo{}) {}

    // One entry per hook call. For a block, index holds its frame count; for a parameter hook, the
    // parameter index; msg is filled only for MIDI.
    struct Call {
        char kind;  // 'p' parameter hook, 'm' MIDI message, 'b' block
        int index;
        IMidiMsg msg;
    };
    std::vector<Call> calls;
    // Collects what the instrument passes to SendMidiMsgFromDelegate, which in these tests happens
    // when OnTimer runs.
    std::vector<IMidiMsg> toEditor;

    using RZ::OnParamChange;
    // Each hook records before forwarding to RZ, so the order in calls is the order of entry while
    // the instrument behaves as usual.
    void OnParamChange(int paramIdx) override {
        calls.push_back({'p', paramIdx, {}});
        RZ::OnParamChange(paramIdx);
    }
    void ProcessMidiMsg(const IMidiMsg& msg) override {
        calls.push_back({'m', 0, msg});
        RZ::ProcessMidiMsg(msg);
    }
    void ProcessBlock(double** in, double** out, int nFrames) override {
        calls.push_back({'b', nFrames, {}});
        RZ::ProcessBlock(in, out, nFrames);
    }
    // Replaced rather than forwarded: outgoing messages are only recorded.
    void SendMidiMsgFromDelegate(const IMidiMsg& msg) override { toEditor.push_back(msg); }
    void SetMidiThru(bool on) { midiThruOn = on; }
    void DrainToEditor() {
        // The timer's callback and interval are never used; the timer exists only so that OnTimer
        // can be called directly.
        const auto timer = iplug::Timer::Create([](iplug::Timer&) {}, 1000);
        OnTimer(*timer);
    }
    std::vector<IMidiMsg> Messages() const {
        std::vector<IMidiMsg> messages;
        for (const Call& call : calls)
            if (call.kind == 'm') messages.push_back(call.msg);
        return messages;
    }
};

struct Releaser {
    void operator()(RecordingRZ* plug) const { plug->release(); }
};
using PlugPtr = std::unique_ptr<RecordingRZ, Releaser>;

class ProcessorTest : public ::testing::Test {
protected:
    ScopedTestHome home;

    static PlugPtr Start(int32 sampleSize = kSample64, int32 maxBlock = kBlock) {
        PlugPtr plug(new RecordingRZ);
        // Starts with no host context, activates the first audio output bus, sets up realtime
        // processing and activates the instance.
        EXPECT_EQ(plug->initialize(nullptr), kResultOk);
        EXPECT_EQ(plug->activateBus(kAudio, kOutput, 0, true), kResultOk);
        ProcessSetup setup{kRealtime, sampleSize, maxBlock, kRate};
        EXPECT_EQ(plug->setupProcessing(setup), kResultOk);
        EXPECT_EQ(plug->setActive(true), kResultOk);
        // Clears whatever the set-up steps recorded, so each test's expectations see only its own
        // process calls.
        plug->calls.clear();
        return plug;
    }

    // Plays one note on the Clavi register so that blocks carry sound.
    static void PlayClavi(RecordingRZ& plug, rzhost::ProcessBuffers& buffers) {
        // A change of kPercClavi to 1.0 and a full-velocity note 69, both at offset 0, are queued
        // in the buffers and delivered on the next process call.
        buffers.inputChanges().addChange(kPercClavi, 0, 1.0);
        buffers.inputEvents().addNoteOn(0, 69, 1.0f);
        (void)plug;
    }
};

TEST_F(ProcessorTest, ParameterQueueAppliesOnlyItsLastPointBeforeTheBlocksMidi) {
    PlugPtr plug = Start();
    rzhost::ProcessBuffers buffers(2, kBlock, kSample64, kRate);
    buffers.inputChanges().addChange(kPercDecay, 10, 0.2);
    // The second point's offset of 100 lies past the 64-sample block and still wins as the queue's
    // last point.
    buffers.inputChanges().addChange(kPercDecay, 100, 0.8);
    buffers.inputEvents().addNoteOn(0, 60, 1.0f);
    plug->process(*buffers.beginBlock(kBlock));
    buffers.endBlock();

    // The single parameter hook comes first, then the note as MIDI, then the render.
    ASSERT_GE(plug->calls.size(), 3u);
    EXPECT_EQ(plug->calls[0].kind, 'p');
    EXPECT_EQ(plug->calls[0].index, kPercDecay);
    EXPECT_EQ(plug->calls[1].kind, 'm');
    EXPECT_EQ(plug->calls[2].kind, 'b');
    EXPECT_DOUBLE_EQ(plug->GetParam(kPercDecay)->Value(), 0.8);
    int hookCalls = 0;
    for (const auto& call : plug->calls) hookCalls += call.kind == 'p';
    EXPECT_EQ(hookCalls, 1);
}

TEST_F(ProcessorTest, HostEventsBecomeMidiMessages) {
    struct Case {
        const char* what;
        Event event;
        uint8_t status, data1, data2;
    };
    auto noteOn = [](int16 channel, int16 pitch, float velocity) {
        Event e{};
        e.type = Event::kNoteOnEvent;
        // A note-on offset of 5 checks that the sample offset is carried onto the message.
        e.sampleOffset = 5;
        e.noteOn.channel = channel;
        e.noteOn.pitch = pitch;
        e.noteOn.velocity = velocity;
        return e;
    };
    Event noteOff{};
    noteOff.type = Event::kNoteOffEvent;
    noteOff.noteOff.channel = 2;
    noteOff.noteOff.pitch = 61;
    noteOff.noteOff.velocity = 0.9f;
    Event pressure{};
    pressure.type = Event::kPolyPressureEvent;
    pressure.polyPressure.channel = 1;
    pressure.polyPressure.pitch = 62;
    pressure.polyPressure.pressure = 0.5f;
    const Case cases[] = {
        {"full velocity", noteOn(0, 60, 1.0f), 0x90, 60, 127},
        {"half velocity truncates", noteOn(3, 60, 0.5f), 0x93, 60, 63},
        {"velocity 0 stays a note-on", noteOn(0, 60, 0.0f), 0x90, 60, 0},
        {"a quiet note plays at velocity 1", noteOn(0, 60, 0.5f / 127.0f), 0x90, 60, 1},
        {"the quietest float velocity plays at velocity 1", noteOn(0, 60, 1e-30f), 0x90, 60, 1},
        {"a negative velocity is 0", noteOn(0, 60, -0.5f), 0x90, 60, 0},
        {"a velocity that is not a number is 0", noteOn(0, 60, std::nanf("")), 0x90, 60, 0},
        {"release velocity is not kept", noteOff, 0x82, 61, 0},
        {"poly pressure", pressure, 0xA1, 62, 63},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PlugPtr plug = Start();
        rzhost::ProcessBuffers buffers(2, kBlock, kSample64, kRate);
        Event event = c.event;
        buffers.inputEvents().addEvent(event);
        plug->process(*buffers.beginBlock(kBlock));
        const auto messages = plug->Messages();
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0].mStatus, c.status);
        EXPECT_EQ(messages[0].mData1, c.data1);
        EXPECT_EQ(messages[0].mData2, c.data2);
        // Note-off and pressure were built zeroed, so their expected offset is 0.
        EXPECT_EQ(messages[0].mOffset, c.event.sampleOffset);
    }
}

TEST_F(ProcessorTest, NoteEventsWithAPitchOutsideTheKeysAreDropped) {
    PlugPtr plug = Start();
    rzhost::ProcessBuffers buffers(2, kBlock, kSample64, kRate);
    // Pitches below 0 and above 127, each sent as a note-on, a note-off and a poly pressure, must
    // produce no message at all.
    for (int16 pitch : {int16(-1), int16(128), int16(300)}) {
        Event on{};
        on.type = Event::kNoteOnEvent;
        on.noteOn.pitch = pitch;
        on.noteOn.velocity = 1.0f;
        Event off{};
        off.type = Event::kNoteOffEvent;
        off.noteOff.pitch = pitch;
        Event pressure{};
        pressure.type = Event::kPolyPressureEvent;
        pressure.polyPressure.pitch = pitch;
        for (Event* e : {&on, &off, &pressure}) buffers.inputEvents().addEvent(*e);
    }
    plug->process(*buffers.beginBlock(kBlock));
    EXPECT_TRUE(plug->Messages().empty());
}

// A host that set up 64-bit processing and then hands over 32-bit buffers gets no samples written
// (doubles would run past the end of its buffers); parameters and MIDI still apply.
TEST_F(ProcessorTest, BuffersOfAnotherSampleSizeThanSetUpAreLeftAlone) {
    PlugPtr plug = Start(kSample64);
    rzhost::ProcessBuffers buffers(2, kBlock, kSample32, kRate);
    PlayClavi(*plug, buffers);
    plug->process(*buffers.beginBlock(kBlock));
    for (int32 channel = 0; channel < 2; ++channel)
        for (double sample : buffers.channel(channel)) ASSERT_EQ(sample, 0.0);
    EXPECT_DOUBLE_EQ(plug->GetParam(kPercClavi)->Value(), 1.0);
    // The note still reaches the instrument even though nothing is written to the buffers.
    EXPECT_EQ(plug->Messages().size(), 1u);
}

TEST_F(ProcessorTest, EventsOutsideTheBlockLandOnItsFirstOrLastSample) {
    const int32 offsets[] = {-5, kBlock, 2147483647};
    // Offsets outside the block are clamped: -5 to 0, and both 64 and the int maximum to 63.
    const int32 expected[] = {0, kBlock - 1, kBlock - 1};
    for (int i = 0; i < 3; ++i) {
        PlugPtr plug = Start();
        rzhost::ProcessBuffers buffers(2, kBlock, kSample64, kRate);
        buffers.inputEvents().addNoteOn(offsets[i], 60, 1.0f);
        // The volume controller proxy, changed at the same offset, must land on the same clamped
        // sample as the note.
        buffers.inputChanges().addChange(iplug::kMIDICCParamStartIndex + 7, offsets[i], 1.0);
        plug->process(*buffers.beginBlock(kBlock));
        for (const IMidiMsg& msg : plug->Messages()) EXPECT_EQ(msg.mOffset, expected[i]) << offsets[i];
        EXPECT_EQ(plug->Messages().size(), 2u);
    }
}

TEST_F(ProcessorTest, TheLargestOffsetAnInstrumentCanBeHandedIsQueuedWithoutOverflow) {
    PlugPtr plug = Start();
    // Handed straight to the instrument with no clamping by process, these messages carry the int
    // maximum as their offset.
    plug->ProcessMidiMsg(IMidiMsg(2147483647, 0xB0, 7, 100));
    plug->ProcessMidiMsg(IMidiMsg(2147483647, 0xE0, 0, 100));
    std::vector<double> left(kBlock), right(kBlock);
    double* outputs[2] = {left.data(), right.data()};
    // No inputs are passed; the check is that rendering with these offsets queued still yields
    // finite samples.
    plug->ProcessBlock(nullptr, outputs, kBlock);
    for (double sample : left) EXPECT_TRUE(std::isfinite(sample));
}

TEST_F(ProcessorTest, ControllerProxiesBecomeMidiMessagesAndReachTheEditor) {
    struct Case {
        const char* what;
        ParamID id;
        double value;
        uint8_t status, data1, data2;
    };
    const Case cases[] = {
        {"controller 7 at full", iplug::kMIDICCParamStartIndex + 7, 1.0, 0xB0, 7, 127},
        {"pitch bend centre", iplug::kMIDICCParamStartIndex + iplug::kProxyPitchWheel, 0.5, 0xE0, 0, 64},
        {"pitch bend top", iplug::kMIDICCParamStartIndex + iplug::kProxyPitchWheel, 1.0, 0xE0, 127, 127},
        {"pitch bend bottom", iplug::kMIDICCParamStartIndex + iplug::kProxyPitchWheel, 0.0, 0xE0, 0, 0},
        {"channel pressure", iplug::kMIDICCParamStartIndex + iplug::kProxyChannelPressure, 0.5, 0xD0, 63, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PlugPtr plug = Start();
        rzhost::ProcessBuffers buffers(2, kBlock, kSample64, kRate);
        buffers.inputChanges().addChange(c.id, 12, c.value);
        plug->process(*buffers.beginBlock(kBlock));
        const auto messages = plug->Messages();
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0].mStatus, c.status);
        EXPECT_EQ(messages[0].mData1, c.data1);
        EXPECT_EQ(messages[0].mData2, c.data2);
        EXPECT_EQ(messages[0].mOffset, 12);
        // Messages reach toEditor only when OnTimer runs.
        plug->DrainToEditor();
        ASSERT_EQ(plug->toEditor.size(), 1u);
        EXPECT_EQ(plug->toEditor[0].mStatus, c.status);
    }
}

TEST_F(ProcessorTest, IdentifiersBeyondTheParametersAreIgnored) {
    PlugPtr plug = Start();
    rzhost::ProcessBuffers buffers(2, kBlock, kSample64, kRate);
    // 53 and kPresetParam are changed here, and neither may reach the parameter hook or MIDI.
    buffers.inputChanges().addChange(53, 0, 1.0);
    buffers.inputChanges().addChange(iplug::kPresetParam, 0, 1.0);
    plug->process(*buffers.beginBlock(kBlock));
    // The block's render is the only call the instrument gets.
    ASSERT_EQ(plug->calls.size(), 1u);
    EXPECT_EQ(plug->calls[0].kind, 'b');
}

TEST_F(ProcessorTest, ThirtyTwoBitProcessingRendersTheSameSamplesInSinglePrecision) {
    std::vector<std::vector<double>> rendered[2];
    const int32 sizes[2] = {kSample64, kSample32};
    for (int s = 0; s < 2; ++s) {
        PlugPtr plug = Start(sizes[s]);
        rzhost::ProcessBuffers buffers(2, kBlock, static_cast<SymbolicSampleSizes>(sizes[s]), kRate);
        PlayClavi(*plug, buffers);
        for (int block = 0; block < 20; ++block) {
            plug->process(*buffers.beginBlock(kBlock));
            // Copies both channels of every block as doubles, so the two runs can be compared
            // sample by sample afterwards.
            rendered[s].push_back(buffers.channel(0));
            rendered[s].push_back(buffers.channel(1));
            buffers.endBlock();
        }
    }
    double peak = 0;
    for (size_t i = 0; i < rendered[0].size(); ++i)
        for (size_t j = 0; j < rendered[0][i].size(); ++j) {
            // Each 64-bit sample rounded to float must equal the 32-bit run's sample exactly.
            EXPECT_EQ(static_cast<float>(rendered[0][i][j]), rendered[1][i][j]);
            peak = std::max(peak, std::abs(rendered[0][i][j]));
        }
    // Requiring a peak above 0.01 keeps the comparison from passing on silence.
    EXPECT_GT(peak, 0.01);
}

TEST_F(ProcessorTest, BypassSilencesTheOutputButStillHandsOverMidi) {
    PlugPtr plug = Start();
    rzhost::ProcessBuffers buffers(2, kBlock, kSample64, kRate);
    PlayClavi(*plug, buffers);
    plug->process(*buffers.beginBlock(kBlock));
    buffers.endBlock();

    // Every bypassed block repeats the bypass change and sends 40 notes at offsets 0 to 39, with
    // pitches 40 to 79.
    for (int block = 0; block < 200; ++block) {
        buffers.inputChanges().addChange(iplug::kBypassParam, 0, 1.0);
        for (int note = 0; note < 40; ++note)
            buffers.inputEvents().addNoteOn(note, static_cast<int16>(40 + note), 1.0f);
        plug->calls.clear();
        plug->process(*buffers.beginBlock(kBlock));
        for (double sample : buffers.channel(0)) ASSERT_EQ(sample, 0.0);
        // While bypassed, no render call is made at all, not even one producing silence.
        for (const auto& call : plug->calls) ASSERT_NE(call.kind, 'b');
        // All 40 notes still reach the instrument as messages on every bypassed block.
        ASSERT_EQ(plug->Messages().size(), 40u);
        buffers.endBlock();
    }
    EXPECT_TRUE(plug->GetBypassed());
    buffers.inputChanges().addChange(iplug::kBypassParam, 0, 0.0);
    plug->process(*buffers.beginBlock(kBlock));
    EXPECT_FALSE(plug->GetBypassed());
}

TEST_F(ProcessorTest, MidiThruLeavesAsHostEvents) {
    PlugPtr plug = Start();
    plug->SetMidiThru(true);
    rzhost::ProcessBuffers buffers(2, kBlock, kSample64, kRate);
    // A pitch-wheel proxy change at offset 7, together with a note at offset 3, must both leave as
    // output events.
    buffers.inputChanges().addChange(iplug::kMIDICCParamStartIndex + iplug::kProxyPitchWheel, 7, 0.5);
    buffers.inputEvents().addNoteOn(3, 64, 1.0f);
    plug->process(*buffers.beginBlock(kBlock));

    rzhost::EventList& out = buffers.outputEvents();
    ASSERT_EQ(out.getEventCount(), 2);
    Event first{}, second{};
    out.getEvent(1, first);  // events leave in offset order: the note at 3, the bend at 7
    out.getEvent(0, second);
    EXPECT_EQ(first.type, Event::kLegacyMIDICCOutEvent);
    EXPECT_EQ(first.midiCCOut.controlNumber, Steinberg::Vst::kPitchBend);
    EXPECT_EQ(first.midiCCOut.value, 0);
    EXPECT_EQ(first.midiCCOut.value2, 64);
    EXPECT_EQ(first.sampleOffset, 7);
    EXPECT_EQ(second.type, Event::kNoteOnEvent);
    EXPECT_EQ(second.noteOn.pitch, 64);
    EXPECT_FLOAT_EQ(second.noteOn.velocity, 1.0f);
    EXPECT_EQ(second.sampleOffset, 3);
}

TEST_F(ProcessorTest, OutgoingMessagesMapToTheWrittenControllerNumbers) {
    struct Case {
        IMidiMsg msg;
        uint8 controller;
        int8 value, value2;
    };
    const Case cases[] = {
        {IMidiMsg(0, 0xA0, 60, 90), kCtrlPolyPressure, 60, 90},        {IMidiMsg(0, 0xB0, 7, 100), 7, 100, 0},
        {IMidiMsg(0, 0xC0, 5, 0), kCtrlProgramChange, 5, 0},           {IMidiMsg(0, 0xD0, 33, 0), kAfterTouch, 33, 0},
        {IMidiMsg(0, 0xE0, 0, 64), Steinberg::Vst::kPitchBend, 0, 64},
    };
    for (const Case& c : cases) {
        Event event{};
        ASSERT_TRUE(iplug::IPlugVST3ProcessorBase::MidiMsgToEvent(c.msg, event));
        EXPECT_EQ(event.type, Event::kLegacyMIDICCOutEvent);
        EXPECT_EQ(event.midiCCOut.controlNumber, c.controller);
        EXPECT_EQ(event.midiCCOut.value, c.value);
        EXPECT_EQ(event.midiCCOut.value2, c.value2);
    }
    Event event{};
    // A status outside the mapped channel messages is not converted, and the call reports false.
    EXPECT_FALSE(iplug::IPlugVST3ProcessorBase::MidiMsgToEvent(IMidiMsg(0, 0xF8, 0, 0), event));
}

TEST_F(ProcessorTest, SetupRefusesOtherSampleSizesUnusableRatesAndEmptyBlocksAndChangesNothing) {
    struct Case {
        const char* name;
        int32 sampleSize;
        double rate;
        int32 maxBlock;
    };
    const Case cases[] = {
        {"sample size 2", 2, 96000.0, 4096},
        {"NaN rate", kSample64, std::nan(""), 4096},
        {"zero rate", kSample64, 0.0, 4096},
        {"negative rate", kSample32, -48000.0, 4096},
        {"infinite rate", kSample64, HUGE_VAL, 4096},
        {"rate beyond an int of samples", kSample64, 3.0e9, 4096},
        {"no samples per block", kSample64, 96000.0, 0},
        {"a negative block", kSample32, 96000.0, -512},
        {"the most negative block", kSample64, 96000.0, INT32_MIN},
    };
    PlugPtr plug = Start();
    rzhost::ProcessBuffers buffers(2, kBlock, kSample64, kRate);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ProcessSetup odd{kRealtime, c.sampleSize, c.maxBlock, c.rate};
        EXPECT_EQ(plug->setupProcessing(odd), kResultFalse);
        // The refused set-up must leave the rate, block size and tick length from Start in force.
        EXPECT_EQ(plug->GetSampleRate(), kRate);
        EXPECT_EQ(plug->GetBlockSize(), kBlock);
        EXPECT_EQ(plug->getTickLength(), 48);
        // The set-up in force still renders whole blocks.
        PlayClavi(*plug, buffers);
        plug->calls.clear();
        plug->process(*buffers.beginBlock(kBlock));
        buffers.endBlock();
        ASSERT_FALSE(plug->calls.empty());
        EXPECT_EQ(plug->calls.back().kind, 'b');
        EXPECT_EQ(plug->calls.back().index, kBlock);
    }
    // The refused sample size is also reported as unsupported on its own.
    EXPECT_EQ(plug->canProcessSampleSize(2), kResultFalse);
}

TEST_F(ProcessorTest, AnUnsupportedStoredSampleSizeStillAppliesParametersAndMidiButRendersNothing) {
    PlugPtr plug = Start();
    rzhost::ProcessBuffers buffers(2, kBlock, kSample64, kRate);
    buffers.inputChanges().addChange(kPercDecay, 0, 0.25);
    buffers.inputEvents().addNoteOn(0, 60, 1.0f);
    ProcessData& data = *buffers.beginBlock(kBlock);
    data.symbolicSampleSize = 2;  // a size other than the stored one: no buffers are touched
    plug->process(data);
    // The parameter change still applies.
    EXPECT_DOUBLE_EQ(plug->GetParam(kPercDecay)->Value(), 0.25);
    // The note still arrives as a message.
    EXPECT_EQ(plug->Messages().size(), 1u);
}

TEST_F(ProcessorTest, ABlockLongerThanAnnouncedRendersSafelyAndLikeTwoBlocks) {
    std::vector<double> whole, split;
    {
        PlugPtr plug = Start(kSample64, kBlock);
        // The buffers hold four times the announced maximum, and all 256 samples are handed over
        // in one call.
        rzhost::ProcessBuffers buffers(2, 4 * kBlock, kSample64, kRate);
        PlayClavi(*plug, buffers);
        plug->process(*buffers.beginBlock(4 * kBlock));
        whole = buffers.channel(0);
    }
    {
        PlugPtr plug = Start(kSample64, kBlock);
        rzhost::ProcessBuffers buffers(2, kBlock, kSample64, kRate);
        PlayClavi(*plug, buffers);
        for (int block = 0; block < 4; ++block) {
            plug->process(*buffers.beginBlock(kBlock));
            const auto channel = buffers.channel(0);
            split.insert(split.end(), channel.begin(), channel.end());
            buffers.endBlock();
        }
    }
    // Rendering 256 samples at once must give exactly the same samples as four 64-sample blocks in
    // a row.
    EXPECT_EQ(whole, split);
    EXPECT_GT(*std::max_element(whole.begin(), whole.end()), 0.01);
}

TEST_F(ProcessorTest, ThirtyTwoBitBlockLongerThanAnnouncedStaysInsideTheScratchBuffers) {
    PlugPtr plug = Start(kSample32, kBlock);
    // The 32-bit path is handed eight times the announced maximum in one call, and it must still
    // produce sound.
    rzhost::ProcessBuffers buffers(2, 8 * kBlock, kSample32, kRate);
    PlayClavi(*plug, buffers);
    plug->process(*buffers.beginBlock(8 * kBlock));
    double peak = 0;
    for (double sample : buffers.channel(0)) peak = std::max(peak, std::abs(sample));
    EXPECT_GT(peak, 0.01);
}

}  // namespace

namespace {

TEST(DenormalsTest, ProcessingFlushesDenormalsAndRestoresTheCallersState) {
    ScopedTestHome home;
    PlugPtr plug(new RecordingRZ);
    // Set up without activating a bus or the instance; only the floating-point control state is
    // under test here.
    plug->initialize(nullptr);
    ProcessSetup setup{kRealtime, kSample64, kBlock, kRate};
    plug->setupProcessing(setup);
    // Reads the SSE control and status register, which holds the flush-to-zero and
    // denormals-are-zero bits.
    const unsigned before = _mm_getcsr();
    rzhost::ProcessBuffers buffers(2, kBlock, kSample64, kRate);
    plug->process(*buffers.beginBlock(kBlock));
    // After processing, the register must hold the caller's bits again.
    EXPECT_EQ(_mm_getcsr(), before);
    {
        iplug::ScopedFlushDenormals flush;
        // 1e-310 is already a subnormal double. volatile keeps the multiply from being folded at
        // compile time, so it runs under the scope's mode and its result is flushed to 0.
        volatile double tiny = 1e-310;
        volatile double half = tiny * 0.5;
        EXPECT_EQ(half, 0.0);
    }
    // Leaving the scope restores the register exactly.
    EXPECT_EQ(_mm_getcsr(), before);
}

}  // namespace
