// rz: the RZ instrument played live, through JACK or ALSA, with its editor in a window of its own.

#include <iostream>
#include <string>
#include <vector>

#include "standalone/options.h"
#include "standalone/standaloneapp.h"

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    rzstandalone::Options options;
    std::string error;
    if (!rzstandalone::parseOptions(args, options, error)) {
        std::cerr << "rz: error: " << error << "\n";
        return rzstandalone::kExitUsage;
    }
    if (options.help) {
        std::cout << rzstandalone::usageText();
        return rzstandalone::kExitOk;
    }
    if (options.listDevices) {
        rzstandalone::StandaloneApp::listDevices(std::cout);
        return rzstandalone::kExitOk;
    }
    return rzstandalone::StandaloneApp(std::cout, std::cerr).run(options);
}
