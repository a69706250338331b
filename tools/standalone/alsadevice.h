#pragma once
// Audio straight to an ALSA PCM device, for machines without a JACK server: a short period and
// buffer when the device allows them, a sane larger one when it does not, an audio thread of our
// own that renders a period and writes it, and MIDI from the ALSA sequencer through a lock-free
// ring. Underruns are counted and the device is restarted.

#include <alsa/asoundlib.h>

#include <array>
#include <atomic>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "standalone/alsasequencer.h"
#include "standalone/audiodevice.h"
#include "standalone/loadmeter.h"
#include "standalone/midiring.h"

namespace rzstandalone {

class AlsaDevice : public AudioDevice {
public:
    struct Settings {
        std::string pcm = "default";
        int sampleRate = 48000;
        int periodFrames = 256;
        // Every hardware MIDI source to the sequencer port.
        bool connect = false;
        std::string midiPortName = "RZ";
    };

    // What the device agreed to.
    struct Format {
        unsigned rate = 0;
        snd_pcm_uframes_t period = 0;
        snd_pcm_uframes_t buffer = 0;
        snd_pcm_format_t sampleFormat = SND_PCM_FORMAT_UNKNOWN;
    };

    explicit AlsaDevice(Settings settings);
    ~AlsaDevice() override;

    // Opens the PCM device and agrees on rate, period and buffer; false, with a reason the user
    // understands (no such device, busy, no permission), when it cannot.
    bool open(std::string& error);
    const Format& format() const { return agreed; }

    bool start(AudioRenderer& renderer, std::string& error) override;
    void stop() override;
    std::string describe() const override;
    DeviceStats stats() const override;
    double sampleRate() const override { return agreed.rate; }
    int blockFrames() const override { return static_cast<int>(agreed.period); }
    int noticeDescriptor() const override { return noticeFd; }
    bool failure(std::string& reason) override;

    // The PCM devices ALSA knows, one a line with its description; and the MIDI sources.
    static void listDevices(std::ostream& out);

private:
    static constexpr int kMaxMidiEvents = 1024;

    void run() noexcept;
    // Writes one period, riding over underruns; false when the device stopped working.
    bool writePeriod() noexcept;
    void interleave() noexcept;
    void close();

    Settings settings;
    Format agreed;
    snd_pcm_t* pcm = nullptr;
    AudioRenderer* renderer = nullptr;
    MidiRing midiRing;
    AlsaSequencer sequencer{midiRing};
    std::string midiStatus;
    std::vector<float> left, right;
    std::vector<unsigned char> interleaved;
    std::vector<MidiMessage> midi;
    std::thread audioThread;
    std::atomic<bool> running{false};
    std::atomic<std::uint64_t> xrunCount{0};
    std::atomic<bool> broken{false};
    std::array<char, 256> brokenReason{};
    int noticeFd = -1;
    LoadMeter meter;
};

}  // namespace rzstandalone
