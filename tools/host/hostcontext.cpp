/*
 * Answers the plug-in's queries on the host context. IRunLoop goes to the run loop when one is
 * set, plug-in interface support and createInstance go to the SDK's host object, and everything
 * else falls back to SharedObject.
 */
#include "host/hostcontext.h"

#include "host/text.h"
#include "pluginterfaces/vst/ivstpluginterfacesupport.h"

namespace rzhost {

using namespace Steinberg;

HostContext::HostContext(std::string applicationName) : name(std::move(applicationName)) {}

tresult PLUGIN_API HostContext::queryInterface(const TUID iid, void** obj) {
    if (runLoop && FUnknownPrivate::iidEqual(iid, INLINE_UID_OF(Linux::IRunLoop)))
        return runLoop->queryInterface(iid, obj);
    if (FUnknownPrivate::iidEqual(iid, Vst::IPlugInterfaceSupport::iid))
        return sdkHost.getPlugInterfaceSupport()->queryInterface(iid, obj);
    return SharedObject::queryInterface(iid, obj);
}

tresult PLUGIN_API HostContext::getName(Vst::String128 out) {
    if (!out) return kInvalidArgument;
    // The bound is the String128 array's length in UTF-16 units, 128.
    toUtf16(name, out, sizeof(Vst::String128) / sizeof(Vst::TChar));
    return kResultOk;
}

tresult PLUGIN_API HostContext::createInstance(TUID cid, TUID iid, void** obj) {
    return sdkHost.createInstance(cid, iid, obj);
}

}  // namespace rzhost
