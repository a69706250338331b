#pragma once
// A function called by the host's run loop: when a descriptor becomes readable, or on a timer.

#include <functional>
#include <utility>

#include "host/unknown.h"
#include "pluginterfaces/gui/iplugview.h"

namespace rzstandalone {

class ReadableCallback : public rzhost::SharedObject<Steinberg::Linux::IEventHandler> {
public:
    explicit ReadableCallback(std::function<void()> call) : function(std::move(call)) {}
    void PLUGIN_API onFDIsSet(Steinberg::Linux::FileDescriptor) override { function(); }

private:
    std::function<void()> function;
};

class TimerCallback : public rzhost::SharedObject<Steinberg::Linux::ITimerHandler> {
public:
    explicit TimerCallback(std::function<void()> call) : function(std::move(call)) {}
    void PLUGIN_API onTimer() override { function(); }

private:
    std::function<void()> function;
};

}  // namespace rzstandalone
