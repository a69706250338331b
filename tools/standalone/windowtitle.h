#pragma once
// The title and class of a top-level X11 window, in UTF-8 for window managers that read it and
// in Latin-1 for those that do not.

#include <string>

typedef struct _XDisplay Display;

namespace rzstandalone {

void setWindowTitle(Display* display, unsigned long window, const std::string& title);
// The class desktop files match the window with ("rz", "RZ").
void setWindowClass(Display* display, unsigned long window);

}  // namespace rzstandalone
