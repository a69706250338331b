// The module's entry points: the factory with the plug-in's one class, and instance creation.

#include <cstdio>

#include "IBitmapCache.h"
#include "IPlugVST3.h"
#include "Platform/RunLoop.h"
#include "pluginterfaces/vst/ivstaudioprocessor.h"
#include "sdk/moduleentry.h"
#include "sdk/pluginfactory.h"

using namespace Steinberg;

namespace iplug {
namespace {

// The first two words of every class identifier of ours; the identifiers of maker and product follow.
constexpr uint32 kClassIDWord0 = 0xF2AEE70D;
constexpr uint32 kClassIDWord1 = 0x00DE4F4E;
constexpr const char* kMakerURL = "https://wexbrook.example";
constexpr const char* kMakerEmail = "support@wexbrook.example";
constexpr const char* kSDKVersion = "VST 3.7.3";

FUnknown* createInstance(void*) {
    IPlugVST3* plug = MakePlug(InstanceInfo{});
    return static_cast<Vst::IAudioProcessor*>(plug);
}

// The factory also hands the host's run loop to the platform layer, so idle timers can run.
class IPlugVST3Factory : public CPluginFactory {
public:
    using CPluginFactory::CPluginFactory;
    tresult PLUGIN_API setHostContext(FUnknown* context) override {
        const tresult result = CPluginFactory::setHostContext(context);
        if (context)
            platform::AttachHostRunLoop(context);
        else
            platform::DetachHostRunLoop();
        return result;
    }
    ~IPlugVST3Factory() override { platform::DetachHostRunLoop(); }
};

}  // namespace

}  // namespace iplug

bool InitModule() { return true; }
// The last exit before the library is unloaded: nothing of the plug-in is alive any more.
bool DeinitModule() {
    iplug::igraphics::IBitmapCache::Clear();
    return true;
}

IPluginFactory* PLUGIN_API GetPluginFactory() {
    if (gPluginFactory) {
        gPluginFactory->addRef();
        return gPluginFactory;
    }
    const iplug::Config config = iplug::MakeConfig();
    const PFactoryInfo factoryInfo(config.mfrName, iplug::kMakerURL, iplug::kMakerEmail, PFactoryInfo::kUnicode);
    auto* factory = new iplug::IPlugVST3Factory(factoryInfo);
    char version[32];
    std::snprintf(version, sizeof version, "%d.%d.%d", (config.vendorVersion >> 16) & 0xFFFF,
                  (config.vendorVersion >> 8) & 0xFF, config.vendorVersion & 0xFF);
    const TUID classID = INLINE_UID(iplug::kClassIDWord0, iplug::kClassIDWord1, static_cast<uint32>(config.mfrID),
                                    static_cast<uint32>(config.uniqueID));
    const PClassInfo2 classInfo(
        classID, PClassInfo::kManyInstances, kVstAudioEffectClass, config.pluginName, Vst::kSimpleModeSupported,
        config.plugType == iplug::kInstrument ? "Instrument|Synth" : "Fx", "", version, iplug::kSDKVersion);
    factory->registerClass(&classInfo, iplug::createInstance);
    gPluginFactory = factory;
    return factory;
}
