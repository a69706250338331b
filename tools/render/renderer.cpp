/*
 * Runs one render from parsed options: read the events, load the plug-in and print any listings,
 * build the program state and resolve parameters, and plan the actions. Then it opens the output,
 * applies state and parameters, starts processing, renders block by block, commits the file and
 * reports. Each failing step returns through Failure, which prints one error line and gives the
 * exit code. The file-scope flag stopRequested links requestStop to renderBlocks, which checks it
 * before every block.
 */
#include "render/renderer.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <iomanip>
#include <sstream>

#include "host/eventlist.h"
#include "render/hostaction.h"
#include "render/inputfile.h"
#include "render/levelmeter.h"
#include "render/pluginsession.h"
#include "render/programfile.h"
#include "render/programsource.h"
#include "render/progressbar.h"
#include "render/wavwriter.h"

namespace rzrender {

using namespace Steinberg;

namespace {

// Four hours, 14400 seconds; at 48000 Hz planRender refuses a piece plus tail beyond 691,200,000
// samples.
constexpr double kMaxRenderSeconds = 4.0 * 60.0 * 60.0;
constexpr int kOutputChannels = 2;

// Set by requestStop and read by renderBlocks once per block; atomic because requestStop may run
// from a signal handler while a render is in progress.
std::atomic<bool> stopRequested{false};

class Failure {
public:
    explicit Failure(std::ostream& err) : err(err) {}
    // Returns the code so callers can write `return fail(message)`; an interrupted render passes
    // kExitInterrupted instead of the default.
    int operator()(const std::string& message, int code = kExitFailure) const {
        err << "rz-render: error: " << message << "\n";
        return code;
    }

private:
    std::ostream& err;
};

std::string decibelText(double level) {
    const double db = LevelMeter::decibels(level);
    // An infinite result prints as "-inf"; other levels get one decimal, e.g. "-6.0".
    if (std::isinf(db)) return "-inf";
    std::ostringstream text;
    text << std::fixed << std::setprecision(1) << db;
    return text.str();
}

std::string levelsText(const LevelMeter& meter, double (LevelMeter::*level)(int) const) {
    std::string text;
    // The member pointer lets peak and RMS share this code; channels join with "/", e.g.
    // "-0.3/-1.2".
    for (int c = 0; c < meter.channels(); ++c) text += (c ? "/" : "") + decibelText((meter.*level)(c));
    return text;
}

// One parameter a line; columns are separated by at least two blanks, which no name or range
// contains, so scripts can split them.
void printParams(const PluginSession& session, std::ostream& out) {
    out << "index  name                          range           default\n";
    for (const ParamEntry& e : session.entries()) {
        std::string range = rangeText(session, e.id);
        // A list parameter shows its item texts joined with ", " in place of the numeric range.
        if (e.isList) {
            range.clear();
            for (const std::string& text : listTexts(session, e)) range += (range.empty() ? "" : ", ") + text;
        }
        const double normalized = session.defaultNormalized(e.id);
        std::ostringstream plain;
        plain << session.normalizedToPlain(e.id, normalized);
        out << std::setw(5) << e.id << "  " << std::left << std::setw(28) << e.title << "  " << std::setw(14) << range
            << "  " << plain.str() << " (shown as " << session.normalizedToText(e.id, normalized) << ")" << std::right
            << "\n";
    }
}

void printPrograms(const PluginSession& session, std::ostream& out) {
    const std::vector<std::string> names = session.programNames();
    for (std::size_t i = 0; i < names.size(); ++i) out << std::setw(5) << i << "  " << names[i] << "\n";
}

void warnDrops(const DropCounts& drops, const std::vector<std::string>& notes, std::ostream& err) {
    for (const auto& [what, count] : drops) err << "rz-render: warning: " << count << " " << what << "\n";
    for (const std::string& note : notes) err << "rz-render: warning: " << note << "\n";
}

// Adds one action to the block being built; false when the plug-in's lists are full.
bool queueAction(rzhost::Plugin& plugin, const HostAction& a, int32 offset) {
    rzhost::ProcessBuffers& buffers = *plugin.buffers();
    // Note on and off go through the plug-in's helpers; poly pressure is built by hand and added
    // straight to the input event list. In every case the offset is relative to the block's first
    // sample.
    switch (a.kind) {
        case HostAction::Kind::NoteOn:
            return plugin.noteOn(offset, a.pitch, a.amount, a.channel) == kResultOk;
        case HostAction::Kind::NoteOff:
            return plugin.noteOff(offset, a.pitch, a.amount, a.channel) == kResultOk;
        case HostAction::Kind::PolyPressure: {
            Vst::Event e{};
            e.type = Vst::Event::kPolyPressureEvent;
            e.sampleOffset = offset;
            e.polyPressure.channel = a.channel;
            e.polyPressure.pitch = a.pitch;
            e.polyPressure.pressure = a.amount;
            e.polyPressure.noteId = -1;
            return buffers.inputEvents().addEvent(e) == kResultOk;
        }
        case HostAction::Kind::ParamChange:
            return plugin.parameterChange(a.id, offset, a.value) == kResultOk;
    }
    return false;
}

struct RenderPlan {
    std::vector<HostAction> actions;
    std::int64_t length = 0;
};

// Renders the plan into the writer; false with an error when writing fails or a stop is requested.
bool renderBlocks(PluginSession& session, const RenderPlan& plan, const RenderOptions& options, WavWriter& writer,
                  LevelMeter& meter, DropCounts& drops, std::string& error) {
    rzhost::Plugin& plugin = session.plugin();
    const int channels = plugin.outputChannelCount();
    // Sized once for a block of options.blockSize frames on every output channel and reused for
    // each block.
    std::vector<double> interleaved(static_cast<std::size_t>(options.blockSize) * channels);
    ProgressBar progress(plan.length, !options.quiet);
    std::size_t next = 0;
    for (std::int64_t start = 0; start < plan.length;) {
        // Checked before each block, so a stop takes effect within one block; the bar is cleared
        // so the error prints on a clean line.
        if (stopRequested) {
            progress.finish();
            error = "interrupted";
            return false;
        }
        // blockEnd chooses this block's end from the pending actions starting at `next`, the block
        // size, the render length and the event list's capacity.
        const std::int64_t end =
            blockEnd(plan.actions, next, start, options.blockSize, plan.length, rzhost::EventList::kDefaultCapacity);
        // Every action before `end` is queued with its time made relative to the block start, e.g.
        // time 1000 in a block starting at 768 gets offset 232. Refused actions are counted under
        // one drop key and skipped.
        for (; next < plan.actions.size() && plan.actions[next].time < end; ++next)
            if (!queueAction(plugin, plan.actions[next], static_cast<int32>(plan.actions[next].time - start)))
                ++drops["events dropped: too many at one sample"];
        const int32 frames = static_cast<int32>(end - start);
        if (plugin.process(frames) != kResultOk) {
            progress.finish();
            error = "the plug-in failed to process a block";
            return false;
        }
        // Frame f of channel c goes to f * channels + c, so with two channels frame 3's right
        // sample lands at 7; each sample also feeds the meter.
        for (int32 f = 0; f < frames; ++f)
            for (int c = 0; c < channels; ++c) {
                const double sample = plugin.output(c, f);
                interleaved[static_cast<std::size_t>(f) * channels + c] = sample;
                meter.add(c, sample);
            }
        meter.countFrames(frames);
        if (!writer.write(interleaved.data(), frames, error)) {
            progress.finish();
            return false;
        }
        start = end;
        progress.update(start);
    }
    progress.finish();
    return true;
}

// The actions of the whole render and its length: first the parameters, then the piece, since at
// one sample the plug-in takes parameter changes in the order they are queued.
bool planRender(const RenderOptions& options, const MidiEvents& events, const std::vector<ResolvedParam>& params,
                ControllerMap& map, RenderPlan& plan, DropCounts& drops, std::string& error) {
    for (const ResolvedParam& p : params)
        plan.actions.push_back({HostAction::Kind::ParamChange, 0, 0, 0, 0, p.id, p.normalized});
    translateEvents(events, map, plan.actions, drops);
    // Measured in doubles first, so that absurd event times cannot overflow the sum.
    const double tailSamples = std::round(options.tailSeconds * options.sampleRate);
    // Takes the last event's time as the piece's end, so it needs a non-empty list; runRenderer
    // refuses an empty piece before planning.
    if (static_cast<double>(events.back().time) + tailSamples > kMaxRenderSeconds * options.sampleRate) {
        error =
            options.input + ": the piece lasts longer than " + std::to_string(int(kMaxRenderSeconds / 3600)) + " hours";
        return false;
    }
    // Length is the last event's time plus the rounded tail, e.g. an event at 88200 with a 2.5 s
    // tail at 44100 Hz gives 88200 + 110250 = 198450 samples.
    plan.length = events.back().time + static_cast<std::int64_t>(tailSamples);
    return true;
}

void printSummary(const RenderOptions& options, const LevelMeter& meter, double seconds, double elapsed,
                  std::ostream& out, std::ostream& err) {
    // Only channels 0 and 1 are compared. Above 1.0 a 24-bit file clips because the writer turns
    // clipping on, while float files keep the overshoot.
    const double peak = std::max(meter.peak(0), meter.peak(1));
    if (peak > 1.0)
        err << "rz-render: warning: the output peaks at " << decibelText(peak) << " dBFS, above full scale"
            << (options.format == SampleFormat::Pcm24 ? ", and is clipped in the 24-bit file" : "; players may clip it")
            << "\n";
    if (options.quiet) return;
    // Speed is rendered seconds over wall time, e.g. 60 s in 4 s prints 15.0x; a zero elapsed time
    // prints 0.0.
    out << options.output << ": " << std::fixed << std::setprecision(2) << seconds << " s, peak "
        << levelsText(meter, &LevelMeter::peak) << " dBFS, RMS " << levelsText(meter, &LevelMeter::rms) << " dBFS, "
        << std::setprecision(1) << (elapsed > 0 ? seconds / elapsed : 0.0) << "x real time\n";
}

}  // namespace

void requestStop() { stopRequested = true; }

int runRenderer(const RenderOptions& options, std::ostream& out, std::ostream& err) {
    const Failure fail(err);
    if (options.help) {
        out << usageText();
        return kExitOk;
    }
    std::string error;
    MidiEvents events;
    std::vector<std::string> notes;
    // List-only runs skip the input entirely, so no input file is needed just to list parameters
    // or programs.
    if (!onlyLists(options) && !loadEvents(options.input, options.sampleRate, events, notes, error)) return fail(error);
    if (!onlyLists(options) && events.empty()) return fail(options.input + ": there are no events to play");

    PluginSession session;
    const std::string pluginPath = options.plugin.empty() ? defaultPluginPath() : options.plugin;
    if (rzhost::Status status = session.load(pluginPath); !status) return fail(status.error());
    if (options.listParams) printParams(session, out);
    if (options.listPrograms) printPrograms(session, out);
    if (onlyLists(options)) return kExitOk;

    // The program file or the bank's program, applied as the state a host restores.
    std::vector<char> state;
    // If a program file and a program are both given, the bank's state loaded below replaces the
    // program file's.
    if (!options.preset.empty() && !loadPreset(options.preset, session.identifier(), state, error)) return fail(error);
    const std::string bank = options.bank.empty() ? factoryBankOf(pluginPath) : options.bank;
    if (options.program && !loadBankProgram(bank, *options.program, session.identifier(), state, error))
        return fail(error);
    std::vector<ResolvedParam> params;
    for (const ParamSetting& setting : options.params) {
        ResolvedParam resolved;
        if (!resolveParam(session, setting, resolved, error)) return fail(error);
        params.push_back(resolved);
    }

    RenderPlan plan;
    DropCounts drops;
    if (!planRender(options, events, params, session, plan, drops, error)) return fail(error);

    WavWriter writer;
    // The output opens before the plug-in takes its state, so any failing return from here on
    // leaves the writer to its destructor, which deletes the unfinished temporary file.
    if (!writer.open(options.output, kOutputChannels, options.sampleRate, options.format, error)) return fail(error);
    rzhost::Plugin& plugin = session.plugin();
    if (!state.empty() && plugin.setState(state) != kResultOk)
        return fail((options.program ? bank : options.preset) + ": the plug-in did not accept the program");
    // Parameters are set after the state so an explicit setting overrides the program's value;
    // planRender also queued them as changes at sample 0.
    for (const ResolvedParam& p : params) plugin.setParamNormalized(p.id, p.normalized);
    if (rzhost::Status status = session.start(options.sampleRate, options.blockSize, options.precisionBits); !status)
        return fail("the plug-in failed to start processing: " + status.error());

    LevelMeter meter(plugin.outputChannelCount());
    const auto started = std::chrono::steady_clock::now();
    if (!renderBlocks(session, plan, options, writer, meter, drops, error))
        return fail(error, stopRequested ? kExitInterrupted : kExitFailure);
    const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    if (!writer.commit(error)) return fail(error);

    // Drop and note warnings come only after a committed file, since every earlier failure returns
    // first.
    warnDrops(drops, notes, err);
    printSummary(options, meter, double(plan.length) / options.sampleRate, elapsed, out, err);
    return kExitOk;
}

}  // namespace rzrender
