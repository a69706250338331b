// Unit tests of the host library pieces that need no plug-in.

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>
#include <vector>

#include "host/componenthandler.h"
#include "host/eventlist.h"
#include "host/factory.h"
#include "host/hostcontext.h"
#include "host/module.h"
#include "host/parameterchanges.h"
#include "host/plugin.h"
#include "host/processbuffers.h"
#include "host/runloop.h"
#include "host/text.h"
#include "pluginterfaces/base/ibstream.h"

namespace {

using namespace Steinberg;
namespace fs = std::filesystem;

// ---------------------------------------------------------------------------------------------
// Parameter changes

TEST(ParameterValueQueue, KeepsPointsInSampleOrderAndReplacesAPointAtTheSameOffset) {
    // reset(7) ties the default-built queue to parameter id 7, which the last check reads back
    // through getParameterId.
    rzhost::ParameterValueQueue queue;
    queue.reset(7);
    int32 index = -1;
    // The points go in out of order (40, then 0, then 20). The queue keeps them sorted by sample
    // offset, so offset 20 lands between 0 and 40 and the index it reports is 1.
    ASSERT_EQ(queue.addPoint(40, 0.4, index), kResultOk);
    ASSERT_EQ(queue.addPoint(0, 0.0, index), kResultOk);
    ASSERT_EQ(queue.addPoint(20, 0.2, index), kResultOk);
    EXPECT_EQ(index, 1);
    // A second point at offset 20 overwrites the value 0.2 with 0.25 instead of adding a fourth
    // point, so the count stays at 3.
    ASSERT_EQ(queue.addPoint(20, 0.25, index), kResultOk);

    ASSERT_EQ(queue.getPointCount(), 3);
    // The order expected after sorting, with the replaced value at offset 20.
    const int32 expectedOffsets[] = {0, 20, 40};
    const double expectedValues[] = {0.0, 0.25, 0.4};
    for (int32 i = 0; i < 3; ++i) {
        int32 offset = -1;
        Vst::ParamValue value = -1;
        ASSERT_EQ(queue.getPoint(i, offset, value), kResultOk);
        EXPECT_EQ(offset, expectedOffsets[i]);
        EXPECT_DOUBLE_EQ(value, expectedValues[i]);
    }
    int32 offset = 0;
    Vst::ParamValue value = 0;
    // Both one past the last point and a negative index are refused with kInvalidArgument, not
    // clamped.
    EXPECT_EQ(queue.getPoint(3, offset, value), kInvalidArgument);
    EXPECT_EQ(queue.getPoint(-1, offset, value), kInvalidArgument);
    EXPECT_EQ(queue.getParameterId(), 7u);
}

TEST(ParameterValueQueue, RefusesAPointBeyondItsCapacityAndKeepsTheOthers) {
    // The constructor argument caps the queue at two points.
    rzhost::ParameterValueQueue queue(2);
    int32 index = 0;
    ASSERT_EQ(queue.addPoint(0, 0.1, index), kResultOk);
    ASSERT_EQ(queue.addPoint(5, 0.2, index), kResultOk);
    // A third distinct offset would need a third slot, so it is refused with kResultFalse and the
    // two stored points stay as they were.
    EXPECT_EQ(queue.addPoint(9, 0.3, index), kResultFalse);
    // An offset already stored only changes its value, so it still succeeds when the queue is
    // full.
    EXPECT_EQ(queue.addPoint(5, 0.5, index), kResultOk) << "replacing needs no room";
    EXPECT_EQ(queue.getPointCount(), 2);
}

TEST(ParameterChanges, GivesOneQueuePerParameterUntilFull) {
    // At most two parameters, each with its own queue, fit in one set of changes.
    rzhost::ParameterChanges changes(2);
    ASSERT_EQ(changes.addChange(3, 0, 0.1), kResultOk);
    ASSERT_EQ(changes.addChange(9, 10, 0.9), kResultOk);
    // A second change for id 3 joins the queue id 3 already has, so the parameter count stays at
    // 2.
    ASSERT_EQ(changes.addChange(3, 63, 0.7), kResultOk);
    EXPECT_EQ(changes.getParameterCount(), 2);

    int32 index = -1;
    // Asking again for an id that is already present returns its existing queue and slot 0 instead
    // of opening a new one.
    Vst::IParamValueQueue* again = changes.addParameterData(3, index);
    EXPECT_EQ(index, 0);
    ASSERT_EQ(again, changes.getParameterData(0));
    ASSERT_EQ(again->getPointCount(), 2);
    int32 offset = 0;
    Vst::ParamValue last = 0;
    // The queue for id 3 holds offsets 0 and 63, so its last point is the one added at offset 63.
    ASSERT_EQ(again->getPoint(again->getPointCount() - 1, offset, last), kResultOk);
    EXPECT_EQ(offset, 63);
    EXPECT_DOUBLE_EQ(last, 0.7);

    // A third distinct id finds both slots taken. The call returns null and sets the index to -1.
    EXPECT_EQ(changes.addParameterData(11, index), nullptr);
    EXPECT_EQ(index, -1);
    EXPECT_EQ(changes.addChange(11, 0, 0.5), kResultFalse);
    EXPECT_EQ(changes.getParameterData(2), nullptr);
    EXPECT_EQ(changes.getParameterData(-1), nullptr);

    // After clear the slots are free again. Id 11, refused above, now fits, and its queue keeps no
    // points from before.
    changes.clear();
    EXPECT_EQ(changes.getParameterCount(), 0);
    ASSERT_EQ(changes.addChange(11, 0, 0.5), kResultOk);
    EXPECT_EQ(changes.getParameterData(0)->getParameterId(), 11u);
    EXPECT_EQ(changes.getParameterData(0)->getPointCount(), 1) << "a reused queue starts empty";
}

// ---------------------------------------------------------------------------------------------
// Event list

TEST(EventList, KeepsEventsInTheOrderAddedUpToItsCapacity) {
    // The list holds at most two events.
    rzhost::EventList events(2);
    // The arguments are sample offset, pitch, velocity and channel, as the checks on event 0 read
    // them back. Offset 12 is added before offset 4, and unlike parameter points the events keep
    // the order in which they were added.
    ASSERT_EQ(events.addNoteOn(12, 60, 0.5f, 3), kResultOk);
    ASSERT_EQ(events.addNoteOff(4, 60), kResultOk);
    // The third event finds the list full and is refused.
    EXPECT_EQ(events.addNoteOn(0, 62, 1.f), kResultFalse);
    ASSERT_EQ(events.getEventCount(), 2);

    Vst::Event e{};
    ASSERT_EQ(events.getEvent(0, e), kResultOk);
    EXPECT_EQ(e.type, Vst::Event::kNoteOnEvent);
    EXPECT_EQ(e.sampleOffset, 12);
    // Bus index is not an argument here and comes back as 0.
    EXPECT_EQ(e.busIndex, 0);
    EXPECT_EQ(e.noteOn.pitch, 60);
    EXPECT_EQ(e.noteOn.channel, 3);
    EXPECT_FLOAT_EQ(e.noteOn.velocity, 0.5f);
    ASSERT_EQ(events.getEvent(1, e), kResultOk);
    EXPECT_EQ(e.type, Vst::Event::kNoteOffEvent);
    EXPECT_EQ(e.sampleOffset, 4);
    EXPECT_EQ(events.getEvent(2, e), kInvalidArgument);

    // Clearing frees the capacity, so an event refused before is now accepted.
    events.clear();
    EXPECT_EQ(events.getEventCount(), 0);
    EXPECT_EQ(events.addNoteOn(0, 62, 1.f), kResultOk);
}

// ---------------------------------------------------------------------------------------------
// Process buffers

class ProcessBuffersTest : public testing::TestWithParam<Vst::SymbolicSampleSizes> {};

TEST_P(ProcessBuffersTest, HandsOutOneOutputBusOfTheRequestedSizeAndReadsItBack) {
    // The same checks run for 32-bit and 64-bit samples. Only the buffer pointers the ramp is
    // written through differ.
    const bool wide = GetParam() == Vst::kSample64;
    // The checks below show what the arguments set: 3 output channels, blocks of at most 64
    // frames, the sample size and a 48000 Hz rate.
    rzhost::ProcessBuffers buffers(3, 64, GetParam(), 48000.0);
    // An event queued before beginBlock shows up in that block's inputEvents.
    buffers.inputEvents().addNoteOn(0, 60, 1.f);
    // beginBlock sets numSamples to the requested 16 frames, not to the maximum of 64.
    Vst::ProcessData* data = buffers.beginBlock(16);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->symbolicSampleSize, GetParam());
    EXPECT_EQ(data->numSamples, 16);
    EXPECT_EQ(data->numInputs, 0);
    ASSERT_EQ(data->numOutputs, 1);
    ASSERT_EQ(data->outputs[0].numChannels, 3);
    EXPECT_EQ(data->inputEvents->getEventCount(), 1);
    ASSERT_NE(data->processContext, nullptr);
    EXPECT_DOUBLE_EQ(data->processContext->sampleRate, 48000.0);

    // The plug-in writes a distinct ramp per channel into the buffers of the announced size.
    for (int32 c = 0; c < 3; ++c)
        for (int32 f = 0; f < 16; ++f) {
            // Each value is a whole channel number plus a multiple of 1/32 (for example channel 2,
            // frame 15 gives 2.46875). Such values are exact in float as well as double, so an
            // exact comparison works for both widths.
            const double v = c + f / 32.0;
            if (wide)
                data->outputs[0].channelBuffers64[c][f] = v;
            else
                data->outputs[0].channelBuffers32[c][f] = static_cast<float>(v);
        }
    // sample(channel, frame) reads back a double whichever width the block uses.
    EXPECT_DOUBLE_EQ(buffers.sample(2, 15), 2 + 15 / 32.0);
    // channel(1) gives the 16 frames of the current block, not the 64 the buffers can hold.
    const std::vector<double> middle = buffers.channel(1);
    ASSERT_EQ(middle.size(), 16u);
    EXPECT_DOUBLE_EQ(middle[3], 1 + 3 / 32.0);

    // endBlock moves the project time on by the block length: 0 + 16 = 16.
    buffers.endBlock();
    EXPECT_EQ(buffers.context().projectTimeSamples, 16);
    // A block of exactly the maximum, 64, is accepted. It starts with the event list emptied and
    // the outputs zeroed.
    data = buffers.beginBlock(64);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->inputEvents->getEventCount(), 0) << "events belong to one block";
    EXPECT_EQ(buffers.sample(2, 15), 0.0) << "a new block starts silent";
    // One frame over the maximum and a negative length are both refused with null.
    EXPECT_EQ(buffers.beginBlock(65), nullptr);
    EXPECT_EQ(buffers.beginBlock(-1), nullptr);
}

// Runs the parameterized test once per symbolic sample size.
INSTANTIATE_TEST_SUITE_P(BothSampleSizes, ProcessBuffersTest, testing::Values(Vst::kSample32, Vst::kSample64));

TEST(ProcessBuffers, ContextFollowsTempoAndCanBeWithheld) {
    rzhost::ProcessBuffers buffers(2, 512, Vst::kSample32, 44100.0);
    // 90 bpm is 1.5 beats a second. 44100 samples at 44100 Hz is one second, so the musical time
    // should be 1.5 quarter notes.
    buffers.setTempo(90.0);
    buffers.setProjectTime(44100);
    Vst::ProcessData* data = buffers.beginBlock(512);
    ASSERT_NE(data->processContext, nullptr);
    EXPECT_DOUBLE_EQ(data->processContext->tempo, 90.0);
    EXPECT_DOUBLE_EQ(data->processContext->projectTimeMusic, 1.5) << "one second at 90 bpm";
    // The context marks its tempo as valid, so a plug-in may read it.
    EXPECT_TRUE(data->processContext->state & Vst::ProcessContext::kTempoValid);
    buffers.endBlock();
    // With the context withheld, later blocks hand the plug-in a null processContext.
    buffers.attachContext(false);
    EXPECT_EQ(buffers.beginBlock(512)->processContext, nullptr);
}

// ---------------------------------------------------------------------------------------------
// Module loading

class TemporaryFolder {
public:
    // mkdtemp replaces the XXXXXX in place, so it needs the string's writable buffer, which
    // std::string::data gives.
    TemporaryFolder() {
        std::string pattern = (fs::temp_directory_path() / "rzhost-XXXXXX").string();
        path = mkdtemp(pattern.data());
    }
    // Removes the folder and everything the test created inside it.
    ~TemporaryFolder() { fs::remove_all(path); }
    fs::path path;
};

// A bundle whose library is `library` (nothing when empty).
fs::path makeBundle(const fs::path& parent, const std::string& name,
                    const std::function<void(const fs::path&)>& library) {
    // A bundle named N is laid out as N.vst3/Contents/x86_64-linux/N.so.
    const fs::path bundle = parent / (name + ".vst3");
    const fs::path folder = bundle / "Contents" / "x86_64-linux";
    fs::create_directories(folder);
    // An empty std::function skips the library, leaving the architecture folder present but empty.
    if (library) library(folder / (name + ".so"));
    return bundle;
}

// dladdr names the shared object that contains the address. An empty string stands for a lookup
// that failed or gave no file name.
std::string libraryOf(const void* symbol) {
    Dl_info info{};
    return dladdr(symbol, &info) && info.dli_fname ? info.dli_fname : "";
}

TEST(Module, FindsTheLibraryNamedAfterTheBundle) {
    struct Case {
        const char* bundle;
        const char* library;
    };
    // Trailing slashes are dropped and spaces kept. A path without the .vst3 suffix, or one with
    // an empty stem, gives an empty library path.
    const Case cases[] = {
        {"/usr/lib/vst3/RZ.vst3", "/usr/lib/vst3/RZ.vst3/Contents/x86_64-linux/RZ.so"},
        {"build/RZ.vst3//", "build/RZ.vst3/Contents/x86_64-linux/RZ.so"},
        {"My Synth.vst3", "My Synth.vst3/Contents/x86_64-linux/My Synth.so"},
        {"/usr/lib/vst3/RZ", ""},
        {"/usr/lib/vst3/.vst3", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(rzhost::Module::libraryPathOf(c.bundle), c.library) << c.bundle;
}

TEST(Module, ExplainsWhyABundleCannotBeLoaded) {
    TemporaryFolder temp;
    // This bundle path is never created, so loading fails at the folder check.
    const std::string missing = (temp.path / "Missing.vst3").string();
    const fs::path empty = makeBundle(temp.path, "Empty", nullptr);
    // A library file holding plain text passes the existence check but cannot be opened as a
    // shared object.
    const fs::path notALibrary = makeBundle(temp.path, "Text", [](const fs::path& so) { std::ofstream(so) << "text"; });
    // A real shared library that is no plug-in: the C library this test already uses.
    const std::string libc = libraryOf(reinterpret_cast<const void*>(&std::getenv));
    // Without the C library's path there would be nothing real to link to below.
    ASSERT_FALSE(libc.empty());
    // The symlink makes a real, loadable library that has no VST 3 entry point.
    const fs::path noEntry = makeBundle(temp.path, "Plain", [&](const fs::path& so) { fs::create_symlink(libc, so); });

    struct Case {
        std::string bundle;
        std::string expected;
    };
    // The "cannot load" case only matches up to ": ", since the text after it comes from the
    // dynamic loader. The temp folder itself lacks the .vst3 suffix and is rejected as not a
    // bundle.
    const Case cases[] = {
        {missing, "bundle folder not found: " + missing},
        {empty.string(), "plug-in library not found: " + (empty / "Contents/x86_64-linux/Empty.so").string()},
        {notALibrary.string(), "cannot load " + (notALibrary / "Contents/x86_64-linux/Text.so").string() + ": "},
        {noEntry.string(), (noEntry / "Contents/x86_64-linux/Plain.so").string() + " does not export ModuleEntry"},
        {temp.path.string(), "not a VST 3 bundle"},
    };
    // Every failed load must leave the module unloaded and give no factory.
    for (const Case& c : cases) {
        rzhost::Module module;
        const rzhost::Status status = module.load(c.bundle);
        EXPECT_FALSE(status.ok()) << c.bundle;
        EXPECT_NE(status.error().find(c.expected), std::string::npos) << status.error();
        EXPECT_FALSE(module.isLoaded());
        EXPECT_EQ(module.factory(), nullptr);
    }
}

// The stand-in module records its calls in a log file; its failures are switched on by variables.
class FakeModuleTest : public testing::Test {
protected:
    // The log path is set before each test. The fixture's folder already exists then, because
    // members are built before SetUp runs.
    void SetUp() override { setenv("RZHOST_FAKE_LOG", (temp.path / "calls").c_str(), 1); }
    // All three variables are unset so that a switch turned on in one test cannot reach the next
    // test in the same process.
    void TearDown() override {
        unsetenv("RZHOST_FAKE_LOG");
        unsetenv("RZHOST_FAKE_ENTRY_FAILS");
        unsetenv("RZHOST_FAKE_NO_FACTORY");
    }
    // Reads the log one call per line. A log that was never written gives an empty list.
    std::vector<std::string> calls() const {
        std::ifstream file(temp.path / "calls");
        std::vector<std::string> lines;
        for (std::string line; std::getline(file, line);) lines.push_back(line);
        return lines;
    }
    TemporaryFolder temp;
};

TEST_F(FakeModuleTest, EntersTakesTheFactoryAndLeavesInReverse) {
    rzhost::Module module;
    const rzhost::Status status = module.load(RZHOST_FAKE_BUNDLE);
    ASSERT_TRUE(status.ok()) << status.error();
    ASSERT_NE(module.factory(), nullptr);
    rzhost::FactoryInfo info;
    ASSERT_TRUE(rzhost::Factory(module.factory()).info(info).ok());
    EXPECT_EQ(info.vendor, "Fixture");
    // Loading calls the entry point first and asks for the factory second.
    EXPECT_EQ(calls(), (std::vector<std::string>{"entry", "factory"}));

    // Moving hands the loaded library to `moved`, and the source reports itself unloaded.
    rzhost::Module moved = std::move(module);
    EXPECT_FALSE(module.isLoaded());
    moved.unload();
    // A second unload changes nothing, so release and exit each appear only once. The factory is
    // released before the module is left, the reverse of how they were taken.
    moved.unload();
    EXPECT_EQ(calls(), (std::vector<std::string>{"entry", "factory", "release", "exit"}));
}

TEST_F(FakeModuleTest, ReportsARefusedEntryOrAMissingFactory) {
    setenv("RZHOST_FAKE_ENTRY_FAILS", "1", 1);
    rzhost::Module module;
    EXPECT_NE(module.load(RZHOST_FAKE_BUNDLE).error().find("ModuleEntry of "), std::string::npos);
    // When the entry point refuses, only "entry" is logged. No exit follows, because the module
    // was never entered.
    EXPECT_EQ(calls(), (std::vector<std::string>{"entry"})) << "a module never entered is not left";

    unsetenv("RZHOST_FAKE_ENTRY_FAILS");
    setenv("RZHOST_FAKE_NO_FACTORY", "1", 1);
    EXPECT_NE(module.load(RZHOST_FAKE_BUNDLE).error().find("returned no factory"), std::string::npos);
    // The log file is shared by both loads, so it keeps the first "entry". In the second load the
    // module was entered but gave no factory, so it is left again with "exit".
    EXPECT_EQ(calls(), (std::vector<std::string>{"entry", "entry", "factory", "exit"}));
    EXPECT_FALSE(module.isLoaded());
}

// ---------------------------------------------------------------------------------------------
// Run loop

// A timer handler that counts its calls and may run an action inside them. Heap-allocated and
// reference counted like a plug-in's handler; `alive` tells whether it has been deleted.
class CountingTimer : public rzhost::SharedObject<Linux::ITimerHandler> {
public:
    // The flag goes true on construction and false in the destructor, so a test can see when the
    // last reference was released.
    explicit CountingTimer(bool& aliveFlag) : alive(aliveFlag) { alive = true; }
    ~CountingTimer() override { alive = false; }
    Steinberg::tresult PLUGIN_API queryInterface(const TUID iid, void** obj) override {
        return rzhost::answerInterface<Linux::ITimerHandler>(this, iid, INLINE_UID_OF(Linux::ITimerHandler), obj);
    }
    // Counts first, then runs the optional action, which may reach back into the run loop.
    void PLUGIN_API onTimer() override {
        ++calls;
        if (action) action();
    }
    int calls = 0;
    std::function<void()> action;
    // Refers to a bool owned by the test, which must outlive the timer.
    bool& alive;
};

TEST(RunLoop, FiresTimersOncePerElapsedInterval) {
    IPtr<rzhost::RunLoop> loop = owned(new rzhost::RunLoop);
    bool aliveA = false, aliveB = false;
    IPtr<CountingTimer> every20 = owned(new CountingTimer(aliveA));
    IPtr<CountingTimer> every50 = owned(new CountingTimer(aliveB));
    ASSERT_EQ(loop->registerTimer(every20, 20), kResultOk);
    ASSERT_EQ(loop->registerTimer(every50, 50), kResultOk);

    // No simulated time has passed yet, so pumping at time 0 fires nothing.
    EXPECT_EQ(loop->pumpTimers(), 0);
    EXPECT_EQ(loop->advance(19), 0);
    // At 20 the 20-unit timer fires for the first time.
    EXPECT_EQ(loop->advance(1), 1);
    // From 20 to 100, the 20-unit timer fires at 40, 60, 80 and 100 (4 times) and the 50-unit
    // timer at 50 and 100 (2 times), so 6 in all. That makes 5 calls in total for the first timer.
    EXPECT_EQ(loop->advance(80), 4 + 2);
    EXPECT_EQ(every20->calls, 5);
    EXPECT_EQ(every50->calls, 2);

    ASSERT_EQ(loop->unregisterTimer(every20), kResultOk);
    // A handler no longer registered is refused with kInvalidArgument on a second unregister.
    EXPECT_EQ(loop->unregisterTimer(every20), kInvalidArgument);
    // From 100 to 200 only the 50-unit timer is left, firing at 150 and 200.
    EXPECT_EQ(loop->advance(100), 2);
    EXPECT_EQ(every20->calls, 5);
    EXPECT_EQ(loop->timerCount(), 1);
}

TEST(RunLoop, ToleratesAHandlerThatUnregistersItselfInItsCallback) {
    IPtr<rzhost::RunLoop> loop = owned(new rzhost::RunLoop);
    bool alive = false;
    auto* timer = new CountingTimer(alive);
    // The callback unregisters its own handler while the loop is still dispatching to it.
    timer->action = [&] { loop->unregisterTimer(timer); };
    ASSERT_EQ(loop->registerTimer(timer, 20), kResultOk);
    // Dropping the creator's reference leaves the loop's as the last one, so unregistering inside
    // the callback could delete the handler mid-call.
    timer->release();  // the loop now holds the only reference, as a plug-in may leave it

    // Over 100 units a 20-unit timer would fire 5 times. It fires once because it removes itself
    // on the first call.
    EXPECT_EQ(loop->advance(100), 1) << "unregistered on its first call, fired no more";
    EXPECT_EQ(loop->timerCount(), 0);
    EXPECT_FALSE(alive) << "the loop dropped its reference once the callback had returned";
}

TEST(RunLoop, ZeroIntervalTimersDoNotStallThePump) {
    IPtr<rzhost::RunLoop> loop = owned(new rzhost::RunLoop);
    bool alive = false;
    IPtr<CountingTimer> timer = owned(new CountingTimer(alive));
    // A zero interval is accepted, and the test expects one firing per elapsed unit (10 over 10)
    // rather than an endless pump.
    ASSERT_EQ(loop->registerTimer(timer, 0), kResultOk);
    EXPECT_EQ(loop->advance(10), 10);
    // Registering a null handler is refused.
    EXPECT_EQ(loop->registerTimer(nullptr, 10), kInvalidArgument);
}

class PipeReader : public rzhost::SharedObject<Linux::IEventHandler> {
public:
    Steinberg::tresult PLUGIN_API queryInterface(const TUID iid, void** obj) override {
        return rzhost::answerInterface<Linux::IEventHandler>(this, iid, INLINE_UID_OF(Linux::IEventHandler), obj);
    }
    // Reading the byte drains the pipe, so the descriptor stops being readable after one dispatch.
    void PLUGIN_API onFDIsSet(Linux::FileDescriptor fd) override {
        char byte = 0;
        if (read(fd, &byte, 1) == 1) ++bytesRead;
    }
    int bytesRead = 0;
};

TEST(RunLoop, CallsEventHandlersOnlyWhenTheirDescriptorIsReadable) {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    IPtr<rzhost::RunLoop> loop = owned(new rzhost::RunLoop);
    IPtr<PipeReader> reader = owned(new PipeReader);
    ASSERT_EQ(loop->registerEventHandler(reader, fds[0]), kResultOk);
    // The pipe is empty, so no handler is called.
    EXPECT_EQ(loop->pumpEvents(), 0);
    ASSERT_EQ(write(fds[1], "x", 1), 1);
    // One written byte makes the read end readable, and exactly one handler is called.
    EXPECT_EQ(loop->pumpEvents(), 1);
    EXPECT_EQ(reader->bytesRead, 1);
    ASSERT_EQ(loop->unregisterEventHandler(reader), kResultOk);
    ASSERT_EQ(write(fds[1], "y", 1), 1);
    // After unregistering, a readable pipe no longer reaches the handler.
    EXPECT_EQ(loop->pumpEvents(), 0);
    close(fds[0]);
    close(fds[1]);
}

// ---------------------------------------------------------------------------------------------
// Host context and component handler

TEST(HostContext, AnswersWithItsConfiguredNameAndOffersTheRunLoopOnlyWhenGiven) {
    IPtr<rzhost::HostContext> host = owned(new rzhost::HostContext("Ardour"));
    // setName replaces the name given to the constructor. Non-ASCII text must round-trip through
    // the 128-unit UTF-16 buffer.
    host->setName("Ardour 7 ≥ Ünïcode");
    Vst::String128 name{};
    ASSERT_EQ(host->getName(name), kResultOk);
    EXPECT_EQ(rzhost::toUtf8(name, 128), "Ardour 7 ≥ Ünïcode");

    FUnknownPtr<Vst::IHostApplication> application(host);
    EXPECT_TRUE(application);
    void* loop = nullptr;
    // Until a run loop is given, the host answers no IRunLoop.
    EXPECT_EQ(host->queryInterface(INLINE_UID_OF(Linux::IRunLoop), &loop), kNoInterface);
    host->setRunLoop(owned(new rzhost::RunLoop));
    ASSERT_EQ(host->queryInterface(INLINE_UID_OF(Linux::IRunLoop), &loop), kResultOk);
    // The interface handed out is the same run loop the host holds.
    EXPECT_EQ(loop, static_cast<Linux::IRunLoop*>(host->getRunLoop()));
    // A successful query adds a reference, which the test gives back here.
    static_cast<FUnknown*>(loop)->release();

    // Messages for connection points come from the host, as plug-ins expect.
    void* message = nullptr;
    TUID messageId;
    // The IMessage id is copied into a TUID and passed as both class id and interface id.
    std::memcpy(messageId, Vst::IMessage::iid.toTUID(), sizeof(TUID));
    ASSERT_EQ(host->createInstance(messageId, messageId, &message), kResultOk);
    // The created message comes with a reference the caller owns and must release.
    static_cast<Vst::IMessage*>(message)->release();
}

TEST(ComponentHandler, RecordsEditsWithTheirThreadAndRefusesBeyondCapacity) {
    // The handler records at most three edits.
    IPtr<rzhost::ComponentHandler> handler = owned(new rzhost::ComponentHandler(3));
    std::thread::id audioThread;
    // Begin and perform run on another thread, so the recorded thread ids can be told apart from
    // the test's own.
    std::thread([&] {
        audioThread = std::this_thread::get_id();
        handler->beginEdit(5);
        handler->performEdit(5, 0.25);
    }).join();
    EXPECT_EQ(handler->endEdit(5), kResultOk);
    // Begin, perform and end have filled all three places, so a fourth edit is refused with
    // kResultFalse and counted as dropped.
    EXPECT_EQ(handler->performEdit(6, 1.0), kResultFalse);
    // Restarts are kept in their own list. Accepting this one does not depend on the full edit
    // list.
    EXPECT_EQ(handler->restartComponent(Vst::kLatencyChanged), kResultOk);

    const auto edits = handler->edits();
    ASSERT_EQ(edits.size(), 3u);
    using Kind = rzhost::ComponentHandler::EditKind;
    EXPECT_EQ(edits[0].kind, Kind::Begin);
    EXPECT_EQ(edits[1].kind, Kind::Perform);
    EXPECT_DOUBLE_EQ(edits[1].value, 0.25);
    // The perform edit carries the id of the thread that made it.
    EXPECT_EQ(edits[1].thread, audioThread);
    EXPECT_EQ(edits[2].kind, Kind::End);
    EXPECT_EQ(edits[2].id, 5u);
    EXPECT_EQ(edits[2].thread, std::this_thread::get_id());
    EXPECT_EQ(handler->droppedCount(), 1u);
    using Restart = rzhost::ComponentHandler::Restart;
    EXPECT_EQ(handler->restarts(), (std::vector<Restart>{{Vst::kLatencyChanged, std::this_thread::get_id()}}));
    // clear empties the recorded edits.
    handler->clear();
    EXPECT_TRUE(handler->edits().empty());
}

// ---------------------------------------------------------------------------------------------
// Plugin, driven against a small single-component plug-in that logs what the host does

// Component, processor and controller in one object, as a single-component plug-in has them.
// It has one stereo output, one parameter (id 5) and a state of one double.
class FakeInstrument : public Vst::IComponent, public Vst::IAudioProcessor, public Vst::IEditController {
public:
    // One note event as process saw it: offset, event type and pitch.
    struct Heard {
        int32 offset;
        uint16 type;
        int16 pitch;
    };

    // The log belongs to the factory, so it outlives every instrument built from it.
    explicit FakeInstrument(std::vector<std::string>& callLog) : log(callLog) {}
    // Logs "deleted" when the last reference goes, closing the call sequence the tests compare.
    virtual ~FakeInstrument() { log.push_back("deleted"); }

    // A single object answers for component, plug-in base, processor and controller. Any other id
    // clears the out-pointer and fails, and success adds a reference for the caller.
    tresult PLUGIN_API queryInterface(const TUID iid, void** obj) override {
        if (FUnknownPrivate::iidEqual(iid, FUnknown::iid) || FUnknownPrivate::iidEqual(iid, Vst::IComponent::iid) ||
            FUnknownPrivate::iidEqual(iid, IPluginBase::iid))
            *obj = static_cast<Vst::IComponent*>(this);
        else if (FUnknownPrivate::iidEqual(iid, Vst::IAudioProcessor::iid))
            *obj = static_cast<Vst::IAudioProcessor*>(this);
        else if (FUnknownPrivate::iidEqual(iid, Vst::IEditController::iid))
            *obj = static_cast<Vst::IEditController*>(this);
        else {
            *obj = nullptr;
            return kNoInterface;
        }
        addRef();
        return kResultOk;
    }
    // Reference counting is done by hand. The object deletes itself when the count drops from 1 to
    // 0.
    uint32 PLUGIN_API addRef() override { return ++references; }
    uint32 PLUGIN_API release() override {
        if (--references == 0) {
            delete this;
            return 0;
        }
        return references;
    }

    tresult PLUGIN_API initialize(FUnknown* context) override {
        // The name is read only when the context offers IHostApplication, so a null context leaves
        // hostName empty.
        FUnknownPtr<Vst::IHostApplication> host(context);
        Vst::String128 name{};
        if (host && host->getName(name) == kResultOk) hostName = rzhost::toUtf8(name, 128);
        return note("initialize");
    }
    tresult PLUGIN_API terminate() override { return note("terminate"); }
    tresult PLUGIN_API getControllerClassId(TUID) override { return kNotImplemented; }
    tresult PLUGIN_API setIoMode(Vst::IoMode) override { return kResultOk; }
    // Only one audio output bus. Every other type and direction has none.
    int32 PLUGIN_API getBusCount(Vst::MediaType type, Vst::BusDirection dir) override {
        return type == Vst::kAudio && dir == Vst::kOutput ? 1 : 0;
    }
    tresult PLUGIN_API getBusInfo(Vst::MediaType type, Vst::BusDirection dir, int32 index, Vst::BusInfo& bus) override {
        // Any index at or beyond that count is refused.
        if (getBusCount(type, dir) <= index) return kInvalidArgument;
        bus.channelCount = 2;
        return kResultOk;
    }
    tresult PLUGIN_API getRoutingInfo(Vst::RoutingInfo&, Vst::RoutingInfo&) override { return kNotImplemented; }
    tresult PLUGIN_API activateBus(Vst::MediaType, Vst::BusDirection, int32, TBool) override { return kResultOk; }
    tresult PLUGIN_API setActive(TBool state) override { return note(state ? "setActive(1)" : "setActive(0)"); }
    tresult PLUGIN_API setState(IBStream* stream) override {
        int32 read = 0;
        double value = 0;
        // Anything short of a full double is refused, and gain keeps its old value.
        if (stream->read(&value, sizeof(value), &read) != kResultOk || read != sizeof(value)) return kResultFalse;
        gain = value;
        return kResultOk;
    }
    // The state is just the gain's 8 bytes.
    tresult PLUGIN_API getState(IBStream* stream) override { return stream->write(&gain, sizeof(gain), nullptr); }

    tresult PLUGIN_API setBusArrangements(Vst::SpeakerArrangement*, int32 numIns, Vst::SpeakerArrangement* outputs,
                                          int32 numOuts) override {
        note("setBusArrangements");
        // Only an arrangement with no inputs and one stereo output is accepted. The call is logged
        // either way, so a refusal shows in the log.
        return numIns == 0 && numOuts == 1 && outputs[0] == Vst::SpeakerArr::kStereo ? kResultOk : kResultFalse;
    }
    tresult PLUGIN_API getBusArrangement(Vst::BusDirection, int32, Vst::SpeakerArrangement&) override {
        return kNotImplemented;
    }
    tresult PLUGIN_API canProcessSampleSize(int32) override { return kResultOk; }
    uint32 PLUGIN_API getLatencySamples() override { return 0; }
    tresult PLUGIN_API setupProcessing(Vst::ProcessSetup& setup) override {
        // Keeps the sample size so tests can check which width the host chose.
        sampleSize = setup.symbolicSampleSize;
        return note("setupProcessing(" + std::to_string(setup.maxSamplesPerBlock) + ")");
    }
    tresult PLUGIN_API setProcessing(TBool state) override {
        return note(state ? "setProcessing(1)" : "setProcessing(0)");
    }
    // Takes the last point of each parameter change, hears the notes and writes channel * 1000 + frame.
    tresult PLUGIN_API process(Vst::ProcessData& data) override {
        note("process");
        for (int32 i = 0; data.inputParameterChanges && i < data.inputParameterChanges->getParameterCount(); ++i) {
            Vst::IParamValueQueue* queue = data.inputParameterChanges->getParameterData(i);
            int32 offset = 0;
            // The queue's last point wins. For example, points 0.1 at offset 0 and 0.9 at offset
            // 100 leave gain at 0.9.
            if (queue->getParameterId() == kGainId) queue->getPoint(queue->getPointCount() - 1, offset, gain);
        }
        Vst::Event e{};
        // Reads events until getEvent stops succeeding. A null event list is skipped.
        for (int32 i = 0; data.inputEvents && data.inputEvents->getEvent(i, e) == kResultOk; ++i)
            heard.push_back(
                {e.sampleOffset, e.type, e.type == Vst::Event::kNoteOnEvent ? e.noteOn.pitch : e.noteOff.pitch});
        // Writes channel * 1000 + frame, so channel 1, frame 127 holds 1127 in either width.
        for (int32 c = 0; c < data.outputs[0].numChannels; ++c)
            for (int32 f = 0; f < data.numSamples; ++f) {
                if (data.symbolicSampleSize == Vst::kSample64)
                    data.outputs[0].channelBuffers64[c][f] = c * 1000 + f;
                else
                    data.outputs[0].channelBuffers32[c][f] = static_cast<float>(c * 1000 + f);
            }
        return kResultOk;
    }
    uint32 PLUGIN_API getTailSamples() override { return 0; }

    tresult PLUGIN_API setComponentState(IBStream*) override { return kResultOk; }
    int32 PLUGIN_API getParameterCount() override { return 1; }
    // The one parameter sits at index 0 with id 5 and the title "Gain". Any other index is
    // refused.
    tresult PLUGIN_API getParameterInfo(int32 index, Vst::ParameterInfo& info) override {
        if (index != 0) return kInvalidArgument;
        info = {};
        info.id = kGainId;
        rzhost::toUtf16("Gain", info.title, 128);
        return kResultOk;
    }
    tresult PLUGIN_API getParamStringByValue(Vst::ParamID, Vst::ParamValue, Vst::String128) override {
        return kResultFalse;
    }
    tresult PLUGIN_API getParamValueByString(Vst::ParamID, Vst::TChar*, Vst::ParamValue&) override {
        return kResultFalse;
    }
    Vst::ParamValue PLUGIN_API normalizedParamToPlain(Vst::ParamID, Vst::ParamValue v) override { return v; }
    Vst::ParamValue PLUGIN_API plainParamToNormalized(Vst::ParamID, Vst::ParamValue v) override { return v; }
    // Ids other than the gain read as 0.
    Vst::ParamValue PLUGIN_API getParamNormalized(Vst::ParamID id) override { return id == kGainId ? gain : 0.0; }
    tresult PLUGIN_API setParamNormalized(Vst::ParamID id, Vst::ParamValue value) override {
        if (id != kGainId) return kResultFalse;
        gain = value;
        return kResultOk;
    }
    tresult PLUGIN_API setComponentHandler(Vst::IComponentHandler* newHandler) override {
        // Keeps the host's handler so a test can compare it with the plug-in's own.
        handler = newHandler;
        return note("setComponentHandler");
    }
    // Offers no editor view.
    IPlugView* PLUGIN_API createView(FIDString) override { return nullptr; }

    static constexpr Vst::ParamID kGainId = 5;
    std::string hostName;
    int32 sampleSize = -1;
    double gain = 0.5;
    std::vector<Heard> heard;
    IPtr<Vst::IComponentHandler> handler;

private:
    // Logs the call and always reports kResultOk.
    tresult note(const std::string& call) {
        log.push_back(call);
        return kResultOk;
    }

    std::vector<std::string>& log;
    // Starts at 1, the reference owned by whoever built the object.
    uint32 references = 1;
};

// A factory with one class that builds FakeInstruments; the last one built stays reachable.
class FakeFactory : public rzhost::ValueObject<IPluginFactory> {
public:
    tresult PLUGIN_API getFactoryInfo(PFactoryInfo* info) override {
        *info = PFactoryInfo("Maker", "", "", PFactoryInfo::kUnicode);
        return kResultOk;
    }
    int32 PLUGIN_API countClasses() override { return 1; }
    tresult PLUGIN_API getClassInfo(int32 index, PClassInfo* info) override {
        if (index != 0) return kInvalidArgument;
        *info = PClassInfo(kClassId, PClassInfo::kManyInstances, "Audio Module Class", "Fake");
        return kResultOk;
    }
    tresult PLUGIN_API createInstance(FIDString cid, FIDString iid, void** obj) override {
        if (!FUnknownPrivate::iidEqual(cid, kClassId)) return kInvalidArgument;
        // The new instrument starts with one reference. queryInterface adds the caller's, and the
        // release below drops the creator's, leaving the caller as the only owner.
        last = new FakeInstrument(log);
        const tresult result = last->queryInterface(iid, obj);
        last->release();
        return result;
    }

    // The class id checked in createInstance and reported by getClassInfo.
    static constexpr TUID kClassId = INLINE_UID(1, 2, 3, 4);
    std::vector<std::string> log;
    FakeInstrument* last = nullptr;
};

TEST(Plugin, WalksTheHostOrderAndTearsDownInReverse) {
    FakeFactory fakeFactory;
    const rzhost::Factory factory(&fakeFactory);
    IPtr<rzhost::HostContext> host = owned(new rzhost::HostContext("Ardour"));
    rzhost::Plugin plugin;
    rzhost::Plugin::Setup setup;
    setup.hostContext = host;
    // The maximum block size shows up in the log as setupProcessing(256).
    setup.maxBlock = 256;
    // 64 bits must reach the plug-in as kSample64.
    setup.bits = 64;
    const rzhost::Status opened = plugin.open(factory, 0, setup);
    ASSERT_TRUE(opened.ok()) << opened.error();
    EXPECT_EQ(fakeFactory.last->hostName, "Ardour");
    EXPECT_EQ(fakeFactory.last->sampleSize, Vst::kSample64);
    EXPECT_FALSE(plugin.hasSeparateController()) << "the component is its own controller";
    // The plug-in receives the Plugin's own component handler.
    EXPECT_EQ(fakeFactory.last->handler.get(), &plugin.handler());

    ASSERT_EQ(plugin.process(64), kResultOk);
    EXPECT_EQ(plugin.teardown(), kResultOk);
    // Setup runs initialize, handler, arrangement, setup, activate and start. Teardown undoes
    // those steps in reverse and ends with the final release.
    const std::vector<std::string> expected = {"initialize",
                                               "setComponentHandler",
                                               "setBusArrangements",
                                               "setupProcessing(256)",
                                               "setActive(1)",
                                               "setProcessing(1)",
                                               "process",
                                               "setProcessing(0)",
                                               "setActive(0)",
                                               "terminate",
                                               "deleted"};
    EXPECT_EQ(fakeFactory.log, expected);
}

TEST(Plugin, DeliversQueuedNotesAndChangesAndReadsOutputOfEitherWidth) {
    // The same checks run for 32-bit and 64-bit output.
    for (const int32 bits : {32, 64}) {
        FakeFactory fakeFactory;
        const rzhost::Factory factory(&fakeFactory);
        rzhost::Plugin plugin;
        rzhost::Plugin::Setup setup;
        setup.bits = bits;
        setup.maxBlock = 128;
        ASSERT_TRUE(plugin.open(factory, 0, setup).ok());
        ASSERT_EQ(plugin.noteOn(10, 60, 0.8f), kResultOk);
        ASSERT_EQ(plugin.noteOff(90, 60), kResultOk);
        ASSERT_EQ(plugin.parameterChange(FakeInstrument::kGainId, 0, 0.1), kResultOk);
        ASSERT_EQ(plugin.parameterChange(FakeInstrument::kGainId, 100, 0.9), kResultOk);
        ASSERT_EQ(plugin.process(128), kResultOk);
        // Notes and changes belong to one block, so the second block brings nothing new to hear.
        ASSERT_EQ(plugin.process(128), kResultOk) << "a second block carries nothing again";

        const auto& heard = fakeFactory.last->heard;
        // Only the two notes of the first block were heard.
        ASSERT_EQ(heard.size(), 2u) << bits;
        EXPECT_EQ(heard[0].offset, 10);
        EXPECT_EQ(heard[0].type, Vst::Event::kNoteOnEvent);
        EXPECT_EQ(heard[1].offset, 90);
        EXPECT_EQ(heard[1].pitch, 60);
        // The last change, 0.9 at offset 100, is the gain that remains.
        EXPECT_DOUBLE_EQ(fakeFactory.last->gain, 0.9);
        ASSERT_EQ(plugin.outputChannelCount(), 2);
        // Channel 1, frame 127: 1 * 1000 + 127.
        EXPECT_EQ(plugin.output(1, 127), 1127.0) << bits;
        EXPECT_EQ(plugin.outputChannel(0).size(), 128u);
        // 129 frames exceed the maximum block of 128 and are refused.
        EXPECT_EQ(plugin.process(129), kInvalidArgument);
    }
}

TEST(Plugin, ReportsTheFirstFailingStepAndExposesResults) {
    FakeFactory fakeFactory;
    const rzhost::Factory factory(&fakeFactory);
    rzhost::Plugin plugin;
    // Before anything is opened, processing reports kNotInitialized.
    EXPECT_EQ(plugin.process(16), kNotInitialized);
    // The factory has only class 0 and only the name "Fake", so index 1 and "Other" both fail with
    // their own messages.
    EXPECT_NE(plugin.create(factory, 1).error().find("no class 1"), std::string::npos);
    EXPECT_NE(plugin.create(factory, "Other").error().find("no class named \"Other\""), std::string::npos);

    rzhost::Plugin::Setup mono;
    mono.arrangeOutputChannels = 1;
    // A one-channel output is not stereo, so the fake refuses the arrangement.
    const rzhost::Status refused = plugin.open(factory, 0, mono);
    EXPECT_EQ(refused.error(), "setBusArrangements failed: kResultFalse");
    // The refused open tears down what it had reached, down to deleting the instrument.
    EXPECT_EQ(fakeFactory.log.back(), "deleted") << "a failed open tears down what it reached";

    ASSERT_TRUE(plugin.create(factory, "Fake").ok());
    // A null context is accepted here, and the instrument then gets no host name.
    ASSERT_EQ(plugin.initialize(nullptr), kResultOk);
    // 24 bits is neither 32 nor 64, so setup is refused.
    EXPECT_EQ(plugin.setupProcessing(44100.0, 512, 24), kInvalidArgument);
    // Notes need the buffers that setupProcessing creates.
    EXPECT_EQ(plugin.noteOn(0, 60, 1.f), kNotInitialized) << "no buffers before setupProcessing";
    std::string name;
    // The fake answers no interface beyond component, processor and controller, so program names
    // and MIDI assignments report kNoInterface.
    EXPECT_EQ(plugin.programName(0, 0, name), kNoInterface);
    Vst::ParamID id = 0;
    EXPECT_EQ(plugin.midiControllerAssignment(0, 0, 7, id), kNoInterface);
    // The fake refuses any id other than 5.
    EXPECT_EQ(plugin.setParamNormalized(99, 0.5), kResultFalse);
}

TEST(Plugin, RoundTripsStateAndParameters) {
    FakeFactory fakeFactory;
    const rzhost::Factory factory(&fakeFactory);
    rzhost::Plugin plugin;
    // An empty Setup is enough to open the fake.
    ASSERT_TRUE(plugin.open(factory, 0, {}).ok());
    ASSERT_EQ(plugin.parameterCount(), 1);
    Vst::ParameterInfo info{};
    ASSERT_EQ(plugin.parameterInfo(0, info), kResultOk);
    EXPECT_EQ(rzhost::toUtf8(info.title, 128), "Gain");

    ASSERT_EQ(plugin.setParamNormalized(info.id, 0.25), kResultOk);
    std::vector<char> state;
    ASSERT_EQ(plugin.getState(state), kResultOk);
    // The saved state is the single double the fake writes.
    EXPECT_EQ(state.size(), sizeof(double));
    ASSERT_EQ(plugin.setParamNormalized(info.id, 0.75), kResultOk);
    // Restoring the saved state brings the gain back from 0.75 to 0.25.
    ASSERT_EQ(plugin.setState(state), kResultOk);
    EXPECT_DOUBLE_EQ(plugin.getParamNormalized(info.id), 0.25);
    // A one-byte state is too short to read a double, and the fake refuses it.
    EXPECT_EQ(plugin.setState({'x'}), kResultFalse) << "a state cut short is the plug-in's to refuse";

    // A plug-in that keeps no bank for us says so, and the state stays as it was.
    std::vector<char> bank = {'x'};
    // Without a bank the call reports kNoInterface and empties the vector it was given.
    EXPECT_EQ(plugin.getBank(bank), kNoInterface);
    EXPECT_TRUE(bank.empty());
    // Setting a bank is refused the same way and leaves the gain unchanged.
    EXPECT_EQ(plugin.setBank(state), kNoInterface);
    EXPECT_DOUBLE_EQ(plugin.getParamNormalized(info.id), 0.25);
}

// ---------------------------------------------------------------------------------------------
// Text conversion

TEST(Text, ConvertsBetweenUtf8AndUtf16AndAlwaysTerminates) {
    // The last character takes four UTF-8 bytes and becomes a surrogate pair in UTF-16.
    const std::string text = "Pno \xC3\xA9 \xE2\x99\xAA \xF0\x9D\x84\x9E";  // é, ♪, and a clef beyond 16 bits
    char16 wide[32];
    rzhost::toUtf16(text, wide, 32);
    EXPECT_EQ(rzhost::toUtf8(wide, 32), text);

    // Five units hold four characters plus the terminator, so "abcdefgh" comes back as "abcd".
    char16 narrow[5];
    rzhost::toUtf16("abcdefgh", narrow, 5);
    EXPECT_EQ(rzhost::toUtf8(narrow, 5), "abcd");
    // "abc" plus a surrogate pair plus the terminator would need six units. The pair is dropped
    // whole rather than split.
    rzhost::toUtf16("abc\xF0\x9D\x84\x9E", narrow, 5);
    EXPECT_EQ(rzhost::toUtf8(narrow, 5), "abc") << "a surrogate pair is never split";
    rzhost::toUtf16(
        "a\xFF"
        "b",
        wide, 32);
    // The invalid byte 0xFF becomes the replacement character U+FFFD, which is the three bytes EF
    // BF BD in UTF-8. The bytes on either side are kept.
    EXPECT_EQ(rzhost::toUtf8(wide, 32),
              "a\xEF\xBF\xBD"
              "b");
}

}  // namespace
