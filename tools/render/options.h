#pragma once
// The command line of rz-render.

#include <optional>
#include <string>
#include <vector>

namespace rzrender {

enum class SampleFormat { Float32, Float64, Pcm24 };

// One "--param NAME=VALUE" or "--param INDEX=VALUE", resolved against the plug-in later.
struct ParamSetting {
    std::string key;
    std::string value;
};

struct RenderOptions {
    std::string input;
    std::string output;
    std::string plugin;  // empty: look in the usual places
    int sampleRate = 48000;
    int blockSize = 512;
    std::optional<int> program;
    std::string bank;  // empty: the factory bank inside the bundle
    std::string preset;
    std::vector<ParamSetting> params;
    double tailSeconds = 2.0;
    SampleFormat format = SampleFormat::Float32;
    int precisionBits = 64;
    bool listParams = false;
    bool listPrograms = false;
    bool quiet = false;
    bool help = false;
};

// The listing options need no INPUT or OUTPUT.
inline bool onlyLists(const RenderOptions& options) {
    return options.help || options.listParams || options.listPrograms;
}

// Reads the arguments after the program name. On a bad option or value, returns false with an
// error that names it.
bool parseOptions(const std::vector<std::string>& args, RenderOptions& options, std::string& error);

// The text of "--help".
std::string usageText();

}  // namespace rzrender
