/*
 * Runs the timers and descriptor handlers that plug-ins register through IRunLoop. The owner
 * either moves a millisecond counter by hand with advance and pumpEvents, or calls runOnce, which
 * polls the descriptors and makes the counter follow the steady clock. Unregistering only nulls a
 * handler, so loops over indices stay valid, and dropRemoved compacts both lists between
 * callbacks.
 */
#include "host/runloop.h"

#include <poll.h>

#include <algorithm>

namespace rzhost {

namespace {

using namespace Steinberg;
using namespace Steinberg::Linux;

// A timer asking for no interval at all would fire without end inside one pump.
constexpr RunLoop::Milliseconds kShortestInterval = 1;

}  // namespace

tresult PLUGIN_API RunLoop::queryInterface(const TUID iid, void** obj) {
    // IRunLoop's identifier is only declared by the SDK headers, so compare its inline TUID.
    return answerInterface<IRunLoop>(this, iid, INLINE_UID_OF(IRunLoop), obj);
}

tresult PLUGIN_API RunLoop::registerEventHandler(IEventHandler* handler, FileDescriptor fd) {
    if (!handler || fd < 0) return kInvalidArgument;
    eventHandlers.push_back({handler, fd});
    return kResultOk;
}

tresult PLUGIN_API RunLoop::unregisterEventHandler(IEventHandler* handler) {
    bool found = false;
    for (auto& entry : eventHandlers)
        if (entry.handler == handler) {
            // Nulled rather than erased, because this may run inside pumpEvents while it walks the
            // list by index; a handler registered twice is cleared from both entries.
            entry.handler = nullptr;
            found = true;
        }
    return found ? kResultOk : kInvalidArgument;
}

tresult PLUGIN_API RunLoop::registerTimer(ITimerHandler* handler, Milliseconds interval) {
    if (!handler) return kInvalidArgument;
    const Milliseconds step = std::max(interval, kShortestInterval);
    // An interval of 0 becomes 1. At clock 100 with interval 250 the first call is due at 350, so
    // a timer registered during a pump waits for a later pump.
    timers.push_back({handler, step, clock + step});
    return kResultOk;
}

tresult PLUGIN_API RunLoop::unregisterTimer(ITimerHandler* handler) {
    bool found = false;
    for (auto& timer : timers)
        if (timer.handler == handler) {
            timer.handler = nullptr;
            found = true;
        }
    return found ? kResultOk : kInvalidArgument;
}

int RunLoop::nextDueTimer() const {
    int next = -1;
    for (std::size_t i = 0; i < timers.size(); ++i) {
        const Timer& timer = timers[i];
        // Among equal due times the lowest index wins, since only a strictly earlier time replaces
        // it.
        if (timer.handler && timer.due <= clock && (next < 0 || timer.due < timers[next].due))
            next = static_cast<int>(i);
    }
    return next;
}

int RunLoop::pumpTimers() {
    int calls = 0;
    for (int next = nextDueTimer(); next >= 0; next = nextDueTimer()) {
        // Moving due on before the call lets a late timer come back in the next search: interval
        // 10, due 10, advance(35) calls at 10, 20 and 30, leaving due at 40.
        timers[next].due += timers[next].interval;
        // Our own reference keeps the handler alive should it unregister itself in the call.
        const IPtr<ITimerHandler> handler = timers[next].handler;
        handler->onTimer();
        ++calls;
        dropRemoved();
    }
    return calls;
}

int RunLoop::advance(Milliseconds elapsed) {
    clock += elapsed;
    return pumpTimers();
}

int RunLoop::pumpEvents() {
    // Readiness is sampled for all descriptors before any handler runs.
    std::vector<std::size_t> ready;
    for (std::size_t i = 0; i < eventHandlers.size(); ++i) {
        pollfd request{eventHandlers[i].fd, POLLIN, 0};
        if (eventHandlers[i].handler && poll(&request, 1, 0) > 0 && (request.revents & POLLIN)) ready.push_back(i);
    }
    int calls = 0;
    for (const std::size_t i : ready) {
        // An earlier handler may have unregistered this one; entries are only dropped afterwards.
        const IPtr<IEventHandler> handler = eventHandlers[i].handler;
        if (!handler) continue;
        handler->onFDIsSet(eventHandlers[i].fd);
        ++calls;
    }
    dropRemoved();
    return calls;
}

void RunLoop::dropRemoved() {
    timers.erase(std::remove_if(timers.begin(), timers.end(), [](const Timer& t) { return !t.handler; }), timers.end());
    eventHandlers.erase(
        std::remove_if(eventHandlers.begin(), eventHandlers.end(), [](const EventHandler& e) { return !e.handler; }),
        eventHandlers.end());
}

long long RunLoop::untilNextTimer() const {
    long long shortest = -1;
    for (const Timer& timer : timers) {
        if (!timer.handler) continue;
        const long long wait = timer.due > clock ? static_cast<long long>(timer.due - clock) : 0;
        if (shortest < 0 || wait < shortest) shortest = wait;
    }
    return shortest;
}

void RunLoop::followRealClock() {
    const auto now = std::chrono::steady_clock::now();
    // The first call only sets the mark.
    if (!followingRealClock) {
        followingRealClock = true;
        realClockMark = now;
        return;
    }
    // Only whole milliseconds count: 2.7 ms of real time adds 2 to the counter and leaves 0.7 ms
    // for the next call.
    const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(now - realClockMark);
    clock += static_cast<Milliseconds>(elapsed.count());
    realClockMark += elapsed;  // the part of a millisecond not counted yet stays for next time
}

int RunLoop::runOnce(int maxWaitMs) {
    followRealClock();
    // A negative maxWaitMs becomes 0, so poll never blocks without limit.
    long long wait = std::max(maxWaitMs, 0);
    const long long untilTimer = untilNextTimer();
    if (untilTimer >= 0) wait = std::min(wait, untilTimer);

    std::vector<pollfd> watched;
    for (const EventHandler& entry : eventHandlers)
        if (entry.handler) watched.push_back({entry.fd, POLLIN, 0});
    // The count poll returns is not used; pumpEvents polls each descriptor again.
    poll(watched.data(), watched.size(), static_cast<int>(wait));

    followRealClock();
    for (Timer& timer : timers)
        if (timer.handler && timer.due + timer.interval <= clock) timer.due = clock;
    return pumpEvents() + pumpTimers();
}

int RunLoop::timerCount() const {
    // Entries nulled but not yet dropped are not counted.
    return static_cast<int>(std::count_if(timers.begin(), timers.end(), [](const Timer& t) { return t.handler; }));
}

int RunLoop::eventHandlerCount() const {
    return static_cast<int>(
        std::count_if(eventHandlers.begin(), eventHandlers.end(), [](const EventHandler& e) { return e.handler; }));
}

}  // namespace rzhost
