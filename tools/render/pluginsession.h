#pragma once
// One RZ instance in a DAW's order: the bundle loaded through its entry points, the instrument
// class created and initialised, its parameters and MIDI mapping read through the controller, then
// processing started (offline for rendering, in real time for live playing).

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "host/factory.h"
#include "host/hostcontext.h"
#include "host/module.h"
#include "host/plugin.h"
#include "host/runloop.h"
#include "host/status.h"
#include "render/hostaction.h"
#include "render/paramcatalog.h"
#include "render/programfile.h"

namespace rzrender {

class PluginSession : public ParamCatalog, public ControllerMap {
public:
    // The plug-in learns the host's name; a run loop, when given, drives its timers.
    explicit PluginSession(const std::string& hostName = "rz-render", rzhost::RunLoop* runLoop = nullptr);
    ~PluginSession() override;

    // Loads the bundle and creates and initialises its "RZ" class; a bundle without one is refused.
    rzhost::Status load(const std::string& bundlePath);
    // Bus arrangement, processing set-up, activation and the start of processing. Called again
    // after `stop`, it sets the plug-in up anew (another sample rate or block size).
    rzhost::Status start(double sampleRate, int maxBlock, int bits,
                         Steinberg::int32 processMode = Steinberg::Vst::kOffline);
    // Ends processing and deactivates, as a DAW does before it changes the set-up.
    void stop();

    rzhost::Plugin& plugin() { return instance; }
    // The plug-in's own four-character identifier, the last word of its class identifier.
    PluginIdentifier identifier() const { return pluginIdentifier; }
    // The names of the programs, in order.
    std::vector<std::string> programNames() const;
    // The default of a parameter as the plug-in reports it.
    double defaultNormalized(unsigned id) const;

    // ParamCatalog
    const std::vector<ParamEntry>& entries() const override { return userParams; }
    double plainToNormalized(unsigned id, double plain) const override;
    double normalizedToPlain(unsigned id, double normalized) const override;
    bool textToNormalized(unsigned id, const std::string& text, double& normalized) const override;
    std::string normalizedToText(unsigned id, double normalized) const override;

    // ControllerMap: the plug-in's assignment on MIDI bus 0, accepted only when it names a
    // parameter the plug-in actually has.
    bool parameterFor(int channel, int number, unsigned& id, std::string& reason) override;

private:
    struct Assignment {
        bool ok;
        unsigned id;
        std::string reason;
    };

    void activateDefaultBuses();
    void readParameters();

    rzhost::Module module;
    std::unique_ptr<rzhost::Factory> factory;
    Steinberg::IPtr<rzhost::HostContext> context;
    rzhost::Plugin instance;
    PluginIdentifier pluginIdentifier{};
    std::vector<ParamEntry> userParams;
    std::map<unsigned, double> defaults;
    std::set<unsigned> exportedIds;
    std::map<std::pair<int, int>, Assignment> assignments;
};

// The bundle to load when none is named: the one built next to rz-render, else the user's, else
// the system's; the user's path when none of them exists.
std::string defaultPluginPath();

}  // namespace rzrender
