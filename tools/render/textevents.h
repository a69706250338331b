#pragma once
// The plain-text event list: one event a line, "TIME STATUS DATA1 DATA2", TIME in samples, bytes
// in decimal or 0x hex, "#" starts a comment. Program change and channel pressure may leave out
// DATA2.

#include <string>

#include "render/midievent.h"

namespace rzrender {

// Replaces `events` with the events of `text` in time order. On a malformed line, returns false with an error
// that starts with "line N: ".
bool readTextEvents(const std::string& text, MidiEvents& events, std::string& error);

}  // namespace rzrender
