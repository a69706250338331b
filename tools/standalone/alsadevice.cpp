/*
 * Plays the renderer's stereo output through an ALSA PCM device on its own audio thread, with MIDI
 * from an ALSA sequencer port. open negotiates access, format, rate and period with fallbacks and
 * sizes the buffers. start prepares the renderer for what was agreed and starts the sequencer and
 * the thread; stop undoes both and is also run by the destructor. The thread loops over periods:
 * it drains midiRing, renders into left and right, converts into interleaved and writes. A write
 * failure it cannot recover from sets broken, fills brokenReason and signals noticeFd, which the
 * main thread checks through failure().
 */
#include "standalone/alsadevice.h"

#include <pthread.h>
#include <sched.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "standalone/alsamessages.h"

namespace rzstandalone {

namespace {

// Playback is always two channels; the renderer's left and right buffers are interleaved into
// them.
constexpr unsigned kChannels = 2;
// Tried in order: two periods of the asked size, then three, then four; failing all of them, a
// buffer of about 40 ms in periods of about 10 ms, which every device takes.
constexpr unsigned kPeriodCounts[] = {2, 3, 4};
constexpr unsigned kFallbackBufferMicroseconds = 40000;
constexpr unsigned kFallbackPeriodMicroseconds = 10000;
// Formats in order of preference; firstFormat takes the first the device supports in the current
// configuration space.
constexpr snd_pcm_format_t kFormats[] = {SND_PCM_FORMAT_FLOAT_LE, SND_PCM_FORMAT_S32_LE, SND_PCM_FORMAT_S16_LE};
constexpr int kAudioPriority = 70;

std::string deviceError(const std::string& name, int code) {
    // ALSA returns negative error codes, hence the negation before matching errno values.
    switch (-code) {
        case ENOENT:
        case ENODEV:
        case ENXIO:
            if (name == "default")
                return "no audio device: ALSA has no default device (is there a sound card? rz --list-devices "
                       "shows what there is)";
            return "there is no ALSA audio device \"" + name + "\" (rz --list-devices shows what there is)";
        case EBUSY:
            return "the ALSA audio device \"" + name +
                   "\" is busy: another program is playing through it (with a JACK server running, rz plays through "
                   "JACK)";
        case EACCES:
        case EPERM:
            return "no permission to use the ALSA audio device \"" + name + "\" (is the user in the group audio?)";
        default:
            return "the ALSA audio device \"" + name + "\" cannot be used: " + snd_strerror(code);
    }
}

snd_pcm_format_t firstFormat(snd_pcm_t* pcm, snd_pcm_hw_params_t* params) {
    for (snd_pcm_format_t format : kFormats)
        if (snd_pcm_hw_params_test_format(pcm, params, format) == 0) return format;
    return SND_PCM_FORMAT_UNKNOWN;
}

// One attempt at a configuration; `periods` 0 asks for the fallback times.
bool tryConfiguration(snd_pcm_t* pcm, unsigned rate, snd_pcm_uframes_t period, unsigned periods,
                      AlsaDevice::Format& out) {
    snd_pcm_hw_params_t* params;
    snd_pcm_hw_params_alloca(&params);
    // Each attempt starts from the device's full configuration space, so a failed earlier attempt
    // leaves no narrowed settings behind.
    if (snd_pcm_hw_params_any(pcm, params) < 0) return false;
    if (snd_pcm_hw_params_set_access(pcm, params, SND_PCM_ACCESS_RW_INTERLEAVED) < 0) return false;
    const snd_pcm_format_t format = firstFormat(pcm, params);
    if (format == SND_PCM_FORMAT_UNKNOWN || snd_pcm_hw_params_set_format(pcm, params, format) < 0) return false;
    if (snd_pcm_hw_params_set_channels(pcm, params, kChannels) < 0) return false;
    unsigned actualRate = rate;
    // The rate may be moved to the nearest one the device supports; that agreed rate is what the
    // renderer is prepared with.
    if (snd_pcm_hw_params_set_rate_near(pcm, params, &actualRate, nullptr) < 0) return false;
    if (periods > 0) {
        snd_pcm_uframes_t size = period;
        if (snd_pcm_hw_params_set_period_size(pcm, params, size, 0) < 0) return false;
        if (snd_pcm_hw_params_set_periods(pcm, params, periods, 0) < 0) return false;
    } else {
        unsigned bufferTime = kFallbackBufferMicroseconds, periodTime = kFallbackPeriodMicroseconds;
        if (snd_pcm_hw_params_set_buffer_time_near(pcm, params, &bufferTime, nullptr) < 0) return false;
        if (snd_pcm_hw_params_set_period_time_near(pcm, params, &periodTime, nullptr) < 0) return false;
    }
    // Only this call commits the configuration; every setter before it just narrows the space.
    if (snd_pcm_hw_params(pcm, params) < 0) return false;
    // The period and buffer are read back from the device, since the fallback may have set them
    // away from the asked sizes.
    snd_pcm_hw_params_get_period_size(params, &out.period, nullptr);
    snd_pcm_hw_params_get_buffer_size(params, &out.buffer);
    out.rate = actualRate;
    out.sampleFormat = format;
    return true;
}

// Playback starts once the buffer is full; the audio thread wakes for every period.
bool setSoftware(snd_pcm_t* pcm, const AlsaDevice::Format& format) {
    snd_pcm_sw_params_t* params;
    snd_pcm_sw_params_alloca(&params);
    return snd_pcm_sw_params_current(pcm, params) >= 0 &&
           snd_pcm_sw_params_set_start_threshold(pcm, params, format.buffer) >= 0 &&
           snd_pcm_sw_params_set_avail_min(pcm, params, format.period) >= 0 && snd_pcm_sw_params(pcm, params) >= 0;
}

template <class Sample>
void interleaveAs(const float* left, const float* right, std::size_t frames, unsigned char* out, double scale) {
    auto* samples = reinterpret_cast<Sample*>(out);
    const float* channels[] = {left, right};
    for (std::size_t f = 0; f < frames; ++f)
        for (unsigned c = 0; c < kChannels; ++c) {
            // Clamped to -1..1 before scaling, so integer formats cannot wrap; e.g. 0.5 to 16 bits
            // is 16383.5, which lrint rounds to 16384.
            const double value = std::clamp(static_cast<double>(channels[c][f]), -1.0, 1.0) * scale;
            samples[f * kChannels + c] = static_cast<Sample>(std::lrint(value));
        }
}

}  // namespace

AlsaDevice::AlsaDevice(Settings deviceSettings) : settings(std::move(deviceSettings)) {
    // The eventfd lets the audio thread wake the main thread on a device failure; it is
    // non-blocking so failure() can drain it without waiting.
    noticeFd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
}

AlsaDevice::~AlsaDevice() {
    stop();
    if (noticeFd >= 0) ::close(noticeFd);
}

bool AlsaDevice::open(std::string& error) {
    // A second open while the device is open changes nothing.
    if (pcm) return true;
    quietAlsaLibraryMessages();
    // Opened without blocking, so that a busy device answers at once instead of waiting for it.
    const int opened = snd_pcm_open(&pcm, settings.pcm.c_str(), SND_PCM_STREAM_PLAYBACK, SND_PCM_NONBLOCK);
    if (opened < 0) {
        pcm = nullptr;
        error = deviceError(settings.pcm, opened);
        return false;
    }
    // Back to blocking mode, so snd_pcm_writei in the audio thread waits for room instead of
    // returning at once.
    snd_pcm_nonblock(pcm, 0);
    bool configured = false;
    for (unsigned periods : kPeriodCounts)
        if (!configured)
            configured = tryConfiguration(pcm, static_cast<unsigned>(settings.sampleRate),
                                          static_cast<snd_pcm_uframes_t>(settings.periodFrames), periods, agreed);
    // The fallback passes 0 periods, which asks for the buffer and period times instead of sizes.
    if (!configured) configured = tryConfiguration(pcm, static_cast<unsigned>(settings.sampleRate), 0, 0, agreed);
    if (!configured || !setSoftware(pcm, agreed)) {
        error = "the ALSA audio device \"" + settings.pcm + "\" accepts no stereo playback format rz can use";
        close();
        return false;
    }
    // Buffers are sized for one agreed period before the thread runs, so the audio loop needs no
    // allocation for them.
    left.assign(agreed.period, 0.f);
    right.assign(agreed.period, 0.f);
    // Bytes for one interleaved period, e.g. 256 frames of 16-bit stereo take 256 * 2 * 2 = 1024.
    interleaved.assign(
        agreed.period * kChannels * static_cast<std::size_t>(snd_pcm_format_physical_width(agreed.sampleFormat) / 8),
        0);
    midi.assign(kMaxMidiEvents, MidiMessage{});
    return true;
}

bool AlsaDevice::start(AudioRenderer& audioRenderer, std::string& error) {
    if (!open(error)) return false;
    renderer = &audioRenderer;
    // The renderer is prepared with the agreed rate and period, which may differ from the settings
    // asked for.
    if (!renderer->prepare(agreed.rate, static_cast<int>(agreed.period), error)) {
        close();
        return false;
    }
    std::string midiError;
    // MIDI is optional: a sequencer that fails to start leaves playback going and keeps the reason
    // for describe.
    if (sequencer.start(settings.midiPortName, midiError)) {
        if (settings.connect) sequencer.connectHardwareSources();
        midiStatus.clear();
    } else {
        midiStatus = midiError;
    }
    snd_pcm_prepare(pcm);
    // running is set before the thread starts so its loop does not end at once.
    running = true;
    audioThread = std::thread([this] { run(); });
    sched_param priority{};
    priority.sched_priority = kAudioPriority;
    // Without the right to real-time scheduling the thread plays at normal priority.
    pthread_setschedparam(audioThread.native_handle(), SCHED_FIFO, &priority);
    return true;
}

void AlsaDevice::stop() {
    // Clearing running ends the thread's loop after its current period, or its write loop before
    // the next write; joining before closing keeps the thread off a closed PCM.
    running = false;
    if (audioThread.joinable()) audioThread.join();
    sequencer.stop();
    close();
    renderer = nullptr;
}

void AlsaDevice::close() {
    if (!pcm) return;
    // Dropping discards frames still queued instead of waiting for them to play.
    snd_pcm_drop(pcm);
    snd_pcm_close(pcm);
    pcm = nullptr;
}

void AlsaDevice::run() noexcept {
    while (running.load(std::memory_order_relaxed)) {
        const std::uint64_t started = LoadMeter::nowNanoseconds();
        int midiCount = 0;
        while (midiCount < kMaxMidiEvents && midiRing.pop(midi[static_cast<std::size_t>(midiCount)])) ++midiCount;
        const int frames = static_cast<int>(agreed.period);
        renderer->render(midi.data(), midiCount, left.data(), right.data(), frames);
        interleave();
        meter.add(started, frames, agreed.rate);
        // A write the thread cannot recover from ends the thread; the failure is reported through
        // broken and noticeFd.
        if (!writePeriod()) return;
    }
}

void AlsaDevice::interleave() noexcept {
    // The conversion follows the negotiated format; any format other than float and 32-bit is
    // written as 16-bit.
    switch (agreed.sampleFormat) {
        case SND_PCM_FORMAT_FLOAT_LE:
            interleaveAs<float>(left.data(), right.data(), agreed.period, interleaved.data(), 1.0);
            break;
        case SND_PCM_FORMAT_S32_LE:
            interleaveAs<std::int32_t>(left.data(), right.data(), agreed.period, interleaved.data(), 2147483647.0);
            break;
        default:
            interleaveAs<std::int16_t>(left.data(), right.data(), agreed.period, interleaved.data(), 32767.0);
            break;
    }
}

bool AlsaDevice::writePeriod() noexcept {
    // Bytes per frame, e.g. 8 for 32-bit stereo, used to resume a partial write at the right
    // place.
    const std::size_t frameBytes = interleaved.size() / agreed.period;
    snd_pcm_uframes_t written = 0;
    // snd_pcm_writei may take fewer frames than asked, so the loop continues until the period is
    // written or playback is stopped.
    while (written < agreed.period && running.load(std::memory_order_relaxed)) {
        const snd_pcm_sframes_t n =
            snd_pcm_writei(pcm, interleaved.data() + written * frameBytes, agreed.period - written);
        if (n >= 0) {
            written += static_cast<snd_pcm_uframes_t>(n);
            continue;
        }
        // An underrun is counted before recovery is tried, whether or not recovery then succeeds.
        if (n == -EPIPE) xrunCount.fetch_add(1, std::memory_order_relaxed);
        if (n == -EINTR) continue;
        // An underrun or a suspend: start the device again and go on playing.
        if ((n == -EPIPE || n == -ESTRPIPE) && snd_pcm_recover(pcm, static_cast<int>(n), 1) == 0) continue;
        // exchange makes only the first failure write the reason and signal the eventfd.
        if (!broken.exchange(true)) {
            std::snprintf(brokenReason.data(), brokenReason.size(), "the ALSA audio device stopped working: %s",
                          snd_strerror(static_cast<int>(n)));
            const std::uint64_t one = 1;
            if (write(noticeFd, &one, sizeof one) < 0) {
                // The main thread also finds the flag on its next look.
            }
        }
        return false;
    }
    return true;
}

bool AlsaDevice::failure(std::string& reason) {
    std::uint64_t count = 0;
    // Drains the eventfd so it stops signalling; the flag, not the counter, decides the answer.
    while (read(noticeFd, &count, sizeof count) > 0) {
    }
    if (!broken.load()) return false;
    reason = brokenReason.data();
    return true;
}

std::string AlsaDevice::describe() const {
    if (!pcm) return "ALSA: not open\n";
    std::string text = "ALSA audio device \"" + settings.pcm + "\" at " + std::to_string(agreed.rate) + " Hz, " +
                       std::to_string(agreed.period) + " frames a period, " +
                       std::to_string(agreed.buffer / std::max<snd_pcm_uframes_t>(agreed.period, 1)) + " periods (" +
                       snd_pcm_format_name(agreed.sampleFormat) + ")\n";
    if (!midiStatus.empty()) return text + "MIDI input: none (" + midiStatus + ")\n";
    std::string from;
    for (const std::string& source : sequencer.sources()) from += (from.empty() ? "" : ", ") + source;
    return text + "MIDI input: ALSA sequencer port \"" + settings.midiPortName + "\" " + sequencer.address() +
           " (from " + (from.empty() ? "nothing" : from) + ")\n";
}

DeviceStats AlsaDevice::stats() const {
    DeviceStats s;
    s.xruns = xrunCount.load();
    s.blocks = meter.blocks();
    s.meanLoad = meter.mean();
    s.peakLoad = meter.peak();
    s.midiDropped = midiRing.dropped();
    return s;
}

void AlsaDevice::listDevices(std::ostream& out) {
    quietAlsaLibraryMessages();
    out << "ALSA audio devices (for --device):\n";
    void** hints = nullptr;
    if (snd_device_name_hint(-1, "pcm", &hints) == 0) {
        for (void** hint = hints; *hint; ++hint) {
            char* name = snd_device_name_get_hint(*hint, "NAME");
            char* description = snd_device_name_get_hint(*hint, "DESC");
            char* direction = snd_device_name_get_hint(*hint, "IOID");
            // A hint without IOID serves both directions, so it is listed as a playback device.
            const bool plays = !direction || std::strcmp(direction, "Output") == 0;
            if (name && plays) {
                std::string text = description ? description : "";
                std::replace(text.begin(), text.end(), '\n', ' ');
                out << "  " << name << (text.empty() ? "" : "  " + text) << "\n";
            }
            // ALSA returns each hint string allocated, so every one is freed, including those of
            // skipped entries; free ignores null.
            std::free(name);
            std::free(description);
            std::free(direction);
        }
        snd_device_name_free_hint(hints);
    }
    // Sequencer sources follow the PCM list; a false from listSources means there is no sequencer
    // to ask.
    if (!AlsaSequencer::listSources(out)) out << "ALSA MIDI sources: none (no ALSA sequencer)\n";
}

}  // namespace rzstandalone
