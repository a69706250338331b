#pragma once
// The command line of rz.

#include <optional>
#include <string>
#include <vector>

namespace rzstandalone {

enum class Driver { Automatic, Jack, Alsa };

struct Options {
    std::string plugin;  // empty: beside rz, else ~/.vst3, else /usr/lib/vst3
    Driver driver = Driver::Automatic;
    std::string device = "default";
    int sampleRate = 48000;
    int periodFrames = 256;
    bool connect = false;
    bool window = true;
    std::optional<int> program;
    std::string bank;
    std::string preset;
    bool listDevices = false;
    bool help = false;
};

// Reads the arguments after the program name; false, with an error that names the culprit.
bool parseOptions(const std::vector<std::string>& args, Options& options, std::string& error);

// The text of "--help".
std::string usageText();

}  // namespace rzstandalone
