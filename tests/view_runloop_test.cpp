// The editor's run loop on top of a host's Linux run loop: watches and timers reach the host,
// callbacks run when the host pumps, and stopping (from anywhere, even inside a callback, or by
// destroying the loop) leaves nothing registered.

#include <gtest/gtest.h>
#include <unistd.h>

#include <vector>

#include "Platform/LinuxEditorRunLoop.h"
#include "host/runloop.h"
#include "host/unknown.h"
#include "pluginterfaces/base/smartpointer.h"

namespace {

using iplug::platform::EditorRunLoop;
using iplug::platform::LinuxEditorRunLoop;

// A pipe whose read end becomes readable once a byte is written.
struct Pipe {
    int fds[2] = {-1, -1};
    Pipe() { EXPECT_EQ(pipe(fds), 0); }
    ~Pipe() {
        close(fds[0]);
        close(fds[1]);
    }
    void MakeReadable() { ASSERT_EQ(write(fds[1], "x", 1), 1); }
    int ReadEnd() const { return fds[0]; }
};

class HostRunLoop : public ::testing::Test {
protected:
    Steinberg::IPtr<rzhost::RunLoop> host = Steinberg::owned(new rzhost::RunLoop);
};

TEST_F(HostRunLoop, TimersTickAtTheirIntervalAndWatchesWhenTheDescriptorIsReadable) {
    LinuxEditorRunLoop loop(host);
    int ticks = 0, reads = 0;
    Pipe pipe;
    ASSERT_NE(loop.StartTimer(10, [&] { ++ticks; }), 0);
    ASSERT_NE(loop.WatchFileDescriptor(pipe.ReadEnd(), [&] { ++reads; }), 0);
    EXPECT_EQ(host->timerCount(), 1);
    EXPECT_EQ(host->eventHandlerCount(), 1);

    host->advance(35);
    EXPECT_EQ(ticks, 3);
    host->pumpEvents();
    EXPECT_EQ(reads, 0);
    pipe.MakeReadable();
    host->pumpEvents();
    EXPECT_EQ(reads, 1);
}

TEST_F(HostRunLoop, RefusesWhatCannotBeServed) {
    LinuxEditorRunLoop loop(host);
    EXPECT_EQ(loop.WatchFileDescriptor(-1, [] {}), 0);
    EXPECT_EQ(loop.WatchFileDescriptor(0, nullptr), 0);
    EXPECT_EQ(loop.StartTimer(0, [] {}), 0);
    EXPECT_EQ(loop.StartTimer(-5, [] {}), 0);
    EXPECT_EQ(loop.StartTimer(10, nullptr), 0);
    EXPECT_EQ(loop.ActiveCount(), 0);
    EXPECT_EQ(host->timerCount() + host->eventHandlerCount(), 0);
    loop.Stop(0);
    loop.Stop(12345);  // unknown handles are ignored
}

TEST_F(HostRunLoop, ACallbackMayStopItselfOrEveryOtherHandle) {
    LinuxEditorRunLoop loop(host);
    int selfTicks = 0, victimTicks = 0;
    EditorRunLoop::Handle self = 0, victim = 0;
    self = loop.StartTimer(10, [&] {
        ++selfTicks;
        loop.Stop(self);
        loop.Stop(victim);
    });
    victim = loop.StartTimer(15, [&] { ++victimTicks; });
    host->advance(100);
    EXPECT_EQ(selfTicks, 1);
    EXPECT_EQ(victimTicks, 0);
    EXPECT_EQ(loop.ActiveCount(), 0);
    EXPECT_EQ(host->timerCount(), 0);
}

TEST_F(HostRunLoop, AWatchMayStopItselfWhileItsDescriptorStaysReadable) {
    LinuxEditorRunLoop loop(host);
    Pipe pipe;
    int reads = 0;
    EditorRunLoop::Handle handle = 0;
    handle = loop.WatchFileDescriptor(pipe.ReadEnd(), [&] {
        ++reads;
        loop.Stop(handle);
    });
    pipe.MakeReadable();
    host->pumpEvents();
    host->pumpEvents();
    EXPECT_EQ(reads, 1);
    EXPECT_EQ(host->eventHandlerCount(), 0);
}

TEST_F(HostRunLoop, DestroyingTheLoopUnregistersEverything) {
    Pipe pipe;
    int calls = 0;
    {
        LinuxEditorRunLoop loop(host);
        loop.StartTimer(5, [&] { ++calls; });
        loop.StartTimer(7, [&] { ++calls; });
        loop.WatchFileDescriptor(pipe.ReadEnd(), [&] { ++calls; });
        EXPECT_EQ(host->timerCount() + host->eventHandlerCount(), 3);
    }
    EXPECT_EQ(host->timerCount() + host->eventHandlerCount(), 0);
    pipe.MakeReadable();
    host->advance(100);
    host->pumpEvents();
    EXPECT_EQ(calls, 0);
}

// An object that offers no run loop, as a frame of a host without one.
class NoRunLoop : public rzhost::SharedObject<Steinberg::FUnknown> {};

TEST_F(HostRunLoop, IsTakenFromAContextThatOffersOneAndFromNoOther) {
    EXPECT_NE(LinuxEditorRunLoop::FromContext(host), nullptr);
    auto without = Steinberg::owned(new NoRunLoop);
    EXPECT_EQ(LinuxEditorRunLoop::FromContext(without), nullptr);
    EXPECT_EQ(LinuxEditorRunLoop::FromContext(nullptr), nullptr);
}

}  // namespace
