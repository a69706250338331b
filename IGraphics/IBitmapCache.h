#pragma once
// The process-wide store of decoded pictures, by full path: every editor in the process shares
// them, so loading a picture again (another editor, the next opening) costs one lookup.

#include <memory>
#include <string>

#include "IBitmap.h"

namespace iplug {
namespace igraphics {

class IBitmapCache {
public:
    // The picture at the path, decoded on first use, drawn for the given resolution (pixels per
    // design unit); nullptr for a missing or damaged file, which is not remembered, so a file that
    // appears later is found. Safe from several threads.
    static std::shared_ptr<const APIBitmap> Get(const std::string& path, int resolution);

    // Loads name (and its "@2x" variant) through the resource folders.
    static IBitmap LoadBitmap(const char* name, int nFrames);

    // Lets go of every stored picture: called when the plug-in's library is about to be unloaded,
    // so a host that unloads and loads it again does not keep the pictures of every earlier load.
    // An editor still holding a picture keeps it until it lets go.
    static void Clear();
};

}  // namespace igraphics
}  // namespace iplug
