/*
 * A stable sort by sample time, so simultaneous events keep their input order.
 */
#include "render/midievent.h"

#include <algorithm>

namespace rzrender {

void sortByTime(MidiEvents& events) {
    std::stable_sort(events.begin(), events.end(),
                     [](const MidiEvent& a, const MidiEvent& b) { return a.time < b.time; });
}

}  // namespace rzrender
