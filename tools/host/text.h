#pragma once
// Conversions between the UTF-16 strings of the VST 3 interfaces and UTF-8.

#include <cstddef>
#include <string>

#include "pluginterfaces/base/ftypes.h"

namespace rzhost {

// Reads at most `capacity` UTF-16 units, stopping at the terminating zero.
std::string toUtf8(const Steinberg::char16* text, std::size_t capacity);

// Writes `text` as UTF-16 into `out` (room for `capacity` units), cut short if needed and
// always terminated. Malformed UTF-8 bytes become U+FFFD.
void toUtf16(const std::string& text, Steinberg::char16* out, std::size_t capacity);

}  // namespace rzhost
