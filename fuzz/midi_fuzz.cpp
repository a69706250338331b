// Feeds arbitrary bytes to the renderer's MIDI-file reader and checks what it hands on: channel
// messages only, with data bytes below 128, at times that never go back.

#include <cstdint>
#include <cstdlib>
#include <string>

#include "render/midifile.h"

namespace {

constexpr double kSampleRates[] = {44100.0, 48000.0, 8000.0};

void checkEvents(const rzrender::MidiEvents& events) {
    std::int64_t previous = 0;
    for (const rzrender::MidiEvent& e : events) {
        if (e.time < previous || e.status < 0x80 || e.status > 0xEF || e.data1 > 127 || e.data2 > 127) std::abort();
        previous = e.time;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    for (double rate : kSampleRates) {
        rzrender::MidiEvents events;
        rzrender::MidiFileSummary summary;
        std::string error;
        if (rzrender::readMidiFile(data, size, rate, events, summary, error)) {
            checkEvents(events);
        } else if (error.empty()) {
            std::abort();  // a refusal always says why
        }
    }
    return 0;
}
