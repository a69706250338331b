// The real-time promise of the processing call: once the first block is through, a process call
// makes no heap call and takes no lock, whatever it carries (notes, automation of every
// parameter, controller proxies, learned controllers, MIDI Thru, edits and state restores that
// the main thread makes meanwhile). Counted through the built bundle on the thread that calls
// process, and in-process for MIDI program changes, which a VST 3 host cannot send.

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstring>
#include <mutex>
#include <new>
#include <random>
#include <shared_mutex>
#include <thread>
#include <vector>

#include "alloc_counter.h"
#include "config_home.h"
#include "host/runloop.h"
#include "host_bundle.h"
#include "rz.param.h"
#include "rz_fixture.h"

using namespace Steinberg;

namespace {

constexpr Vst::ParamID kFirstControllerProxy = 65538;
constexpr int kProxiesPerChannel = 130;
constexpr int kModulationController = 1;
constexpr int kSustainController = 64;
constexpr int kLearnedController = 11;
constexpr rzhost::RunLoop::Milliseconds kIdleTick = 20;
constexpr int kChannelPressureProxy = 128;
constexpr int kPitchWheelProxy = 129;
// Saved settings of the instances under test: MIDI Thru on, and controller 11 bound to the organ
// volume, so learned controllers and the MIDI output run in every block.
constexpr const char* kConfiguration = "[MIDI Global]\nMIDI Thru=true\n[MIDI Control]\nCC11=36\n";
static_assert(kVolumeOrgan == 36, "the saved binding names the organ volume");

// A component handler that only counts: the host's own recording handler takes a lock of its
// own, which must not be charged to the plug-in.
class CountingHandler : public rzhost::ValueObject<Vst::IComponentHandler> {
public:
    tresult PLUGIN_API beginEdit(Vst::ParamID) override { return kResultOk; }
    tresult PLUGIN_API performEdit(Vst::ParamID, Vst::ParamValue) override {
        performed.fetch_add(1, std::memory_order_relaxed);
        return kResultOk;
    }
    tresult PLUGIN_API endEdit(Vst::ParamID) override { return kResultOk; }
    tresult PLUGIN_API restartComponent(int32) override { return kResultOk; }

    std::atomic<long> performed{0};
};

Vst::ParamID Proxy(int channel, int number) {
    return kFirstControllerProxy + static_cast<Vst::ParamID>(channel * kProxiesPerChannel + number);
}

class HostRealtime : public BundleTest {
protected:
    void SetUp() override {
        ConfigHome::writeFile(home.Path().string() + "/Music/Wexbrook/rz.ini", kConfiguration);
        BundleTest::SetUp();
        rztest::resolveNextDefinitions();
    }

    // Opens an instance with every register and both chorus switches on, and plays its first
    // block, which is not counted.
    void OpenSounding(rzhost::Plugin& plugin, int32 bits) {
        Open(plugin, bits);
        ASSERT_EQ(plugin.setComponentHandler(&handler), kResultOk);
        for (Vst::ParamID p :
             {kPercElectricPiano, kPercClavi, kPercPiano, kPercHarmonics, kPercTremolo, kEnsBrass, kEnsOrgan,
              kEnsChorus, kEnsStrings1, kEnsStrings2, kChorusPhasePercussive, kChorusPhaseEnsemble})
            plugin.parameterChange(p, 0, 1.0);
        plugin.noteOn(0, 60, 1.0f);
        ASSERT_EQ(plugin.process(kBlock), kResultOk);
    }

    // Fills the next block with notes on every channel, a few points of automation for each of
    // the 53 parameters, and the controller proxies. Stays well within the block's length, as a
    // real block does; a storm larger than the block is the soak's business.
    static void QueueBusyBlock(rzhost::ProcessBuffers& buffers, int32 frames, std::mt19937& random) {
        auto offset = [&] { return static_cast<int32>(random() % static_cast<unsigned>(frames)); };
        std::uniform_real_distribution<double> unit(0.0, 1.0);
        for (int i = 0; i < 24; ++i) {
            const int16 pitch = static_cast<int16>(24 + random() % 80);
            const int16 channel = static_cast<int16>(random() % 16);
            if (random() % 3 == 0)
                buffers.inputEvents().addNoteOff(offset(), pitch, 0.f, channel);
            else
                buffers.inputEvents().addNoteOn(offset(), pitch, static_cast<float>(unit(random)), channel);
        }
        for (Vst::ParamID p = 0; p < kNumParams; ++p)
            for (int point = 0; point < 3; ++point) buffers.inputChanges().addChange(p, offset(), unit(random));
        for (int number :
             {kModulationController, kSustainController, kLearnedController, kChannelPressureProxy, kPitchWheelProxy})
            for (int point = 0; point < 2; ++point)
                buffers.inputChanges().addChange(Proxy(0, number), offset(), unit(random));
        buffers.inputChanges().addChange(Proxy(5, kPitchWheelProxy), offset(), unit(random));
    }

    // Processes `blocks` busy blocks of varying length on the calling thread, counting its heap
    // and lock calls inside process only. Returns the loudest sample.
    static double ProcessCounted(rzhost::Plugin& plugin, int blocks, unsigned seed) {
        std::mt19937 random(seed);
        const int32 lengths[] = {kBlock, 1, 37, 256, kBlock, 480};
        rzhost::ProcessBuffers& buffers = *plugin.buffers();
        double peak = 0.0;
        for (int b = 0; b < blocks; ++b) {
            const int32 frames = lengths[b % std::size(lengths)];
            QueueBusyBlock(buffers, frames, random);
            Vst::ProcessData* data = buffers.beginBlock(frames);
            if (!data) return -1.0;
            {
                rztest::CountingScope counting;
                plugin.processor()->process(*data);
            }
            buffers.endBlock();
            for (int32 c = 0; c < buffers.channelCount(); ++c)
                for (int32 i = 0; i < frames; ++i) {
                    const double sample = buffers.sample(c, i);
                    if (!std::isfinite(sample)) return -1.0;
                    peak = std::max(peak, std::abs(sample));
                }
        }
        return peak;
    }

    CountingHandler handler;
};

// The counters reach every kind of call they claim to count, from this program and from inside
// the bundle, so a zero below means that nothing was called.
TEST_F(HostRealtime, CountersSeeEveryKindOfCall) {
    if (!rztest::kCountsRealtimeCalls) GTEST_SKIP() << "calls are counted only with glibc's own allocator";
    static void* volatile sink;
    struct Case {
        const char* name;
        void (*call)();
        bool heap, lock;
    };
    const Case cases[] = {
        {"new and delete", [] { delete static_cast<int*>(sink = new int(1)); }, true, false},
        {"array new", [] { delete[] static_cast<char*>(sink = new char[64]); }, true, false},
        {"aligned new",
         [] {
             struct alignas(64) Wide {
                 char bytes[64];
             };
             delete static_cast<Wide*>(sink = new Wide());
         },
         true, false},
        {"nothrow new", [] { delete static_cast<int*>(sink = new (std::nothrow) int(2)); }, true, false},
        {"std::mutex",
         [] {
             std::mutex m;
             std::lock_guard<std::mutex> g(m);
         },
         false, true},
        {"std::recursive_mutex",
         [] {
             std::recursive_mutex m;
             std::lock_guard<std::recursive_mutex> g(m);
         },
         false, true},
        {"std::shared_mutex",
         [] {
             std::shared_mutex m;
             std::shared_lock<std::shared_mutex> g(m);
         },
         false, true},
    };
    for (const Case& c : cases) {
        rztest::resetCounts();
        {
            rztest::CountingScope counting;
            c.call();
        }
        EXPECT_EQ(rztest::heapCalls() > 0, c.heap) << c.name;
        EXPECT_EQ(rztest::lockCalls() > 0, c.lock) << c.name;
    }

    // Creating an instance allocates and takes the process-wide construction lock inside the bundle.
    rzhost::Plugin plugin;
    rztest::resetCounts();
    {
        rztest::CountingScope counting;
        ASSERT_TRUE(plugin.create(*factory, 0).ok());
    }
    EXPECT_GT(rztest::heapCalls(), 0);
    EXPECT_GT(rztest::lockCalls(), 0);
}

TEST_F(HostRealtime, BusyBlocksNeitherAllocateNorLock) {
    if (!rztest::kCountsRealtimeCalls) GTEST_SKIP() << "calls are counted only with glibc's own allocator";
    IPtr<rzhost::RunLoop> loop = owned(new rzhost::RunLoop());
    host->setRunLoop(loop);
    ASSERT_EQ(factory->setHostContext(host), kResultOk);
    for (int32 bits : {32, 64}) {
        SCOPED_TRACE(bits);
        rzhost::Plugin plugin;
        OpenSounding(plugin, bits);
        rztest::resetCounts();
        const long performedBefore = handler.performed.load();
        const double peak = ProcessCounted(plugin, 300, 7u + static_cast<unsigned>(bits));
        EXPECT_EQ(rztest::heapCalls(), 0);
        EXPECT_EQ(rztest::lockCalls(), 0);
        EXPECT_GT(peak, 0.01) << "the blocks were heard";
        // The learned controller's edits reach the host from its main thread, never from process.
        EXPECT_EQ(handler.performed.load(), performedBefore);
        loop->advance(kIdleTick);
        EXPECT_GT(handler.performed.load(), performedBefore) << "the learned controller reached the host";
        EXPECT_GT(plugin.buffers()->outputEvents().getEventCount(), 0) << "MIDI Thru filled the output";
    }
}

// A DAW edits parameters and saves and restores state on its main thread while the audio thread
// renders; the changes reach the engine at the start of the audio thread's next block.
TEST_F(HostRealtime, MainThreadEditsAndStateRestoresCostTheAudioThreadNothing) {
    if (!rztest::kCountsRealtimeCalls) GTEST_SKIP() << "calls are counted only with glibc's own allocator";
    rzhost::Plugin plugin;
    OpenSounding(plugin, 32);
    std::vector<char> saved;
    ASSERT_EQ(plugin.getState(saved), kResultOk);

    rztest::resetCounts();
    std::atomic<bool> rendering{true};
    double peak = 0.0;
    std::thread audio([&] {
        peak = ProcessCounted(plugin, 400, 11u);
        rendering = false;
    });
    std::mt19937 random(5);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    int restores = 0;
    for (int edit = 0; rendering; ++edit) {
        plugin.setParamNormalized(static_cast<Vst::ParamID>(edit % kNumParams), unit(random));
        if (edit % 64 == 0) {
            std::vector<char> state;
            plugin.getState(state);
            EXPECT_EQ(plugin.setState(edit % 128 == 0 ? saved : state), kResultOk);
            ++restores;
        }
    }
    audio.join();
    EXPECT_EQ(rztest::heapCalls(), 0);
    EXPECT_EQ(rztest::lockCalls(), 0);
    EXPECT_GT(peak, 0.01);
    EXPECT_GT(restores, 0);
}

// Program changes by MIDI run on the audio thread inside the instrument's MIDI hook: to programs
// filled before, to programs never filled (which take the live sound and a new name) and to
// numbers past the bank.
TEST(RealtimeInProcess, MidiProgramChangesNeitherAllocateNorLock) {
    if (!rztest::kCountsRealtimeCalls) GTEST_SKIP() << "calls are counted only with glibc's own allocator";
    // The fixture's process-wide home is set up first, so that this test's fresh home is the one
    // in force while the instrument exists.
    rztest::useTemporaryHome();
    ScopedTestHome home;
    rztest::resolveNextDefinitions();
    rztest::Instrument inst;
    RZ& rz = inst.rz();
    inst.set(kPercElectricPiano, 1);
    inst.set(kEnsStrings1, 1);
    double storedVolume[5] = {};
    for (int program = 1; program <= 4; ++program) {
        rz.changePreset(program);
        inst.set(kVolumeEnsemble, 0.1 * program);
        storedVolume[program] = rz.GetParam(kVolumeEnsemble)->Value();
        rz.ModifyCurrentPreset();
    }
    rz.changePreset(0);
    for (int program = 10; program < 20; ++program) ASSERT_STREQ(rz.GetPresetName(program), "empty");
    inst.render(512);

    std::vector<rztest::Event> events;
    const int kTargets[] = {1, 10, 2, 11, 64, 3, 12, 127, 13, 14, 4, 15, 16, 17, 18, 19, 3};
    int at = 0;
    for (int target : kTargets) {
        events.push_back(rztest::noteOn(at, 48 + target % 24));
        events.push_back(
            {at + 3, static_cast<std::uint8_t>(0xC0 | (target % 16)), static_cast<std::uint8_t>(target), 0});
        events.push_back(rztest::controller(at + 5, 64, target % 2 ? 127 : 0));
        at += 700;
    }
    rztest::Stereo out{std::vector<double>(static_cast<size_t>(at)), std::vector<double>(static_cast<size_t>(at))};
    rztest::resetCounts();
    {
        rztest::CountingScope counting;
        inst.renderInto(out, 512, events);
    }
    EXPECT_EQ(rztest::heapCalls(), 0);
    EXPECT_EQ(rztest::lockCalls(), 0);
    EXPECT_GT(rztest::peak(out.left), 0.01);
    EXPECT_EQ(rz.GetCurrentPresetIdx(), 3);
    EXPECT_EQ(rz.GetParam(kVolumeEnsemble)->Value(), storedVolume[3]);
    EXPECT_NE(storedVolume[3], storedVolume[4]);
    for (int program = 10; program < 20; ++program)
        EXPECT_EQ(std::strncmp(rz.GetPresetName(program), "user preset", 11), 0) << program;
}

// A storm of MIDI several times what the queues hold arrives in one block, MIDI Thru on: nothing
// grows on the audio thread; the newest messages are dropped and counted, and the instrument
// plays on.
TEST(RealtimeInProcess, AMidiStormBeyondTheQueuesNeitherAllocatesNorLocks) {
    if (!rztest::kCountsRealtimeCalls) GTEST_SKIP() << "calls are counted only with glibc's own allocator";
    rztest::useTemporaryHome();
    ScopedTestHome home;
    rztest::resolveNextDefinitions();
    constexpr int kBlockSize = 512;
    rztest::Instrument inst(48000.0, kBlockSize);
    RZ& rz = inst.rz();
    inst.set(kPercElectricPiano, 1);
    ConfigHome::writeFile(rz.configFilePath(), "[MIDI Global]\nMIDI Thru=true\n");
    rz.loadConfig();
    ASSERT_TRUE(rz.midiThru());
    inst.render(kBlockSize);

    const int capacity = iplug::IMidiQueue::CapacityFor(kBlockSize);
    std::vector<rztest::Event> storm;
    for (int i = 0; i < 4 * capacity; ++i)
        storm.push_back(i % 2 ? rztest::noteOff(i % kBlockSize, 36 + i % 61)
                              : rztest::noteOn(i % kBlockSize, 36 + i % 61));
    rztest::Stereo out{std::vector<double>(kBlockSize), std::vector<double>(kBlockSize)};
    const long droppedBefore = rz.droppedMidiMessages();
    rztest::resetCounts();
    {
        rztest::CountingScope counting;
        inst.renderInto(out, kBlockSize, storm);
    }
    EXPECT_EQ(rztest::heapCalls(), 0);
    EXPECT_EQ(rztest::lockCalls(), 0);
    EXPECT_EQ(rz.droppedMidiMessages() - droppedBefore, 3 * capacity);

    // The next block plays a note as ever.
    std::vector<rztest::Event> note = {rztest::noteOn(0, 60)};
    rztest::Stereo after{std::vector<double>(8 * kBlockSize), std::vector<double>(8 * kBlockSize)};
    inst.renderInto(after, kBlockSize, note);
    EXPECT_GT(rztest::peak(after.left), 0.01);
}

}  // namespace
