/*
 * Turns each device block's MIDI into plug-in events and parameter changes, then plays the plug-in
 * for that block. The constructor reads once which parameter each controller moves on each
 * channel. prepare shuts the gate, restarts the session at the device's rate and block size, and
 * reopens the gate; halt only shuts it. render runs on the audio thread: it splits a long block
 * into pieces no longer than maxBlockFrames, queues each piece's messages through queue,
 * processes, and copies the first output bus's two channels out, or silence.
 */
#include "standalone/liveinstrument.h"

#include <algorithm>
#include <cstring>

#include "render/hostaction.h"

namespace rzstandalone {

using namespace Steinberg;

namespace {

// Asks the session for 32-bit float processing, which matches the channelBuffers32 that render
// copies from.
constexpr int kProcessBits = 32;
constexpr double kMaxDataValue = 127.0;
// Pitch bend is 14 bits, with data2 the high seven and data1 the low seven, so the centre 0x2000
// maps to 8192/16383, about 0.5.
constexpr double kMaxPitchBendValue = 16383.0;
constexpr int kPitchBendHighShift = 7;

// Upper nibble of a status byte. Program change (0xC) has no entry, so queue returns false for it
// and render counts it as dropped.
enum Kind {
    kNoteOff = 0x8,
    kNoteOn = 0x9,
    kPolyPressure = 0xA,
    kControlChange = 0xB,
    kChannelPressure = 0xD,
    kPitchBend = 0xE
};

}  // namespace

LiveInstrument::LiveInstrument(rzrender::PluginSession& pluginSession) : session(pluginSession) { readControllerMap(); }

void LiveInstrument::readControllerMap() {
    for (int channel = 0; channel < kChannels; ++channel)
        for (int number = 0; number < kControllers; ++number) {
            unsigned id = 0;
            std::string reason;
            const bool mapped = session.parameterFor(channel, number, id, reason);
            controllerTable[channel][number] = mapped ? static_cast<int>(id) : kNoParameter;
        }
    // Runs after every channel was read, so channel 0 is complete before its mappings are copied
    // into the gaps of channels 1..15.
    for (int channel = 1; channel < kChannels; ++channel)
        for (int number = 0; number < kControllers; ++number)
            if (controllerTable[channel][number] == kNoParameter)
                controllerTable[channel][number] = controllerTable[0][number];
}

bool LiveInstrument::prepare(double sampleRate, int maxFrames, std::string& error) {
    // Shut first, so no block is inside the plug-in while the session stops and restarts. On
    // failure the gate stays shut and render plays silence.
    gate.shut();
    session.stop();
    const rzhost::Status status = session.start(sampleRate, maxFrames, kProcessBits, Vst::kRealtime);
    if (!status) {
        error = "the plug-in cannot play at " + std::to_string(static_cast<int>(sampleRate)) + " Hz in blocks of " +
                std::to_string(maxFrames) + ": " + status.error();
        return false;
    }
    // Set before reopen, so the first block after reopening already splits at the new limit.
    maxBlockFrames = maxFrames;
    gate.reopen();
    return true;
}

void LiveInstrument::halt() {
    gate.shut();
    session.stop();
}

// Expects channel below kChannels and number below kControllers. Callers pass the status's low
// nibble and a 7-bit data byte or one of the two extra controller numbers.
bool LiveInstrument::queueController(int channel, int number, double value, int frame) noexcept {
    const int id = controllerTable[channel][number];
    if (id == kNoParameter) return false;
    return session.plugin().parameterChange(static_cast<Vst::ParamID>(id), frame, value) == kResultOk;
}

bool LiveInstrument::queue(const MidiMessage& m) noexcept {
    rzhost::Plugin& plugin = session.plugin();
    const int channel = m.status & 0x0F;
    const auto frame = static_cast<int32>(m.frame);
    const auto pitch = static_cast<int16>(m.data1);
    // Velocity or pressure scaled from 0..127 to 0..1; for example, 64 gives about 0.504.
    const float amount = static_cast<float>(m.data2 / kMaxDataValue);
    switch (m.status >> 4) {
        case kNoteOn:
            // A note-on with velocity 0 is a note-off, as keyboards send it.
            if (m.data2 > 0) return plugin.noteOn(frame, pitch, amount, static_cast<int16>(channel)) == kResultOk;
            return plugin.noteOff(frame, pitch, 0.f, static_cast<int16>(channel)) == kResultOk;
        case kNoteOff:
            return plugin.noteOff(frame, pitch, amount, static_cast<int16>(channel)) == kResultOk;
        case kPolyPressure: {
            Vst::Event e{};
            e.type = Vst::Event::kPolyPressureEvent;
            e.sampleOffset = frame;
            e.polyPressure.channel = static_cast<int16>(channel);
            e.polyPressure.pitch = pitch;
            e.polyPressure.pressure = amount;
            e.polyPressure.noteId = -1;
            return plugin.buffers()->inputEvents().addEvent(e) == kResultOk;
        }
        case kControlChange:
            return queueController(channel, m.data1, m.data2 / kMaxDataValue, frame);
        case kChannelPressure:
            // Channel pressure carries its single value in data1, not data2.
            return queueController(channel, rzrender::kAfterTouchController, m.data1 / kMaxDataValue, frame);
        case kPitchBend:
            return queueController(channel, rzrender::kPitchBendController,
                                   ((m.data2 << kPitchBendHighShift) | m.data1) / kMaxPitchBendValue, frame);
        default:
            return false;
    }
}

void LiveInstrument::render(const MidiMessage* midi, int midiCount, float* left, float* right, int frames) noexcept {
    float* outputs[] = {left, right};
    // Gate shut (during prepare or after halt): nothing is queued and both outputs are silent.
    if (!gate.enter()) {
        for (float* out : outputs) std::fill(out, out + frames, 0.f);
        return;
    }
    rzhost::Plugin& plugin = session.plugin();
    // A device block longer than the plug-in was set up for is played in pieces.
    for (int done = 0; done < frames;) {
        // For example, 1024 frames with maxBlockFrames 256 play as four pieces starting at 0, 256,
        // 512 and 768.
        const int length = std::min(frames - done, maxBlockFrames);
        for (int i = 0; i < midiCount; ++i) {
            const int frame = static_cast<int>(midi[i].frame);
            // A message belongs to the piece its frame falls in, and one at or past the block's
            // end goes to the last piece. Its frame is made relative to the piece and clamped to
            // the piece's last frame: frame 1030 in that example becomes min(262, 255) = 255.
            const bool inPiece =
                frame >= done && (frame < done + length || (done + length == frames && frame >= frames));
            if (!inPiece) continue;
            MidiMessage local = midi[i];
            local.frame = static_cast<std::uint32_t>(std::min(frame - done, length - 1));
            if (!queue(local)) dropCount.fetch_add(1, std::memory_order_relaxed);
        }
        const bool processed = plugin.process(length) == kResultOk;
        const Vst::AudioBusBuffers& bus = plugin.buffers()->data().outputs[0];
        // A failed process, or a bus with fewer than two channels, leaves the missing outputs
        // silent for this piece.
        for (int c = 0; c < 2; ++c) {
            float* out = outputs[c] + done;
            if (processed && c < bus.numChannels)
                std::memcpy(out, bus.channelBuffers32[c], sizeof(float) * static_cast<std::size_t>(length));
            else
                std::fill(out, out + length, 0.f);
        }
        done += length;
    }
    // Lets a waiting shut return; it must follow the last use of the plug-in in this call.
    gate.leave();
}

}  // namespace rzstandalone
