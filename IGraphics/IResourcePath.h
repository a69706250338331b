#pragma once
// Where the editor's pictures and fonts are found: the bundle's resource folder first, then the
// "Resources" folder inside the folder "RZ" of the user's Music folder, then the name as a path.

#include <string>

namespace iplug {
namespace igraphics {

// The full path of the first existing regular file for the name, or empty when there is none.
std::string LocateResource(const char* name);

}  // namespace igraphics
}  // namespace iplug
