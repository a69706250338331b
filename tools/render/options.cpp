/*
 * Turns rz-render's arguments into RenderOptions. Each argument starting with a dash is tried
 * first as a flag, then as an option with a value, whose text a per-option parser checks and
 * converts; everything else is collected as positional. After the loop, help and listing requests
 * end parsing early, the program sources go to checkProgramSources, and exactly two positionals
 * become input and output. The first bad argument stops parsing, with the message in `error`.
 */
#include "render/options.h"

#include <cmath>
#include <cstdlib>

#include "render/commandline.h"
#include "render/programsource.h"

namespace rzrender {

namespace {

// Bounds handed to integerIn for --sample-rate and --block; --program is bounded by 0 and
// kMaxProgram, matching the "0 .. 63" of the help text.
constexpr int kMinSampleRate = 8000;
constexpr int kMaxSampleRate = 384000;
constexpr int kMinBlock = 1;
constexpr int kMaxBlock = 8192;
constexpr int kMaxProgram = 63;
// Upper bound checked by parseTail; its error message shows it cut to an integer, "600".
constexpr double kMaxTailSeconds = 600.0;
// The names optionWithValue may accept with a value; applyValue must handle each of them, or the
// name falls through to its "unknown option" error.
const std::vector<std::string> kValueOptions = {"--plugin", "--sample-rate", "--block", "--program", "--bank",
                                                "--preset", "--param",       "--tail",  "--format",  "--precision"};

bool parseTail(const std::string& text, double& out, std::string& error) {
    char* end = nullptr;
    // The end pointer lets the next check refuse trailing text: "1.5" gives 1.5, but "2s" stops at
    // 's' and is refused.
    const double value = std::strtod(text.c_str(), &end);
    // The empty test is needed because strtod on "" leaves `end` on the terminator and yields 0,
    // which would otherwise pass; "inf" and "nan" fail isfinite, "-1" and "700" fail the range.
    if (text.empty() || *end != '\0' || !std::isfinite(value) || value < 0 || value > kMaxTailSeconds) {
        error = "--tail takes seconds from 0 to " + std::to_string(static_cast<int>(kMaxTailSeconds)) + ", not \"" +
                text + "\"";
        return false;
    }
    out = value;
    return true;
}

bool parseFormat(const std::string& text, SampleFormat& out, std::string& error) {
    if (text == "float32")
        out = SampleFormat::Float32;
    else if (text == "float64")
        out = SampleFormat::Float64;
    else if (text == "pcm24")
        out = SampleFormat::Pcm24;
    else {
        error = "--format takes float32, float64 or pcm24, not \"" + text + "\"";
        return false;
    }
    return true;
}

bool parsePrecision(const std::string& text, int& out, std::string& error) {
    if (text != "32" && text != "64") {
        error = "--precision takes 32 or 64, not \"" + text + "\"";
        return false;
    }
    // Only "32" or "64" can reach this line.
    out = text == "32" ? 32 : 64;
    return true;
}

bool parseParam(const std::string& text, std::vector<ParamSetting>& out, std::string& error) {
    const std::size_t equals = text.find('=');
    // Refuses text with no '=', an empty key ("=3") or an empty value ("Drive="); the split is at
    // the first '=', so "a=b=c" gives key "a" and value "b=c". Neither side is trimmed here.
    if (equals == std::string::npos || equals == 0 || equals + 1 == text.size()) {
        error = "--param takes NAME=VALUE or INDEX=VALUE, not \"" + text + "\"";
        return false;
    }
    // Each --param appends, so repeated settings keep their command-line order.
    out.push_back({text.substr(0, equals), text.substr(equals + 1)});
    return true;
}

// Applies an option that takes a value.
bool applyValue(const std::string& name, const std::string& value, RenderOptions& o, std::string& error) {
    if (name == "--plugin")
        o.plugin = value;
    else if (name == "--sample-rate")
        return integerIn(name, value, kMinSampleRate, kMaxSampleRate, o.sampleRate, error);
    else if (name == "--block")
        return integerIn(name, value, kMinBlock, kMaxBlock, o.blockSize, error);
    else if (name == "--program") {
        // Parsed into a local so that `o.program` gets a value only on success; whether it has one
        // is later passed to checkProgramSources.
        int program = 0;
        if (!integerIn(name, value, 0, kMaxProgram, program, error)) return false;
        o.program = program;
    } else if (name == "--bank")
        o.bank = value;
    else if (name == "--preset")
        o.preset = value;
    else if (name == "--param")
        return parseParam(value, o.params, error);
    else if (name == "--tail")
        return parseTail(value, o.tailSeconds, error);
    else if (name == "--format")
        return parseFormat(value, o.format, error);
    else if (name == "--precision")
        return parsePrecision(value, o.precisionBits, error);
    else {
        // Any name not matched by a branch above ends here.
        error = "unknown option \"" + name + "\" (see --help)";
        return false;
    }
    return true;
}

// False for anything that is not a flag, so the caller goes on to read it as an option with a
// value. The short forms -q and -h are accepted.
bool applyFlag(const std::string& name, RenderOptions& o) {
    if (name == "--list-params")
        o.listParams = true;
    else if (name == "--list-programs")
        o.listPrograms = true;
    else if (name == "--quiet" || name == "-q")
        o.quiet = true;
    else if (name == "--help" || name == "-h")
        o.help = true;
    else
        return false;
    return true;
}

}  // namespace

bool parseOptions(const std::vector<std::string>& args, RenderOptions& options, std::string& error) {
    std::vector<std::string> positional;
    bool optionsEnded = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // A lone "-" and anything not starting with '-' are positional; after "--" every argument
        // is, so a file whose name starts with a dash can still be given.
        if (optionsEnded || arg.size() < 2 || arg[0] != '-') {
            positional.push_back(arg);
            continue;
        }
        if (arg == "--") {
            optionsEnded = true;
            continue;
        }
        // Flags set their field and need no value.
        if (applyFlag(arg, options)) continue;
        std::string name, value;
        // The first failure returns with `error` already set by the helper.
        if (!optionWithValue(args, i, kValueOptions, name, value, error)) return false;
        if (!applyValue(name, value, options, error)) return false;
    }
    // Help and listings need no INPUT or OUTPUT; the loop has already run, so a bad option still
    // fails even with --help.
    if (onlyLists(options)) return true;
    if (!checkProgramSources(options.program.has_value(), options.preset, options.bank, error)) return false;
    // With three positionals the message names the third; with fewer than two it asks for both.
    if (positional.size() != 2) {
        error = positional.size() < 2 ? "INPUT and OUTPUT.wav are needed (see --help)"
                                      : "too many arguments: \"" + positional[2] + "\"";
        return false;
    }
    options.input = positional[0];
    options.output = positional[1];
    return true;
}

std::string usageText() {
    return "usage: rz-render [options] INPUT OUTPUT.wav\n"
           "\n"
           "Plays INPUT through the RZ plug-in and writes what it sounds like to OUTPUT.wav.\n"
           "INPUT is a Standard MIDI File (type 0 or 1) or a text event list (.txt): one event a\n"
           "line, TIME STATUS DATA1 DATA2, TIME in samples, bytes in decimal or 0x hex, # comments.\n"
           "\n"
           "options:\n"
           "  --plugin PATH          the RZ.vst3 bundle (default: the one built next to rz-render,\n"
           "                         else ~/.vst3/RZ.vst3, else /usr/lib/vst3/RZ.vst3)\n"
           "  --sample-rate HZ       sample rate (48000)\n"
           "  --block N              largest processing block in samples (512)\n"
           "  --program N            play program N (0 .. 63) of the bank: it becomes the plug-in's\n"
           "                         current program, with its name and sound (see --list-programs)\n"
           "  --bank FILE.fxb        the bank --program takes its program from (default: the factory\n"
           "                         bank, Contents/Resources/init.fxb in the bundle)\n"
           "  --preset FILE.fxp      apply a program file first (not with --program)\n"
           "  --param NAME=VALUE     set a parameter, by name or index, in its own units or as shown\n"
           "                         (e.g. --param \"Perc: Piano=On\"); repeatable (see --list-params)\n"
           "  --tail SECONDS         keep rendering after the last event (2)\n"
           "  --format F             float32, float64 or pcm24 (float32)\n"
           "  --precision 32|64      the plug-in's processing precision (64)\n"
           "  --list-params          list the parameters with their ranges and defaults\n"
           "  --list-programs        list the programs\n"
           "  --quiet                no progress bar and no summary\n"
           "  --help                 this text\n"
           "\n"
           "Order: the program file or the program, then the parameters.\n";
}

}  // namespace rzrender
