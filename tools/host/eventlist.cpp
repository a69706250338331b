/*
 * Builds a fixed-capacity event list for one block: addNoteOn and addNoteOff fill a zeroed event
 * on bus 0 without a note id and pass it to addEvent, which refuses once the reserved capacity is
 * reached; getEvent copies an event out by index.
 */
#include "host/eventlist.h"

#include <algorithm>

namespace rzhost {

using namespace Steinberg;

namespace {

// -1 marks an event that is not tied to a note id.
constexpr int32 kNoNoteId = -1;

Vst::Event noteEvent(int32 sampleOffset, Vst::Event::EventTypes type) {
    Vst::Event e{};
    e.busIndex = 0;
    e.sampleOffset = sampleOffset;
    e.type = static_cast<uint16>(type);
    return e;
}

}  // namespace

// A negative capacity is clamped to 0, so every addEvent is then refused; reserving the whole
// capacity up front keeps push_back from reallocating.
EventList::EventList(int32 eventCapacity) : capacity(static_cast<std::size_t>(std::max(eventCapacity, 0))) {
    events.reserve(capacity);
}

tresult PLUGIN_API EventList::getEvent(int32 index, Vst::Event& e) {
    if (index < 0 || index >= getEventCount()) return kInvalidArgument;
    e = events[index];
    return kResultOk;
}

tresult PLUGIN_API EventList::addEvent(Vst::Event& e) {
    if (events.size() == capacity) return kResultFalse;
    events.push_back(e);
    return kResultOk;
}

tresult EventList::addNoteOn(int32 sampleOffset, int16 pitch, float velocity, int16 channel) {
    Vst::Event e = noteEvent(sampleOffset, Vst::Event::kNoteOnEvent);
    e.noteOn.channel = channel;
    e.noteOn.pitch = pitch;
    e.noteOn.velocity = velocity;
    e.noteOn.noteId = kNoNoteId;
    return addEvent(e);
}

tresult EventList::addNoteOff(int32 sampleOffset, int16 pitch, float velocity, int16 channel) {
    Vst::Event e = noteEvent(sampleOffset, Vst::Event::kNoteOffEvent);
    e.noteOff.channel = channel;
    e.noteOff.pitch = pitch;
    e.noteOff.velocity = velocity;
    e.noteOff.noteId = kNoNoteId;
    return addEvent(e);
}

}  // namespace rzhost
