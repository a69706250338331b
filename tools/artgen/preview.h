#pragma once
// A picture of the whole editor composed from the written files: the background with every
// control's picture at its place, the version label and the program display's text, as a person
// would see the window at a given scale.

#include <string>

#include "typeface.h"

namespace artgen {

struct PreviewOptions {
    std::string resources;  // the folder with the pictures
    std::string output;     // the PNG to write
    double scale = 1.0;     // window pixels per design unit
    bool lit = false;       // every switch on, every knob and fader at its maximum, both lamps lit
    std::string version;
    std::string programNumber;
    std::string programName;
};

// Throws std::runtime_error when a picture is missing or the output cannot be written.
void writePreview(const PreviewOptions& options, const Typeface& type);

}  // namespace artgen
