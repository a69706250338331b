/*
 * Plays through a JACK server: start connects a client without launching a server, registers two
 * audio outputs and one MIDI input, prepares the renderer at the server's rate and period,
 * installs the callbacks and activates. process then runs on JACK's thread each period, copying
 * channel messages from the MIDI port into `midi` and handing them with the output buffers to the
 * renderer. Rate or period changes re-prepare the renderer through setUp; a refused change or a
 * server shutdown goes through notify, which sets `broken` once, stores a reason and wakes the
 * eventfd that failure drains. closeClient undoes start, and stop also forgets the renderer.
 */
#include "standalone/jackdevice.h"

#include <jack/midiport.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace rzstandalone {

namespace {

constexpr const char* kOutputNames[2] = {"out_1", "out_2"};
constexpr const char* kMidiInputName = "midi_in";

// The names JACK hands out in a null-terminated list, which it allocated.
std::vector<std::string> takeNames(const char** names) {
    std::vector<std::string> list;
    if (!names) return list;
    for (const char** name = names; *name; ++name) list.emplace_back(*name);
    // Freed with jack_free because JACK allocated the array; the strings are copied first.
    jack_free(names);
    return list;
}

std::string joined(const std::vector<std::string>& names) {
    std::string text;
    // An empty list reads as "nothing", as for an output connected to no port.
    for (const std::string& name : names) text += (text.empty() ? "" : ", ") + name;
    return text.empty() ? "nothing" : text;
}

// While rz merely looks for a server, or lets go of one that went away, JACK's own complaints
// that there is none stay unprinted.
std::atomic<bool> quiet{false};

void printJackError(const char* message) {
    // Messages are dropped while `quiet` is set, otherwise printed with a prefix naming JACK.
    if (!quiet) std::fprintf(stderr, "rz: JACK: %s\n", message);
}

void ignoreJackInfo(const char*) {}

// Opens a client without starting a server, quietly when there is none.
jack_client_t* openClient(const char* name, jack_status_t& status) {
    // The handlers go in on every open, listing included; `quiet` covers only the open itself,
    // when a missing server makes JACK complain.
    jack_set_error_function(printJackError);
    jack_set_info_function(ignoreJackInfo);
    quiet = true;
    // JackNoStartServer makes a missing server a failure with JackServerFailed set in status
    // instead of launching one.
    jack_client_t* client = jack_client_open(name, JackNoStartServer, &status);
    quiet = false;
    return client;
}

}  // namespace

JackDevice::JackDevice(Settings deviceSettings) : settings(std::move(deviceSettings)) {
    // One non-blocking eventfd serves the device's whole life, across starts, so the main thread
    // can keep polling the same descriptor and failure can drain it.
    noticeFd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
}

JackDevice::~JackDevice() {
    stop();
    if (noticeFd >= 0) close(noticeFd);
}

bool JackDevice::connectToServer(std::string& error) {
    // An already open client is kept and reused.
    if (client) return true;
    jack_status_t status{};
    client = openClient(settings.clientName.c_str(), status);
    if (!client) {
        // JackServerFailed means no server answered; other failures report the status bits as a
        // number.
        error = (status & JackServerFailed)
                    ? "no JACK server is running"
                    : "the JACK server refused the client (status " + std::to_string(status) + ")";
        return false;
    }
    return true;
}

bool JackDevice::start(AudioRenderer& audioRenderer, std::string& error) {
    if (!connectToServer(error)) return false;
    // A device started again after its server went away begins whole; its counts go on.
    broken = false;
    renderer = &audioRenderer;
    for (int c = 0; c < 2; ++c)
        outputs[c] = jack_port_register(client, kOutputNames[c], JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput, 0);
    midiInput = jack_port_register(client, kMidiInputName, JACK_DEFAULT_MIDI_TYPE, JackPortIsInput, 0);
    // All three ports must register; closing the client drops whichever did.
    if (!outputs[0] || !outputs[1] || !midiInput) {
        error = "the JACK server refused rz's ports";
        closeClient();
        return false;
    }
    rate = jack_get_sample_rate(client);
    frames = static_cast<int>(jack_get_buffer_size(client));
    // The renderer is prepared before the callbacks are installed and the client activated, so
    // process never runs on an unprepared renderer.
    if (!renderer->prepare(rate, frames, error)) {
        closeClient();
        return false;
    }
    jack_set_process_callback(client, onProcess, this);
    jack_set_buffer_size_callback(client, onBufferSize, this);
    jack_set_sample_rate_callback(client, onSampleRate, this);
    jack_set_xrun_callback(client, onXrun, this);
    jack_on_info_shutdown(client, onShutdown, this);
    // Connections are made only after activation, since JACK connects ports of active clients.
    if (jack_activate(client) != 0) {
        error = "the JACK server would not start rz's client";
        closeClient();
        return false;
    }
    if (settings.connect) connectPorts();
    return true;
}

void JackDevice::connectPorts() {
    const std::vector<std::string> playback =
        takeNames(jack_get_ports(client, nullptr, JACK_DEFAULT_AUDIO_TYPE, JackPortIsPhysical | JackPortIsInput));
    // Output c goes to the c-th physical playback port in JACK's order; with one playback port
    // only out_1 is connected, with none nothing. Failures only warn.
    for (std::size_t c = 0; c < 2 && c < playback.size(); ++c)
        if (jack_connect(client, jack_port_name(outputs[c]), playback[c].c_str()) != 0)
            std::fprintf(stderr, "rz: warning: cannot connect %s to %s\n", jack_port_name(outputs[c]),
                         playback[c].c_str());
    const std::vector<std::string> sources =
        takeNames(jack_get_ports(client, nullptr, JACK_DEFAULT_MIDI_TYPE, JackPortIsPhysical | JackPortIsOutput));
    // Every physical MIDI source is connected to the one MIDI input.
    for (const std::string& source : sources)
        if (jack_connect(client, source.c_str(), jack_port_name(midiInput)) != 0)
            std::fprintf(stderr, "rz: warning: cannot connect %s to %s\n", source.c_str(), jack_port_name(midiInput));
}

void JackDevice::stop() {
    closeClient();
    // Cleared only after the client is closed, once no process callback can still reach the
    // renderer.
    renderer = nullptr;
}

void JackDevice::closeClient() {
    if (!client) return;
    // Deactivating waits for the process callback to return; after a shutdown there is none.
    quiet = broken.load();
    if (!broken) jack_deactivate(client);
    jack_client_close(client);
    quiet = false;
    client = nullptr;
    outputs[0] = outputs[1] = midiInput = nullptr;
}

int JackDevice::onProcess(jack_nframes_t count, void* self) { return static_cast<JackDevice*>(self)->process(count); }

int JackDevice::process(jack_nframes_t count) noexcept {
    // Timing starts before the MIDI copy, so the recorded load covers the whole callback, not just
    // the render.
    const std::uint64_t started = LoadMeter::nowNanoseconds();
    auto* left = static_cast<float*>(jack_port_get_buffer(outputs[0], count));
    auto* right = static_cast<float*>(jack_port_get_buffer(outputs[1], count));
    void* midiBuffer = jack_port_get_buffer(midiInput, count);
    const std::uint32_t events = jack_midi_get_event_count(midiBuffer);
    int midiCount = 0;
    for (std::uint32_t i = 0; i < events; ++i) {
        jack_midi_event_t event;
        if (jack_midi_event_get(&event, midiBuffer, i) != 0) continue;
        // Once the array is full, further events are counted as dropped; events that cannot be
        // read are skipped without being counted.
        if (midiCount == kMaxMidiEvents) {
            midiDropCount.fetch_add(1, std::memory_order_relaxed);
            continue;
        }
        // Only events channelMessageOf accepts take a slot, with the event's frame offset, so
        // `midi` keeps JACK's order by frame.
        if (channelMessageOf(event.buffer, event.size, event.time, midi[midiCount])) ++midiCount;
    }
    renderer->render(midi.data(), midiCount, left, right, static_cast<int>(count));
    // The meter weighs elapsed time against count frames at the current rate; 256 frames at 48000
    // Hz last about 5.3 ms.
    meter.add(started, static_cast<int>(count), rate.load(std::memory_order_relaxed));
    return 0;
}

int JackDevice::onBufferSize(jack_nframes_t count, void* self) {
    auto* device = static_cast<JackDevice*>(self);
    // A period change keeps the current rate, and a rate change below keeps the current period, so
    // setUp sees one new value at a time.
    return device->setUp(device->rate.load(), static_cast<int>(count));
}

int JackDevice::onSampleRate(jack_nframes_t newRate, void* self) {
    auto* device = static_cast<JackDevice*>(self);
    return device->setUp(static_cast<double>(newRate), device->frames.load());
}

int JackDevice::setUp(double newRate, int newFrames) {
    // An unchanged pair returns early, so a callback repeating the current values does not prepare
    // the renderer again.
    if (newRate == rate.load() && newFrames == frames.load()) return 0;
    std::string error;
    // A refused change marks the device broken and returns non-zero to JACK; rate and frames keep
    // their old values.
    if (!renderer->prepare(newRate, newFrames, error)) {
        notify(error.c_str());
        return 1;
    }
    rate = newRate;
    frames = newFrames;
    return 0;
}

int JackDevice::onXrun(void* self) {
    // Atomic because stats reads the count from another thread.
    static_cast<JackDevice*>(self)->xrunCount.fetch_add(1);
    return 0;
}

void JackDevice::onShutdown(jack_status_t, const char* reason, void* self) {
    char text[kReasonBytes];
    // The text is cut to kReasonBytes; a null or empty reason from JACK reads as "it shut down".
    std::snprintf(text, sizeof text, "the JACK server went away (%s)", reason && *reason ? reason : "it shut down");
    static_cast<JackDevice*>(self)->notify(text);
}

// Runs on the server's threads: it only records and wakes the main thread.
void JackDevice::notify(const char* reason) {
    // exchange lets only the first notice store its reason and signal; later ones find the flag
    // set and leave the first reason in place.
    if (!broken.exchange(true)) {
        std::snprintf(brokenReason.data(), brokenReason.size(), "%s", reason);
        const std::uint64_t one = 1;
        if (write(noticeFd, &one, sizeof one) < 0) {
            // The counter is full only after 2^64 - 1 notices; the main thread finds the flag anyway.
        }
    }
}

bool JackDevice::failure(std::string& reason) {
    std::uint64_t count = 0;
    // Reads until the non-blocking eventfd is empty so it stops being readable; the answer comes
    // from the flag, not from the count read.
    while (read(noticeFd, &count, sizeof count) > 0) {
    }
    if (!broken.load()) return false;
    reason = brokenReason.data();
    return true;
}

std::string JackDevice::describe() const {
    if (!client) return "JACK: not connected\n";
    // The rate is shown truncated to whole hertz.
    std::string text = "JACK server at " + std::to_string(static_cast<int>(rate.load())) + " Hz, " +
                       std::to_string(frames.load()) + " frames a period\n";
    text += "MIDI input: " + std::string(jack_port_name(midiInput)) + " (from " +
            joined(takeNames(jack_port_get_connections(midiInput))) + ")\n";
    for (jack_port_t* port : outputs)
        text += "audio output: " + std::string(jack_port_name(port)) + " (to " +
                joined(takeNames(jack_port_get_connections(port))) + ")\n";
    return text;
}

DeviceStats JackDevice::stats() const {
    DeviceStats s;
    s.xruns = xrunCount.load();
    s.blocks = meter.blocks();
    s.meanLoad = meter.mean();
    s.peakLoad = meter.peak();
    s.midiDropped = midiDropCount.load();
    return s;
}

bool JackDevice::listPorts(std::ostream& out) {
    jack_status_t status{};
    // A separate short-lived client, so ports can be listed without starting the device; false
    // when no server answers.
    jack_client_t* lister = openClient("rz-list", status);
    if (!lister) return false;
    out << "JACK ports (" << jack_get_sample_rate(lister) << " Hz, " << jack_get_buffer_size(lister)
        << " frames a period):\n";
    for (const std::string& name : takeNames(jack_get_ports(lister, nullptr, nullptr, 0))) {
        jack_port_t* port = jack_port_by_name(lister, name.c_str());
        // A name that no longer resolves to a port gets flags 0 and an empty type, so it is shown
        // as an audio destination.
        const int flags = port ? jack_port_flags(port) : 0;
        const char* type = port ? jack_port_type(port) : "";
        const bool midiPort = std::strcmp(type, JACK_DEFAULT_MIDI_TYPE) == 0;
        out << "  " << name << "  " << (midiPort ? "MIDI" : "audio") << " "
            << ((flags & JackPortIsOutput) ? "source" : "destination")
            << ((flags & JackPortIsPhysical) ? ", hardware" : "") << "\n";
    }
    jack_client_close(lister);
    return true;
}

}  // namespace rzstandalone
