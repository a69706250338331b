#pragma once
// Writes every picture of the layout's bitmap table into a folder, at 1x and 2x.

#include <string>

#include "typeface.h"

namespace artgen {

// Throws std::runtime_error when a picture cannot be written.
void writeArtwork(const std::string& folder, const Typeface& type);

}  // namespace artgen
