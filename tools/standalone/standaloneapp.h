#pragma once
// rz from start to quit: the plug-in loaded and given its saved state (and the program the command
// line asks for), the audio device started, the editor shown in its window or the connections
// printed, the run loop turned until the user quits, a signal arrives or the device fails for good,
// and the state saved on the way out.

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "host/runloop.h"
#include "render/pluginsession.h"
#include "standalone/audiodevice.h"
#include "standalone/options.h"
#include "standalone/programlabel.h"
#include "standalone/statestore.h"

namespace rzhost {
class ViewWindow;
}

namespace rzstandalone {

class SignalWatch;

enum ExitCode { kExitOk = 0, kExitFailure = 1, kExitUsage = 2 };

class StandaloneApp {
public:
    StandaloneApp(std::ostream& out, std::ostream& err);
    int run(const Options& options);

    // Every device and port rz could play through.
    static void listDevices(std::ostream& out);

private:
    bool loadPlugin(const Options& options);
    bool restoreState(const Options& options);
    // A state file that the plug-in refuses is set aside, with a warning.
    void restoreSaved(const std::vector<char>& bytes);
    bool applyProgramOptions(const Options& options);
    std::unique_ptr<AudioDevice> startDevice(const Options& options, AudioRenderer& renderer);
    // The exit code; `failure` says why the device stopped when it did.
    int playUntilQuit(AudioDevice& device, AudioRenderer& renderer, const Options& options, SignalWatch& signals,
                      std::string& failure);
    bool saveState();
    // Shows what changed since last time, the current program or the xruns: in the window's title,
    // or without a window on the terminal.
    void reportStatus(AudioDevice& device, rzhost::ViewWindow* window);
    // The message as an error; the exit code, or false, for the caller to hand on.
    int fail(const std::string& message);
    bool refuse(const std::string& message);

    std::ostream& out;
    std::ostream& err;
    Steinberg::IPtr<rzhost::RunLoop> runLoop;
    Steinberg::IPtr<Steinberg::Vst::IComponentHandler> componentHandler;
    std::unique_ptr<rzrender::PluginSession> session;
    std::string pluginPath;
    StateStore store;
    ProgramLabel shownProgram;
    unsigned long long shownXruns = 0;
    double shownRate = 0.0;
    int shownFrames = 0;
};

}  // namespace rzstandalone
