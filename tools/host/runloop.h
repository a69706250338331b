#pragma once
// The Linux run loop a host offers its plug-ins. Pumped by hand, time is a counter of
// milliseconds that only moves when the owner advances it, so timer tests are exact; a window
// host instead runs it on the real clock, waiting on the watched descriptors between timers.

#include <chrono>
#include <vector>

#include "host/unknown.h"
#include "pluginterfaces/base/smartpointer.h"
#include "pluginterfaces/gui/iplugview.h"

namespace rzhost {

class RunLoop : public SharedObject<Steinberg::Linux::IRunLoop> {
public:
    using Milliseconds = Steinberg::Linux::TimerInterval;

    Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID iid, void** obj) override;

    Steinberg::tresult PLUGIN_API registerEventHandler(Steinberg::Linux::IEventHandler* handler,
                                                       Steinberg::Linux::FileDescriptor fd) override;
    Steinberg::tresult PLUGIN_API unregisterEventHandler(Steinberg::Linux::IEventHandler* handler) override;
    Steinberg::tresult PLUGIN_API registerTimer(Steinberg::Linux::ITimerHandler* handler,
                                                Milliseconds interval) override;
    Steinberg::tresult PLUGIN_API unregisterTimer(Steinberg::Linux::ITimerHandler* handler) override;

    // Fires every timer that is due at the current time, in order of due time; a timer that fell
    // several intervals behind fires once per interval. Returns the number of calls made.
    int pumpTimers();
    // Moves the clock forward and fires what became due.
    int advance(Milliseconds elapsed);
    Milliseconds now() const { return clock; }

    // Calls the handlers whose file descriptor is readable now (never waits). Returns the calls made.
    int pumpEvents();

    // Waits until a watched descriptor is readable or the next timer is due (at most `maxWaitMs`),
    // moves the clock on by the real time that passed and fires what is ready. A timer that fell
    // behind (the thread was blocked) fires once, not once per missed interval. Returns the calls.
    int runOnce(int maxWaitMs);

    int timerCount() const;
    int eventHandlerCount() const;

private:
    struct Timer {
        Steinberg::IPtr<Steinberg::Linux::ITimerHandler> handler;
        Milliseconds interval;
        Milliseconds due;
    };
    struct EventHandler {
        Steinberg::IPtr<Steinberg::Linux::IEventHandler> handler;
        Steinberg::Linux::FileDescriptor fd;
    };

    // Index of the registered timer due first and not later than now, or -1.
    int nextDueTimer() const;
    // Handlers removed during a callback leave a null entry behind; drop them between callbacks.
    void dropRemoved();

    // Milliseconds until the first registered timer is due (0 when one is due now), or -1.
    long long untilNextTimer() const;
    void followRealClock();

    std::vector<Timer> timers;
    std::vector<EventHandler> eventHandlers;
    Milliseconds clock = 0;
    // Where the real clock stood when `clock` last followed it; unset until runOnce first runs.
    std::chrono::steady_clock::time_point realClockMark;
    bool followingRealClock = false;
};

}  // namespace rzhost
