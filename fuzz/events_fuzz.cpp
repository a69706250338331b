// Feeds arbitrary text to the renderer's event-list reader. What it accepts must come back the
// same when written out as a list again; what it refuses must name the line.

#include <cstdint>
#include <cstdlib>
#include <string>

#include "render/textevents.h"

namespace {

std::string listOf(const rzrender::MidiEvents& events) {
    std::string text;
    for (const rzrender::MidiEvent& e : events)
        text += std::to_string(e.time) + " " + std::to_string(e.status) + " " + std::to_string(e.data1) + " " +
                std::to_string(e.data2) + "\n";
    return text;
}

bool sameEvents(const rzrender::MidiEvents& a, const rzrender::MidiEvents& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i].time != b[i].time || a[i].status != b[i].status || a[i].data1 != b[i].data1 ||
            a[i].data2 != b[i].data2)
            return false;
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    rzrender::MidiEvents events;
    std::string error;
    if (!rzrender::readTextEvents(text, events, error)) {
        if (error.rfind("line ", 0) != 0) std::abort();
        return 0;
    }
    rzrender::MidiEvents again;
    if (!rzrender::readTextEvents(listOf(events), again, error) || !sameEvents(events, again)) std::abort();
    return 0;
}
