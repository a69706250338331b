/*
 * Turns rz's arguments into Options. Each argument is tried as a flag first; anything else must
 * begin with "--" and goes to optionWithValue with the names that take a value. applyValue then
 * checks and stores that value. Range checks go through integerIn, so a bad rate, period or
 * program stops parsing with its error. After all arguments are read, program, preset and bank are
 * checked together, unless only help or the device list was asked for.
 */
#include "standalone/options.h"

#include "render/commandline.h"
#include "render/programsource.h"

namespace rzstandalone {

using rzrender::integerIn;
using rzrender::optionWithValue;

namespace {

// Bounds handed to integerIn. usageText states the period's 16 .. 8192 and the program's 0 .. 63,
// so the two must change together.
constexpr long kMinSampleRate = 8000;
constexpr long kMaxSampleRate = 384000;
constexpr long kMinPeriod = 16;
constexpr long kMaxPeriod = 8192;
constexpr long kMaxProgram = 63;
// The option names that carry a value, given to optionWithValue.
const std::vector<std::string> kValueOptions = {"--plugin", "--driver",  "--device", "--sample-rate",
                                                "--period", "--program", "--bank",   "--preset"};

// Returns false for anything that is not an exact flag name, so "--connect=1" is not taken as a
// flag and falls through to the value options.
bool applyFlag(const std::string& name, Options& o) {
    if (name == "--connect")
        o.connect = true;
    else if (name == "--no-window")
        o.window = false;
    else if (name == "--list-devices")
        o.listDevices = true;
    else if (name == "--help" || name == "-h")
        o.help = true;
    else
        return false;
    return true;
}

// Stores one option's value. A repeated option overwrites the earlier value, and a name with no
// branch gives an error that names it.
bool applyValue(const std::string& name, const std::string& value, Options& o, std::string& error) {
    if (name == "--plugin") {
        o.plugin = value;
    } else if (name == "--driver") {
        if (value != "jack" && value != "alsa" && value != "auto") {
            error = "--driver takes jack, alsa or auto, not \"" + value + "\"";
            return false;
        }
        // The check above leaves only these three strings, so "auto" is the only one mapped to
        // Automatic.
        o.driver = value == "jack" ? Driver::Jack : value == "alsa" ? Driver::Alsa : Driver::Automatic;
    } else if (name == "--device") {
        o.device = value;
    } else if (name == "--sample-rate") {
        return integerIn(name, value, kMinSampleRate, kMaxSampleRate, o.sampleRate, error);
    } else if (name == "--period") {
        return integerIn(name, value, kMinPeriod, kMaxPeriod, o.periodFrames, error);
    } else if (name == "--program") {
        // Read into a local first, so o.program stays empty on a bad value and has_value later
        // tells whether --program was given at all.
        int program = 0;
        if (!integerIn(name, value, 0, kMaxProgram, program, error)) return false;
        o.program = program;
    } else if (name == "--bank") {
        o.bank = value;
    } else if (name == "--preset") {
        o.preset = value;
    } else {
        error = "unknown option \"" + name + "\" (see --help)";
        return false;
    }
    return true;
}

}  // namespace

bool parseOptions(const std::vector<std::string>& args, Options& options, std::string& error) {
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (applyFlag(arg, options)) continue;
        // Only the part before any '=' is checked, so "--bank=x" passes as an option name while
        // "-x", "--" and "--=x" are rejected.
        const std::string written = arg.substr(0, arg.find('='));
        if (written.size() < 3 || written.compare(0, 2, "--") != 0) {
            error = "unexpected argument \"" + arg + "\" (see --help)";
            return false;
        }
        std::string name, value;
        if (!optionWithValue(args, i, kValueOptions, name, value, error)) return false;
        if (!applyValue(name, value, options, error)) return false;
    }
    // Short-circuits, so with --help or --list-devices a conflicting --program and --preset is not
    // reported.
    return options.help || options.listDevices ||
           rzrender::checkProgramSources(options.program.has_value(), options.preset, options.bank, error);
}

// The defaults stated here repeat Options' initializers and the bounds above; keep them in step.
std::string usageText() {
    return "usage: rz [options]\n"
           "\n"
           "Plays the RZ instrument live: MIDI in from a keyboard or another program, sound out to the\n"
           "sound card, the editor in a window of its own. It plays through a JACK server when one is\n"
           "running, otherwise straight through ALSA. The instrument's whole state is kept between runs\n"
           "in $XDG_DATA_HOME/rz/ (~/.local/share/rz/). Close the window, press Ctrl-C or send SIGTERM\n"
           "to quit; the state is saved then.\n"
           "\n"
           "options:\n"
           "  --no-window          play without the editor; prints the MIDI input and audio outputs\n"
           "  --connect            connect the outputs to the system's playback and every hardware MIDI\n"
           "                       source to the input\n"
           "  --driver D           jack, alsa or auto (auto: JACK when a server runs, else ALSA)\n"
           "  --device NAME        the ALSA audio device (default: \"default\"; see --list-devices)\n"
           "  --sample-rate HZ     the ALSA sample rate (48000; JACK plays at the server's)\n"
           "  --period FRAMES      the ALSA period, 16 .. 8192 (256; JACK plays at the server's)\n"
           "  --program N          start with program N (0 .. 63) of the bank: it becomes the current\n"
           "                       program, with its name and sound\n"
           "  --bank FILE.fxb      the bank --program takes its program from (default: the factory bank\n"
           "                       in the bundle)\n"
           "  --preset FILE.fxp    start with a program file (not with --program)\n"
           "  --plugin PATH        the RZ.vst3 bundle (default: the one beside rz, else\n"
           "                       ~/.vst3/RZ.vst3, else /usr/lib/vst3/RZ.vst3)\n"
           "  --list-devices       list the ALSA audio devices and MIDI sources and the JACK ports\n"
           "  --help               this text\n";
}

}  // namespace rzstandalone
