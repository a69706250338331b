#pragma once
// The control pictures, one frame each, drawn into (0, 0, width, height) design units of the
// context. Light falls from above; everything casts its shadow downwards.

#include <cairo.h>

#include <string>

#include "paint.h"
#include "typeface.h"

namespace artgen {

// A skirted knob cap with its pointer at `angle` degrees clockwise from straight up.
void drawKnob(cairo_t* cr, double size, double angle);

// A coloured rocker tab carrying its name, dim when off and lit when on.
void drawRocker(cairo_t* cr, const Typeface& type, double width, double height, const Colour& colour,
                const std::string& name, bool lit);

// A pale push button whose indicator shows the parameter's state; `pressed` while held.
void drawKick(cairo_t* cr, double width, double height, bool on, bool pressed);

// A dark push button with an arrow to the previous (`forward` false) or next program.
void drawStepButton(cairo_t* cr, double width, double height, bool forward, bool pressed);

// A dark switch with a lamp and its caption; the lamp lights when on.
void drawLampButton(cairo_t* cr, const Typeface& type, double width, double height, const std::string& caption,
                    const Colour& lamp, bool on);

// The metal cap of a fader.
void drawFaderHandle(cairo_t* cr, double width, double height);

// A lit red jewel with its glow; the panel prints the socket and the unlit jewel beneath it.
void drawLamp(cairo_t* cr, double size);

// The proportions of a knob of `size` units, shared by the knob picture and the scale printed
// around it on the panel.
struct KnobGeometry {
    double skirt;      // radius of the skirt
    double cap;        // radius of the cap on it
    double tickInner;  // the printed scale's ticks start here
    double tickOuter;  // ... and end here
    double tickMajor;  // the end and middle ticks reach this far
};
KnobGeometry knobGeometry(double size);

// The jewel's radius in a lamp of `size` units, shared with the socket on the panel.
double lampJewelRadius(double size);

}  // namespace artgen
