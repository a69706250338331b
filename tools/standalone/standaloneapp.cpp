/*
 * Runs rz from plug-in load to state save, with run calling the steps in a fixed order: load the
 * plug-in, restore the saved bank and state, apply the command line's preset or program, start a
 * JACK or ALSA device, turn the run loop in playUntilQuit, then stop audio and save. A step that
 * fails prints through fail or refuse and makes run return kExitFailure. The callbacks in
 * playUntilQuit share its locals quit, code, failure and giveUpAt by reference, and reportStatus
 * keeps the shown fields so that it prints only what changed.
 */
#include "standalone/standaloneapp.h"

#include <chrono>
#include <cstring>
#include <iomanip>
#include <sstream>
#include <vector>

#include "host/viewwindow.h"
#include "render/programsource.h"
#include "standalone/alsadevice.h"
#include "standalone/jackdevice.h"
#include "standalone/livecomponenthandler.h"
#include "standalone/liveinstrument.h"
#include "standalone/loopcallback.h"
#include "standalone/savedstate.h"
#include "standalone/signalwatch.h"
#include "standalone/windowtitle.h"

namespace rzstandalone {

using namespace Steinberg;

namespace {

constexpr const char* kHostName = "rz";
constexpr Linux::TimerInterval kStatusIntervalMs = 250;
constexpr int kLongestWaitMs = 100;
using Clock = std::chrono::steady_clock;
// With the 250 ms retry interval, a lost device is started again about twenty times before these
// five seconds run out.
constexpr std::chrono::seconds kRetrySeconds{5};
constexpr Linux::TimerInterval kRetryIntervalMs = 250;
constexpr double kPercent = 100.0;

// A share of 1 is 100 percent: 0.1234 prints as "12.3 %".
std::string percentText(double share) {
    std::ostringstream text;
    text << std::fixed << std::setprecision(1) << share * kPercent << " %";
    return text.str();
}

}  // namespace

StandaloneApp::StandaloneApp(std::ostream& output, std::ostream& errors)
    : out(output),
      err(errors),
      runLoop(owned(new rzhost::RunLoop)),
      componentHandler(owned(new LiveComponentHandler)),
      store(StateStore::defaultFolder()) {}

int StandaloneApp::fail(const std::string& message) {
    err << "rz: error: " << message << std::endl;
    return kExitFailure;
}

bool StandaloneApp::refuse(const std::string& message) {
    fail(message);
    return false;
}

void StandaloneApp::listDevices(std::ostream& out) {
    AlsaDevice::listDevices(out);
    if (!JackDevice::listPorts(out)) out << "JACK: no server is running\n";
}

int StandaloneApp::run(const Options& options) {
    // First of all, so that every thread started from here on leaves the quit signals to it.
    SignalWatch signals;
    if (!loadPlugin(options) || !restoreState(options)) return kExitFailure;
    LiveInstrument instrument(*session);
    std::unique_ptr<AudioDevice> device = startDevice(options, instrument);
    if (!device) return kExitFailure;
    out << device->describe() << std::flush;
    // Seeds what reportStatus compares against, so it announces rate and period only when the
    // device later changes them.
    shownRate = device->sampleRate();
    shownFrames = device->blockFrames();

    std::string failure;
    const int code = playUntilQuit(*device, instrument, options, signals, failure);
    // Audio stops and the instrument halts before the state is read for saving; saved then lets
    // the failure line tell whether the state was kept.
    device->stop();
    instrument.halt();
    const bool saved = saveState();
    const DeviceStats stats = device->stats();
    out << "rz: " << stats.xruns << (stats.xruns == 1 ? " xrun" : " xruns") << "; audio thread load "
        << percentText(stats.meanLoad) << " on average, " << percentText(stats.peakLoad) << " at most, over "
        << stats.blocks << " periods" << std::endl;
    // Drops counted by the device and by the instrument are reported together, and only when there
    // are any.
    if (const unsigned long long unplayed = stats.midiDropped + instrument.dropped(); unplayed > 0)
        out << "rz: " << unplayed
            << " MIDI messages were not played (program changes, controllers the plug-in maps to nothing, or more "
               "than one period holds)"
            << std::endl;
    // failure is still set only when the device failed and no retry brought it back.
    if (!failure.empty())
        err << "rz: " << failure << "; quitting" << (saved ? " (the state is saved)" : "") << std::endl;
    return code;
}

bool StandaloneApp::loadPlugin(const Options& options) {
    // pluginPath is kept because applyProgramOptions looks up the factory bank from it.
    pluginPath = options.plugin.empty() ? rzrender::defaultPluginPath() : options.plugin;
    session = std::make_unique<rzrender::PluginSession>(kHostName, runLoop.get());
    if (rzhost::Status status = session->load(pluginPath); !status) return refuse(status.error());
    session->plugin().setComponentHandler(componentHandler);
    return true;
}

bool StandaloneApp::restoreState(const Options& options) {
    std::vector<char> bytes;
    std::string error;
    // A missing file means a first run, and an unreadable one only warns; in every case the
    // command line's program is applied afterwards.
    switch (store.load(bytes, error)) {
        case StateStore::Load::Read:
            restoreSaved(bytes);
            break;
        case StateStore::Load::Failed:
            err << "rz: warning: " << error << "; RZ starts with its own state" << std::endl;
            break;
        case StateStore::Load::Missing:
            break;
    }
    return applyProgramOptions(options);
}

// The bank goes first: it makes current the program that the state names, so the state's values
// become the live edits of that program and every stored program stays as it was saved.
void StandaloneApp::restoreSaved(const std::vector<char>& bytes) {
    rzhost::Plugin& plugin = session->plugin();
    SavedState saved;
    bool bankRestored = false;
    if (decodeSavedState(bytes, saved)) {
        // setBank is tried only when the file held a bank; a bank the plug-in refuses sends the
        // file aside without trying its state, while a file with no bank goes straight to
        // setState.
        bankRestored = !saved.bank.empty() && plugin.setBank(saved.bank) == kResultOk;
        if ((saved.bank.empty() || bankRestored) && plugin.setState(saved.state) == kResultOk) return;
    }
    // Reached when decoding, setBank or setState fails; moving the file aside keeps the next save
    // from overwriting it, and a bank already applied stays in the plug-in.
    const std::string aside = store.setAside();
    err << "rz: warning: the saved state \"" << store.path() << "\" could not be restored; "
        << (aside.empty() ? "it stays where it is" : "it is kept as \"" + aside + "\"") << ", and RZ starts with "
        << (bankRestored ? "the programs it held" : "its own") << std::endl;
}

// The command line's program comes after the saved state, as the player's choice for this run.
bool StandaloneApp::applyProgramOptions(const Options& options) {
    std::vector<char> state;
    std::string error;
    const rzrender::PluginIdentifier plugin = session->identifier();
    // The bank is read only when a program number is given; without --bank it is the plug-in's
    // factory bank.
    const std::string bank = options.bank.empty() ? rzrender::factoryBankOf(pluginPath) : options.bank;
    if (!options.preset.empty() && !rzrender::loadPreset(options.preset, plugin, state, error)) return refuse(error);
    if (options.program && !rzrender::loadBankProgram(bank, *options.program, plugin, state, error))
        return refuse(error);
    // Only a loaded preset or program reaches setState; with --program the error names the bank,
    // otherwise the preset.
    if (!state.empty() && session->plugin().setState(state) != kResultOk)
        return refuse((options.program ? bank : options.preset) + ": the plug-in did not accept the program");
    return true;
}

std::unique_ptr<AudioDevice> StandaloneApp::startDevice(const Options& options, AudioRenderer& renderer) {
    std::string error;
    // Any driver but ALSA tries JACK first; a running server that fails to start rz is an error,
    // and only a missing server falls back to ALSA, unless JACK was asked for by name.
    if (options.driver != Driver::Alsa) {
        auto jack = std::make_unique<JackDevice>(JackDevice::Settings{kHostName, options.connect});
        if (jack->connectToServer(error)) {
            if (jack->start(renderer, error)) return jack;
            fail(error);
            return nullptr;
        }
        if (options.driver == Driver::Jack) {
            fail(error + " (start one, or play through ALSA with --driver alsa)");
            return nullptr;
        }
        out << "rz: no JACK server is running; playing through ALSA" << std::endl;
    }
    AlsaDevice::Settings settings;
    settings.pcm = options.device;
    settings.sampleRate = options.sampleRate;
    settings.periodFrames = options.periodFrames;
    settings.connect = options.connect;
    auto alsa = std::make_unique<AlsaDevice>(settings);
    if (alsa->start(renderer, error)) return alsa;
    fail(error);
    return nullptr;
}

int StandaloneApp::playUntilQuit(AudioDevice& device, AudioRenderer& renderer, const Options& options,
                                 SignalWatch& signals, std::string& failure) {
    IPtr<IPlugView> view;
    std::unique_ptr<rzhost::ViewWindow> window;
    if (options.window) {
        view = owned(session->plugin().controller()->createView(Vst::ViewType::kEditor));
        if (!view) return fail("the plug-in offers no editor");
        window = std::make_unique<rzhost::ViewWindow>(*runLoop);
        if (rzhost::Status status = window->open(view, "RZ"); !status)
            return fail(status.error() + "; rz --no-window plays without a window");
        setWindowClass(window->getDisplay(), window->getWindow());
    }
    bool quit = false;
    int code = kExitOk;
    // Each callback captures this function's locals by reference, so all are unregistered before
    // it returns.
    IPtr<ReadableCallback> onSignal = owned(new ReadableCallback([&] {
        if (const int signal = signals.take()) {
            out << "rz: " << strsignal(signal) << ", quitting" << std::endl;
            quit = true;
        }
    }));
    // A device that may come back (a JACK server being restarted) is started again now and then
    // for a few seconds before rz gives up.
    Clock::time_point giveUpAt;
    // Declared before it is assigned so that its own lambda can unregister it.
    IPtr<TimerCallback> onRetry;
    onRetry = owned(new TimerCallback([&] {
        std::string error;
        // A restart clears failure, so run reports none at quit; after giveUpAt the run ends with
        // kExitFailure and the last failure text.
        if (device.start(renderer, error)) {
            runLoop->unregisterTimer(onRetry);
            failure.clear();
            out << "rz: playing again\n" << device.describe() << std::flush;
        } else if (Clock::now() >= giveUpAt) {
            runLoop->unregisterTimer(onRetry);
            code = kExitFailure;
            quit = true;
        }
    }));
    IPtr<ReadableCallback> onNotice = owned(new ReadableCallback([&] {
        // Nothing happens unless the device reports a failure, whose text then stays in failure
        // for run to print.
        if (!device.failure(failure)) return;
        // A device that cannot come back ends the run at once; otherwise it is stopped and retried
        // every 250 ms until giveUpAt.
        if (!device.mayComeBack()) {
            code = kExitFailure;
            quit = true;
            return;
        }
        err << "rz: " << failure << "; trying to play again for " << kRetrySeconds.count() << " seconds" << std::endl;
        device.stop();
        giveUpAt = Clock::now() + kRetrySeconds;
        runLoop->registerTimer(onRetry, kRetryIntervalMs);
    }));
    IPtr<TimerCallback> onStatus = owned(new TimerCallback([&] { reportStatus(device, window.get()); }));
    runLoop->registerEventHandler(onSignal, signals.descriptor());
    if (device.noticeDescriptor() >= 0) runLoop->registerEventHandler(onNotice, device.noticeDescriptor());
    runLoop->registerTimer(onStatus, kStatusIntervalMs);
    // One report right away, so the program shows before the first timer tick.
    reportStatus(device, window.get());
    if (!options.window) out << "rz: playing; Ctrl-C quits" << std::endl;

    // The loop ends on a signal, a given-up device, or, with a window, when it is closed or its
    // close is requested.
    while (!quit && (!window || (window->isOpen() && !window->closeRequested()))) {
        runLoop->runOnce(kLongestWaitMs);
        // Setting the title waits for the X server's answers, and Xlib queues whatever else arrives
        // meanwhile (the close button's message among it) where no descriptor shows it.
        if (window) window->handleEvents();
    }

    // Unregistered here too, since the loop can end while a retry is still pending.
    runLoop->unregisterTimer(onRetry);
    runLoop->unregisterTimer(onStatus);
    runLoop->unregisterEventHandler(onNotice);
    runLoop->unregisterEventHandler(onSignal);
    if (window) window->close();
    return code;
}

void StandaloneApp::reportStatus(AudioDevice& device, rzhost::ViewWindow* window) {
    if (device.sampleRate() != shownRate || device.blockFrames() != shownFrames) {
        shownRate = device.sampleRate();
        shownFrames = device.blockFrames();
        out << "rz: now playing at " << shownRate << " Hz, " << shownFrames << " frames a period" << std::endl;
    }
    std::vector<char> state;
    ProgramLabel label;
    // When the state cannot be read or labelled, the last shown program is kept, so no change is
    // reported.
    if (session->plugin().getState(state) != kResultOk || !programLabelOf(state, label)) label = shownProgram;
    const unsigned long long xruns = device.stats().xruns;
    if (label == shownProgram && xruns == shownXruns) return;
    // Without a window a program change is printed; with one it appears only in the title, which
    // also carries the xrun count.
    if (label != shownProgram && !window)
        out << "rz: program " << label.index << " \"" << label.name << "\"" << std::endl;
    if (xruns != shownXruns) err << "rz: xrun (" << xruns << " so far)" << std::endl;
    if (window) setWindowTitle(window->getDisplay(), window->getWindow(), windowTitleOf(label, xruns));
    shownProgram = label;
    shownXruns = xruns;
}

bool StandaloneApp::saveState() {
    rzhost::Plugin& plugin = session->plugin();
    SavedState saved;
    std::string error;
    // An empty state counts as none: nothing is written and the previous file stays.
    if (plugin.getState(saved.state) != kResultOk || saved.state.empty()) {
        err << "rz: warning: the plug-in gave no state to save" << std::endl;
        return false;
    }
    if (plugin.getBank(saved.bank) != kResultOk)
        err << "rz: warning: the plug-in keeps no bank for rz; only its current program is saved" << std::endl;
    if (!store.save(encodeSavedState(saved), error)) {
        err << "rz: error: the state was not saved: " << error << std::endl;
        return false;
    }
    out << "rz: state saved in \"" << store.path() << "\"" << std::endl;
    return true;
}

}  // namespace rzstandalone
