#pragma once
// The main-thread run loop of the host. A Linux host hands it over through the factory's host
// context or through the frame of an attached view; until then (and in offline use) there is none,
// and timers wait for one without firing.

namespace Steinberg {
class FUnknown;
}

namespace iplug {
namespace platform {

// Takes the host's run loop from a context object that answers it; a context without one is ignored.
// Timers created earlier start on it at once.
void AttachHostRunLoop(Steinberg::FUnknown* context);

// Forgets the run loop (the host is releasing its context); running timers stop firing.
void DetachHostRunLoop();

bool HasHostRunLoop();

}  // namespace platform
}  // namespace iplug
