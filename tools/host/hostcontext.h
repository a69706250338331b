#pragma once
// The context a host hands to the factory and to every instance: its application name, message
// and attribute objects, and (optionally) the run loop that drives plug-in timers.

#include <string>
#include <utility>

#include "host/runloop.h"
#include "host/unknown.h"
#include "pluginterfaces/vst/ivsthostapplication.h"
#include "public.sdk/source/vst/hosting/hostclasses.h"

namespace rzhost {

class HostContext : public SharedObject<Steinberg::Vst::IHostApplication> {
public:
    explicit HostContext(std::string applicationName = "RZ Test Host");

    void setName(std::string applicationName) { name = std::move(applicationName); }
    const std::string& getNameText() const { return name; }

    // The run loop offered to plug-ins; null (the default) offers none.
    void setRunLoop(RunLoop* loop) { runLoop = loop; }
    RunLoop* getRunLoop() const { return runLoop; }

    Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID iid, void** obj) override;

    Steinberg::tresult PLUGIN_API getName(Steinberg::Vst::String128 out) override;
    Steinberg::tresult PLUGIN_API createInstance(Steinberg::TUID cid, Steinberg::TUID iid, void** obj) override;

private:
    std::string name;
    Steinberg::IPtr<RunLoop> runLoop;
    // Messages, attribute lists and the interface-support query come from the SDK's host class,
    // which ignores reference counting and so is kept by value.
    Steinberg::Vst::HostApplication sdkHost;
};

}  // namespace rzhost
