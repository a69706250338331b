// The framework levels: what a fresh instrument holds, the hooks' order, the queues between
// threads, the state buffer and the idle timer.

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

#include "IPlugMidiQueue.h"
#include "IPlugQueue.h"
#include "IPlugStructs.h"
#include "Platform/RunLoop.h"
#include "host/runloop.h"
#include "rz.h"
#include "test_home.h"

using iplug::IMidiMsg;

namespace {

// A real RZ that records, in order, each parameter index OnParamChange receives before passing it
// on, and counts OnIdle calls instead of running RZ's own.
class CountingRZ : public RZ {
public:
    CountingRZ() : RZ(iplug::InstanceInfo{}) {}
    std::vector<int> changes;
    int idles = 0;
    using RZ::OnParamChange;
    void OnParamChange(int paramIdx) override {
        changes.push_back(paramIdx);
        RZ::OnParamChange(paramIdx);
    }
    void OnIdle() override { ++idles; }
};

// unique_ptr deleter that ends the instrument with release() rather than delete.
struct Releaser {
    template <class T>
    void operator()(T* plug) const {
        plug->release();
    }
};

class FrameworkTest : public ::testing::Test {
protected:
    // Each test gets its own ScopedTestHome for its whole run.
    ScopedTestHome home;
};

TEST_F(FrameworkTest, AFreshInstrumentHoldsTheConfiguredLevels) {
    std::unique_ptr<CountingRZ, Releaser> rz(new CountingRZ);
    EXPECT_EQ(rz->NParams(), 53);
    EXPECT_EQ(rz->NPresets(), 64);
    for (int i = 0; i < rz->NPresets(); ++i) {
        EXPECT_STREQ(rz->GetPresetName(i), "empty");
        EXPECT_FALSE(rz->GetPreset(i)->mInitialized);
    }
    EXPECT_EQ(rz->GetCurrentPresetIdx(), 0);
    // The version reads 65538, which is 1·65536 + 2, in one form and 10002 in the other.
    EXPECT_EQ(rz->GetPluginVersion(false), 65538);
    EXPECT_EQ(rz->GetPluginVersion(true), 10002);
    EXPECT_STREQ(rz->GetPluginName(), "RZ");
    EXPECT_STREQ(rz->GetMfrName(), "Wexbrook");
    EXPECT_EQ(rz->GetEditorWidth(), 680);
    EXPECT_EQ(rz->GetEditorHeight(), 496);
    // The size limits are a third (fraction dropped) and three times the 680×496 default: 226 and
    // 2040 wide, 165 and 1488 high.
    EXPECT_EQ(rz->GetMinWidth(), 226);
    EXPECT_EQ(rz->GetMaxWidth(), 2040);
    EXPECT_EQ(rz->GetMinHeight(), 165);
    EXPECT_EQ(rz->GetMaxHeight(), 1488);
    EXPECT_EQ(rz->MaxNChannels(iplug::kInput), 0);
    EXPECT_EQ(rz->MaxNChannels(iplug::kOutput), 2);
    EXPECT_EQ(rz->GetSampleRate(), 48000.0);
    EXPECT_EQ(rz->GetBlockSize(), 512);
    EXPECT_EQ(rz->GetLatency(), 0);
    EXPECT_EQ(rz->GetTailSize(), 0);
    EXPECT_FALSE(rz->GetBypassed());
    EXPECT_EQ(rz->GetHost(), iplug::kHostUninit);
    EXPECT_EQ(rz->getTickLength(), 0);
}

// Activation pushes each of the 53 parameters through OnParamChange in index order, while
// deactivation pushes none. Changes recorded during reset and setup are cleared first.
TEST_F(FrameworkTest, ActivationPushesEveryParameterInIndexOrder) {
    std::unique_ptr<CountingRZ, Releaser> rz(new CountingRZ);
    rz->OnParamReset(iplug::kReset);
    // Realtime, 64-bit samples, up to 256 samples a block at 44100 Hz. The tick length reads 44
    // afterwards, where a fresh instrument reads 0.
    Steinberg::Vst::ProcessSetup setup{Steinberg::Vst::kRealtime, Steinberg::Vst::kSample64, 256, 44100.0}, stored{};
    ASSERT_TRUE(rz->SetupProcessing(setup, stored));
    EXPECT_EQ(rz->getTickLength(), 44);
    rz->changes.clear();
    rz->OnActivate(false);
    EXPECT_TRUE(rz->changes.empty());
    rz->OnActivate(true);
    ASSERT_EQ(rz->changes.size(), 53u);
    for (int i = 0; i < 53; ++i) EXPECT_EQ(rz->changes[i], i);
}

// Idle calls come only while a host run loop is attached; advancing before attaching or after
// detaching adds none.
TEST_F(FrameworkTest, TheIdleTimerRunsOnlyOnAHostRunLoop) {
    std::unique_ptr<CountingRZ, Releaser> rz(new CountingRZ);
    Steinberg::IPtr<rzhost::RunLoop> loop(new rzhost::RunLoop, false);
    loop->advance(100);
    EXPECT_EQ(rz->idles, 0);  // no run loop yet: the timer waits
    iplug::platform::AttachHostRunLoop(loop);
    loop->advance(100);
    EXPECT_GE(rz->idles, 4);
    iplug::platform::DetachHostRunLoop();
    const int idles = rz->idles;
    loop->advance(100);
    EXPECT_EQ(rz->idles, idles);
}

// Messages leave by offset, and equal offsets leave in arrival order. Offsets 20, 5, 20, 5, 0
// tagged 1 to 5 come out as 5, then 2 and 4, then 1 and 3.
TEST(MidiQueueTest, KeepsOffsetOrderAndArrivalOrderForEqualOffsets) {
    iplug::IMidiQueue queue;
    const IMidiMsg messages[] = {IMidiMsg(20, 0x90, 1, 1), IMidiMsg(5, 0x90, 2, 1), IMidiMsg(20, 0x90, 3, 1),
                                 IMidiMsg(5, 0x90, 4, 1), IMidiMsg(0, 0x90, 5, 1)};
    for (const IMidiMsg& msg : messages) ASSERT_TRUE(queue.Add(msg));
    std::vector<int> order;
    while (!queue.Empty()) {
        order.push_back(queue.Peek().mData1);
        queue.Remove();
    }
    EXPECT_EQ(order, (std::vector<int>{5, 2, 4, 1, 3}));
}

// A full queue never grows while messages arrive: it closes the gap first, then drops the newest
// message and counts it.
TEST(MidiQueueTest, AFullQueueClosesItsGapThenDropsAndCountsTheNewest) {
    // Filled to capacity, one removal leaves a gap at the front. A message at offset 0 fills it
    // and sorts first; after that, two more are refused whatever their offset. The waiting count
    // is back at capacity, and both refusals are counted.
    iplug::IMidiQueue queue;
    const int capacity = queue.GetSize();
    for (int i = 0; i < capacity; ++i) ASSERT_TRUE(queue.Add(IMidiMsg(i, 0x90, 60, 1)));
    queue.Remove();
    EXPECT_TRUE(queue.Add(IMidiMsg(0, 0x90, 61, 1)));  // room from the gap, placed by its offset
    EXPECT_EQ(queue.Peek().mData1, 61);
    EXPECT_FALSE(queue.Add(IMidiMsg(0, 0x90, 62, 1)));
    EXPECT_FALSE(queue.Add(IMidiMsg(5000, 0x90, 63, 1)));
    EXPECT_EQ(queue.GetSize(), capacity);
    EXPECT_EQ(queue.ToDo(), capacity);
    EXPECT_EQ(queue.Dropped(), 2);
    EXPECT_EQ(queue.Peek().mData1, 61);
}

// The room comes from the block size, in whole pages: a few thousand messages at least, two per
// sample of a long block, and never less than the messages waiting.
TEST(MidiQueueTest, ResizeTakesItsRoomFromTheBlockSizeAndKeepsWhatWaits) {
    using Queue = iplug::IMidiQueue;
    struct Case {
        int blockSize, capacity;
    };
    // Worked example: a block of 10000 asks for two messages per sample, 20000, rounded up to
    // 20480. Half the minimum still gets the minimum, the minimum itself doubles, zero or negative
    // sizes fall to the minimum, and INT32_MAX is capped.
    const Case cases[] = {
        {-5, Queue::kMinimumCapacity},
        {0, Queue::kMinimumCapacity},
        {64, Queue::kMinimumCapacity},
        {Queue::kMinimumCapacity / 2, Queue::kMinimumCapacity},
        {Queue::kMinimumCapacity, 2 * Queue::kMinimumCapacity},
        {10000, 20480},
        {INT32_MAX, Queue::kMaximumCapacity},
    };
    EXPECT_GE(Queue::kMinimumCapacity, 4096);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.blockSize);
        EXPECT_EQ(Queue::CapacityFor(c.blockSize), c.capacity);
    }
    // Resize(10000) gives room for 20480. With 14999 waiting, Resize(64) keeps 15360 rather than
    // shrinking below them, and the oldest remaining message, offset 1, is still at the front.
    // After Clear(), the same call falls to the minimum.
    Queue queue;
    queue.Resize(10000);
    for (int i = 0; i < 15000; ++i) ASSERT_TRUE(queue.Add(IMidiMsg(i, 0x90, 60, 1)));
    queue.Remove();
    queue.Resize(64);
    EXPECT_EQ(queue.GetSize(), 15360);
    EXPECT_EQ(queue.ToDo(), 14999);
    EXPECT_EQ(queue.Peek().mOffset, 1);
    queue.Clear();
    queue.Resize(64);
    EXPECT_EQ(queue.GetSize(), Queue::kMinimumCapacity);
}

// Flush(48) takes 48 off each waiting offset, so 100 becomes 52; the removed message is gone and
// not counted.
TEST(MidiQueueTest, FlushMakesOffsetsRelativeToTheNextTick) {
    iplug::IMidiQueue queue;
    queue.Add(IMidiMsg(10, 0x90, 60, 1));
    queue.Add(IMidiMsg(100, 0x90, 61, 1));
    queue.Remove();
    queue.Flush(48);
    ASSERT_EQ(queue.ToDo(), 1);
    EXPECT_EQ(queue.Peek().mOffset, 52);
}

TEST(PlugQueueTest, DropsTheNewElementWhenFull) {
    // A FIFO of three: the fourth push is refused, the three pop in push order, and then Pop
    // fails.
    iplug::IPlugQueue<int> queue(3);
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(queue.Push(i));
    EXPECT_FALSE(queue.Push(99));
    EXPECT_EQ(queue.ElementsAvailable(), 3u);
    int value = -1;
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(queue.Pop(value));
        EXPECT_EQ(value, i);
    }
    EXPECT_FALSE(queue.Pop(value));
}

// Get and GetStr return the position after what they read. The int32 ends at 4, and the string at
// 4 + 4 length bytes + 3 characters = 11. A read past the end or from a negative position returns
// -1 and leaves the output as it was.
TEST(ByteChunkTest, ReadsPastTheEndFailAndLeaveTheOutputAlone) {
    iplug::IByteChunk chunk;
    const int32_t number = 7;
    chunk.Put(&number);
    chunk.PutStr("abc");
    int32_t read = 0;
    EXPECT_EQ(chunk.Get(&read, 0), 4);
    EXPECT_EQ(read, 7);
    double untouched = 1.5;
    EXPECT_EQ(chunk.Get(&untouched, 8), -1);
    EXPECT_EQ(untouched, 1.5);
    WDL_String text;
    EXPECT_EQ(chunk.GetStr(text, 4), 11);
    EXPECT_STREQ(text.Get(), "abc");
    EXPECT_EQ(chunk.Get(&read, -4), -1);

    // A chunk whose length field is negative, or far larger than the chunk, fails the string read
    // instead of reading past the end.
    iplug::IByteChunk hostile;
    const int32_t negative = -5, huge = 1 << 30;
    hostile.Put(&negative);
    EXPECT_EQ(hostile.GetStr(text, 0), -1);
    hostile.Clear();
    hostile.Put(&huge);
    EXPECT_EQ(hostile.GetStr(text, 0), -1);
}

// Each space-separated token is inputs-outputs; a dot separates buses and * asks for the wildcard
// count. So "0-2" has no input bus and one output bus of two channels, and "2.2-2" has two input
// buses of two.
TEST(ChannelIOTest, ParsesConfigurationsBusesAndWildcards) {
    const auto configs = iplug::IPlugProcessor::ParseChannelIOStr("0-2 1-1 2.2-2 *-2");
    ASSERT_EQ(configs.size(), 4u);
    EXPECT_TRUE(configs[0].inputBuses.empty());
    EXPECT_EQ(configs[0].outputBuses, std::vector<int>{2});
    EXPECT_EQ(configs[1].inputBuses, std::vector<int>{1});
    EXPECT_EQ(configs[2].inputBuses, (std::vector<int>{2, 2}));
    EXPECT_EQ(configs[3].inputBuses, std::vector<int>{iplug::IOConfig::kWildcardChannels});
}

// "Ardour 8.4" gives 28 and "Mixbus32C" gives 45, while the two WaveLab editions get different
// codes. An unknown or empty name gives 0.
TEST(HostIdentityTest, FirstMatchingSubstringNamesTheHost) {
    struct Case {
        const char* name;
        int code;
    };
    const Case cases[] = {{"REAPER", 1},       {"Ardour 8.4", 28},    {"Mixbus32C", 45}, {"WaveLab Elements 11", 32},
                          {"WaveLab Pro", 31}, {"Bitwig Studio", 34}, {"Some Host", 0},  {"", 0}};
    for (const Case& c : cases) EXPECT_EQ(iplug::IPluginBase::LookUpHost(c.name), c.code) << c.name;
}

// Program changes from the audio thread: one that meets a busy program list is put off to the next
// block, and a later one that finds the list free wins over it.
TEST(ProgramChangeTest, APutOffChangeNeverOverridesALaterOne) {
    // A bare plugin base whose OnAudioThread() always answers true, so every RestorePreset takes
    // the audio thread's path.
    struct ProgramList : iplug::IPluginBase {
        ProgramList() : IPluginBase(3, 8) {}
        bool OnAudioThread() const override { return true; }
    } plug;
    // Presets 0 to 7 are restored once each, ending on 0.
    for (int i = 0; i < 8; ++i) plug.RestorePreset(i);
    plug.RestorePreset(0);
    // Runs `change` here while another thread (the editor) holds the program list.
    auto whileBusy = [&plug](auto change) {
        std::atomic<bool> held{false}, done{false};
        std::thread editor([&] {
            std::lock_guard<iplug::ProgramLock> busy(plug.Programs());
            held = true;
            while (!done) std::this_thread::yield();
        });
        while (!held) std::this_thread::yield();
        change();
        done = true;
        editor.join();
    };

    // Refused while busy, so 3 is put off. Preset 5 then finds the list free and applies at once,
    // and the next block must not bring 3 back.
    whileBusy([&] { EXPECT_FALSE(plug.RestorePreset(3)); });
    EXPECT_TRUE(plug.RestorePreset(5));
    plug.ApplyDeferredProgramChange();  // the next block
    EXPECT_EQ(plug.GetCurrentPresetIdx(), 5);

    // Here nothing follows the put-off 6, so it waits until the next block applies it.
    whileBusy([&] { EXPECT_FALSE(plug.RestorePreset(6)); });
    EXPECT_EQ(plug.GetCurrentPresetIdx(), 5);
    plug.ApplyDeferredProgramChange();
    EXPECT_EQ(plug.GetCurrentPresetIdx(), 6);
}

TEST(MidiMsgTest, ReadingsFollowTheMessageKind) {
    // The bend at 0,64 is the centre: 64·128 = 8192, reading 0.0. At 127,127 the value is 16383,
    // the top, reading 8191/8192. Channel is the status byte's low nibble counted from 0, so 0xE3
    // gives 3. A program change has no note number (−1), and 0xF8 has no status kind here.
    const IMidiMsg bend(0, 0xE3, 0, 64), note(0, 0x92, 60, 100), program(0, 0xC0, 9, 0), clock(0, 0xF8, 0, 0);
    EXPECT_EQ(bend.PitchWheel(), 0.0);
    EXPECT_EQ(IMidiMsg(0, 0xE0, 127, 127).PitchWheel(), 8191.0 / 8192.0);
    EXPECT_EQ(bend.Channel(), 3);
    EXPECT_EQ(note.NoteNumber(), 60);
    EXPECT_EQ(note.Velocity(), 100);
    EXPECT_EQ(program.Program(), 9);
    EXPECT_EQ(program.NoteNumber(), -1);
    EXPECT_EQ(clock.StatusMsg(), IMidiMsg::kNone);
    // Named controllers return their text, trailing space included; unnamed ones read "Contr. n".
    EXPECT_STREQ(IMidiMsg::CCNameStr(0), "BankSel.MSB");
    EXPECT_STREQ(IMidiMsg::CCNameStr(3), "Contr. 3");
    EXPECT_STREQ(IMidiMsg::CCNameStr(66), "Sostenuto ");
    EXPECT_STREQ(IMidiMsg::CCNameStr(120), "Contr. 120");
}

}  // namespace
