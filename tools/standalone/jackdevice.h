#pragma once
// Audio and MIDI through a running JACK server: a client with two audio outputs and one MIDI
// input, rendering in the server's process callback. The renderer is set up again when the server
// changes its buffer size or sample rate; when the server goes away the device says so through
// its notice descriptor, and may be started again once a server runs.

#include <jack/jack.h>

#include <array>
#include <atomic>
#include <ostream>
#include <string>
#include <vector>

#include "standalone/audiodevice.h"
#include "standalone/loadmeter.h"

namespace rzstandalone {

class JackDevice : public AudioDevice {
public:
    struct Settings {
        std::string clientName = "rz";
        // Outputs to the system's playback ports, every hardware MIDI source to the input.
        bool connect = false;
    };

    explicit JackDevice(Settings settings);
    ~JackDevice() override;

    // Reaches the server without starting one; false, with a reason, when none is running.
    bool connectToServer(std::string& error);

    bool start(AudioRenderer& renderer, std::string& error) override;
    void stop() override;
    std::string describe() const override;
    DeviceStats stats() const override;
    double sampleRate() const override { return rate.load(); }
    int blockFrames() const override { return frames.load(); }
    int noticeDescriptor() const override { return noticeFd; }
    bool failure(std::string& reason) override;
    bool mayComeBack() const override { return true; }

    // The server's ports, one a line with their kind and direction; false when no server runs.
    static bool listPorts(std::ostream& out);

private:
    static constexpr int kMaxMidiEvents = 1024;
    static constexpr std::size_t kReasonBytes = 256;

    static int onProcess(jack_nframes_t frames, void* self);
    static int onBufferSize(jack_nframes_t frames, void* self);
    static int onSampleRate(jack_nframes_t rate, void* self);
    static int onXrun(void* self);
    static void onShutdown(jack_status_t code, const char* reason, void* self);

    int process(jack_nframes_t frames) noexcept;
    // Called by the server's threads when the set-up changes.
    int setUp(double newRate, int newFrames);
    void notify(const char* reason);
    void connectPorts();
    void closeClient();

    Settings settings;
    jack_client_t* client = nullptr;
    jack_port_t* outputs[2] = {nullptr, nullptr};
    jack_port_t* midiInput = nullptr;
    AudioRenderer* renderer = nullptr;
    int noticeFd = -1;

    std::atomic<double> rate{0.0};
    std::atomic<int> frames{0};
    std::atomic<std::uint64_t> xrunCount{0};
    std::atomic<std::uint64_t> midiDropCount{0};
    std::atomic<bool> broken{false};
    std::array<char, kReasonBytes> brokenReason{};
    LoadMeter meter;
    std::array<MidiMessage, kMaxMidiEvents> midi{};
};

}  // namespace rzstandalone
