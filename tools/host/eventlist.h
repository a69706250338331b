#pragma once
// The events of one processing block, in the order they were added. Storage is reserved at
// construction; an event that does not fit is refused.

#include <vector>

#include "host/unknown.h"
#include "pluginterfaces/vst/ivstevents.h"

namespace rzhost {

class EventList final : public ValueObject<Steinberg::Vst::IEventList> {
public:
    static constexpr Steinberg::int32 kDefaultCapacity = 1024;

    explicit EventList(Steinberg::int32 capacity = kDefaultCapacity);

    Steinberg::int32 PLUGIN_API getEventCount() override { return static_cast<Steinberg::int32>(events.size()); }
    Steinberg::tresult PLUGIN_API getEvent(Steinberg::int32 index, Steinberg::Vst::Event& e) override;
    // kResultFalse when the list is full.
    Steinberg::tresult PLUGIN_API addEvent(Steinberg::Vst::Event& e) override;

    // Note events on event bus 0; velocity is 0..1.
    Steinberg::tresult addNoteOn(Steinberg::int32 sampleOffset, Steinberg::int16 pitch, float velocity,
                                 Steinberg::int16 channel = 0);
    Steinberg::tresult addNoteOff(Steinberg::int32 sampleOffset, Steinberg::int16 pitch, float velocity = 0.f,
                                  Steinberg::int16 channel = 0);

    void clear() { events.clear(); }

private:
    std::vector<Steinberg::Vst::Event> events;
    std::size_t capacity;
};

}  // namespace rzhost
