// rz-render: plays a MIDI file or a text event list through the RZ plug-in into a WAV file.

#include <csignal>
#include <iostream>
#include <string>
#include <vector>

#include "render/options.h"
#include "render/renderer.h"

namespace {

extern "C" void stopOnSignal(int) { rzrender::requestStop(); }

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    rzrender::RenderOptions options;
    std::string error;
    if (!rzrender::parseOptions(args, options, error)) {
        std::cerr << "rz-render: error: " << error << "\n";
        return rzrender::kExitUsage;
    }
    // An interrupted render stops at the next block and removes its unfinished file.
    std::signal(SIGINT, stopOnSignal);
    std::signal(SIGTERM, stopOnSignal);
    return rzrender::runRenderer(options, std::cout, std::cerr);
}
