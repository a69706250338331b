// rz-editor: opens the RZ plug-in's editor in a plain window, as a DAW would show it, or renders
// it offscreen into a PNG file and exits.

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "IEditorSnapshot.h"
#include "host/factory.h"
#include "host/hostcontext.h"
#include "host/module.h"
#include "host/plugin.h"
#include "host/runloop.h"
#include "host/viewwindow.h"
#include "pluginterfaces/base/smartpointer.h"

namespace {

using namespace Steinberg;

// These names are used by the tool's messages, the plug-in class lookup, the default bundle path
// and the window title.
constexpr const char* kToolName = "rz-editor";
constexpr const char* kClassName = "RZ";
constexpr const char* kBundleName = "RZ.vst3";
constexpr const char* kWindowTitle = "RZ";
// Upper bound checked by parseScale; the usage text and the --scale error message state the same
// limit of 8, so all three change together.
constexpr float kLargestScale = 8.f;

// 2 is returned only for a command line parseOptions refuses, 1 for any failure to find, load,
// start or show the plug-in.
enum ExitCode { kExitOk = 0, kExitFailure = 1, kExitUsage = 2 };

struct Options {
    std::string bundle;
    std::string screenshot;
    float scale = 0.f;  // 0: the display's own
    bool help = false;
};

void printUsage(std::ostream& out) {
    out << "usage: rz-editor [--bundle PATH] [--screenshot FILE.png [--scale S]]\n"
           "\n"
           "Opens the editor of the RZ plug-in in a window of its own (close the window to quit).\n"
           "\n"
           "options:\n"
           "  --bundle PATH        the RZ.vst3 bundle (default: the one beside rz-editor)\n"
           "  --screenshot FILE    render the editor into a PNG file and exit (needs an X display;\n"
           "                       without one, run it under xvfb-run)\n"
           "  --scale S            display scale factor for the editor, above 0 and at most 8\n"
           "                       (default: 1)\n"
           "  --help               this text\n";
}

// strtof must consume the whole text, and !(value > 0.f) also refuses NaN because every comparison
// with NaN is false; "1.5" gives 1.5, while "", "0", "2x" and "9" are refused and leave scale
// untouched.
bool parseScale(const std::string& text, float& scale) {
    char* end = nullptr;
    const float value = std::strtof(text.c_str(), &end);
    if (end == text.c_str() || *end != '\0' || !(value > 0.f) || value > kLargestScale) return false;
    scale = value;
    return true;
}

// False with a message in `error` for a command line that makes no sense.
bool parseOptions(const std::vector<std::string>& args, Options& options, std::string& error) {
    // Options are read left to right, so a repeated option keeps its last value ("--scale 2
    // --scale 3" ends with 3); --help does not stop the loop, so a later bad option still makes
    // the line fail.
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& name = args[i];
        if (name == "--help" || name == "-h") {
            options.help = true;
            continue;
        }
        if (name != "--bundle" && name != "--screenshot" && name != "--scale") {
            error = "unknown option \"" + name + "\"";
            return false;
        }
        if (i + 1 >= args.size()) {
            error = name + " needs a value";
            return false;
        }
        // The value is taken by advancing i, so it is never read as an option name: "--bundle
        // --help" uses "--help" as the bundle path.
        const std::string& value = args[++i];
        if (name == "--bundle") {
            options.bundle = value;
        } else if (name == "--screenshot") {
            options.screenshot = value;
        } else if (!parseScale(value, options.scale)) {
            error = "--scale needs a number above 0 and at most 8, not \"" + value + "\"";
            return false;
        }
    }
    return true;
}

std::string bundleBesideTool() {
    std::error_code ec;
    // /proc/self/exe names the running executable; if it cannot be read, the bare bundle name is
    // returned, which is resolved against the current directory.
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::string(kBundleName) : (self.parent_path() / kBundleName).string();
}

// Renders the open editor into the file through the view's snapshot interface.
rzhost::Status writeScreenshot(IPlugView& view, const std::string& path) {
    iplug::IEditorSnapshot* snapshot = nullptr;
    // A successful query adds a reference that is released once the PNG is written; a failing
    // result and a null pointer are both taken as no snapshot support.
    if (view.queryInterface(INLINE_UID_OF(iplug::IEditorSnapshot), reinterpret_cast<void**>(&snapshot)) != kResultOk ||
        !snapshot)
        return rzhost::Status::failure("the editor offers no offscreen rendering");
    const tresult written = snapshot->writePNG(path.c_str());
    snapshot->release();
    if (written != kResultOk) return rzhost::Status::failure("cannot write \"" + path + "\"");
    return rzhost::Status::success();
}

int runEditor(const Options& options) {
    const std::string bundle = options.bundle.empty() ? bundleBesideTool() : options.bundle;
    std::error_code ec;
    // Checked here for a clearer message; Module::load repeats the check.
    if (!std::filesystem::is_directory(bundle, ec)) {
        std::cerr << kToolName << ": there is no plug-in bundle at \"" << bundle << "\"\n";
        return kExitFailure;
    }
    // owned() adopts the reference each new object starts with, so the IPtr releases it; the
    // context keeps the run loop so plug-ins can query it through the host context.
    IPtr<rzhost::RunLoop> runLoop = owned(new rzhost::RunLoop);
    IPtr<rzhost::HostContext> context = owned(new rzhost::HostContext(kToolName));
    context->setRunLoop(runLoop);

    rzhost::Module module;
    if (rzhost::Status status = module.load(bundle); !status) {
        std::cerr << kToolName << ": cannot load \"" << bundle << "\": " << status.error() << "\n";
        return kExitFailure;
    }
    // Becomes kExitOk only when the window opened and any requested screenshot was written; a
    // plug-in without an editor leaves it at failure.
    int exitCode = kExitFailure;
    {
        // The inner scope ends factory and plugin before module is destroyed at the end of the
        // function, since a Factory does not keep the module alive.
        rzhost::Factory factory(module.factory());
        factory.setHostContext(context);
        rzhost::Plugin plugin;
        rzhost::Status status = plugin.create(factory, std::string(kClassName));
        if (status) status = rzhost::checkResult("initialize", plugin.initialize(context));
        if (status) status = rzhost::checkResult("setComponentHandler", plugin.setComponentHandler());
        if (!status) {
            std::cerr << kToolName << ": the plug-in failed to start: " << status.error() << "\n";
            // Returning here still runs the scope's destructors before module unloads the library.
            return kExitFailure;
        }
        IPtr<IPlugView> view = owned(plugin.controller()->createView(Vst::ViewType::kEditor));
        if (!view) {
            std::cerr << kToolName << ": the plug-in offers no editor\n";
        } else {
            rzhost::ViewWindow window(*runLoop);
            status = window.open(view, kWindowTitle, options.scale);
            // A screenshot run never calls window.run(), so it renders once and exits without
            // waiting for the window to be closed.
            if (status && !options.screenshot.empty()) status = writeScreenshot(*view, options.screenshot);
            if (status && options.screenshot.empty()) window.run();
            window.close();
            if (status)
                exitCode = kExitOk;
            else
                std::cerr << kToolName << ": " << status.error() << "\n";
        }
        // The view is released before teardown, so the editor is gone before the plug-in is shut
        // down.
        view = nullptr;
        plugin.teardown();
    }
    return exitCode;
}

}  // namespace

int main(int argc, char** argv) {
    // argv[0] is left out, so parseOptions sees only the options.
    const std::vector<std::string> args(argv + 1, argv + argc);
    Options options;
    std::string error;
    if (!parseOptions(args, options, error)) {
        std::cerr << kToolName << ": error: " << error << "\n";
        printUsage(std::cerr);
        return kExitUsage;
    }
    // Help is honoured only after the whole line parsed, so "--help --bogus" still reports an
    // error.
    if (options.help) {
        printUsage(std::cout);
        return kExitOk;
    }
    return runEditor(options);
}
